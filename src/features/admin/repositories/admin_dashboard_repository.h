#pragma once

#include "features/admin/models/admin_dashboard_models.h"

#include <QCoroTask>
#include <QList>

namespace pagora::backend {
class SupabaseClient;
}
class AppCacheService;

// The administrator dashboard's reads.
class AdminDashboardRepository {
public:
    static inline const QString metricsCacheKey = QStringLiteral("admin_dashboard_metrics");

    AdminDashboardRepository(pagora::backend::SupabaseClient *client, AppCacheService &cache);
    // Through the response cache (300 s, persisted); raises when no figures can be had.
    QCoro::Task<DashboardMetrics> fetchDashboardMetrics();
    // The newest 8 audit rows, newest first; not cached.
    QCoro::Task<QList<RecentActivityItem>> fetchRecentActivity();

private:
    QCoro::Task<DashboardMetrics> queryMetrics();

    pagora::backend::SupabaseClient *m_client;
    AppCacheService &m_cache;
};
