/*
 * Supplies the dashboard's counters and recent activity from one shared repository, built on the
 * backend client and the application cache. Because each step watches the one before it, a changed
 * client leads to a new repository and from there to new reads.
 */
#include "features/admin/providers/admin_dashboard_provider.h"

#include "core/services/app_cache_service.h"
#include "core/services/backend_client_provider.h"

const pagora::state::Provider<std::shared_ptr<AdminDashboardRepository>>
    adminDashboardRepositoryProvider([](const pagora::state::Ref &ref) {
        return std::make_shared<AdminDashboardRepository>(ref.watch(supabaseClientProvider),
                                                          AppCacheService::instance());
    });

const pagora::state::FutureProvider<DashboardMetrics> adminMetricsProvider(
    [](const pagora::state::Ref &ref) -> QCoro::Task<DashboardMetrics> {
        // The local shared pointer keeps the repository alive across the await, even if the
        // provider replaces it while the request is running.
        const std::shared_ptr<AdminDashboardRepository> repository =
            ref.watch(adminDashboardRepositoryProvider);
        DashboardMetrics metrics = co_await repository->fetchDashboardMetrics();
        co_return metrics;
    },
    pagora::state::Lifetime::AutoDispose);

const pagora::state::FutureProvider<QList<RecentActivityItem>> recentActivityProvider(
    [](const pagora::state::Ref &ref) -> QCoro::Task<QList<RecentActivityItem>> {
        const std::shared_ptr<AdminDashboardRepository> repository =
            ref.watch(adminDashboardRepositoryProvider);
        QList<RecentActivityItem> items = co_await repository->fetchRecentActivity();
        co_return items;
    },
    pagora::state::Lifetime::AutoDispose);
