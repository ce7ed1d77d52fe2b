#pragma once

#include "features/admin/models/report_models.h"

#include <QCoroTask>

namespace pagora::backend {
class SupabaseClient;
}

// The four reports, aggregated on the workstation from plain reads; nothing is cached.
class ReportsRepository {
public:
    virtual ~ReportsRepository() = default;
    // Raises "Failed to fetch reports overview: " + cause.
    virtual QCoro::Task<ReportsOverviewMetrics> fetchOverviewMetrics() = 0;
    // Raises "Failed to fetch borrowing activity: " + cause.
    virtual QCoro::Task<BorrowingActivityMetrics> fetchBorrowingActivity(ReportDateFilter filter) = 0;
    // Raises "Failed to fetch inventory reports: " + cause.
    virtual QCoro::Task<InventoryReportsMetrics> fetchInventoryReports() = 0;
    // Raises "Failed to fetch charges and clearance reports: " + cause.
    virtual QCoro::Task<ChargesClearanceReportsMetrics>
    fetchChargesAndClearanceReports(ReportDateFilter filter) = 0;
};

// Every read takes all its rows, page by page past a hosted row cap, so no total loses rows.
class SupabaseReportsRepository : public ReportsRepository {
public:
    explicit SupabaseReportsRepository(pagora::backend::SupabaseClient *client) : m_client(client) {}

    QCoro::Task<ReportsOverviewMetrics> fetchOverviewMetrics() override;
    QCoro::Task<BorrowingActivityMetrics> fetchBorrowingActivity(ReportDateFilter filter) override;
    QCoro::Task<InventoryReportsMetrics> fetchInventoryReports() override;
    QCoro::Task<ChargesClearanceReportsMetrics>
    fetchChargesAndClearanceReports(ReportDateFilter filter) override;

    // A local instant as the backend bound text: UTC with milliseconds and "Z".
    static QString boundText(const QDateTime &instant);

private:
    QCoro::Task<ReportsOverviewMetrics> readOverview();
    QCoro::Task<BorrowingActivityMetrics> readBorrowing(ReportDateFilter filter);
    QCoro::Task<InventoryReportsMetrics> readInventory();
    QCoro::Task<ChargesClearanceReportsMetrics> readCharges(ReportDateFilter filter);

    pagora::backend::SupabaseClient *m_client;
};
