/*
 * Creates the splash, login and password screens on demand and connects each one to the sign-in
 * state. State comes in through AppAuth::watch, and requests go back as page signals or actions
 * that call AppAuth; the builders do no navigation themselves. The container is captured by
 * reference throughout, so it must outlive the routes and their pages.
 */
#include "features/auth/auth_routes.h"

#include "core/maintenance/maintenance_providers.h"
#include "core/state/subscriptions.h"
#include "features/auth/providers/app_auth.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/splash_screen.h"

using pagora::router::Route;
using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::state::Container;

namespace {

QWidget *splash(Container &c)
{
    auto *page = new SplashScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setAuthState(s); }));
    // Starts the maintenance status while the splash shows; the member portal's gate reads it.
    subs.add(c.watch(effectiveMaintenanceStatusProvider, [](const auto &) {}));
    // The page is also the context object, so Qt drops the connection when the page is destroyed.
    // A request for the login screen is handled by signing out, not by opening a route.
    QObject::connect(page, &SplashScreen::loginRequested, page, [&c] { AppAuth::signOut(c); });
    QObject::connect(page, &SplashScreen::retryRequested, page, [&c] { AppAuth::retry(c); });
    return page;
}

// The sign-in call hands nothing back to the page; what the page learns of the outcome arrives
// through the watched state.
QWidget *login(Container &c)
{
    auto *page = new LoginScreen;
    Subscriptions::of(page).add(AppAuth::watch(c, [page](const AuthState &s) { page->setAuthState(s); }));
    QObject::connect(page, &LoginScreen::signInRequested, page,
                     [&c](const QString &id, const QString &password) { AppAuth::signIn(c, id, password); });
    return page;
}

QWidget *changePassword(Container &c)
{
    auto *page = new ChangePasswordScreen;
    Subscriptions::of(page).add(
        AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    // Unlike sign-in, this action returns the result of the call to the screen itself.
    page->setChangeAction([&c](QString next, std::optional<QString> current) {
        return AppAuth::changePassword(c, std::move(next), std::move(current));
    });
    QObject::connect(page, &ChangePasswordScreen::signOutRequested, page, [&c] { AppAuth::signOut(c); });
    return page;
}

} // namespace

std::vector<RouteEntry> authRoutes(Container &c, std::function<Router *()>)
{
    std::vector<RouteEntry> routes;
    routes.emplace_back(Route{QStringLiteral("/splash"), [&c](const RouteState &) { return splash(c); }});
    routes.emplace_back(Route{QStringLiteral("/login"), [&c](const RouteState &) { return login(c); }});
    routes.emplace_back(
        Route{QStringLiteral("/change-password"), [&c](const RouteState &) { return changePassword(c); }});
    return routes;
}
