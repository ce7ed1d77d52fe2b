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

// The member-facing maintenance screen in preview mode, shown by the console's Preview (built in
// the member portal, which this area cannot include). Unset: a plain rendition of the texts.
using MaintenancePreviewFactory = std::function<QWidget *(const QString &title, const QString &message,
                                                          const std::optional<QDateTime> &endTime)>;
void setMaintenancePreviewFactory(MaintenancePreviewFactory factory);

// The audit log explorer embedded in tab 5. Unset: the tab says it is not available.
using AuditExplorerFactory = std::function<QWidget *(pagora::state::Container &c)>;
void setAuditExplorerFactory(AuditExplorerFactory factory);

// The staff settings page over the sign-in, workspace mode and opening hours holders.
QWidget *buildSettingsPage(pagora::state::Container &c);

// How the deletion tools show a copy and an account.
DeletionRow bookDeletionRow(const BookCatalogueEntry &entry);
DeletionRow userDeletionRow(const Profile &profile);
