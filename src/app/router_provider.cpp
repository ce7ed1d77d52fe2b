/*
 * Builds the page router on demand and guards navigation with the auth, onboarding and
 * workspace-mode state. The provider creates an AppRouter that holds just the refresh signal; the
 * first router() call joins the route tables of the areas, sets up the redirect and keeps the
 * result.
 */
#include "app/router_provider.h"

#include "app/auth_redirect.h"
#include "features/admin/admin_routes.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/auth/auth_routes.h"
#include "features/auth/providers/app_auth.h"
#include "features/member/member_routes.h"
#include "features/onboarding/onboarding_provider.h"
#include "features/onboarding/onboarding_routes.h"

#include <QPointer>
#include <iterator>

using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::state::Container;

const pagora::state::Provider<std::shared_ptr<AppRouter>> routerProvider([](const pagora::state::Ref &ref) {
    return std::make_shared<AppRouter>(ref);
});

std::vector<RouteEntry> AppRouter::routes(Container &c, std::function<Router *()> router)
{
    std::vector<RouteEntry> table;
    for (auto area : {authRoutes, onboardingRoutes, adminRoutes, memberRoutes}) {
        std::vector<RouteEntry> routes = area(c, router);
        std::move(routes.begin(), routes.end(), std::back_inserter(table));
    }
    return table;
}

AppRouter::AppRouter(const pagora::state::Ref &ref)
    : m_listenable(std::make_unique<AuthRefreshListenable>(ref))
{
}

// The router was configured with a raw pointer to m_listenable, so it must go before that member
// too.
AppRouter::~AppRouter()
{
    // Pages still on screen hold the router's builders: drop the router first.
    m_router.reset();
}

Router *AppRouter::router(Container &container)
{
    // The router stays bound to the container of the first call; a later call's argument is
    // ignored.
    if (m_router)
        return m_router.get();
    pagora::router::RouterConfig config;
    config.initialLocation = initialLocation;
    config.redirectLimit = redirectLimit;
    config.refreshListenable = m_listenable.get();
    // The builders need a router that does not exist yet. They share this slot, which answers null
    // until the router is stored in it below.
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
