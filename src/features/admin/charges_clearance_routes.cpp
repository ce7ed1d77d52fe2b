/*
 * Builds the charges page and the clearance page, and provides the routes that open them. Both
 * pages show what the container's providers hold and send filter changes back to the notifiers, so
 * a change travels through the container before it is seen. Charges are added and settled by
 * dialogs that receive their repository calls as callbacks, while clearance decisions and
 * certificate downloads run as detached coroutines. These coroutines guard the page with a
 * QPointer taken before their first suspension, and stay silent if it has gone when they finish. A
 * finished write invalidates the providers it affects.
 */
#include "features/admin/charges_clearance_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/clearance_provider.h"
#include "features/admin/screens/admin_clearance_screen.h"
#include "features/admin/services/clearance_bulk_download_service.h"
#include "features/admin/utils/clearance_certificate_generator.h"

#include "features/admin/providers/admin_dashboard_provider.h"
#include "features/admin/providers/charges_provider.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/screens/admin_charges_screen.h"
#include "features/admin/widgets/add_charge_dialog.h"
#include "features/admin/widgets/charge_details_dialog.h"
#include "features/admin/widgets/settle_charge_dialog.h"
#include <QPointer>

using pagora::router::Route;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// After a charge was recorded or settled: the ledger, its totals and the dashboard figures.
void invalidateChargeHolders(Container &c)
{
    // The dashboard figures belong here because they are held by other providers than the ledger:
    // without the last two calls the dashboard could keep showing values from before the charge.
    c.invalidate(chargesListProvider);
    c.invalidate(chargesSummaryProvider);
    c.invalidate(adminMetricsProvider);
    c.invalidate(recentActivityProvider);
}

// Used from both the list and the details dialog, so settling works the same from either place.
void openSettle(Container &c, QWidget *page, const ChargeItem &charge)
{
    // The dialog gets its work as two callbacks, one that starts the settlement and one that
    // refreshes the holders, and so needs no access to the container. The repository is read when
    // the callback runs, not when the dialog opens.
    auto *dialog = new SettleChargeDialog(
        page, charge,
        [&c](QString id, QString notes) {
            return c.read(chargesRepositoryProvider)->settleCharge(id, notes);
        },
        [&c] { invalidateChargeHolders(c); });
    dialog->open();
}

// Returns a page without a parent, which the caller must own. The container reference is kept by
// the lambdas and has to outlive the page.
QWidget *chargesPage(Container &c)
{
    auto *page = new AdminChargesScreen;
    auto &subs = Subscriptions::of(page);
    // The chosen search, status and type are shown from the provider and not from the click
    // itself, so the page and the query work from the same filter.
    subs.add(c.watch(chargesFilterProvider, [page](const ChargeFilter &f) { page->setFilter(f); }));
    subs.add(c.watch(chargesListProvider,
                     [page](const AsyncValue<QList<ChargeItem>> &v) { page->setCharges(v); }));
    subs.add(c.watch(chargesSummaryProvider,
                     [page](const AsyncValue<ChargesSummary> &v) { page->setSummary(v); }));
    // A refresh by hand reloads just what this page shows. The dashboard providers are left alone,
    // since no charge has changed.
    QObject::connect(page, &AdminChargesScreen::refreshRequested, page, [&c] {
        c.invalidate(chargesListProvider);
        c.invalidate(chargesSummaryProvider);
    });
    QObject::connect(page, &AdminChargesScreen::searchChanged, page,
                     [&c](const QString &text) { c.notifier(chargesFilterProvider).setSearchQuery(text); });
    // A status or type of nullopt is passed on as it is and means that no single value is chosen.
    QObject::connect(
        page, &AdminChargesScreen::statusSelected, page,
        [&c](std::optional<ChargeStatus> status) { c.notifier(chargesFilterProvider).setStatus(status); });
    QObject::connect(page, &AdminChargesScreen::typeSelected, page, [&c](std::optional<QString> type) {
        c.notifier(chargesFilterProvider).setTypeFilter(type);
    });
    // Borrowers are searched through the circulation repository, while the charge itself is
    // created through the charges repository. Success refreshes the same four providers as a
    // settlement.
    QObject::connect(page, &AdminChargesScreen::addChargeRequested, page, [&c, page] {
        auto *dialog = new AddChargeDialog(
            page, [&c](QString text) { return c.read(circulationRepositoryProvider)->searchBorrowers(text); },
            [&c](AddChargeDialog::Request r) {
                return c.read(chargesRepositoryProvider)
                    ->createManualCharge(r.userId, r.amount, r.reason, r.notes, r.accessionNumber);
            },
            [&c] { invalidateChargeHolders(c); });
        dialog->open();
    });
    QObject::connect(page, &AdminChargesScreen::settleRequested, page,
                     [&c, page](const ChargeItem &charge) { openSettle(c, page, charge); });
    QObject::connect(page, &AdminChargesScreen::detailsRequested, page, [&c, page](const ChargeItem &charge) {
        auto *dialog = new ChargeDetailsDialog(page, charge);
        // The page, not the details dialog, is both the context of this connection and the anchor
        // of the settle dialog. The settle dialog therefore stays open when the details dialog
        // closes.
        QObject::connect(dialog, &ChargeDetailsDialog::settleRequested, page,
                         [&c, page](const ChargeItem &item) { openSettle(c, page, item); });
        dialog->open();
    });
    return page;
}

