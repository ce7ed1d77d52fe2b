/*
 * Builds the admin dashboard, the librarian dashboard and the reports page, with the coroutines
 * behind their refresh and export actions. Watches turn the holders' values into what the pages
 * draw, mostly through areaOf. A refresh marks the page busy, invalidates its holders, waits for
 * them in turn with settled, invalidates them once more if one ended in an error, and clears the
 * mark. An export takes its rows from the container at the click, formats them on a worker thread
 * and hands the text to the file saver. The container is held by reference or raw pointer
 * throughout and must outlive the pages and their running work.
 */
#include "features/admin/dashboard_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/screens/admin_dashboard_screen.h"
#include "features/admin/screens/admin_reports_screen.h"
#include "features/admin/screens/librarian_dashboard_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/utils/report_csv.h"
#include "features/admin/widgets/date_range_picker_dialog.h"
#include "features/auth/providers/app_auth.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <functional>

using pagora::router::Route;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// First read: placeholders; a re-run keeps what was shown until its result comes.
template <class T> DashboardArea<T> areaOf(const AsyncValue<T> &v)
{
    // The order of the tests decides what a refresh shows. With a kept value of 5 and a re-run in
    // progress, this test is false, there is no error, and the area still shows 5; a kept error
    // likewise stays visible until the new result arrives.
    if (v.isLoading() && !v.isRefreshing())
        return DashboardArea<T>::loading();
    if (v.hasError())
        return DashboardArea<T>::failed(v.errorText());
    if (const T *value = v.valueOrNull())
        return DashboardArea<T>::of(*value);
    // Neither an error nor a value is at hand, so placeholders are the remaining choice.
    return DashboardArea<T>::loading();
}

// Waits until the holder has finished reading; true when it ended in an error.
template <class P> QCoro::Task<bool> settled(Container *c, const P *p)
{
    // An idle holder is answered at once. The listener below reacts to changes, and without this
    // test the wait could last until the timer runs out.
    if (!c->read(*p).isLoading())
        co_return c->read(*p).hasError();
    QTimer done;
    done.setSingleShot(true);
    // Upper bound for the wait. If the holder is still loading after a minute the coroutine goes
    // on anyway, and the result is what hasError says at that moment.
    done.start(std::chrono::minutes(1));
    // Restarting the single-shot timer with 0 replaces the minute and resumes the coroutine from
    // the event loop rather than from inside the holder's callback. The subscription is declared
    // after the timer and so is destroyed before it, which keeps the captured reference valid.
    pagora::state::Subscription sub = c->listen(*p, [&done](const auto &, const auto &next) {
        if (!next.isLoading())
            done.start(0);
    });
    co_await done;
    co_return c->read(*p).hasError();
}

QCoro::Task<void> refreshAdmin(Container *c, QPointer<AdminDashboardScreen> page)
{
    // The page's refreshing flag doubles as the lock: a second request during a refresh ends here.
    if (!page || page->isRefreshing())
        co_return;
    page->setRefreshing(true);
    // Both holders are invalidated before the first wait, so that their reads can overlap instead
    // of following one another.
    c->invalidate(adminMetricsProvider);
    c->invalidate(recentActivityProvider);
    const bool metricsFailed = co_await settled(c, &adminMetricsProvider);
    // If the page closed during the first wait, neither the second wait nor the repeat below takes
    // place.
    const bool activityFailed = page ? co_await settled(c, &recentActivityProvider) : false;
    // One failure is enough to read both again. This second round is not awaited: the busy mark is
    // cleared right after it, and its results reach the page through the watches.
    if (page && (metricsFailed || activityFailed)) {
        c->invalidate(adminMetricsProvider);
        c->invalidate(recentActivityProvider);
    }
    if (page)
        page->setRefreshing(false);
}

// The same flow as refreshAdmin over three holders. Here the waits and the repeat go on when the
// page has closed; the page is needed again just for clearing its mark.
QCoro::Task<void> refreshLibrarian(Container *c, QPointer<LibrarianDashboardScreen> page)
{
    if (!page || page->isRefreshing())
        co_return;
    page->setRefreshing(true);
    c->invalidate(circulationSummaryProvider);
    c->invalidate(reservationsListProvider);
    c->invalidate(librarySessionsListProvider);
    const bool summaryFailed = co_await settled(c, &circulationSummaryProvider);
    const bool reservationsFailed = co_await settled(c, &reservationsListProvider);
    const bool sessionsFailed = co_await settled(c, &librarySessionsListProvider);
    if (summaryFailed || reservationsFailed || sessionsFailed) {
        c->invalidate(circulationSummaryProvider);
        c->invalidate(reservationsListProvider);
        c->invalidate(librarySessionsListProvider);
    }
    if (page)
        page->setRefreshing(false);
}

