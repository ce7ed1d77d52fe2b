/*
 * Maps "/student" and "/faculty" to the same portal page, which differs only in the last argument:
 * false for the first, true for the second.
 */
#include "features/member/member_routes.h"

#include "features/member/member_portal.h"

using pagora::router::Route;
using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::state::Container;

std::vector<RouteEntry> memberRoutes(Container &c, std::function<Router *()> router)
{
    std::vector<RouteEntry> routes;
    // Each route copies the router function but refers to the container, which must therefore
    // outlive the routes.
    routes.emplace_back(Route{QStringLiteral("/student"), [&c, router](const RouteState &) {
                                  return buildMemberPortalPage(c, router, false);
                              }});
    routes.emplace_back(Route{QStringLiteral("/faculty"), [&c, router](const RouteState &) {
                                  return buildMemberPortalPage(c, router, true);
                              }});
    return routes;
}