// The work behind the clearance screen's actions; each reports to the page only while it is shown.
// The page comes in as a plain pointer and is guarded from the first line on.
QCoro::Task<void> decide(Container &c, AdminClearanceScreen *screen, ClearanceEligibility verdict,
                         std::optional<QString> rejection)
{
    // A QCoro task starts running at the call, so the page is still alive in the lines before the
    // first co_await and needs no check there. After an await only the guarded pointer may be
    // used.
    QPointer<AdminClearanceScreen> page(screen);
    // Clears the error of an earlier attempt, which would otherwise stay visible beside the new
    // one.
    page->setActionError(std::nullopt);
    page->setProcessing(true);
    // Held as a shared pointer in the coroutine frame, so the repository lives through the await
    // even if the provider is rebuilt meanwhile.
    const std::shared_ptr<ClearanceRepository> repository = c.read(clearanceRepositoryProvider);
    const QString name = verdict.profile.fullName;
    std::optional<QString> failure;
    try {
        // The presence of a reason makes the decision, not its content: nullopt approves, while an
        // empty string would still reject.
        if (rejection)
            co_await repository->rejectClearance(verdict.profile.id, *rejection);
        else
            co_await repository->approveClearance(verdict.profile.id);
    } catch (const std::exception &e) {
        // The text is stored instead of shown, so that the busy state is reset in one place for
        // both outcomes.
        failure = pagora::displayErrorText(e);
    }
    // Comes before the page check on purpose: the decision is recorded even if the page was left,
    // and the eligibility and the records must not stay outdated for the next visit.
    if (!failure) {
        c.invalidate(clearanceEligibilityProvider);
        c.invalidate(clearanceRecordsProvider);
    }
    if (!page)
        co_return;
    // Reached after success and failure alike; skipping it in either case would leave the page in
    // its processing state.
    page->setProcessing(false);
    // A failure stays on the page as text, whereas a completed decision is announced by a notice.
    // A completed rejection uses the error style although nothing went wrong.
    if (failure)
        page->setActionError(failure);
    else if (rejection)
        VeskoNotification::error(QStringLiteral("Clearance rejected for ") + name + QLatin1Char('.'));
    else
        VeskoNotification::success(QStringLiteral("Clearance approved for ") + name + QLatin1Char('!'));
}