QWidget *adminDashboard(Container &c, const std::function<Router *()> &router)
{
    auto *page = new AdminDashboardScreen;
    auto &subs = Subscriptions::of(page);
    // A signed-in state without a profile, like a signed-out one, gives an empty name.
    subs.add(AppAuth::watch(c, [page](const AuthState &s) {
        page->setProfileName(s.profile ? s.profile->fullName : QString());
    }));
    subs.add(c.watch(adminMetricsProvider,
                     [page](const AsyncValue<DashboardMetrics> &v) { page->setMetrics(areaOf(v)); }));
    subs.add(c.watch(recentActivityProvider, [page](const AsyncValue<QList<RecentActivityItem>> &v) {
        page->setActivity(areaOf(v));
    }));
    QObject::connect(page, &AdminDashboardScreen::refreshRequested, page,
                     [&c, page] { pagora::detach(refreshAdmin(&c, QPointer<AdminDashboardScreen>(page))); });
    QObject::connect(page, &AdminDashboardScreen::retryMetricsRequested, page,
                     [&c] { c.invalidate(adminMetricsProvider); });
    QObject::connect(page, &AdminDashboardScreen::retryActivityRequested, page,
                     [&c] { c.invalidate(recentActivityProvider); });
    // The router is asked for at the moment of the click, through a copied function, so the page
    // can be built before a router exists. A null answer makes the click do nothing.
    QObject::connect(page, &AdminDashboardScreen::navigateRequested, page, [router](const QString &route) {
        if (Router *r = router())
            r->go(route);
    });
    return page;
}

QWidget *librarianDashboard(Container &c, const std::function<Router *()> &router)
{
    auto *page = new LibrarianDashboardScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(circulationSummaryProvider,
                     [page](const AsyncValue<CirculationSummary> &v) { page->setSummary(areaOf(v)); }));
    subs.add(c.watch(reservationsListProvider, [page](const AsyncValue<ReservationsResult> &v) {
        // The error is tested first, so a value kept beside an error is not shown. Loading without
        // a value and failure both reach the page as nullopt.
        const ReservationsResult *r = v.hasError() ? nullptr : v.valueOrNull();
        page->setReservations(r ? std::optional<ReservationsResult>(*r) : std::nullopt);
    }));
    subs.add(c.watch(librarySessionsListProvider, [page](const AsyncValue<QList<LibrarySessionItem>> &v) {
        page->setSessions(areaOf(v));
    }));
    QObject::connect(page, &LibrarianDashboardScreen::refreshRequested, page, [&c, page] {
        pagora::detach(refreshLibrarian(&c, QPointer<LibrarianDashboardScreen>(page)));
    });
    QObject::connect(page, &LibrarianDashboardScreen::navigateRequested, page,
                     [router](const QString &route) {
                         if (Router *r = router())
                             r->go(route);
                     });
    return page;
}

// The same flow over the four report holders. If just the inventory read fails, all four are
// invalidated again.
QCoro::Task<void> refreshReports(Container *c, QPointer<AdminReportsScreen> page)
{
    if (!page || page->isRefreshing())
        co_return;
    page->setRefreshing(true);
    c->invalidate(reportsOverviewProvider);
    c->invalidate(borrowingActivityProvider);
    c->invalidate(inventoryReportsProvider);
    c->invalidate(chargesClearanceReportsProvider);
    const bool a = co_await settled(c, &reportsOverviewProvider);
    const bool b = co_await settled(c, &borrowingActivityProvider);
    const bool i = co_await settled(c, &inventoryReportsProvider);
    const bool d = co_await settled(c, &chargesClearanceReportsProvider);
    if (a || b || i || d) {
        c->invalidate(reportsOverviewProvider);
        c->invalidate(borrowingActivityProvider);
        c->invalidate(inventoryReportsProvider);
        c->invalidate(chargesClearanceReportsProvider);
    }
    if (page)
        page->setRefreshing(false);
}

// What builds the CSV text of `kind` from the report the page shows, over a copy of its rows so
// that it can run on a worker thread; empty when that report has no rows.
std::function<QString()> csvBuilderOf(Container &c, const QString &kind)
{
    if (kind == QLatin1String("borrowing_activity")) {
        const auto v = c.read(borrowingActivityProvider);
        // A report that has not been read yet gives the same empty function as one without rows.
        // exportReport tests for it and ends without a message.
        if (!v.valueOrNull() || v.valueOrNull()->loans.isEmpty())
            return {};
        return [loans = v.valueOrNull()->loans] { return report_csv::borrowingActivity(loans); };
    }
    if (kind == QLatin1String("inventory_catalogue")) {
        const auto v = c.read(inventoryReportsProvider);
        if (!v.valueOrNull() || v.valueOrNull()->titles.isEmpty())
            return {};
        return [titles = v.valueOrNull()->titles] { return report_csv::inventoryCatalogue(titles); };
    }
    // Any kind other than the two named above selects the charges report.
    const auto v = c.read(chargesClearanceReportsProvider);
    if (!v.valueOrNull() || v.valueOrNull()->charges.isEmpty())
        return {};
    return [charges = v.valueOrNull()->charges] { return report_csv::chargesLedger(charges); };
}

