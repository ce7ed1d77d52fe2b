#pragma once

#include "features/admin/models/admin_workspace_mode.h"
#include "features/auth/models/profile.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class ConfirmOverlay;
class HeaderModeSwitcher;
class NarrowBottomBar;
class ShellHeader;
class ShellTopBar;
class StaffSidebar;

// The frame around every staff page: sidebar, header and account card on wide
// windows; a top bar and a two-item bottom bar on narrow ones.
class AdminShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    AdminShell(QWidget *child, const QString &currentPath, AdminWorkspaceMode mode,
               std::optional<Profile> profile, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QString currentPath() const { return m_path; }

    void setMode(AdminWorkspaceMode mode);
    void setProfile(const std::optional<Profile> &profile);

    static AdminDestination getCurrentDestination(const QString &path,
                                                  const QList<AdminDestination> &destinations);
    AdminDestination currentDestination() const;

    void onSelectDestination(const AdminDestination &destination);
    ConfirmOverlay *confirmLogout();

    bool isWide() const { return m_wide; }
    QString headerTitle() const;
    // Route of the highlighted sidebar item; empty when none is.
    QString selectedRoute() const;
    // Section labels and item labels of the sidebar, top to bottom.
    QStringList sidebarEntries() const;
    HeaderModeSwitcher *modeSwitcher() const;
    // Account card texts: initial, name, "ID: ...".
    QStringList accountCard() const;

signals:
    void navigateRequested(const QString &path);
    void modeChosen(AdminWorkspaceMode mode);
    void signOutConfirmed();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuildChrome();
    void applyLayout();
    void scheduleNarrowDashboardRedirect();

    QPointer<QWidget> m_child;
    QString m_path;
    AdminWorkspaceMode m_mode;
    std::optional<Profile> m_profile;
    bool m_wide = true;
    bool m_narrowRedirectScheduled = false;

    StaffSidebar *m_sidebar = nullptr;
    ShellHeader *m_header = nullptr;
    ShellTopBar *m_topBar = nullptr;
    NarrowBottomBar *m_bottomBar = nullptr;
};
