/*
 * Connects the audit log page to its providers and carries out refresh, CSV export and the choice
 * of a custom date range. Filter and page number live in the container: signals from the page
 * change them there, and watches bring the new state back. The two coroutines set a busy flag on
 * the page, which also turns away a second start, and hold the page through a QPointer because it
 * can be destroyed while they wait. The container is held by reference and has to outlive both the
 * page and a running coroutine.
 */
#include "features/admin/audit_log_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/audit_logs_provider.h"
#include "features/admin/screens/admin_audit_logs_screen.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/utils/audit_log_export.h"
#include "features/admin/utils/csv_exporter.h"
#include "features/admin/widgets/audit_detail_dialog.h"
#include "features/admin/widgets/date_range_picker_dialog.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

using pagora::router::Route;
using pagora::router::RouteState;
using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// Completes once the holder holds a value or an error; true for a value.
template <class P> QCoro::Task<bool> settled(Container &c, const P &p)
{
    // A holder that has already settled is answered at once. Without this, the listener below
    // could wait for a change that does not come.
    const auto now = c.read(p);
    if (!now.isLoading())
        co_return !now.hasError();
    // Shared because a QPromise cannot be copied, and both this frame and the listener need it.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    // The subscription is a local of the coroutine, so the listener stays registered across the
    // wait and is dropped when the frame ends.
    pagora::state::Subscription sub = c.listen(p, [promise](const auto &, const auto &next) {
        // The first settled state wins. If an error arrives and a value follows before the
        // coroutine resumes, the answer stays false, and the promise is not finished twice.
        if (!next.isLoading() && !promise->future().isFinished()) {
            promise->addResult(!next.hasError());
            promise->finish();
        }
    });
    const bool ok = co_await future;
    co_return ok;
}

// Applies `change` to the current filter and returns to the first page. Without the reset, a
// narrower filter could leave the user on a page number beyond the last row. Callers build the new
// filter with copyWith, so the other criteria stay.
void filterChanged(Container &c, const std::function<AuditLogFilter(const AuditLogFilter &)> &change)
{
    c.notifier(auditLogFilterProvider).updateFilter(change);
    c.notifier(auditLogPageProvider).reset();
}

} // namespace

