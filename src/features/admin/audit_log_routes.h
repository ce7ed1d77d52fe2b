#pragma once

#include <router/router.h>
#include <state/state.h>

class AdminAuditLogsScreen;

// "/admin/audit-logs": the audit explorer as a page.
pagora::router::Route auditLogsRoute(pagora::state::Container &c);

// The explorer wired to its holders, details dialog, range picker and (as a page) Refresh and
// the CSV export. Embedded (the developer console's tab) it has no header of its own.
AdminAuditLogsScreen *buildAuditLogExplorer(pagora::state::Container &c, bool isEmbedded);

namespace audit_actions {
// Invalidates the query, counters and pick lists, waits for the query and counters, and on a
// failure invalidates those two again. Ignored while one runs.
QCoro::Task<void> refreshData(pagora::state::Container &c, AdminAuditLogsScreen *page);
// Up to 2000 matching rows written as "vesko_audit_logs_<date>.csv" to Downloads, with a notice.
QCoro::Task<void> handleExportCsv(pagora::state::Container &c, AdminAuditLogsScreen *page);
// Opens the range picker over `page`; a confirmed range becomes the custom date filter.
void pickCustomDateRange(pagora::state::Container &c, AdminAuditLogsScreen *page);
} // namespace audit_actions
