/*
 * Builds the staff sessions page and connects it with the state container in both directions.
 * Watches push the metrics, session list, schedules and filter into the page, and the page's
 * signals change the filter, invalidate a holder, open a dialog or start a detached coroutine.
 * Those coroutines hold the page through a guarded pointer, since it can be gone before they end,
 * but they hold the container by bare pointer, so it must outlive them. After a deletion the page
 * is not changed directly: the invalidated holders bring the new data through the watches.
 */
#include "features/admin/sessions_route.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/screens/admin_sessions_screen.h"
#include "features/admin/widgets/expire_reservations_dialog.h"
#include "features/admin/widgets/generate_sessions_dialog.h"
#include "features/admin/widgets/schedule_dialog.h"
#include "features/admin/widgets/session_dialog.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// Placeholders for a first read and a read under a new filter; an invalidated area keeps what
// it showed until the new result comes.
template <class T> SessionsAreaState<T> areaOf(const AsyncValue<T> &v)
{
    // A refresh is loading too, but falls through to the error or value it still has. The error is
    // tested before the value and wins when both are present.
    if (v.isLoading() && !v.isRefreshing())
        return SessionsAreaState<T>::loading();
    if (v.hasError())
        return SessionsAreaState<T>::failed(v.errorText());
    if (const T *value = v.valueOrNull())
        return SessionsAreaState<T>::of(*value);
    return SessionsAreaState<T>::loading();
}

// Waits until the holder has finished reading; true when it ended in an error.
template <class P> QCoro::Task<bool> settled(Container &c, const P &p)
{
    // A holder that is not loading is answered at once, since no change may come to end a wait.
    if (!c.read(p).isLoading())
        co_return c.read(p).hasError();
    // Fires when the read ends; the long first interval only bounds a read that never does.
    QTimer done;
    done.setSingleShot(true);
    done.start(std::chrono::minutes(1));
    // The restart with 0 replaces the one-minute interval, so the wait ends from the event loop
    // and not inside the holder's notification. The subscription is declared after the timer and
    // is therefore destroyed first, which keeps the captured reference valid.
    pagora::state::Subscription sub = c.listen(p, [&done](const auto &, const auto &next) {
        if (!next.isLoading())
            done.start(0);
    });
    co_await done;
    // Read afresh: if the minute ran out, this tells what the holder has at that moment, perhaps
    // while it is still loading.
    co_return c.read(p).hasError();
}

QCoro::Task<void> refreshPage(Container *c, QPointer<AdminSessionsScreen> screen)
{
    // A page that is already refreshing is left alone, so repeated requests do not start refreshes
    // side by side.
    if (!screen || screen->isRefreshing())
        co_return;
    screen->setRefreshing(true);
    co_await refreshSessionsData(*c);
    // The page may have been destroyed during the wait; the guarded pointer is then null.
    if (screen)
        screen->setRefreshing(false);
}

