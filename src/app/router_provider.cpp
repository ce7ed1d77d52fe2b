#include "app/router_provider.h"

#include "app/auth_redirect.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/vesko_notification.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/auth/providers/app_auth.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/splash_screen.h"
#include "features/onboarding/onboarding_provider.h"
#include "features/onboarding/onboarding_screen.h"

#include <QPointer>

using pagora::router::Route;
using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::router::ShellRoute;
using pagora::state::Container;
using pagora::state::Subscription;

const pagora::state::Provider<std::shared_ptr<AppRouter>> routerProvider([](const pagora::state::Ref &ref) {
    return std::make_shared<AppRouter>(ref);
});

namespace {

// Keeps a page's subscriptions for as long as the page lives.
class Subscriptions : public QObject {
public:
    explicit Subscriptions(QObject *owner) : QObject(owner) {}
    void add(Subscription s) { m_subs.push_back(std::move(s)); }

private:
    std::vector<Subscription> m_subs;
};

Subscriptions &subscriptionsOf(QWidget *page)
{
    return *new Subscriptions(page);
}

QWidget *splash(Container &c)
{
    auto *page = new SplashScreen;
    auto &subs = subscriptionsOf(page);
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setAuthState(s); }));
    // Starts the maintenance status while the splash shows; the member portal's gate reads it.
    subs.add(c.watch(effectiveMaintenanceStatusProvider, [](const auto &) {}));
    QObject::connect(page, &SplashScreen::loginRequested, page, [&c] { AppAuth::signOut(c); });
    QObject::connect(page, &SplashScreen::retryRequested, page, [&c] { AppAuth::retry(c); });
    return page;
}

QWidget *onboarding(Container &c, const std::function<Router *()> &router)
{
    auto *page = new OnboardingScreen;
    QPointer<OnboardingScreen> guard(page);
    QObject::connect(page, &OnboardingScreen::completed, page, [&c, router, guard] {
        c.notifier(onboardingCompletedProvider).completeOnboarding();
        // The flag alone moves a signed-out user on; this does it explicitly.
        Router *r = router();
        if (guard && r && r->currentState().path == QLatin1String("/onboarding"))
            r->go(QStringLiteral("/login"));
    });
    return page;
}

QWidget *login(Container &c)
{
    auto *page = new LoginScreen;
    subscriptionsOf(page).add(AppAuth::watch(c, [page](const AuthState &s) { page->setAuthState(s); }));
    QObject::connect(page, &LoginScreen::signInRequested, page,
                     [&c](const QString &id, const QString &password) { AppAuth::signIn(c, id, password); });
    return page;
}

QWidget *changePassword(Container &c)
{
    auto *page = new ChangePasswordScreen;
    subscriptionsOf(page).add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    page->setChangeAction([&c](QString next, std::optional<QString> current) {
        return AppAuth::changePassword(c, std::move(next), std::move(current));
    });
    QObject::connect(page, &ChangePasswordScreen::signOutRequested, page, [&c] { AppAuth::signOut(c); });
    return page;
}

QWidget *shell(Container &c, const std::function<Router *()> &router, const RouteState &state, QWidget *child)
{
    const AuthState auth = AppAuth::read(c);
    auto *page = new AdminShell(child, state.path, c.read(workspaceModeProvider), auth.profile);
    auto &subs = subscriptionsOf(page);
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

Route placeholder(const QString &path, const QString &screen, const QString &identityKey = {})
{
    return Route{path, [screen](const RouteState &) { return new PlaceholderPage(screen); }, identityKey};
}

} // namespace

std::vector<RouteEntry> AppRouter::routes(Container &c, std::function<Router *()> router)
{
    std::vector<RouteEntry> table;
    table.emplace_back(Route{QStringLiteral("/splash"), [&c](const RouteState &) { return splash(c); }});
    table.emplace_back(Route{QStringLiteral("/onboarding"),
                             [&c, router](const RouteState &) { return onboarding(c, router); }});
    table.emplace_back(Route{QStringLiteral("/login"), [&c](const RouteState &) { return login(c); }});
    table.emplace_back(
        Route{QStringLiteral("/change-password"), [&c](const RouteState &) { return changePassword(c); }});

    ShellRoute staff;
    staff.builder = [&c, router](const RouteState &s, QWidget *child) { return shell(c, router, s, child); };
    staff.routes = {
        placeholder(QStringLiteral("/admin"), QStringLiteral("AdminDashboardScreen")),
        placeholder(QStringLiteral("/admin/librarian-dashboard"), QStringLiteral("LibrarianDashboardScreen")),
        placeholder(QStringLiteral("/admin/books"), QStringLiteral("AdminBooksScreen")),
        placeholder(QStringLiteral("/admin/users"), QStringLiteral("AdminUsersScreen")),
        placeholder(QStringLiteral("/admin/circulation"), QStringLiteral("AdminCirculationScreen"),
                    QStringLiteral("admin_circulation_screen")),
        placeholder(QStringLiteral("/admin/reservations"), QStringLiteral("AdminCirculationScreen"),
                    QStringLiteral("admin_reservations_screen")),
        placeholder(QStringLiteral("/admin/charges"), QStringLiteral("AdminChargesScreen")),
        placeholder(QStringLiteral("/admin/sessions"), QStringLiteral("AdminSessionsScreen")),
        placeholder(QStringLiteral("/admin/clearance"), QStringLiteral("AdminClearanceScreen")),
        placeholder(QStringLiteral("/admin/reports"), QStringLiteral("AdminReportsScreen")),
        placeholder(QStringLiteral("/admin/audit-logs"), QStringLiteral("AdminAuditLogsScreen")),
        placeholder(QStringLiteral("/admin/notifications"), QStringLiteral("AdminNotificationsScreen")),
        placeholder(QStringLiteral("/admin/settings"), QStringLiteral("AdminSettingsScreen")),
        placeholder(QStringLiteral("/admin/bulk-operations"), QStringLiteral("AdminBulkOperationsScreen")),
        placeholder(QStringLiteral("/admin/developer"), QStringLiteral("AdminDeveloperScreen")),
    };
    table.emplace_back(std::move(staff));
    table.emplace_back(placeholder(QStringLiteral("/student"), QStringLiteral("StudentDashboardScreen")));
    table.emplace_back(placeholder(QStringLiteral("/faculty"), QStringLiteral("FacultyDashboardScreen")));
    return table;
}

AppRouter::AppRouter(const pagora::state::Ref &ref)
    : m_listenable(std::make_unique<AuthRefreshListenable>(ref))
{
}

AppRouter::~AppRouter()
{
    // Pages still on screen hold the router's builders: drop the router first.
    m_router.reset();
}

Router *AppRouter::router(Container &container)
{
    if (m_router)
        return m_router.get();
    pagora::router::RouterConfig config;
    config.initialLocation = initialLocation;
    config.redirectLimit = redirectLimit;
    config.refreshListenable = m_listenable.get();
    auto holder = std::make_shared<QPointer<Router>>();
    config.routes = routes(container, [holder] { return holder->data(); });
    // Read fresh at every evaluation, never watched.
    config.redirect = [&container](const RouteState &s) -> std::optional<QString> {
        return getAuthRedirect(AppAuth::read(container), s.path, container.read(onboardingCompletedProvider),
                               container.read(workspaceModeProvider));
    };
    m_router = std::make_unique<Router>(std::move(config));
    *holder = m_router.get();
    return m_router.get();
}
