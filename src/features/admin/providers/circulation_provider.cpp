#include "features/admin/providers/circulation_provider.h"

#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"

const pagora::state::Provider<std::shared_ptr<CirculationRepository>> circulationRepositoryProvider(
    [](const pagora::state::Ref &ref) -> std::shared_ptr<CirculationRepository> {
        return std::make_shared<SupabaseCirculationRepository>(ref.watch(supabaseClientProvider),
                                                               AppCacheService::instance());
    });
