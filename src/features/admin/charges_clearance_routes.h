#pragma once

#include <router/router.h>
#include <state/state.h>

// "/admin/charges": the charges ledger wired to its holders and dialogs.
pagora::router::Route chargesRoute(pagora::state::Container &c);
// "/admin/clearance": the clearance desk wired to its holders, certificates and bulk ZIP.
pagora::router::Route clearanceRoute(pagora::state::Container &c);