// Generates and saves one certificate. The record is taken by value, because the signal's argument
// is a reference that need not last beyond the first suspension.
QCoro::Task<void> downloadOne(Container &c, AdminClearanceScreen *screen, ClearanceRecord record)
{
    QPointer<AdminClearanceScreen> page(screen);
    // Names the record being worked on, so the page can mark that row; nullopt below takes the
    // mark away.
    page->setDownloadingRecordId(record.id);
    const std::shared_ptr<FileSaverService> saver = c.read(fileSaverServiceProvider);
    // Keeps three outcomes apart: no result means an exception was thrown, a result without
    // success means the save was refused, and a successful result carries the file name.
    std::optional<FileSaveResult> result;
    QString failure;
    try {
        result = co_await ClearanceCertificateGenerator::downloadCertificate(saver, record);
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    // The file may have been written by now, but without the page neither success nor failure is
    // announced.
    if (!page)
        co_return;
    page->setDownloadingRecordId(std::nullopt);
    // The empty optional has to be tested first, since the branches below dereference it.
    if (!result)
        VeskoNotification::error(QStringLiteral("Failed to generate certificate: ") + failure);
    else if (result->success)
        VeskoNotification::success(QStringLiteral("Certificate downloaded: ") +
                                   result->fileName.value_or(QStringLiteral("Vesko_Clearance.pdf")));
    else
        VeskoNotification::error(QStringLiteral("Failed to save certificate: ") +
                                 result->errorMessage.value_or(QStringLiteral("Unknown error")));
}

// Downloads the given records together, with progress shown on the page. Leaving the page does not
// stop the work, it just ends the reports.
QCoro::Task<void> downloadBulk(Container &c, AdminClearanceScreen *screen, QList<ClearanceRecord> records)
{
    QPointer<AdminClearanceScreen> page(screen);
    const std::shared_ptr<ClearanceBulkDownloadService> service =
        c.read(clearanceBulkDownloadServiceProvider);
    // Captures the QPointer and not the plain pointer, because the service can call it long after
    // the page was closed. With done 3 and total 12 the page shows "Generating 3 of 12
    // certificates...".
    const ClearanceBulkDownloadService::Progress progress = [page](int done, int total) {
        if (page)
            page->setBulkProgress(QStringLiteral("Generating ") + QString::number(done) +
                                  QStringLiteral(" of ") + QString::number(total) +
                                  QStringLiteral(" certificates..."));
    };
    // Shown before the service has reported anything, so the page reacts at once; the first
    // progress call replaces it.
    page->setBulkProgress(QStringLiteral("Preparing ") + QString::number(records.size()) +
                          QStringLiteral(" certificates..."));
    std::optional<BulkDownloadResult> result;
    QString failure;
    try {
        result = co_await service->downloadBulkCertificates(records, progress);
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (!page)
        co_return;
    // Removes the progress text before the outcome is announced, whichever branch follows.
    page->setBulkProgress(std::nullopt);
    // The order of the branches matters: a partial success is also a success, so it must be tested
    // before the plain one. With 10 saved and 2 failed the notice says 10 certificates were
    // downloaded and adds "(2 failed)"; with 12 and 0 the next branch reports full success.
    if (!result) {
        VeskoNotification::error(QStringLiteral("Bulk download encountered an error: ") + failure);
    } else if (result->success && result->failedCount > 0) {
        VeskoNotification::success(QStringLiteral("Downloaded ") + QString::number(result->successCount) +
                                   QStringLiteral(" certificates into ") +
                                   result->fileName.value_or(QString()) + QStringLiteral(". (") +
                                   QString::number(result->failedCount) + QStringLiteral(" failed)"));
    } else if (result->success) {
        VeskoNotification::success(
            QStringLiteral("Successfully downloaded ") + QString::number(result->successCount) +
            QStringLiteral(" certificates into ") + result->fileName.value_or(QString()) + QLatin1Char('!'));
    } else {
        // Here the service returned normally but without success; its own message is preferred and
        // the fixed text is the fallback.
        VeskoNotification::error(
            result->errorMessage.value_or(QStringLiteral("Bulk certificate download failed.")));
    }
}

// Connects the clearance page the same way as the charges page, except that its actions are
// coroutines of this unit instead of dialogs.
QWidget *clearancePage(Container &c)
{
    auto *page = new AdminClearanceScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(
        clearanceEligibilityProvider,
        [page](const AsyncValue<std::optional<ClearanceEligibility>> &v) { page->setEligibility(v); }));
    subs.add(c.watch(clearanceRecordsProvider,
                     [page](const AsyncValue<QList<ClearanceRecord>> &v) { page->setRecords(v); }));
    subs.add(c.watch(clearanceStatusFilterProvider,
                     [page](const std::optional<ClearanceStatus> &s) { page->setStatusFilter(s); }));
    // The lookup text and the history search go to two separate providers, so searching the
    // history does not replace the borrower being looked up.
    QObject::connect(page, &AdminClearanceScreen::lookupSubmitted, page, [&c](const QString &text) {
        c.notifier(clearanceEligibilityQueryProvider).setState(text);
    });
    QObject::connect(page, &AdminClearanceScreen::historySearchChanged, page,
                     [&c](const QString &text) { c.notifier(clearanceFilterProvider).setState(text); });
    QObject::connect(page, &AdminClearanceScreen::statusChosen, page,
                     [&c](std::optional<ClearanceStatus> status) {
                         c.notifier(clearanceStatusFilterProvider).setState(status);
                     });
    // Invalidates the same two providers as a completed decision, and keeps the lookup text and
    // filters.
    QObject::connect(page, &AdminClearanceScreen::refreshRequested, page, [&c] {
        c.invalidate(clearanceEligibilityProvider);
        c.invalidate(clearanceRecordsProvider);
    });
    // A refusal raised by the page itself goes straight to a notice; no repository is called.
    QObject::connect(page, &AdminClearanceScreen::refused, page,
                     [](const QString &message) { VeskoNotification::error(message); });
    // Passing nullopt as the rejection is what selects approval in decide.
    QObject::connect(
        page, &AdminClearanceScreen::approveRequested, page,
        [&c, page](const ClearanceEligibility &v) { pagora::detach(decide(c, page, v, std::nullopt)); });
    // The reason is wrapped in an optional by the call, so this path always rejects, whatever the
    // text.
    QObject::connect(page, &AdminClearanceScreen::rejectRequested, page,
                     [&c, page](const ClearanceEligibility &v, const QString &reason) {
                         pagora::detach(decide(c, page, v, reason));
                     });
    QObject::connect(page, &AdminClearanceScreen::downloadRequested, page,
                     [&c, page](const ClearanceRecord &r) { pagora::detach(downloadOne(c, page, r)); });
    // The list is copied into the coroutine's parameter, so later changes to the page's records do
    // not affect a running download.
    QObject::connect(page, &AdminClearanceScreen::bulkDownloadRequested, page,
                     [&c, page](const QList<ClearanceRecord> &records) {
                         pagora::detach(downloadBulk(c, page, records));
                     });
    return page;
}

} // namespace

// A page is built for each call of the route's builder. The lambda keeps a reference to the
// container, which must outlive the route.
Route clearanceRoute(Container &c)
{
    return Route{QStringLiteral("/admin/clearance"), [&c](const RouteState &) { return clearancePage(c); }};
}

Route chargesRoute(Container &c)
{
    return Route{QStringLiteral("/admin/charges"), [&c](const RouteState &) { return chargesPage(c); }};
}
