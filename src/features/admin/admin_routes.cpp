#include "features/admin/admin_routes.h"

#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/charges_clearance_routes.h"
#include "features/admin/circulation_routes.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/auth/providers/app_auth.h"

using pagora::router::Route;
using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::router::ShellRoute;
using pagora::state::Container;

namespace {

QWidget *shell(Container &c, const std::function<Router *()> &router, const RouteState &state, QWidget *child)
{
    const AuthState auth = AppAuth::read(c);
    auto *page = new AdminShell(child, state.path, c.read(workspaceModeProvider), auth.profile);
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(workspaceModeProvider, [page](AdminWorkspaceMode mode) { page->setMode(mode); }));
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    QObject::connect(page, &AdminShell::navigateRequested, page, [router](const QString &path) {
        if (Router *r = router())
            r->go(path);
    });
    QObject::connect(page, &AdminShell::modeChosen, page, [&c, router](AdminWorkspaceMode mode) {
        c.notifier(workspaceModeProvider).setMode(mode);
        if (Router *r = router())
            r->go(AdminWorkspaceModes::homeRoute(mode));
        VeskoNotification::info(QStringLiteral("Switched to ") + AdminWorkspaceModes::label(mode));
    });
    QObject::connect(page, &AdminShell::signOutConfirmed, page, [&c] { AppAuth::signOut(c); });
    return page;
}

} // namespace

Route placeholderRoute(const QString &path, const QString &screen, const QString &identityKey)
{
    return Route{path, [screen](const RouteState &) { return new PlaceholderPage(screen); }, identityKey};
}

std::vector<RouteEntry> adminRoutes(Container &c, std::function<Router *()> router)
{
    ShellRoute staff;
    staff.builder = [&c, router](const RouteState &s, QWidget *child) { return shell(c, router, s, child); };
    staff.routes = {
        placeholderRoute(QStringLiteral("/admin"), QStringLiteral("AdminDashboardScreen")),
        placeholderRoute(QStringLiteral("/admin/librarian-dashboard"),
                         QStringLiteral("LibrarianDashboardScreen")),
        placeholderRoute(QStringLiteral("/admin/books"), QStringLiteral("AdminBooksScreen")),
        placeholderRoute(QStringLiteral("/admin/users"), QStringLiteral("AdminUsersScreen")),
        circulationRoute(c, QStringLiteral("/admin/circulation"), 0,
                         QStringLiteral("admin_circulation_screen")),
        circulationRoute(c, QStringLiteral("/admin/reservations"), 1,
                         QStringLiteral("admin_reservations_screen")),
        chargesRoute(c),
        placeholderRoute(QStringLiteral("/admin/sessions"), QStringLiteral("AdminSessionsScreen")),
        placeholderRoute(QStringLiteral("/admin/clearance"), QStringLiteral("AdminClearanceScreen")),
        placeholderRoute(QStringLiteral("/admin/reports"), QStringLiteral("AdminReportsScreen")),
        placeholderRoute(QStringLiteral("/admin/audit-logs"), QStringLiteral("AdminAuditLogsScreen")),
        placeholderRoute(QStringLiteral("/admin/notifications"), QStringLiteral("AdminNotificationsScreen")),
        placeholderRoute(QStringLiteral("/admin/settings"), QStringLiteral("AdminSettingsScreen")),
        placeholderRoute(QStringLiteral("/admin/bulk-operations"),
                         QStringLiteral("AdminBulkOperationsScreen")),
        placeholderRoute(QStringLiteral("/admin/developer"), QStringLiteral("AdminDeveloperScreen")),
    };
    std::vector<RouteEntry> routes;
    routes.emplace_back(std::move(staff));
    return routes;
}
