#pragma once

#include <functional>
#include <router/router.h>
#include <state/state.h>
#include <vector>

// The member portal's homes: "/student" and "/faculty".
std::vector<pagora::router::RouteEntry> memberRoutes(pagora::state::Container &c,
                                                     std::function<pagora::router::Router *()> router);
