/*
 * Keeps the session list's filter and fetches sessions, metrics and opening schedules through one
 * repository. A setter publishes a new filter, which the list provider watches and passes to its
 * next fetch. Metrics and schedules do not watch the filter and are unaffected by it.
 */
#include "features/admin/providers/sessions_provider.h"

#include "core/services/backend_client_provider.h"

using pagora::state::Ref;

void SessionFilterNotifier::setStatus(std::optional<SessionStatus> status)
{
    // The value is wrapped in a function so that none can be a real choice:
    // setStatus(std::nullopt) removes the status filter instead of keeping the old one.
    setState(state().copyWith([status] { return status; }));
}

void SessionFilterNotifier::setIsRegular(std::optional<bool> isRegular)
{
    // The empty first argument keeps the current status. isRegular has three settings: true,
    // false, and none for no restriction.
    setState(state().copyWith({}, [isRegular] { return isRegular; }));
}

const pagora::state::Provider<std::shared_ptr<SessionsRepository>>
    sessionsRepositoryProvider([](const Ref &ref) -> std::shared_ptr<SessionsRepository> {
        return std::make_shared<SupabaseSessionsRepository>(ref.watch(supabaseClientProvider));
    });

const pagora::state::NotifierProvider<SessionFilterNotifier> sessionFilterProvider;

const pagora::state::FutureProvider<QList<LibrarySessionItem>>
    librarySessionsListProvider([](const Ref &ref) -> QCoro::Task<QList<LibrarySessionItem>> {
        const std::shared_ptr<SessionsRepository> repository = ref.watch(sessionsRepositoryProvider);
        // Both watches precede the co_await, since ref is only a reference inside the coroutine.
        const SessionFilter filter = ref.watch(sessionFilterProvider);
        QList<LibrarySessionItem> items = co_await repository->fetchSessions(filter);
        co_return items;
    });

const pagora::state::FutureProvider<SessionsMetrics>
    sessionsMetricsProvider([](const Ref &ref) -> QCoro::Task<SessionsMetrics> {
        const std::shared_ptr<SessionsRepository> repository = ref.watch(sessionsRepositoryProvider);
        SessionsMetrics metrics = co_await repository->fetchSessionsMetrics();
        co_return metrics;
    });

const pagora::state::FutureProvider<QList<LibraryOpeningSchedule>>
    openingSchedulesProvider([](const Ref &ref) -> QCoro::Task<QList<LibraryOpeningSchedule>> {
        const std::shared_ptr<SessionsRepository> repository = ref.watch(sessionsRepositoryProvider);
        // An edit to the schedules does not show here by itself; the provider has to be
        // invalidated to fetch again.
        QList<LibraryOpeningSchedule> schedules = co_await repository->fetchSchedules();
        co_return schedules;
    });
