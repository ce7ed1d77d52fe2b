// The audit row's decoding and texts, the filter state and the page arithmetic.
#include "async/exception.h"
#include "features/admin/models/audit_log_models.h"
#include "qt_print.h"

#include <gtest/gtest.h>

using pagora::backend::OrderedJson;
using pagora::backend::parseOrderedJson;

namespace {

// A full 8-4-4-4-12 id in lower case. The expected texts shorten it to its first group, so
// 3f2a9c1e in the cases below has to change together with this value.
const QString kUuid = QStringLiteral("3f2a9c1e-7b4d-4e8a-9c3b-1a2b3c4d5e6f");

// Builds a row with just the four fields that the text methods under test read here; id, actor and
// timestamp stay at their defaults. The parse result is dereferenced directly, so details has to
// be text that parses as JSON. The default arguments give the target "Book Copy: ACC-7" when
// details are empty.
AuditLogEntry entry(const char *action, const char *details,
                    const QString &entityId = QStringLiteral("ACC-7"), const char *entityType = "BOOK_COPY")
{
    AuditLogEntry e;
    e.action = QString::fromLatin1(action);
    e.entityType = QString::fromLatin1(entityType);
    e.entityId = entityId;
    e.details = *parseOrderedJson(details);
    return e;
}

// One row of the summary table. The name goes into the failure trace, and the middle three fields
// are what summaryText() works from.
struct SummaryCase {
    const char *name;
    const char *action;
    const char *details;
    // Passed separately because many summaries fall back to it when details lack the wanted key:
    // CANCEL_RESERVATION with {"x":1} and R1 gives "Cancelled reservation for R1". If it is empty
    // too, a fixed word steps in, as in "Deactivated account for user".
    QString entityId;
    QString want;
};

// Each action code has its own sentence, filled from details first, then from the entity id or a
// fixed word. The {"x":1} rows exist to reach those fallbacks: with {} the code would be ignored
// and the target name returned, as the last row shows.
TEST(AuditVocabulary, SummaryOfEveryCode)
{
    // Codes without a sentence of their own list their details as "key: value", underscores in
    // keys turned to spaces, and stop after two pairs. With source, user_id, a null note,
    // copies_created 2, flag true and more 1, the first three are skipped without using up a
    // place, so the result is "copies created: 2, flag: true" and more is dropped. Stored key
    // order decides which two survive: sorted keys would turn the bulk import text into "author:
    // Herbert, job id: j1".
    const std::vector<SummaryCase> cases = {
        {"issue to a named member", "ISSUE_BOOK", R"({"target_user_name":"Asha Rao"})", "ACC-7",
         "Issued book copy ACC-7 to Asha Rao"},
        {"issue to a uuid", "ISSUE_BOOK", R"({"target_user":"3f2a9c1e-7b4d-4e8a-9c3b-1a2b3c4d5e6f"})",
         "ACC-7", "Issued book copy ACC-7 to #3f2a9c1e"},
        {"issue, short name with dash kept", "ISSUE_BOOK", R"({"target_user_name":"Jo-Ann"})", "ACC-7",
         "Issued book copy ACC-7 to Jo-Ann"},
        {"issue, no member keys", "ISSUE_BOOK", R"({"loan_id":5})", "ACC-7",
         "Issued book copy ACC-7 to member"},
        {"return", "RETURN_BOOK", R"({"returned_by_name":"Ravi"})", "ACC-7",
         "Returned book copy ACC-7 by Ravi"},
        {"return, fallback", "RETURN_BOOK", R"({"x":1})", "ACC-7", "Returned book copy ACC-7 by borrower"},
        {"renew with role", "RENEW_BOOK", R"({"accession_number":"ACC-9","role":"staff"})", "L1",
         "Renewed loan for copy ACC-9 (staff)"},
        {"renew without role", "RENEW_BOOK", R"({"x":1})", "ACC-7", "Renewed loan for copy ACC-7"},
        {"reserve", "CREATE_RESERVATION", R"({"title_name":"Dune"})", "R1", "Placed reservation for Dune"},
        {"reserve, uuid title id", "CREATE_RESERVATION", R"({"title_id":"3f2a9c1e-7b4d"})", "R1",
         "Placed reservation for #3f2a9c1e"},
        {"cancel", "CANCEL_RESERVATION", R"({"x":1})", "R1", "Cancelled reservation for R1"},
        {"expire with copy", "EXPIRE_RESERVATION", R"({"assigned_copy":"ACC-3"})", "R1",
         "Reservation expired. Released copy ACC-3 back to circulation"},
        {"expire with empty copy", "EXPIRE_RESERVATION", R"({"assigned_copy":""})", "R1",
         "Reservation expired and cancelled"},
        {"lost with price", "MARK_LOST", R"({"price_charged":450})", "ACC-7",
         "Marked copy ACC-7 as lost (Charge: \u20b9450)"},
        {"lost without price", "MARK_LOST", R"({"x":1})", "ACC-7", "Marked copy ACC-7 as lost"},
        {"lost with null price", "MARK_LOST", R"({"price_charged":null})", "ACC-7",
         "Marked copy ACC-7 as lost"},
        {"damaged with reason", "MARK_DAMAGED", R"({"reason":"Torn","charge_amount":120.5})", "ACC-7",
         "Marked copy ACC-7 as damaged: Torn (\u20b9120.5)"},
        {"damaged, no reason, whole float", "MARK_DAMAGED", R"({"charge_amount":100.0})", "ACC-7",
         "Marked copy ACC-7 as damaged (\u20b9100)"},
        {"charge with reason", "CREATE_CHARGE", R"({"amount":50,"reason":"Late"})", "C1",
         "Added charge of \u20b950 for Late"},
        {"charge without reason", "CREATE_CHARGE", R"({"amount":"50"})", "C1", "Added charge of \u20b950"},
        {"settle", "SETTLE_CHARGE", R"({"amount":75})", "C1", "Settled payment of \u20b975"},
        {"approve", "APPROVE_CLEARANCE", R"({"full_name":"Asha","library_id":"2021cs01"})", "X",
         "Approved graduation / library clearance for Asha (2021cs01)"},
        {"approve, empty reference kept", "APPROVE_CLEARANCE", R"({"full_name":"Asha","library_id":""})", "X",
         "Approved graduation / library clearance for Asha ()"},
        {"reject with reason", "REJECT_CLEARANCE", R"({"user_library_id":"2021cs01","reason":"Dues"})", "X",
         "Rejected clearance for 2021cs01 (Reason: Dues)"},
        {"reject without reason", "REJECT_CLEARANCE", R"({"member_name":"Ravi"})", "X",
         "Rejected clearance for Ravi (Reason: Not specified)"},
        {"register user", "REGISTER_USER", R"({"full_name":"Asha","library_id":"2021cs01","role":"student"})",
         "U1", "Registered new student: Asha (2021cs01) (2021cs01)"},
        {"register user, fallbacks", "REGISTER_USER", R"({"x":1})", "U1", "Registered new Member: U1 (U1)"},
        {"activate", "ACTIVATE_USER", R"({"new_status":true})", kUuid, "Activated account for #3f2a9c1e"},
        {"deactivate", "DEACTIVATE_USER", R"({"new_status":false})", "", "Deactivated account for user"},
        {"role", "UPDATE_ROLE", R"({"new_role":"librarian","user_name":"Ravi"})", "U1",
         "Updated role to librarian for Ravi"},
        {"role without new role", "UPDATE_ROLE", R"({"x":1})", "U1", "Updated role to  for U1"},
        {"accession", "GENERATE_ACCESSION", R"({"generated_number":"GEN-08","resulting_sequence":8})", "S",
         "Generated accession number GEN-08 (Sequence #8)"},
        {"create schedule", "CREATE_SCHEDULE",
         R"({"day_of_week":3,"opening_time":"09:00","closing_time":"17:00","is_active":true})", "DAY_3",
         "Updated Day 3 schedule: 09:00 \u2013 17:00"},
        {"update schedule", "UPDATE_SCHEDULE",
         R"({"day_of_week":1,"opening_time":"08:00","closing_time":"12:00"})", "S1",
         "Updated Day 1 schedule: 08:00 \u2013 12:00"},
        {"delete schedule", "DELETE_SCHEDULE", R"({"deleted_id":"S1"})", "S1", "Deleted schedule for day S1"},
        {"manual session", "CREATE_MANUAL_SESSION", R"({"starts_at":"x"})", "MANUAL",
         "Created manual session (PLANNED)"},
        {"session status", "UPDATE_SESSION_STATUS", R"({"new_status":"OPEN"})", "S",
         "Updated session status to OPEN"},
        {"delete session", "DELETE_SESSION", R"({"deleted_id":"S"})", "S", "Deleted library session"},
        {"generate sessions", "GENERATE_SESSIONS", R"({"sessions_created":14})", "S",
         "Generated 14 library sessions"},
        {"generate sessions, fallback", "GENERATE_SESSIONS", R"({"x":1})", "S",
         "Generated upcoming library sessions"},
        {"password", "PASSWORD_CHANGED", R"({"user_id":"u","role":"student"})", "2021cs01",
         "Password Changed for 2021cs01"},
        {"profile", "UPDATE_PROFILE", R"({"full_name":"Asha R","department":"CS"})", "U1",
         "Updated profile details for Asha R"},
        {"delete user fallback purge", "DELETE_USER", R"({"user_id":"u","source":"DIRECT_PURGE_FALLBACK"})",
         kUuid, "Permanently deleted account for #3f2a9c1e"},
        {"register book", "REGISTER_BOOK", R"({"title":"Dune","author":"Herbert"})", "ACC-7",
         "Registered physical book \"Dune\" (ACC-7)"},
        {"update book, no title", "UPDATE_BOOK", R"({"price":10})", "ACC-7",
         "Updated details for \"Book\" (ACC-7)"},
        {"delete book", "DELETE_BOOK", R"({"title":"Dune"})", "ACC-7",
         "Permanently deleted book \"Dune\" (ACC-7)"},
        {"book status", "UPDATE_BOOK_STATUS", R"({"new_status":"LOST"})", "ACC-7",
         "Changed status of book ACC-7 to LOST"},
        {"lower-case code", "issue_book", R"({"target_user_name":"Asha"})", "ACC-7",
         "Issued book copy ACC-7 to Asha"},
        {"bulk import in the stored key order", "BULK_IMPORT_BOOK",
         R"({"job_id":"j1","title":"Dune","author":"Herbert"})", "T1", "job id: j1, title: Dune"},
        {"generic leaves out source, user_id and nulls", "SOMETHING_NEW",
         R"({"source":"x","user_id":"u","note":null,"copies_created":2,"flag":true,"more":1})", "T1",
         "copies created: 2, flag: true"},
        {"generic writes a list as compact JSON", "SOMETHING_NEW", R"({"accession_numbers":["A-1","A-2"]})",
         "T1", "accession numbers: [\"A-1\",\"A-2\"]"},
        {"generic with only left-out keys falls back to the target", "SOMETHING_NEW", R"({"source":"x"})",
         "T1", "Book Copy: T1"},
        {"empty details give the target whatever the code", "ISSUE_BOOK", "{}", "ACC-7", "Book Copy: ACC-7"},
    };
    // Empty strings are not treated alike across codes. An empty assigned_copy counts as no copy
    // and selects the "expired and cancelled" sentence, while an empty library_id in a clearance
    // approval is still printed, as "()". A null price_charged acts like a missing one. Amounts
    // may arrive as numbers or strings, and a whole float loses its fraction: 100.0 prints as 100,
    // 120.5 stays.
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Ids inside a summary are shortened by a looser rule than in targetDisplayName(): the
        // partial id 3f2a9c1e-7b4d already becomes #3f2a9c1e here, while the dashed name Jo-Ann is
        // left whole.
        EXPECT_EQ(entry(c.action, c.details, c.entityId).summaryText(), c.want);
    }
}

