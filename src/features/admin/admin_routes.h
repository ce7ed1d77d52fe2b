#pragma once

#include <functional>
#include <router/router.h>
#include <state/state.h>
#include <vector>

// The staff shell route around the "/admin..." pages, wired to the workspace mode and the
// sign-in holder of `c`.
std::vector<pagora::router::RouteEntry> adminRoutes(pagora::state::Container &c,
                                                    std::function<pagora::router::Router *()> router);
