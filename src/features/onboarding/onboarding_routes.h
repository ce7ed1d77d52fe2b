#pragma once

#include <functional>
#include <router/router.h>
#include <state/state.h>
#include <vector>

// "/onboarding": its completion sets the flag of `c` and moves on to "/login".
std::vector<pagora::router::RouteEntry> onboardingRoutes(pagora::state::Container &c,
                                                         std::function<pagora::router::Router *()> router);
