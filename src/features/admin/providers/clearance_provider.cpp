/*
 * Serves two independent clearance queries from one repository: an eligibility look-up for a
 * single person, and the list of clearance records. The look-up follows its own text holder, while
 * the list follows a search text and a status, so changing one side does not refetch the other.
 */
#include "features/admin/providers/clearance_provider.h"

#include "core/services/backend_client_provider.h"

using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<ClearanceRepository>>
    clearanceRepositoryProvider([](const Ref &ref) -> std::shared_ptr<ClearanceRepository> {
        return std::make_shared<SupabaseClearanceRepository>(ref.watch(supabaseClientProvider));
    });

const pagora::state::NotifierProvider<ClearanceEligibilityQueryNotifier> clearanceEligibilityQueryProvider;

const pagora::state::FutureProvider<std::optional<ClearanceEligibility>>
    clearanceEligibilityProvider([](const Ref &ref) -> QCoro::Task<std::optional<ClearanceEligibility>> {
        const QString text = ref.watch(clearanceEligibilityQueryProvider).trimmed();
        // Watched ahead of the blank check, so the dependency is registered even when no look-up
        // is made.
        const std::shared_ptr<ClearanceRepository> repository = ref.watch(clearanceRepositoryProvider);
        std::optional<ClearanceEligibility> verdict;
        // Text of spaces only is empty after trimming and ends here with no request.
        if (text.isEmpty())
            co_return verdict;
        verdict = co_await repository->checkEligibilityByLibraryId(text);
        // The second request is made only when the first finds nobody; if the first throws, the
        // exception leaves the coroutine and the user id is not tried.
        if (!verdict)
            verdict = co_await repository->checkEligibilityByUserId(text);
        co_return verdict;
    });

const pagora::state::NotifierProvider<ClearanceFilterNotifier> clearanceFilterProvider;
const pagora::state::NotifierProvider<ClearanceStatusFilterNotifier> clearanceStatusFilterProvider;

const pagora::state::FutureProvider<QList<ClearanceRecord>>
    clearanceRecordsProvider([](const Ref &ref) -> QCoro::Task<QList<ClearanceRecord>> {
        const std::shared_ptr<ClearanceRepository> repository = ref.watch(clearanceRepositoryProvider);
        const QString search = ref.watch(clearanceFilterProvider);
        const std::optional<ClearanceStatus> status = ref.watch(clearanceStatusFilterProvider);
        // The search text goes on untrimmed, unlike the look-up text above.
        QList<ClearanceRecord> records = co_await repository->fetchClearanceRecords(search, status);
        co_return records;
    });
