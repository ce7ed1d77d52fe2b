/*
 * Builds the charges repository over the shared backend client and the app cache, then fetches the
 * charge list and the summary through it. The list is tied to the filter holder as well as the
 * repository, so a filter setter leads to a new list fetch. The summary watches the repository
 * alone and is left as it is.
 */
#include "features/admin/providers/charges_provider.h"

#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"

using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<ChargesRepository>>
    chargesRepositoryProvider([](const Ref &ref) -> std::shared_ptr<ChargesRepository> {
        return std::make_shared<SupabaseChargesRepository>(ref.watch(supabaseClientProvider),
                                                           AppCacheService::instance());
    });

const pagora::state::NotifierProvider<ChargeFilterNotifier> chargesFilterProvider;

const pagora::state::FutureProvider<QList<ChargeItem>>
    chargesListProvider([](const Ref &ref) -> QCoro::Task<QList<ChargeItem>> {
        const std::shared_ptr<ChargesRepository> repository = ref.watch(chargesRepositoryProvider);
        // The coroutine holds ref only as a reference, so both watches are made before the first
        // co_await.
        const ChargeFilter filter = ref.watch(chargesFilterProvider);
        QList<ChargeItem> items = co_await repository->fetchCharges(filter);
        co_return items;
    });

const pagora::state::FutureProvider<ChargesSummary>
    chargesSummaryProvider([](const Ref &ref) -> QCoro::Task<ChargesSummary> {
        const std::shared_ptr<ChargesRepository> repository = ref.watch(chargesRepositoryProvider);
        ChargesSummary summary = co_await repository->fetchChargesSummary();
        co_return summary;
    });
