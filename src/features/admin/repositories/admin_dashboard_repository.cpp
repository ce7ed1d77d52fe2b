/*
 * Reads the administrator dashboard from the backend. The metrics path runs from
 * fetchDashboardMetrics() through the cache service, which gets queryMetrics() as its loader; that
 * method awaits its queries one after another and gathers them in a single DashboardMetrics. The
 * activity list bypasses the cache and maps its audit rows straight to items.
 */
#include "features/admin/repositories/admin_dashboard_repository.h"

#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "features/admin/utils/json_row.h"

using pagora::backend::Count;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

AdminDashboardRepository::AdminDashboardRepository(pagora::backend::SupabaseClient *client,
                                                   AppCacheService &cache)
    : m_client(client), m_cache(cache)
{
}

QCoro::Task<DashboardMetrics> AdminDashboardRepository::queryMetrics()
{
    DashboardMetrics m;
    // Stamped before the first query, so the time is not later than the reads behind the figures.
    m.lastRefreshed = QDateTime::currentDateTime();
    struct Count_ {
        const char *table;
        const char *column;
        const char *status; // nullptr: no filter
        int *figure;
    };
    // The figure pointers lead into m, which lives in the coroutine frame like this array, so they
    // stay valid across the suspensions below.
    const Count_ counts[] = {
        {"book_titles", "id", nullptr, &m.totalTitles},
        {"book_copies", "accession_number", nullptr, &m.totalCopies},
        {"book_copies", "accession_number", "AVAILABLE", &m.availableCopies},
        {"loans", "id", "ACTIVE", &m.activeLoans},
        {"reservations", "id", "PENDING", &m.pendingReservations},
        {"reservations", "id", "READY", &m.readyReservations},
    };
    for (const Count_ &c : counts) {
        QueryBuilder query = m_client->from(QLatin1String(c.table));
        // head with an exact count asks for the number alone, so no rows travel; a reply without a
        // count gives 0.
        query.select(QLatin1String(c.column), {.count = Count::exact, .head = true});
        if (c.status)
            query.eq(QStringLiteral("status"), QLatin1String(c.status));
        const QueryResult result = co_await query.execute();
        *c.figure = static_cast<int>(result.count.value_or(0));
    }
    QueryBuilder charges = m_client->from(QStringLiteral("charges"));
    charges.select(QStringLiteral("id, amount")).eq(QStringLiteral("status"), QStringLiteral("UNPAID"));
    const QueryResult unpaid = co_await charges.execute();
    // Count and sum come from the same rows, so they agree: amounts read as 5 and 7.5 give 2 and
    // 12.5.
    for (const QJsonValue &row : unpaid.rows()) {
        ++m.unpaidChargesCount;
        m.unpaidChargesAmount += json_row::amount(row.toObject().value(QStringLiteral("amount")));
    }
    QueryBuilder users = m_client->from(QStringLiteral("profiles"));
    users.select(QStringLiteral("id"), {.count = Count::exact, .head = true})
        .eq(QStringLiteral("is_active"), true);
    const QueryResult active = co_await users.execute();
    m.activeUsers = static_cast<int>(active.count.value_or(0));
    co_return m;
}

QCoro::Task<DashboardMetrics> AdminDashboardRepository::fetchDashboardMetrics()
{
    AppCacheService::Options<DashboardMetrics> options;
    options.serializer = [](const DashboardMetrics &m) { return QJsonValue(m.toJson()); };
    options.deserializer = [](const QJsonValue &v) { return DashboardMetrics::fromJson(v.toObject()); };
    // The loader is a plain lambda that hands back the task of queryMetrics(), whose frame keeps
    // its own this, so the running query does not depend on the lambda's capture.
    DashboardMetrics metrics = co_await m_cache.fetchWithCache<DashboardMetrics>(
        metricsCacheKey, [this]() { return queryMetrics(); }, std::chrono::seconds(300), options);
    co_return metrics;
}

QCoro::Task<QList<RecentActivityItem>> AdminDashboardRepository::fetchRecentActivity()
{
    QueryBuilder query = m_client->from(QStringLiteral("audit_logs"));
    query.select(QStringLiteral("id, admin_id, action, entity_type, entity_id, timestamp, details"))
        .order(QStringLiteral("timestamp"), {.ascending = false})
        .limit(8);
    const QueryResult result = co_await query.execute();
    QList<RecentActivityItem> items;
    for (const QJsonValue &row : result.rows())
        items << RecentActivityItem::fromJson(row.toObject());
    co_return items;
}
