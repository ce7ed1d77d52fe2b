// The audit log explorer inside the staff shell (and embedded), its range picker and details dialog.
#include "async/exception.h"
#include "features/admin/audit_log_routes.h"
#include "features/admin/providers/audit_logs_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_audit_logs_screen.h"
#include "features/admin/widgets/audit_detail_dialog.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

using pagora::backend::parseOrderedJson;
using pagora::state::AsyncValue;
using shots::Shot;

// Builds named screenshots of the audit log page from fixed sample data, with no server behind
// them. entries() makes the log rows, page() wraps them as a query result, and explorer() returns
// a base shot whose provider overrides supply a signed-in admin, the counters and the filter
// choices. The group at the end copies that base, appends an override for the log query, and
// stores each variant under its own key. Shots that need a dialog also set a prepare step, which
// emits a signal on the screen once the page exists.
AuditLogEntry entry(int minutesAgo, const char *action, const char *type, const QString &entityId,
                    const char *details, bool actor = true)
{
    AuditLogEntry e;
    // The age is zero-padded to twelve digits to complete the id, so 4 ends in 000000000004. Two
    // rows with the same age would share an id.
    e.id = QStringLiteral("9b1f0c2a-5d3e-4f6a-8b7c-%1").arg(minutesAgo, 12, 10, QLatin1Char('0'));
    // Without an actor the three admin fields keep their defaults, as in the PASSWORD_CHANGED row.
    if (actor) {
        e.adminId = QStringLiteral("4c8e2a10-7f3b-4d2e-9a1c-2b3d4e5f6a7b");
        e.adminName = QStringLiteral("Amara Okafor");
        e.adminLibraryId = QStringLiteral("2019lib01");
    }
    e.action = QString::fromLatin1(action);
    e.entityType = QString::fromLatin1(type);
    e.entityId = entityId;
    // Ages count back from the current time, so 1500 minutes is always 25 hours ago, whatever day
    // the shots are taken.
    e.timestamp = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    // The parse result is dereferenced directly, so details must be well-formed JSON.
    e.details = *parseOrderedJson(details);
    return e;
}

// Rows run from newest to oldest, and the group below picks some by position: 0 for the filtered
// list and 3 to 6 for the details dialogs. Add new rows at the end, or update those indexes.
QList<AuditLogEntry> entries()
{
    return {
        entry(4, "ISSUE_BOOK", "BOOK_COPY", "PHY-0012",
              R"({"target_user_name":"Meera Nair","due_date":"2025-06-24"})"),
        entry(18, "RETURN_BOOK", "BOOK_COPY", "CHE-0007", R"({"returned_by_name":"Rohan Das"})"),
        entry(52, "MARK_DAMAGED", "BOOK_COPY", "LIT-0033",
              R"({"reason":"Water damage","charge_amount":450})"),
        entry(95, "SETTLE_CHARGE", "CHARGE", "c-18", R"({"amount":450})"),
        entry(
            140, "BULK_IMPORT_BOOK", "BOOK_TITLE", "6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
            R"({"title":"Wings of Fire","author":"A. P. J. Abdul Kalam","job_id":"imp-7","copies_created":3})"),
        entry(300, "CREATE_SCHEDULE", "OPENING_SCHEDULE", "DAY_3",
              R"({"day_of_week":3,"opening_time":"09:00","closing_time":"17:00","is_active":true})"),
        entry(1500, "DELETE_SESSION", "LIBRARY_SESSION", "8d7c6b5a-4f3e-4d2c-9b1a-0f9e8d7c6b5a",
              R"({"deleted_id":"s-4"})"),
        entry(2900, "PASSWORD_CHANGED", "USER_PROFILE", "2025lib31", R"({"user_id":"u31","role":"STUDENT"})",
              false),
    };
}

// The total is passed apart from the rows, so the eight sample rows can belong to a result of 148.
AuditLogQueryResult page(QList<AuditLogEntry> rows, int total)
{
    return AuditLogQueryResult{std::move(rows), total, 1, 20};
}

// Leaves auditLogsQueryProvider without an override. Each user of this shot has to supply one, or
// hand the shot to addAsyncStates together with that provider.
Shot explorer(QSize size = {1280, 1000}, bool countersFail = false)
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = size;
    s.overrides = {
        authProvider.overrideWithState(auth),
        workspaceModeProvider.overrideWithState(AdminWorkspaceMode::admin),
        auditMetricsSummaryProvider.overrideWithValue(
            countersFail ? AsyncValue<AuditMetricsSummary>::error(std::make_exception_ptr(
                               pagora::Exception("Could not reach the library server.")))
                         : AsyncValue<AuditMetricsSummary>::data(
                               AuditMetricsSummary{148, 23, QDateTime::currentDateTime().addSecs(-240)})),
        availableAuditActionsProvider.overrideWithValue(
            AsyncValue<QStringList>::data({"BULK_IMPORT_BOOK", "ISSUE_BOOK", "MARK_DAMAGED", "RETURN_BOOK"})),
        availableAuditAdminsProvider.overrideWithValue(AsyncValue<QList<AuditActor>>::data(
            {AuditActor{"4c8e2a10-7f3b-4d2e-9a1c-2b3d4e5f6a7b", "Amara Okafor", "2019lib01"}})),
    };
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/audit-logs"));
    };
    return s;
}