namespace audit_actions {

QCoro::Task<void> refreshData(Container &c, AdminAuditLogsScreen *screen)
{
    QPointer<AdminAuditLogsScreen> page(screen);
    // The second test ignores a click made while a refresh is still running. It works because the
    // flag is set before the first co_await.
    if (!page || page->isRefreshing())
        co_return;
    page->setRefreshing(true);
    c.invalidate(auditLogsQueryProvider);
    c.invalidate(auditMetricsSummaryProvider);
    c.invalidate(availableAuditActionsProvider);
    c.invalidate(availableAuditAdminsProvider);
    // The rows and the counters decide the outcome; the lists of actions and admins reload without
    // being waited for. Both waits are completed before either result is tested.
    const bool rowsOk = co_await settled(c, auditLogsQueryProvider);
    const bool countersOk = co_await settled(c, auditMetricsSummaryProvider);
    // One failure is enough to load both again: with good rows but failed counters, the rows are
    // fetched anew as well. This second attempt is not awaited, so the busy flag is cleared while
    // it may still be running.
    if (!rowsOk || !countersOk) {
        c.invalidate(auditLogsQueryProvider);
        c.invalidate(auditMetricsSummaryProvider);
    }
    // The page may have been closed during the waits, so the pointer is tested again.
    if (page)
        page->setRefreshing(false);
}

QCoro::Task<void> handleExportCsv(Container &c, AdminAuditLogsScreen *screen)
{
    QPointer<AdminAuditLogsScreen> page(screen);
    if (!page || page->isExporting())
        co_return;
    page->setExporting(true);
    // Reading the providers, fetching and saving all lie inside the try block, so the busy flag
    // below is cleared after a standard exception too.
    try {
        const std::shared_ptr<AuditLogRepository> repository = c.read(auditLogRepositoryProvider);
        // The filter is copied before the first wait, so changing it on the page during the export
        // does not alter the file. The page number is not used: the export covers all matching
        // entries, not just the visible ones.
        const AuditLogFilter filter = c.read(auditLogFilterProvider);
        const std::shared_ptr<FileSaverService> saver = c.read(fileSaverServiceProvider);
        const QList<AuditLogEntry> entries = co_await repository->fetchAllMatchingLogs(filter);
        if (entries.isEmpty()) {
            VeskoNotification::warning(
                QStringLiteral("No audit logs available to export for the selected filter."));
        } else {
            QList<CsvRow> rows;
            rows.reserve(entries.size());
            for (const AuditLogEntry &e : entries) {
                // The cells follow the order of audit_export::fields, which has to match
                // audit_export::headers column by column.
                CsvRow row;
                for (const QString &field : audit_export::fields(e))
                    row.append(CsvValue(field));
                rows.append(row);
            }
            const QString csv = CsvExporter::generateCsv(audit_export::headers(), rows);
            const FileSaveResult saved =
                co_await saver->saveCsvToDownloads(audit_export::fileName(QDate::currentDate()), csv);
            // A failed save is reported in the result and not as an exception, so it gets its own
            // message here. The notices do not use the page and appear even if it has been closed.
            if (saved.success)
                VeskoNotification::success(QStringLiteral("CSV saved to Downloads: ") +
                                           saved.fileName.value_or(QString()));
            else
                VeskoNotification::error(QStringLiteral("Export failed: ") +
                                         saved.errorMessage.value_or(QString()));
        }
    } catch (const std::exception &e) {
        VeskoNotification::error(QStringLiteral("Failed to export audit logs: ") + pagora::errorText(e));
    }
    if (page)
        page->setExporting(false);
}

// Opens the range dialog and returns; the filter changes only when a range is selected.
void pickCustomDateRange(Container &c, AdminAuditLogsScreen *page)
{
    const AuditDateFilter current = c.read(auditLogFilterProvider).dateFilter;
    const QDateTime now = QDateTime::currentDateTime();
    // Without a stored custom range the dialog starts with the last seven days: on 10 May it
    // proposes 3 May to 10 May.
    const QDate start = current.customStart.value_or(now.addSecs(-7 * 86400)).date();
    const QDate end = current.customEnd.value_or(now).date();
    // The upper outer date moves with the calendar: at any time in 2025 it is 1 January 2026.
    auto *dialog =
        new DateRangePickerDialog(page, QDate(2020, 1, 1), QDate(now.date().year() + 1, 1, 1), start, end);
    // The dates are widened to whole days, from 00:00:00.000 to 23:59:59.999. Choosing 5 May for
    // both ends therefore covers that entire day; with midnight at both ends the range would have
    // no length.
    QObject::connect(dialog, &DateRangePickerDialog::rangeSelected, page, [&c](QDate from, QDate to) {
        const AuditDateFilter range = AuditDateFilter::fromPreset(
            AuditTimePreset::custom, QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59, 999)));
        filterChanged(c, [range](const AuditLogFilter &f) { return f.copyWith({.dateFilter = range}); });
    });
    dialog->open();
}

} // namespace audit_actions

