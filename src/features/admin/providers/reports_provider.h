#pragma once

#include "features/admin/repositories/reports_repository.h"

#include <memory>
#include <state/state.h>

// The reports' period; every setter builds a new value from the clock, which counts as a change.
class ReportDateFilterNotifier : public pagora::state::Notifier<ReportDateFilter> {
public:
    ReportDateFilter build() override { return ReportDateFilter::defaultPreset(); }
    void setPreset(ReportTimePreset preset) { setState(ReportDateFilter::fromPreset(preset)); }
    void setCustomRange(const QDateTime &start, const QDateTime &end)
    {
        setState(ReportDateFilter::fromPreset(ReportTimePreset::custom, start, end));
    }
};

// All kept for the rest of the run; a superseded fetch's result is dropped by its holder.
extern const pagora::state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider;
extern const pagora::state::NotifierProvider<ReportDateFilterNotifier> reportDateFilterProvider;
extern const pagora::state::FutureProvider<ReportsOverviewMetrics> reportsOverviewProvider;
extern const pagora::state::FutureProvider<BorrowingActivityMetrics> borrowingActivityProvider;
extern const pagora::state::FutureProvider<InventoryReportsMetrics> inventoryReportsProvider;
extern const pagora::state::FutureProvider<ChargesClearanceReportsMetrics> chargesClearanceReportsProvider;
