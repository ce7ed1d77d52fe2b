/*
 * Wires the audit log explorer: three small holders keep filter, page and page size, and the reads
 * watch the ones they depend on. Changing a holder therefore starts exactly the reads that use it,
 * with no explicit reload call.
 */
#include "features/admin/providers/audit_logs_provider.h"

#include "core/services/backend_client_provider.h"

using pagora::state::Lifetime;
using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<AuditLogRepository>>
    auditLogRepositoryProvider([](const Ref &ref) -> std::shared_ptr<AuditLogRepository> {
        return std::make_shared<SupabaseAuditLogRepository>(ref.watch(supabaseClientProvider));
    });

const pagora::state::NotifierProvider<AuditLogFilterNotifier> auditLogFilterProvider;
const pagora::state::NotifierProvider<AuditLogPageNotifier> auditLogPageProvider;
const pagora::state::NotifierProvider<AuditLogPageSizeNotifier> auditLogPageSizeProvider;

// Depends on all three holders. The page is kept apart from the filter, so a filter changed on
// page 3 asks for page 3 of the new filter unless auditLogPageProvider is reset as well.
const pagora::state::FutureProvider<AuditLogQueryResult> auditLogsQueryProvider(
    [](const Ref &ref) -> QCoro::Task<AuditLogQueryResult> {
        const std::shared_ptr<AuditLogRepository> repository = ref.watch(auditLogRepositoryProvider);
        const AuditLogFilter filter = ref.watch(auditLogFilterProvider);
        const int page = ref.watch(auditLogPageProvider);
        const int pageSize = ref.watch(auditLogPageSizeProvider);
        AuditLogQueryResult result = co_await repository->fetchAuditLogs(filter, page, pageSize);
        co_return result;
    },
    Lifetime::AutoDispose);

const pagora::state::FutureProvider<AuditMetricsSummary> auditMetricsSummaryProvider(
    [](const Ref &ref) -> QCoro::Task<AuditMetricsSummary> {
        const std::shared_ptr<AuditLogRepository> repository = ref.watch(auditLogRepositoryProvider);
        // Only the filter is watched here, so turning pages does not fetch the summary again.
        const AuditLogFilter filter = ref.watch(auditLogFilterProvider);
        AuditMetricsSummary summary = co_await repository->fetchMetricsSummary(filter);
        co_return summary;
    },
    Lifetime::AutoDispose);

// Watches neither filter nor page: the choices offered stay the same while the explorer is being
// filtered. The same holds for the admins below.
const pagora::state::FutureProvider<QStringList> availableAuditActionsProvider(
    [](const Ref &ref) -> QCoro::Task<QStringList> {
        const std::shared_ptr<AuditLogRepository> repository = ref.watch(auditLogRepositoryProvider);
        QStringList actions = co_await repository->fetchAvailableActions();
        co_return actions;
    },
    Lifetime::AutoDispose);

const pagora::state::FutureProvider<QList<AuditActor>> availableAuditAdminsProvider(
    [](const Ref &ref) -> QCoro::Task<QList<AuditActor>> {
        const std::shared_ptr<AuditLogRepository> repository = ref.watch(auditLogRepositoryProvider);
        QList<AuditActor> actors = co_await repository->fetchAvailableAdmins();
        co_return actors;
    },
    Lifetime::AutoDispose);
