#include "features/admin/dashboard_routes.h"

#include "async/detach.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/screens/admin_dashboard_screen.h"
#include "features/admin/screens/librarian_dashboard_screen.h"
#include "features/auth/providers/app_auth.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

using pagora::router::Route;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// First read: placeholders; a re-run keeps what was shown until its result comes.
template <class T> DashboardArea<T> areaOf(const AsyncValue<T> &v)
{
    if (v.isLoading() && !v.isRefreshing())
        return DashboardArea<T>::loading();
    if (v.hasError())
        return DashboardArea<T>::failed(v.errorText());
    if (const T *value = v.valueOrNull())
        return DashboardArea<T>::of(*value);
    return DashboardArea<T>::loading();
}

// Waits until the holder has finished reading; true when it ended in an error.
template <class P> QCoro::Task<bool> settled(Container *c, const P *p)
{
    if (!c->read(*p).isLoading())
        co_return c->read(*p).hasError();
    QTimer done;
    done.setSingleShot(true);
    done.start(std::chrono::minutes(1));
    pagora::state::Subscription sub = c->listen(*p, [&done](const auto &, const auto &next) {
        if (!next.isLoading())
            done.start(0);
    });
    co_await done;
    co_return c->read(*p).hasError();
}

QCoro::Task<void> refreshAdmin(Container *c, QPointer<AdminDashboardScreen> page)
{
    if (!page || page->isRefreshing())
        co_return;
    page->setRefreshing(true);
    c->invalidate(adminMetricsProvider);
    c->invalidate(recentActivityProvider);
    const bool metricsFailed = co_await settled(c, &adminMetricsProvider);
    const bool activityFailed = page ? co_await settled(c, &recentActivityProvider) : false;
    if (page && (metricsFailed || activityFailed)) {
        c->invalidate(adminMetricsProvider);
        c->invalidate(recentActivityProvider);
    }
    if (page)
        page->setRefreshing(false);
}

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

} // namespace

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
