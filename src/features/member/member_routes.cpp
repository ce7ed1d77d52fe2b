#include "features/member/member_routes.h"

#include "features/admin/admin_routes.h"

using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::state::Container;

std::vector<RouteEntry> memberRoutes(Container &, std::function<Router *()>)
{
    std::vector<RouteEntry> routes;
    routes.emplace_back(
        placeholderRoute(QStringLiteral("/student"), QStringLiteral("StudentDashboardScreen")));
    routes.emplace_back(
        placeholderRoute(QStringLiteral("/faculty"), QStringLiteral("FacultyDashboardScreen")));
    return routes;
}