QCoro::Task<void> exportReport(Container *c, QPointer<AdminReportsScreen> page,
                               std::function<QString()> build, QString kind)
{
    // Tested before the exporting mark is set, so this early exit leaves nothing to undo.
    if (!page || page->isExporting() || !build)
        co_return;
    page->setExporting(true);
    // The name is fixed before the first await and the rows were copied at the click, so changing
    // the date filter during the export affects neither.
    const QString name = report_csv::fileName(kind, c->read(reportDateFilterProvider));
    // An error is carried out of the try block as text. The page check then stands in one place,
    // and a page that still exists has its exporting mark cleared on success and failure alike.
    std::optional<QString> raised;
    FileSaveResult result;
    try {
        // Tens of thousands of rows are written out off the UI thread.
        QFuture<QString> text = QtConcurrent::run(build);
        // Just the formatting runs on the pool thread; after the await the coroutine is back on
        // the thread that started it, where the container is read.
        const QString csv = co_await text;
        const std::shared_ptr<FileSaverService> saver = c->read(fileSaverServiceProvider);
        result = co_await saver->saveCsvToDownloads(name, csv);
    } catch (const std::exception &e) {
        raised = pagora::errorText(e);
    }
    // With the page gone the file may well have been saved, but no message is shown.
    if (!page)
        co_return;
    if (raised)
        VeskoNotification::error(QStringLiteral("Export error: ") + *raised);
    else if (!result.success || !result.fileName)
        VeskoNotification::error(
            result.errorMessage.value_or(QStringLiteral("Failed to save export to Downloads.")));
    else
        VeskoNotification::success(QStringLiteral("CSV saved to Downloads: ") + *result.fileName);
    page->setExporting(false);
}

void pickCustomRange(Container &c, AdminReportsScreen *page)
{
    const ReportDateFilter filter = c.read(reportDateFilterProvider);
    // The last selectable day is the date 24 hours from now: at 15:00 on 10 May it is 11 May. The
    // dialog opens on the range of the current filter.
    auto *dialog = new DateRangePickerDialog(page, QDate(2020, 1, 1),
                                             QDateTime::currentDateTime().addSecs(24 * 3600).date(),
                                             filter.start.date(), filter.end.date());
    QObject::connect(dialog, &DateRangePickerDialog::rangeSelected, page, [&c](QDate start, QDate end) {
        // Both days are passed as local midnight, so choosing 1 to 3 May hands over 1 May 00:00
        // and 3 May 00:00.
        c.notifier(reportDateFilterProvider)
            .setCustomRange(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
    });
    dialog->open();
}

QWidget *reportsPage(Container &c)
{
    auto *page = new AdminReportsScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(reportDateFilterProvider, [page](const ReportDateFilter &f) { page->setFilter(f); }));
    subs.add(c.watch(reportsOverviewProvider,
                     [page](const AsyncValue<ReportsOverviewMetrics> &v) { page->setOverview(areaOf(v)); }));
    subs.add(c.watch(borrowingActivityProvider, [page](const AsyncValue<BorrowingActivityMetrics> &v) {
        page->setBorrowing(areaOf(v));
    }));
    subs.add(c.watch(inventoryReportsProvider, [page](const AsyncValue<InventoryReportsMetrics> &v) {
        page->setInventory(areaOf(v));
    }));
    subs.add(
        c.watch(chargesClearanceReportsProvider, [page](const AsyncValue<ChargesClearanceReportsMetrics> &v) {
            page->setCharges(areaOf(v));
        }));
    QObject::connect(page, &AdminReportsScreen::refreshRequested, page,
                     [&c, page] { pagora::detach(refreshReports(&c, QPointer<AdminReportsScreen>(page))); });
    QObject::connect(page, &AdminReportsScreen::presetChosen, page,
                     [&c](ReportTimePreset p) { c.notifier(reportDateFilterProvider).setPreset(p); });
    QObject::connect(page, &AdminReportsScreen::customRangeRequested, page,
                     [&c, page] { pickCustomRange(c, page); });
    QObject::connect(page, &AdminReportsScreen::exportRequested, page, [&c, page](const QString &kind) {
        // exportReport makes the same test, but its arguments are evaluated first. Stopping here
        // avoids copying the rows for a click that would be ignored.
        if (page->isExporting())
            return;
        pagora::detach(exportReport(&c, QPointer<AdminReportsScreen>(page), csvBuilderOf(c, kind), kind));
    });
    return page;
}

} // namespace

Route reportsRoute(Container &c)
{
    return Route{QStringLiteral("/admin/reports"), [&c](const RouteState &) { return reportsPage(c); }};
}

// The function is copied into the builder and from there into the page's navigation handler. It is
// not called while the route or the page is being built, so it may return null until a router
// exists.
Route adminDashboardRoute(Container &c, std::function<Router *()> router)
{
    return Route{QStringLiteral("/admin"),
                 [&c, router](const RouteState &) { return adminDashboard(c, router); }};
}

Route librarianDashboardRoute(Container &c, std::function<Router *()> router)
{
    return Route{QStringLiteral("/admin/librarian-dashboard"),
                 [&c, router](const RouteState &) { return librarianDashboard(c, router); }};
}
