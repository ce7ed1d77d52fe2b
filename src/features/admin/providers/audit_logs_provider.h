/*
 * Declares the state behind the audit log explorer and the reads that follow it. Filter and page
 * are separate holders, and neither changes the other, so code that changes the filter also
 * decides whether the page goes back to 1.
 */
#pragma once

#include "features/admin/repositories/audit_log_repository.h"

#include <functional>
#include <state/state.h>

// The explorer's filter; kept for the run (also over sign-out).
class AuditLogFilterNotifier : public pagora::state::Notifier<AuditLogFilter> {
public:
    AuditLogFilter build() override { return AuditLogFilter::initial(); }
    // The callback gets the current filter and returns the whole replacement, so it should start
    // from its argument to keep the fields it does not mean to change.
    void updateFilter(const std::function<AuditLogFilter(const AuditLogFilter &)> &change)
    {
        setState(change(state()));
    }
    void reset() { setState(AuditLogFilter::initial()); }
};

// The explorer's page, from 1; kept for the run.
class AuditLogPageNotifier : public pagora::state::Notifier<int> {
public:
    int build() override { return 1; }
    void reset() { setState(1); }
    // There is no upper limit here; the caller has to know whether another page exists.
    void next() { setState(state() + 1); }
    // Page 3 goes to 2, and page 1 stays at 1.
    void previous() { setState(std::max(1, state() - 1)); }
};

// Always 20.
class AuditLogPageSizeNotifier : public pagora::state::Notifier<int> {
public:
    int build() override { return 20; }
};

extern const pagora::state::Provider<std::shared_ptr<AuditLogRepository>> auditLogRepositoryProvider;
extern const pagora::state::NotifierProvider<AuditLogFilterNotifier> auditLogFilterProvider;
extern const pagora::state::NotifierProvider<AuditLogPageNotifier> auditLogPageProvider;
extern const pagora::state::NotifierProvider<AuditLogPageSizeNotifier> auditLogPageSizeProvider;
// Dropped when nothing watches them.
extern const pagora::state::FutureProvider<AuditLogQueryResult> auditLogsQueryProvider;
extern const pagora::state::FutureProvider<AuditMetricsSummary> auditMetricsSummaryProvider;
extern const pagora::state::FutureProvider<QStringList> availableAuditActionsProvider;
extern const pagora::state::FutureProvider<QList<AuditActor>> availableAuditAdminsProvider;
