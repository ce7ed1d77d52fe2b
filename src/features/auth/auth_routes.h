#pragma once

#include <functional>
#include <router/router.h>
#include <state/state.h>
#include <vector>

// "/splash", "/login" and "/change-password", their screens wired to the sign-in holder of `c`.
std::vector<pagora::router::RouteEntry> authRoutes(pagora::state::Container &c,
                                                   std::function<pagora::router::Router *()> router);
