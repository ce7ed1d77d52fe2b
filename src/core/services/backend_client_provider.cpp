/*
 * Defines the provider that hands out the library's client as a plain pointer.
 */
#include "core/services/backend_client_provider.h"

#include "backend_client/supabase.h"

const pagora::state::Provider<pagora::backend::SupabaseClient *>
    supabaseClientProvider([](const pagora::state::Ref &) { return pagora::backend::Supabase::client(); });