// Both lookups ignore case for known values and differ for unknown ones: an action keeps its
// letter case, while a target type is put into title case.
TEST(AuditVocabulary, LabelsAndTargetTypes)
{
    EXPECT_EQ(entry("RENEW_BOOK", "{}").actionLabel(), "Renew Loan");
    EXPECT_EQ(entry("update_role", "{}").actionLabel(), "Update User Role");
    // A code with no label of its own just has its underscores replaced by spaces. The next line
    // shows that mixed case passes through unchanged.
    EXPECT_EQ(entry("BULK_IMPORT_BOOK", "{}").actionLabel(), "BULK IMPORT BOOK");
    EXPECT_EQ(entry("odd_Code_x", "{}").actionLabel(), "odd Code x");

    // Several stored types can share one label, such as USER_PROFILE and user. An unknown type is
    // split at underscores and each part is capitalised, with the rest in lower case. Empty parts
    // are kept, so a double underscore gives two spaces and an edge underscore gives a leading or
    // trailing one.
    const std::pair<const char *, const char *> types[] = {
        {"USER_PROFILE", "User"},
        {"user", "User"},
        {"Copy", "Book Copy"},
        {"BOOK_TITLE", "Book Title"},
        {"CHARGE", "Fee / Charge"},
        {"LOAN", "Book Loan"},
        {"clearance_request", "Clearance"},
        {"SESSION", "Library Session"},
        {"OPENING_SCHEDULE", "Schedule"},
        {"CATEGORY", "Category"},
        {"RESERVATION", "Reservation"},
        {"fine_waiver_note", "Fine Waiver Note"},
        {"SYSTEM__MAINTENANCE", "System  Maintenance"},
        {"_edge_", " Edge "},
        {"", ""},
    };
    for (const auto &[type, want] : types) {
        SCOPED_TRACE(type);
        EXPECT_EQ(audit_texts::targetTypeLabel(QString::fromLatin1(type)), QString::fromLatin1(want));
    }
}

