#pragma once

#include "features/admin/repositories/admin_dashboard_repository.h"

#include <memory>
#include <state/state.h>

extern const pagora::state::Provider<std::shared_ptr<AdminDashboardRepository>>
    adminDashboardRepositoryProvider;
// Disposed when nothing watches it; invalidating it computes it again on the next watch.
extern const pagora::state::FutureProvider<DashboardMetrics> adminMetricsProvider;
// The newest audit rows; disposed when nothing watches it.
extern const pagora::state::FutureProvider<QList<RecentActivityItem>> recentActivityProvider;
