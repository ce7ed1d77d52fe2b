#pragma once

#include <state/state.h>

namespace pagora::backend {
class SupabaseClient;
}

// The process's backend client for every repository. Raises while the client library is not
// initialised (the module's start-up sets it up through services/supabase).
extern const pagora::state::Provider<pagora::backend::SupabaseClient *> supabaseClientProvider;
