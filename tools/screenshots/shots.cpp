/*
 * Collects the shots that static ShotGroup objects register and builds single pages from the route
 * table. Constructors only store function pointers; the first all() call runs them and keeps the
 * map, so a group registered later is not picked up.
 */
#include "shots.h"

#include "app/router_provider.h"

#include <variant>

namespace shots {

namespace {

// Created on first use, so ShotGroup constructors in other files can push into it whatever the
// order of static initialization.
std::vector<void (*)(Shots &)> &groups()
{
    static std::vector<void (*)(Shots &)> list;
    return list;
}

} // namespace

ShotGroup::ShotGroup(void (*add)(Shots &))
{
    groups().push_back(add);
}

const Shots &all()
{
    static const Shots shots = [] {
        Shots m;
        for (auto add : groups())
            add(m);
        return m;
    }();
    return shots;
}

QWidget *routePage(pagora::state::Container &c, const QString &location)
{
    using namespace pagora::router;
    RouteState state = RouteState::parse(location);
    for (RouteEntry &entry : AppRouter::routes(c, [] { return static_cast<Router *>(nullptr); })) {
        if (const auto *route = std::get_if<Route>(&entry)) {
            if (route->path == state.path) {
                state.identityKey = route->identityKey;
                return route->builder(state);
            }
            continue;
        }
        // Only one level of shell is searched.
        const auto &shell = std::get<ShellRoute>(entry);
        for (const Route &route : shell.routes) {
            if (route.path == state.path) {
                state.identityKey = route.identityKey;
                return shell.builder(state, route.builder(state));
            }
        }
    }
    return nullptr;
}

} // namespace shots
