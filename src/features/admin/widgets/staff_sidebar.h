#pragma once

#include "features/admin/models/admin_workspace_mode.h"
#include "features/auth/models/profile.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class SidebarItem;

// Forest-green navigation column of the wide staff shell: brand, items by
// section, account card.
class StaffSidebar : public QWidget {
    Q_OBJECT
public:
    explicit StaffSidebar(QWidget *parent = nullptr);

    // Replaces the contents for a mode, the highlighted route and the account.
    void build(AdminWorkspaceMode mode, const QString &selectedRoute, const std::optional<Profile> &profile,
               std::function<void(const AdminDestination &)> onTap, std::function<void()> onSignOut);

    QString selectedRoute() const;
    // Section labels and item labels, top to bottom.
    QStringList entries() const { return m_entries; }
    // Account card texts: initial, name, "ID: ...".
    QStringList account() const { return m_account; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<SidebarItem *> m_items;
    QStringList m_entries;
    QStringList m_account;
};