// Searches the descendants of the page, not the page itself, and gives null when there is no
// match. The prepare steps dereference the result, so they need a page that holds the screen.
template <class W> W *find(QWidget *page)
{
    return page->findChild<W *>();
}

const shots::ShotGroup group([](shots::Shots &m) {
    const AuditLogQueryResult data = page(entries(), 148);
    shots::addAsyncStates(m, "audit_explorer", auditLogsQueryProvider, explorer(), page({}, 0), data,
                          QStringLiteral("permission denied for table audit_logs"));
    shots::addAsyncStates(m, "audit_explorer_narrow", auditLogsQueryProvider, explorer({760, 1300}),
                          page({}, 0), data);

    // Only the counters fail here. The log query still has data, so the error is seen beside a
    // full list.
    Shot failedCounters = explorer({1280, 1000}, true);
    failedCounters.overrides.push_back(
        auditLogsQueryProvider.overrideWithValue(AsyncValue<AuditLogQueryResult>::data(data)));
    m["audit_explorer_counters_error"] = failedCounters;

    Shot filtered = explorer();
    filtered.overrides.push_back(auditLogsQueryProvider.overrideWithValue(
        AsyncValue<AuditLogQueryResult>::data(page(entries().mid(0, 1), 1))));
    // The rows are fixed by the override above, so this filter sets what the controls show and
    // does not select anything. The range covers whole days, from the first millisecond of 1 March
    // to the last of 9 March.
    filtered.overrides.push_back(auditLogFilterProvider.overrideWithState(
        AuditLogFilter{"phy",
                       "ISSUE_BOOK",
                       {},
                       AuditDateFilter{AuditTimePreset::custom, QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                       QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59, 999))}}));
    m["audit_explorer_filtered"] = filtered;

    Shot embedded = explorer({1100, 1000});
    embedded.overrides.push_back(
        auditLogsQueryProvider.overrideWithValue(AsyncValue<AuditLogQueryResult>::data(data)));
    // Replaces the routed page, so the explorer is built directly in a plain frame without the
    // shell. The stretch takes the spare height and keeps the explorer at the top.
    embedded.build = [](pagora::state::Container &c) -> QWidget * {
        auto *frame = new QWidget;
        auto *v = new QVBoxLayout(frame);
        v->setContentsMargins(20, 20, 20, 20);
        v->addWidget(buildAuditLogExplorer(c, true));
        v->addStretch();
        return frame;
    };
    m["audit_explorer_embedded"] = embedded;

    Shot picker = explorer();
    picker.overrides.push_back(
        auditLogsQueryProvider.overrideWithValue(AsyncValue<AuditLogQueryResult>::data(data)));
    picker.prepare = [](QWidget *p) { emit find<AdminAuditLogsScreen>(p)->customRangeRequested(); };
    m["audit_range_picker"] = picker;

    // Captures data by reference because it is only called inside this function. The prepare step
    // copies the entry instead, since the shot outlives the local rows.
    const auto dialog = [&](const AuditLogEntry &e) {
        Shot s = explorer();
        s.overrides.push_back(
            auditLogsQueryProvider.overrideWithValue(AsyncValue<AuditLogQueryResult>::data(data)));
        s.prepare = [e](QWidget *p) { emit find<AdminAuditLogsScreen>(p)->detailsRequested(e); };
        return s;
    };
    const QList<AuditLogEntry> rows = entries();
    m["audit_details_reference"] = dialog(rows[6]);
    m["audit_details_no_reference"] = dialog(rows[5]);
    AuditLogEntry bare = rows[3];
    // Swaps the settled charge's parsed details for an object with no keys, leaving its other
    // fields as they were.
    bare.details = pagora::backend::OrderedJson::object();
    m["audit_details_empty"] = dialog(bare);
    AuditLogEntry nested = rows[4];
    // The sample row has a flat copies_created of 3. This version puts that count and a list of
    // three accession numbers inside one nested object.
    nested.details = *parseOrderedJson(
        R"({"title":"Wings of Fire","author":"A. P. J. Abdul Kalam","job_id":"imp-7","copies":{"created":3,"accession_numbers":["LIT-0101","LIT-0102","LIT-0103"]}})");
    m["audit_details_nested"] = dialog(nested);
});

} // namespace
