#pragma once

#include <functional>
#include <router/router.h>
#include <state/state.h>

// The two dashboards and the reports page, wired to their holders.
pagora::router::Route adminDashboardRoute(pagora::state::Container &c,
                                          std::function<pagora::router::Router *()> router);
pagora::router::Route librarianDashboardRoute(pagora::state::Container &c,
                                              std::function<pagora::router::Router *()> router);
pagora::router::Route reportsRoute(pagora::state::Container &c);
