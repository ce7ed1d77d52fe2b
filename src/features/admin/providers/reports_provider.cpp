/*
 * Feeds the reports screens from one repository over the backend client. Borrowing activity and
 * the charges and clearance report watch the chosen period and are fetched again when it changes.
 * The overview and the inventory report take no period, so they depend on the repository only.
 */
#include "features/admin/providers/reports_provider.h"

#include "core/services/backend_client_provider.h"

using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<ReportsRepository>>
    reportsRepositoryProvider([](const Ref &ref) {
        // The lambda names no return type, so this conversion makes the deduced type the interface
        // pointer rather than the concrete class.
        return std::shared_ptr<ReportsRepository>(
            std::make_shared<SupabaseReportsRepository>(ref.watch(supabaseClientProvider)));
    });

const pagora::state::NotifierProvider<ReportDateFilterNotifier> reportDateFilterProvider;

const pagora::state::FutureProvider<ReportsOverviewMetrics>
    reportsOverviewProvider([](const Ref &ref) -> QCoro::Task<ReportsOverviewMetrics> {
        const std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
        // No filter is passed, so these figures stay the same when the user picks another preset.
        ReportsOverviewMetrics m = co_await repository->fetchOverviewMetrics();
        co_return m;
    });

const pagora::state::FutureProvider<BorrowingActivityMetrics>
    borrowingActivityProvider([](const Ref &ref) -> QCoro::Task<BorrowingActivityMetrics> {
        const std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
        // The period holder counts every set as a change, so choosing the same preset again also
        // refetches, with bounds taken from the newer clock time.
        const ReportDateFilter filter = ref.watch(reportDateFilterProvider);
        BorrowingActivityMetrics m = co_await repository->fetchBorrowingActivity(filter);
        co_return m;
    });

const pagora::state::FutureProvider<InventoryReportsMetrics>
    inventoryReportsProvider([](const Ref &ref) -> QCoro::Task<InventoryReportsMetrics> {
        const std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
        InventoryReportsMetrics m = co_await repository->fetchInventoryReports();
        co_return m;
    });

const pagora::state::FutureProvider<ChargesClearanceReportsMetrics>
    chargesClearanceReportsProvider([](const Ref &ref) -> QCoro::Task<ChargesClearanceReportsMetrics> {
        const std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
        // Shares the period with borrowing activity, so one change refreshes both reports and
        // keeps them on the same range.
        const ReportDateFilter filter = ref.watch(reportDateFilterProvider);
        ChargesClearanceReportsMetrics m = co_await repository->fetchChargesAndClearanceReports(filter);
        co_return m;
    });
