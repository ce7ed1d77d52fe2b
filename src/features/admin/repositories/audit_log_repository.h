#pragma once

#include "features/admin/models/audit_log_models.h"

#include <QCoroTask>
#include <QList>
#include <functional>

namespace pagora::backend {
class SupabaseClient;
class QueryBuilder;
} // namespace pagora::backend

// The read side of the audit trail. Every operation raises the client's error unchanged.
class AuditLogRepository {
public:
    virtual ~AuditLogRepository() = default;
    virtual QCoro::Task<AuditLogQueryResult> fetchAuditLogs(AuditLogFilter filter, int page,
                                                            int pageSize) = 0;
    // At most 2000, newest first.
    virtual QCoro::Task<QList<AuditLogEntry>> fetchAllMatchingLogs(AuditLogFilter filter) = 0;
    virtual QCoro::Task<QList<AuditActor>> fetchAvailableAdmins() = 0;
    virtual QCoro::Task<QStringList> fetchAvailableActions() = 0;
    virtual QCoro::Task<AuditMetricsSummary> fetchMetricsSummary(AuditLogFilter filter) = 0;
};

class SupabaseAuditLogRepository : public AuditLogRepository {
public:
    static inline const QString selectColumns = QStringLiteral(
        "id,admin_id,action,entity_type,entity_id,timestamp,details,profiles:admin_id(full_name,library_id)");
    static constexpr int exportLimit = 2000;
    static constexpr int pickListLimit = 500;

    // clock: "now" for the 24-hour counter; empty: the system clock.
    explicit SupabaseAuditLogRepository(pagora::backend::SupabaseClient *client,
                                        std::function<QDateTime()> clock = {});

    QCoro::Task<AuditLogQueryResult> fetchAuditLogs(AuditLogFilter filter, int page, int pageSize) override;
    QCoro::Task<QList<AuditLogEntry>> fetchAllMatchingLogs(AuditLogFilter filter) override;
    QCoro::Task<QList<AuditActor>> fetchAvailableAdmins() override;
    QCoro::Task<QStringList> fetchAvailableActions() override;
    QCoro::Task<AuditMetricsSummary> fetchMetricsSummary(AuditLogFilter filter) override;

    // The filter's conditions, ANDed. Bounds go out as UTC instants with "Z"; the search is
    // one or-group of quoted patterns ("%" and "_" stay wildcards).
    static pagora::backend::QueryBuilder &applyFilters(pagora::backend::QueryBuilder &query,
                                                       const AuditLogFilter &filter);

    // Rows of a body in the server's key order, decoded off the UI thread.
    static QCoro::Task<QList<AuditLogEntry>> decodeEntries(QByteArray body);

private:
    QCoro::Task<int> countMatching(AuditLogFilter filter);

    pagora::backend::SupabaseClient *m_client;
    std::function<QDateTime()> m_clock;
};