TEST(AuditVocabulary, ActorAndTargetNames)
{
    // The same entry is stripped down step by step, so the order of these assignments matters:
    // each check relies on what the earlier ones left behind.
    AuditLogEntry e;
    e.adminName = "Meera";
    e.adminLibraryId = "2020lib01";
    EXPECT_EQ(e.actorDisplayName(), "Meera (2020lib01)");
    // An empty reference is treated as absent, so no "()" follows the name.
    e.adminLibraryId = "";
    EXPECT_EQ(e.actorDisplayName(), "Meera");
    // Without a name the text falls back to the admin id, cut to its first eight characters. The
    // id "short" has five and is shown whole, and an empty id ends in "Unknown Actor".
    e.adminName.reset();
    e.adminId = kUuid;
    EXPECT_EQ(e.actorDisplayName(), "Admin ID: 3f2a9c1e");
    e.adminId = "short";
    EXPECT_EQ(e.actorDisplayName(), "Admin ID: short");
    e.adminId.clear();
    EXPECT_EQ(e.actorDisplayName(), "Unknown Actor");

    // One row for targetDisplayName(). A name found in details replaces the type label altogether;
    // with just a reference or an entity id, the label is put in front.
    struct Target {
        const char *name;
        const char *details;
        // Used when details hold neither a name nor a reference. If it is empty as well, the label
        // stands alone, without a colon.
        QString entityId;
        const char *type;
        QString want;
    } targets[] = {
        {"name and reference", R"({"user_name":"Ravi","accession_number":"ACC-1"})", "x", "USER",
         "Ravi (ACC-1)"},
        {"name, blank reference", R"({"full_name":"Ravi","library_id":"  "})", "x", "USER", "Ravi"},
        {"blank name, reference", R"({"full_name":" ","generated_number":"GEN-1"})", "x", "BOOK_COPY",
         "Book Copy: GEN-1"},
        {"nothing, empty id", "{}", "", "CHARGE", "Fee / Charge"},
        {"uuid id", "{}", kUuid, "USER_PROFILE", "User (#3f2a9c1e)"},
        {"upper-case uuid id", "{}", kUuid.toUpper(), "USER_PROFILE", "User (#3F2A9C1E)"},
        {"uuid with a wrong group", "{}", "3f2a9c1e-7b4d-4e8a-9c3b-1a2b3c4d5e6", "USER",
         "User: 3f2a9c1e-7b4d-4e8a-9c3b-1a2b3c4d5e6"},
        {"plain id", "{}", "DAY_3", "OPENING_SCHEDULE", "Schedule: DAY_3"},
    };
    // Strings of blanks count as missing here: a library_id of two spaces adds no brackets, and a
    // full_name of one space lets GEN-1 follow the type label. The id is shortened if it is a
    // complete uuid in either letter case. The one whose last group has 11 digits instead of 12 is
    // printed in full after a colon.
    for (const Target &t : targets) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(entry("X", t.details, t.entityId, t.type).targetDisplayName(), t.want);
    }
}

