#pragma once

#include "features/auth/models/profile.h"

#include <QList>
#include <state/state.h>

class AdminUsersScreen;
class QWidget;

// The library ID card flows of the accounts screen: the preview with its download, and the
// combined document of the selected members.
namespace IdCardFlows {

// Opens the card preview over `anchor`; it saves through the container's file saver.
void openPreview(pagora::state::Container &c, QWidget *anchor, const Profile &profile);

// Saves one document with the cards of `profiles`, with the screen's busy state and notices;
// a success empties the selection.
void saveCombined(pagora::state::Container &c, AdminUsersScreen *screen, const QList<Profile> &profiles);

} // namespace IdCardFlows
