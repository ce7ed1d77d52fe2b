/*
 * Builds the circulation desk page and connects it to shared state. Holders in the container push
 * values into the page through watches, while signals from the page and its two tabs go back as
 * filter changes, dialogs, detached repository calls or invalidations. A write that succeeds does
 * not patch the widgets: it invalidates the holders whose data it may have changed, and the
 * watches deliver what they produce next. The lambdas and coroutines keep the container by
 * reference or raw pointer, so it must outlive the page and any call still running.
 */
#include "features/admin/circulation_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/providers/charges_provider.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/screens/admin_circulation_screen.h"
#include "features/admin/widgets/circulation_loans_tab.h"
#include "features/admin/widgets/circulation_reservations_tab.h"
#include "features/admin/widgets/create_reservation_dialog.h"
#include "features/admin/widgets/issue_book_dialog.h"
#include "features/admin/widgets/renew_loan_dialog.h"
#include "features/admin/widgets/report_incident_dialog.h"
#include "features/admin/widgets/return_book_dialog.h"

#include <QPointer>

using pagora::router::Route;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// Shared by the expiry run and the cancellation. The catalogue holders are left out here, unlike
// in invalidateAfterCopyMoved.
void invalidateAfterDeskWrite(Container &c)
{
    c.invalidate(circulationSummaryProvider);
    c.invalidate(reservationsListProvider);
    c.invalidate(loansListProvider);
    c.invalidate(adminMetricsProvider);
    c.invalidate(recentActivityProvider);
}

// Started detached, with no caller to receive an error, so a std::exception becomes a notification
// here. The page pointer decides just whether a message appears; it does not stop the repository
// call or the refresh after it.
QCoro::Task<void> runExpiry(Container *c, QPointer<QWidget> page)
{
    try {
        co_await c->read(circulationRepositoryProvider)->expireReservations();
    } catch (const std::exception &e) {
        // The page can be destroyed during the await. The QPointer is then null and the failure
        // stays unreported.
        if (page)
            VeskoNotification::error(QStringLiteral("Failed to process expiry: ") + pagora::errorText(e));
        // A failed call leaves the holders alone, so the desk keeps showing what it had.
        co_return;
    }
    // Done even when the page is gone, because the holders live in the container and other pages
    // may read them.
    invalidateAfterDeskWrite(*c);
    if (page)
        VeskoNotification::success(QStringLiteral("Reservation expiry check executed successfully."));
}

// Same flow as runExpiry for one reservation. The id is taken by value so that the coroutine owns
// its text across the await, whatever becomes of the Reservation the signal carried.
QCoro::Task<void> runCancel(Container *c, QPointer<QWidget> page, QString reservationId)
{
    try {
        co_await c->read(circulationRepositoryProvider)->cancelReservation(reservationId);
    } catch (const std::exception &e) {
        if (page)
            VeskoNotification::error(QStringLiteral("Failed to cancel reservation: ") + pagora::errorText(e));
        co_return;
    }
    invalidateAfterDeskWrite(*c);
    if (page)
        VeskoNotification::success(QStringLiteral("Reservation cancelled successfully."));
}

// After an issue, return or incident. The reservations list too: a copy moving changes the queue.
void invalidateAfterCopyMoved(Container &c)
{
    c.invalidate(loansListProvider);
    c.invalidate(circulationSummaryProvider);
    c.invalidate(reservationsListProvider);
    c.invalidate(adminMetricsProvider);
    c.invalidate(recentActivityProvider);
    // A catalogue entry carries the status of its copy, so a copy that is lent, returned or
    // reported makes the catalogue list and its summary stale too.
    c.invalidate(bookCatalogueProvider);
    c.invalidate(catalogSummaryProvider);
}