TEST(AuditVocabulary, DecodingRows)
{
    // Decodes through fromJson(), unlike entry(), which sets the fields by hand and so bypasses
    // the defaults and type checks tested here.
    const auto row = [](const char *text) { return AuditLogEntry::fromJson(*parseOrderedJson(text)); };

    const AuditLogEntry embedded = row(
        R"({"id":"7","admin_id":"a1","action":"ISSUE_BOOK","entity_type":"BOOK_COPY","entity_id":"ACC-1",)"
        R"("timestamp":"2025-06-09T18:40:00.123456+00:00","details":{"b":1,"a":2},)"
        R"("profiles":{"full_name":"Meera","library_id":"2020lib01"},"admin_name":"ignored"})");
    // The embedded profiles object takes precedence over the flat admin_name in the same row.
    EXPECT_EQ(embedded.adminName, "Meera");
    EXPECT_EQ(embedded.adminLibraryId, "2020lib01");
    // 18:40 UTC plus 5:30 is 00:10 on the next day, so the expected local date is 10 June although
    // the stored text says 9 June.
    EXPECT_EQ(embedded.timestamp, QDateTime(QDate(2025, 6, 10), QTime(0, 10, 0, 123)));
    // QDateTime stops at milliseconds, so the remaining digits are held apart: .123456 splits into
    // 123 ms in the timestamp and 456 here. The UTC text joins both again, and reading the
    // timestamp alone would lose the last three digits.
    EXPECT_EQ(embedded.timestampMicros, 456);
    EXPECT_EQ(embedded.timestampUtcText(), "2025-06-09T18:40:00.123456Z");
    // The keys come back as b, a. Decoding must not sort them, since generic summaries depend on
    // stored order.
    EXPECT_EQ(embedded.detailsCompactJson(), R"({"b":1,"a":2})");

    // A null profiles object makes the decoder use the flat admin fields. The row also leaves out
    // id, action and entity_type, to show their defaults.
    const AuditLogEntry flat = row(R"({"profiles":null,"admin_name":"Ravi","admin_library_id":"x1",)"
                                   R"("timestamp":"2025-06-09T18:40:00Z","details":[1]})");
    EXPECT_EQ(flat.adminName, "Ravi");
    EXPECT_EQ(flat.adminLibraryId, "x1");
    EXPECT_EQ(flat.action, "UNKNOWN");
    EXPECT_EQ(flat.entityType, "UNKNOWN");
    EXPECT_EQ(flat.id, "");
    // Details that are not a JSON object, here a list, are replaced by empty details instead of
    // failing the row.
    EXPECT_TRUE(flat.details.empty());
    // With no microseconds left over, the text has three fraction digits rather than six.
    EXPECT_EQ(flat.timestampUtcText(), "2025-06-09T18:40:00.000Z");

    // Six fraction digits are cut, not rounded into the next second.
    const AuditLogEntry edge = row(R"({"timestamp":"2025-06-09T18:40:00.999999+00:00"})");
    EXPECT_EQ(edge.timestampUtcText(), "2025-06-09T18:40:00.999999Z");
    // A short fraction is read by decimal place, so .5 means 500 ms and not 5 ms.
    EXPECT_EQ(audit_texts::parseInstant("2025-06-09T18:40:00.5+00:00"),
              QDateTime(QDate(2025, 6, 10), QTime(0, 10, 0, 500)));
    EXPECT_FALSE(audit_texts::parseInstant("yesterday").has_value());

    // Taken before the rows are decoded, with a second of slack, because an unreadable or null
    // timestamp is replaced by the current time. The lower bound is enough to tell that apart from
    // an unset or old date.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(row(R"({"timestamp":"not a time"})").timestamp, before);
    EXPECT_GE(row(R"({"timestamp":null})").timestamp, before);

    // A wrong JSON type is treated more strictly than a bad value: the text "not a time" is
    // tolerated above, but a number in one of these fields throws.
    for (const char *key : {"id", "admin_id", "action", "entity_type", "entity_id", "timestamp"}) {
        SCOPED_TRACE(key);
        // A fresh object per key keeps the cases apart. Absent fields are accepted, as the
        // timestamp-only row above shows, so the throw can be put down to the one key set here.
        OrderedJson bad = OrderedJson::object();
        bad[key] = 5;
        EXPECT_THROW(AuditLogEntry::fromJson(bad), pagora::Exception);
    }
}