QCoro::Task<void> deleteSession(Container *c, QPointer<AdminSessionsScreen> screen, QString id)
{
    std::optional<QString> failure;
    try {
        const std::shared_ptr<SessionsRepository> repository = c->read(sessionsRepositoryProvider);
        co_await repository->deleteSession(id);
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    // A failure leaves the holders alone, so the page keeps what it shows. The message appears
    // only while the page still exists.
    if (failure) {
        if (screen)
            VeskoNotification::error(QStringLiteral("Error: ") + *failure);
        co_return;
    }
    // The counters are read again along with the list, so that the two do not drift apart on the
    // page.
    c->invalidate(librarySessionsListProvider);
    c->invalidate(sessionsMetricsProvider);
}

QCoro::Task<void> deleteSchedule(Container *c, QPointer<AdminSessionsScreen> screen, QString id)
{
    // Runs like deleteSession, but a success invalidates the schedules only.
    std::optional<QString> failure;
    try {
        const std::shared_ptr<SessionsRepository> repository = c->read(sessionsRepositoryProvider);
        co_await repository->deleteSchedule(id);
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (failure) {
        if (screen)
            VeskoNotification::error(QStringLiteral("Error: ") + *failure);
        co_return;
    }
    c->invalidate(openingSchedulesProvider);
}

} // namespace

QCoro::Task<void> refreshSessionsData(Container &c)
{
    // All three are invalidated before the first wait; with a wait in between, a later read could
    // begin only after an earlier one had ended.
    c.invalidate(sessionsMetricsProvider);
    c.invalidate(openingSchedulesProvider);
    c.invalidate(librarySessionsListProvider);
    // Each outcome gets its own variable: joined with ||, the first failure would skip the
    // remaining waits.
    const bool metricsFailed = co_await settled(c, sessionsMetricsProvider);
    const bool schedulesFailed = co_await settled(c, openingSchedulesProvider);
    const bool sessionsFailed = co_await settled(c, librarySessionsListProvider);
    // This second round happens once and is not waited for, so the task can end while those reads
    // are still running.
    if (metricsFailed || schedulesFailed || sessionsFailed) {
        c.invalidate(sessionsMetricsProvider);
        c.invalidate(openingSchedulesProvider);
        c.invalidate(librarySessionsListProvider);
    }
}

AdminSessionsScreen *buildAdminSessionsPage(Container &c)
{
    // The page is created without a parent, so the caller has to take ownership of it.
    auto *page = new AdminSessionsScreen;
    // The watch callbacks capture the bare page pointer, so the subscriptions must not outlive the
    // page.
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(sessionsMetricsProvider,
                     [page](const AsyncValue<SessionsMetrics> &v) { page->setMetrics(areaOf(v)); }));
    subs.add(c.watch(librarySessionsListProvider, [page](const AsyncValue<QList<LibrarySessionItem>> &v) {
        page->setSessions(areaOf(v));
    }));
    subs.add(c.watch(openingSchedulesProvider, [page](const AsyncValue<QList<LibraryOpeningSchedule>> &v) {
        page->setSchedules(areaOf(v));
    }));
    subs.add(c.watch(sessionFilterProvider, [page](const SessionFilter &f) { page->setFilter(f); }));

    QPointer<AdminSessionsScreen> guard(page);
    // The page is also the context object of the connections, so they end with it. The container
    // is captured by reference.
    QObject::connect(page, &AdminSessionsScreen::refreshRequested, page,
                     [&c, guard] { pagora::detach(refreshPage(&c, guard)); });
    // Only the filter holder is changed here; the page hears of the new filter through the watch
    // above.
    QObject::connect(
        page, &AdminSessionsScreen::statusFilterChosen, page,
        [&c](std::optional<SessionStatus> s) { c.notifier(sessionFilterProvider).setStatus(s); });
    QObject::connect(page, &AdminSessionsScreen::typeFilterChosen, page,
                     [&c](std::optional<bool> r) { c.notifier(sessionFilterProvider).setIsRegular(r); });
    QObject::connect(page, &AdminSessionsScreen::retrySessionsRequested, page,
                     [&c] { c.invalidate(librarySessionsListProvider); });
    QObject::connect(page, &AdminSessionsScreen::retrySchedulesRequested, page,
                     [&c] { c.invalidate(openingSchedulesProvider); });
    // The id is copied into the coroutine's parameter, because the signal's argument need not live
    // past the call.
    QObject::connect(
        page, &AdminSessionsScreen::deleteSessionConfirmed, page,
        [&c, guard](const LibrarySessionItem &s) { pagora::detach(deleteSession(&c, guard, s.id)); });
    QObject::connect(
        page, &AdminSessionsScreen::deleteScheduleConfirmed, page,
        [&c, guard](const LibraryOpeningSchedule &s) { pagora::detach(deleteSchedule(&c, guard, s.id)); });
    QObject::connect(page, &AdminSessionsScreen::addScheduleRequested, page,
                     [&c, page] { ScheduleDialog::show(page, c); });
    // Editing opens the same dialog as adding, with the chosen item passed along.
    QObject::connect(page, &AdminSessionsScreen::editScheduleRequested, page,
                     [&c, page](const LibraryOpeningSchedule &s) { ScheduleDialog::show(page, c, s); });
    QObject::connect(page, &AdminSessionsScreen::addSessionRequested, page,
                     [&c, page] { SessionDialog::show(page, c); });
    QObject::connect(page, &AdminSessionsScreen::editSessionRequested, page,
                     [&c, page](const LibrarySessionItem &s) { SessionDialog::show(page, c, s); });
    QObject::connect(page, &AdminSessionsScreen::generateRequested, page,
                     [&c, page] { GenerateSessionsDialog::show(page, c); });
    QObject::connect(page, &AdminSessionsScreen::expiryRequested, page,
                     [&c, page] { ExpireReservationsDialog::show(page, c); });
    return page;
}