// Builds the page and wires it in both directions; `isEmbedded` is only handed on to the screen.
AdminAuditLogsScreen *buildAuditLogExplorer(Container &c, bool isEmbedded)
{
    auto *page = new AdminAuditLogsScreen(isEmbedded);
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(auditLogFilterProvider, [page](const AuditLogFilter &f) { page->setFilter(f); }));
    // The page size is read each time the page number is delivered and is not watched itself.
    subs.add(c.watch(auditLogPageProvider,
                     [page, &c](int p) { page->setPage(p, c.read(auditLogPageSizeProvider)); }));
    subs.add(c.watch(auditLogsQueryProvider,
                     [page](const AsyncValue<AuditLogQueryResult> &v) { page->setQuery(v); }));
    subs.add(c.watch(auditMetricsSummaryProvider,
                     [page](const AsyncValue<AuditMetricsSummary> &v) { page->setMetrics(v); }));
    subs.add(c.watch(availableAuditActionsProvider,
                     [page](const AsyncValue<QStringList> &v) { page->setActions(v); }));
    subs.add(c.watch(availableAuditAdminsProvider,
                     [page](const AsyncValue<QList<AuditActor>> &v) { page->setActors(v); }));

    QObject::connect(page, &AdminAuditLogsScreen::searchSubmitted, page, [&c](const QString &text) {
        filterChanged(c, [text](const AuditLogFilter &f) { return f.copyWith({.searchQuery = text}); });
    });
    QObject::connect(page, &AdminAuditLogsScreen::actionChosen, page,
                     [&c](const std::optional<QString> &action) {
                         // In copyWith a field left out keeps its value, so an empty action alone
                         // could not remove the criterion. Choosing an action sets it with
                         // clearAction false; choosing none passes an empty optional with
                         // clearAction true. The admin choice below works the same way.
                         filterChanged(c, [action](const AuditLogFilter &f) {
                             return f.copyWith({.action = action, .clearAction = !action.has_value()});
                         });
                     });
    QObject::connect(page, &AdminAuditLogsScreen::actorChosen, page, [&c](const std::optional<QString> &id) {
        filterChanged(c, [id](const AuditLogFilter &f) {
            return f.copyWith({.adminId = id, .clearAdminId = !id.has_value()});
        });
    });
    QObject::connect(page, &AdminAuditLogsScreen::presetChosen, page, [&c](AuditTimePreset preset) {
        const AuditDateFilter range = AuditDateFilter::fromPreset(preset);
        filterChanged(c, [range](const AuditLogFilter &f) { return f.copyWith({.dateFilter = range}); });
    });
    // Both holders are reset here directly, since filterChanged only modifies an existing filter.
    QObject::connect(page, &AdminAuditLogsScreen::resetRequested, page, [&c] {
        c.notifier(auditLogFilterProvider).reset();
        c.notifier(auditLogPageProvider).reset();
    });
    QObject::connect(page, &AdminAuditLogsScreen::customRangeRequested, page,
                     [&c, page] { audit_actions::pickCustomDateRange(c, page); });
    QObject::connect(page, &AdminAuditLogsScreen::previousRequested, page,
                     [&c] { c.notifier(auditLogPageProvider).previous(); });
    QObject::connect(page, &AdminAuditLogsScreen::nextRequested, page,
                     [&c] { c.notifier(auditLogPageProvider).next(); });
    // Reloads the rows and the counters but not the lists of actions and admins, and leaves the
    // busy flag alone.
    QObject::connect(page, &AdminAuditLogsScreen::retryRequested, page, [&c] {
        c.invalidate(auditLogsQueryProvider);
        c.invalidate(auditMetricsSummaryProvider);
    });
    QObject::connect(page, &AdminAuditLogsScreen::detailsRequested, page,
                     [page](const AuditLogEntry &entry) { AuditDetailDialog::show(page, entry); });
    // A signal handler cannot await, so the task is detached and runs on by itself; the same holds
    // for the export.
    QObject::connect(page, &AdminAuditLogsScreen::refreshRequested, page,
                     [&c, page] { pagora::detach(audit_actions::refreshData(c, page)); });
    QObject::connect(page, &AdminAuditLogsScreen::exportRequested, page,
                     [&c, page] { pagora::detach(audit_actions::handleExportCsv(c, page)); });
    return page;
}

Route auditLogsRoute(Container &c)
{
    return Route{QStringLiteral("/admin/audit-logs"),
                 [&c](const RouteState &) -> QWidget * { return buildAuditLogExplorer(c, false); }};
}