TEST(AuditVocabulary, DetailsAsIndentedJson)
{
    // The placeholder for empty details contains a // line, which strict JSON does not allow, so
    // this text is for display and should not be parsed again. detailsCompactJson() is the form
    // without it.
    EXPECT_EQ(entry("X", "{}").detailsIndentedJson(), "{\n  // No extra details stored for this event\n}");
    // Two spaces per level, with z still ahead of a.
    EXPECT_EQ(entry("X", R"({"z":{"y":[1]},"a":"b"})").detailsIndentedJson(),
              "{\n  \"z\": {\n    \"y\": [\n      1\n    ]\n  },\n  \"a\": \"b\"\n}");
}

TEST(AuditFilterState, CopyWithAndActiveFilters)
{
    const AuditLogFilter initial = AuditLogFilter::initial();
    EXPECT_EQ(initial.searchQuery, "");
    // These are optionals, so the condition tests whether a value is present, not whether it is
    // empty.
    EXPECT_FALSE(initial.action || initial.adminId || initial.dateFilter.customStart ||
                 initial.dateFilter.customEnd);
    EXPECT_EQ(initial.dateFilter.preset, AuditTimePreset::allTime);
    EXPECT_FALSE(initial.hasActiveFilters());

    // Fields left out of a change are absent and keep their old value, so actions and actors can
    // be set one at a time without resending the rest.
    const AuditLogFilter full =
        initial.copyWith({.searchQuery = "dune", .action = "ISSUE_BOOK", .adminId = "a1"});
    // An empty change has to give back an equal filter.
    EXPECT_EQ(full.copyWith(), full);
    // Since an absent field means "keep", a change cannot remove a value by leaving it out. The
    // separate clear flags do that, and they win when a value is given as well: RETURN_BOOK with
    // clearAction leaves no action.
    struct Case {
        const char *name;
        AuditLogFilterChange change;
        AuditLogFilter want;
    } cases[] = {
        {"clear wins over a value beside it",
         {.action = "RETURN_BOOK", .clearAction = true},
         AuditLogFilter{"dune", std::nullopt, "a1", {}}},
        {"clear actor", {.clearAdminId = true}, AuditLogFilter{"dune", "ISSUE_BOOK", std::nullopt, {}}},
        {"search emptied, not absent", {.searchQuery = ""}, AuditLogFilter{"", "ISSUE_BOOK", "a1", {}}},
        {"new actor keeps the rest", {.adminId = "a2"}, AuditLogFilter{"dune", "ISSUE_BOOK", "a2", {}}},
    };
    // The cases start from the same full filter, so one change does not carry over into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(full.copyWith(c.change), c.want);
    }

    // The search text is judged without its blanks, but an action counts as active as soon as it
    // is present, even when empty. To switch that filter off, use clearAction, not an empty
    // string.
    EXPECT_FALSE(initial.copyWith({.searchQuery = "   "}).hasActiveFilters());
    EXPECT_TRUE(initial.copyWith({.action = ""}).hasActiveFilters());
    EXPECT_TRUE(initial.copyWith({.dateFilter = AuditDateFilter::fromPreset(AuditTimePreset::today)})
                    .hasActiveFilters());
}

