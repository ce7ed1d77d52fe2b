#pragma once

#include <router/router.h>
#include <state/state.h>

// The circulation desk on `tab` (0 loans, 1 reservations), wired to its holders.
pagora::router::Route circulationRoute(pagora::state::Container &c, const QString &path, int tab,
                                       const QString &identityKey);