// Returns a new page with no parent set here, so the receiver takes it over. The watch lambdas
// hold the raw page pointer, which is why their subscriptions are kept in the Subscriptions object
// belonging to that page.
QWidget *deskPage(Container &c, int tab)
{
    auto *page = new AdminCirculationScreen(tab);
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(circulationSummaryProvider,
                     [page](const AsyncValue<CirculationSummary> &v) { page->setSummary(v); }));
    // The filter travels both ways: the tab signals below write to this holder, and the watch
    // hands the resulting filter back to the page.
    subs.add(c.watch(loanFilterProvider, [page](const LoanFilter &f) { page->setLoanFilter(f); }));
    subs.add(c.watch(loansListProvider, [page](const AsyncValue<LoansResult> &v) { page->setLoans(v); }));
    subs.add(c.watch(reservationFilterProvider,
                     [page](const ReservationFilter &f) { page->setReservationFilter(f); }));
    subs.add(c.watch(reservationsListProvider,
                     [page](const AsyncValue<ReservationsResult> &v) { page->setReservations(v); }));

    // The page is the context object of this and the following connections, so Qt drops them when
    // it is destroyed.
    QObject::connect(page, &AdminCirculationScreen::refreshAllRequested, page, [&c] {
        c.invalidate(circulationSummaryProvider);
        c.invalidate(loansListProvider);
        c.invalidate(reservationsListProvider);
    });
    QObject::connect(page, &AdminCirculationScreen::expiryConfirmed, page,
                     [&c, page] { pagora::detach(runExpiry(&c, QPointer<QWidget>(page))); });
    QObject::connect(page, &AdminCirculationScreen::cancelConfirmed, page, [&c, page](const Reservation &r) {
        pagora::detach(runCancel(&c, QPointer<QWidget>(page), r.id));
    });

    // The callback given to the dialog captures the container and not the page, so running it
    // needs no widget.
    QObject::connect(page, &AdminCirculationScreen::issueRequested, page, [&c, page] {
        auto *dialog = new IssueBookDialog(page, c.read(circulationRepositoryProvider),
                                           [&c] { invalidateAfterCopyMoved(c); });
        dialog->open();
    });
    QObject::connect(
        page, &AdminCirculationScreen::returnRequested, page, [&c, page](const std::optional<Loan> &loan) {
            auto *dialog = new ReturnBookDialog(page, loan, c.read(circulationRepositoryProvider),
                                                [&c] { invalidateAfterCopyMoved(c); });
            dialog->open();
        });
    QObject::connect(
        page, &AdminCirculationScreen::incidentRequested, page, [&c, page](const std::optional<Loan> &loan) {
            auto *dialog = new ReportIncidentDialog(page, loan, c.read(circulationRepositoryProvider), [&c] {
                // An incident refreshes the charges list and summary on top of the usual set for a
                // moved copy.
                invalidateAfterCopyMoved(c);
                c.invalidate(chargesListProvider);
                c.invalidate(chargesSummaryProvider);
            });
            dialog->open();
        });
    // A new reservation leaves existing loans as they are, so the loans list is missing from this
    // set.
    QObject::connect(page, &AdminCirculationScreen::reservationRequested, page, [&c, page] {
        pagora::detach(CreateReservationDialog::show(page, c.read(circulationRepositoryProvider), [&c] {
            c.invalidate(circulationSummaryProvider);
            c.invalidate(reservationsListProvider);
            c.invalidate(adminMetricsProvider);
            c.invalidate(recentActivityProvider);
        }));
    });
    // The counterpart for renewals: the loans list is refreshed and the reservations list is not.
    QObject::connect(page, &AdminCirculationScreen::renewRequested, page, [&c, page](const Loan &loan) {
        pagora::detach(RenewLoanDialog::show(page, loan, c.read(circulationRepositoryProvider), [&c] {
            c.invalidate(circulationSummaryProvider);
            c.invalidate(loansListProvider);
            c.invalidate(adminMetricsProvider);
            c.invalidate(recentActivityProvider);
        }));
    });

    CirculationLoansTab *loans = page->loansTab();
    QObject::connect(loans, &CirculationLoansTab::searchChanged, page,
                     [&c](const QString &text) { c.notifier(loanFilterProvider).setSearchQuery(text); });
    QObject::connect(loans, &CirculationLoansTab::statusSelected, page,
                     [&c](std::optional<LoanStatus> s) { c.notifier(loanFilterProvider).setStatus(s); });
    QObject::connect(loans, &CirculationLoansTab::pageRequested, page,
                     [&c](int p) { c.notifier(loanFilterProvider).setPage(p); });
    QObject::connect(loans, &CirculationLoansTab::resetRequested, page,
                     [&c] { c.notifier(loanFilterProvider).reset(); });
    // Refresh rereads the list together with the summary; retry below repeats just the list.
    QObject::connect(loans, &CirculationLoansTab::refreshRequested, page, [&c] {
        c.invalidate(loansListProvider);
        c.invalidate(circulationSummaryProvider);
    });
    QObject::connect(loans, &CirculationLoansTab::retryRequested, page,
                     [&c] { c.invalidate(loansListProvider); });

    CirculationReservationsTab *queue = page->reservationsTab();
    QObject::connect(queue, &CirculationReservationsTab::searchChanged, page, [&c](const QString &text) {
        c.notifier(reservationFilterProvider).setSearchQuery(text);
    });
    QObject::connect(
        queue, &CirculationReservationsTab::statusSelected, page,
        [&c](std::optional<ReservationStatus> s) { c.notifier(reservationFilterProvider).setStatus(s); });
    QObject::connect(queue, &CirculationReservationsTab::pageRequested, page,
                     [&c](int p) { c.notifier(reservationFilterProvider).setPage(p); });
    QObject::connect(queue, &CirculationReservationsTab::resetRequested, page,
                     [&c] { c.notifier(reservationFilterProvider).reset(); });
    QObject::connect(queue, &CirculationReservationsTab::refreshRequested, page, [&c] {
        c.invalidate(reservationsListProvider);
        c.invalidate(circulationSummaryProvider);
    });
    QObject::connect(queue, &CirculationReservationsTab::retryRequested, page,
                     [&c] { c.invalidate(reservationsListProvider); });
    return page;
}

} // namespace

// The page is built when the route's builder runs, not here. The tab number is copied into the
// lambda, but the container is held by reference.
Route circulationRoute(Container &c, const QString &path, int tab, const QString &identityKey)
{
    return Route{path, [&c, tab](const RouteState &) { return deskPage(c, tab); }, identityKey};
}
