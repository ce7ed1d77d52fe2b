/*
 * Builds the route for the introduction and connects its page to the rest of the program:
 * completion stores the flag, then navigates. The router comes as a function called on completion,
 * so the routes can be built before a router exists.
 */
#include "features/onboarding/onboarding_routes.h"

#include "features/onboarding/onboarding_provider.h"
#include "features/onboarding/onboarding_screen.h"

#include <QPointer>

using pagora::router::Route;
using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::state::Container;

namespace {

QWidget *onboarding(Container &c, const std::function<Router *()> &router)
{
    auto *page = new OnboardingScreen;
    QPointer<OnboardingScreen> guard(page);
    QObject::connect(page, &OnboardingScreen::completed, page, [&c, router, guard] {
        c.notifier(onboardingCompletedProvider).completeOnboarding();
        // The flag alone moves a signed-out user on; this does it explicitly.
        Router *r = router();
        // Storing the flag may already have changed the route or deleted the page, so go() runs
        // only while the page lives and is still the current route.
        if (guard && r && r->currentState().path == QLatin1String("/onboarding"))
            r->go(QStringLiteral("/login"));
    });
    return page;
}

} // namespace

std::vector<RouteEntry> onboardingRoutes(Container &c, std::function<Router *()> router)
{
    std::vector<RouteEntry> routes;
    routes.emplace_back(Route{QStringLiteral("/onboarding"),
                              [&c, router](const RouteState &) { return onboarding(c, router); }});
    return routes;
}