TEST(AuditFilterState, PresetBoundsAndLabels)
{
    // A fixed clock handed to fromPreset(), so the expected bounds do not move with the day the
    // test runs.
    const QDateTime now(QDate(2025, 6, 10), QTime(14, 30));
    // The upper bound is the last millisecond of the day, not the current time of 14:30, so it
    // takes in the rest of today.
    const QDateTime endToday(QDate(2025, 6, 10), QTime(23, 59, 59, 999));
    // Both bounds are optional because allTime leaves the range open at both ends.
    struct Case {
        AuditTimePreset preset;
        std::optional<QDateTime> start, end;
        QString label;
    } cases[] = {
        {AuditTimePreset::allTime, std::nullopt, std::nullopt, "All Time"},
        {AuditTimePreset::today, QDateTime(QDate(2025, 6, 10), QTime(0, 0)), endToday, "Today"},
        {AuditTimePreset::last7Days, QDateTime(QDate(2025, 6, 4), QTime(0, 0)), endToday, "Last 7 Days"},
        {AuditTimePreset::last30Days, QDateTime(QDate(2025, 5, 12), QTime(0, 0)), endToday, "Last 30 Days"},
        {AuditTimePreset::thisMonth, QDateTime(QDate(2025, 6, 1), QTime(0, 0)), endToday, "This Month"},
        {AuditTimePreset::custom, QDateTime(QDate(2025, 5, 11), QTime(0, 0)), endToday,
         "11/05/2025 \u2013 10/06/2025"},
    };
    // Today counts as one of the days: last7Days runs from 4 to 10 June, and last30Days from 12
    // May, 20 days in May plus 10 in June. Custom without dates is different, starting 30 days
    // back on 11 May, which covers 31 calendar days.
    for (const Case &c : cases) {
        SCOPED_TRACE(auditTimePresetName(c.preset).toStdString());
        const AuditDateFilter f = AuditDateFilter::fromPreset(c.preset, {}, {}, now);
        EXPECT_EQ(f.customStart, c.start);
        EXPECT_EQ(f.customEnd, c.end);
        EXPECT_EQ(f.label(), c.label);
    }
    // A start given by the caller keeps its time of 16:45; it is not moved to midnight as the
    // preset starts are.
    const QDateTime start(QDate(2025, 5, 3), QTime(16, 45));
    const AuditDateFilter kept = AuditDateFilter::fromPreset(
        AuditTimePreset::custom, start, QDateTime(QDate(2025, 5, 5), QTime(23, 59, 59, 999)), now);
    EXPECT_EQ(kept.customStart, start);
    // The label uses the dates alone, so the times do not show in it. The extra parentheses are
    // needed because the preprocessor does not treat braces as grouping and would split the macro
    // arguments at the commas.
    EXPECT_EQ((AuditDateFilter{AuditTimePreset::custom, QDateTime(QDate(2025, 3, 1), QTime()),
                               QDateTime(QDate(2025, 3, 9), QTime(23, 59))}
                   .label()),
              "01/03/2025 \u2013 09/03/2025");
    // With one bound missing there is no range to print, and the label falls back to the preset's
    // name.
    EXPECT_EQ((AuditDateFilter{AuditTimePreset::custom, start, std::nullopt}.label()), "Custom");
    EXPECT_EQ(auditTimePresetName(AuditTimePreset::last7Days), "AuditTimePreset.last7Days");
}

