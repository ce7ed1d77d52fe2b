#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
struct BookCatalogueEntry;
struct DeletionRow;
struct Profile;
namespace pagora::state {
class Container;
}

// The developer console over the holders of `c`, wired to the passcode gate, the diagnostic
// service, the log and the maintenance holder.
QWidget *buildDeveloperConsolePage(pagora::state::Container &c);

// The staff settings page over the sign-in, workspace mode and opening hours holders.
QWidget *buildSettingsPage(pagora::state::Container &c);

// How the deletion tools show a copy and an account.
DeletionRow bookDeletionRow(const BookCatalogueEntry &entry);
DeletionRow userDeletionRow(const Profile &profile);
