/*
 * Supplies the circulation desk's data from one repository built over the backend client and the
 * app cache. Loans and reservations each have their own filter holder, and a change to one filter
 * refetches only its own list. The summary depends on neither filter, so paging or searching does
 * not reload the counts.
 */
#include "features/admin/providers/circulation_provider.h"

#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"

using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<CirculationRepository>> circulationRepositoryProvider(
    [](const pagora::state::Ref &ref) -> std::shared_ptr<CirculationRepository> {
        return std::make_shared<SupabaseCirculationRepository>(ref.watch(supabaseClientProvider),
                                                               AppCacheService::instance());
    });

const pagora::state::NotifierProvider<LoanFilterNotifier> loanFilterProvider;

const pagora::state::FutureProvider<LoansResult>
    loansListProvider([](const Ref &ref) -> QCoro::Task<LoansResult> {
        const std::shared_ptr<CirculationRepository> repository = ref.watch(circulationRepositoryProvider);
        // Status and search setters put the page back to 0: from page 3, a new status arrives here
        // as one filter with page 0, giving one fetch rather than two.
        const LoanFilter filter = ref.watch(loanFilterProvider);
        LoansResult page = co_await repository->fetchLoans(filter);
        co_return page;
    });

const pagora::state::NotifierProvider<ReservationFilterNotifier> reservationFilterProvider;

const pagora::state::FutureProvider<ReservationsResult>
    reservationsListProvider([](const Ref &ref) -> QCoro::Task<ReservationsResult> {
        const std::shared_ptr<CirculationRepository> repository = ref.watch(circulationRepositoryProvider);
        // Watched before the co_await, so the dependency is in place while the fetch is still
        // pending.
        const ReservationFilter filter = ref.watch(reservationFilterProvider);
        ReservationsResult page = co_await repository->fetchReservations(filter);
        co_return page;
    });

const pagora::state::FutureProvider<CirculationSummary>
    circulationSummaryProvider([](const Ref &ref) -> QCoro::Task<CirculationSummary> {
        const std::shared_ptr<CirculationRepository> repository = ref.watch(circulationRepositoryProvider);
        CirculationSummary summary = co_await repository->fetchCirculationSummary();
        co_return summary;
    });