TEST(AuditTexts, PagesFooterTimesAndBadges)
{
    // Page counts round up, so 41 rows at 20 a page need 3. The result stays between 1 and 999999:
    // no rows still make one page, two billion rows at one a page hit the upper limit, and a size
    // of 0 gives 1 instead of dividing by zero.
    struct Pages {
        int total, size, want;
    } pages[] = {{0, 20, 1}, {1, 20, 1}, {20, 20, 1}, {41, 20, 3}, {2000000000, 1, 999999}, {5, 0, 1}};
    for (const Pages &p : pages)
        EXPECT_EQ((AuditLogQueryResult{{}, p.total, 1, p.size}.totalPages()), p.want)
            << p.total << "/" << p.size;

    // The arguments are page, page size, total rows and page count. The range runs from (page - 1)
    // * size + 1 to page * size, capped at the total: page 3 starts at 41, and its end of 60 is
    // cut to 41.
    EXPECT_EQ(audit_texts::footerText(1, 20, 7, 1), "Showing 1\u20137 of 7 records (Page 1 of 1)");
    EXPECT_EQ(audit_texts::footerText(3, 20, 41, 3), "Showing 41\u201341 of 41 records (Page 3 of 3)");
    // With no rows the range starts at 0, where the usual sum would give 1.
    EXPECT_EQ(audit_texts::footerText(1, 20, 0, 1), "Showing 0\u20130 of 0 records (Page 1 of 1)");

    const QDateTime now(QDate(2025, 6, 10), QTime(12, 0));
    // Ages in seconds, placed around the points where the unit changes. Units are cut, not
    // rounded: 23 hours 59 minutes is still "23h ago". A negative age is a time ahead of now, as
    // clocks that disagree can produce, and reads "Just now".
    const std::pair<qint64, const char *> ages[] = {
        {-30, "Just now"},
        {59, "Just now"},
        {60, "1m ago"},
        {59 * 60, "59m ago"},
        {23 * 3600 + 59 * 60, "23h ago"},
        {24 * 3600, "1d ago"},
        {3 * 86400 + 5, "3d ago"},
    };
    for (const auto &[secs, want] : ages)
        EXPECT_EQ(audit_texts::relativeTime(now.addSecs(-secs), now), want) << secs;

    using audit_texts::BadgeTone;
    // Tones are matched with case, unlike labels and summaries: DELETE_SESSION is danger, but
    // delete_book gets primary, the same tone as ISSUE_BOOK.
    const std::pair<const char *, BadgeTone> tones[] = {
        {"MARK_DAMAGED", BadgeTone::warning},       {"DELETE_SESSION", BadgeTone::danger},
        {"SETTLE_CHARGE", BadgeTone::success},      {"ISSUE_BOOK", BadgeTone::primary},
        {"REJECT_CLEARANCE", BadgeTone::danger},    {"delete_book", BadgeTone::primary},
        {"CANCEL_RESERVATION", BadgeTone::warning}, {"MARK_LOST", BadgeTone::danger},
    };
    for (const auto &[code, tone] : tones)
        EXPECT_EQ(audit_texts::badgeTone(code), tone) << code;

    // Single-digit parts that all differ show both the zero padding and the order, with the day
    // before the month.
    const QDateTime t(QDate(2025, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(audit_texts::shortDateTime(t), "04/03/2025 05:06");
    EXPECT_EQ(audit_texts::fullDate(t), "04/03/2025 at 05:06:07");
}

} // namespace
