// The access matrix: every table, for anon, a student, a faculty member,
// staff, a deactivated account and an account that must still change its
// password, for select, insert, update and delete. A cell is the number of
// rows seen or changed, "ok" for an accepted insert, or "denied" for a
// privilege or row-security refusal.
#include "db_cluster.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace dbtest;

namespace {

// The order is shared by three things that must change together: these values, kCallerNames, and
// the columns of each Row. The names of the signed-in callers are also keys of World::ids, where
// actor() looks them up.
enum Caller { Anon, Student, Faculty, Staff, Inactive, Pending, CallerCount };
const char *const kCallerNames[] = {"anon", "student", "faculty", "staff", "inactive", "pending"};
using Row = std::array<const char *, CallerCount>;

// One table's four statements, followed by the expected outcome of each for the six callers. The
// statements may hold names in braces, such as {other}, which World::fill() replaces with the ids
// of the rows made for the test.
struct TableCase {
    const char *table;
    const char *select;
    const char *insert;
    const char *update;
    const char *remove;
    Row selectExpect, insertExpect, updateExpect, deleteExpect;
};

// Owner-made rows: the student and another student ("other") each own one row
// of every member table; the inactive account owns one too.
struct World {
    Session s;
    std::map<std::string, std::string> ids;

    // The numbers in kMatrix count the rows made here, so an added or removed row changes
    // expectations there. For example, the six profiles give staff their 6, and the three loans
    // their 3.
    World()
    {
        const std::string staff = s.profile("ADMIN");
        const std::string student = s.profile("STUDENT");
        const std::string other = s.profile("STUDENT");
        const std::string faculty = s.profile("FACULTY");
        const std::string inactive = s.profile("STUDENT", false);
        const std::string pending = s.profile("STUDENT", true, true);
        const std::string cat = s.category();
        const std::string title = s.title(cat);
        // No copy, loan or reservation is made for this title, so the book_titles delete by staff
        // can remove exactly one row.
        const std::string spareTitle = s.title(cat, "5", "Nothing refers to me");
        const std::string gone = s.title(cat, "5", "Withdrawn");
        // Three titles exist but even staff are expected to count 2, which shows that a withdrawn
        // title is left out of the select for everyone.
        s.must("UPDATE book_titles SET withdrawn_at = now() WHERE id = $1", {gone});
        const std::string copy = s.copy(title);
        const std::string spareCopy = s.copy(title);
        const std::string goneCopy = s.copy(title);
        // Same for copies: three made here and three more for the loans below are six, and the
        // matrix expects 5 because this one is withdrawn.
        s.must("UPDATE book_copies SET withdrawn_at = now() WHERE accession_number = $1", {goneCopy});
        // Staff therefore see 3 rows in these tables, the student 1 where own rows are readable,
        // and faculty 0 for lack of any. The inactive account owns rows as well, so its expected 0
        // comes from being deactivated and not from having nothing to see. Each loan gets a copy
        // of its own, already marked as issued.
        for (const auto &u : {student, other, inactive}) {
            s.loan(s.copy(title, "ISSUED"), u, staff);
            s.must(
                "INSERT INTO charges (user_id, amount, reason, recorded_by_admin_id) VALUES ($1, 1, 'x', $2)",
                {u, staff});
            s.must("INSERT INTO clearances (user_id) VALUES ($1)", {u});
            s.must("INSERT INTO notifications (user_id, title) VALUES ($1, 'hello')", {u});
            s.must("INSERT INTO device_tokens (user_id, token) VALUES ($1, $2)", {u, "tok-" + u});
        }
        // The student already has a row, so the insert in the matrix takes its ON CONFLICT path,
        // while faculty has none and makes a plain insert. Both are expected to be "ok".
        for (const auto &u : {student, other})
            s.must("INSERT INTO notification_preferences (user_id) VALUES ($1)", {u});
        s.must("INSERT INTO reservations (title_id, user_id) VALUES ($1, $2), ($1, $3)",
               {title, student, other});
        // A second, cancelled row for the other student separates two rules: the student and
        // faculty see only the two waiting rows, while staff see all 3.
        s.must("INSERT INTO reservations (title_id, user_id, status) VALUES ($1, $2, 'CANCELLED')",
               {title, other});
        s.must("INSERT INTO library_opening_schedules (day_of_week, opening_time, closing_time, "
               "created_by_admin_id) "
               "VALUES (1, '09:00', '17:00', $1)",
               {staff});
        s.must("INSERT INTO library_sessions (starts_at, ends_at, created_by_admin_id) "
               "VALUES (now(), now() + interval '1 hour', $1)",
               {staff});
        s.must(
            "INSERT INTO audit_logs (admin_id, action, entity_type) VALUES ($1, 'ISSUE_BOOK', 'BOOK_COPY')",
            {staff});
        // With this row in place the maintenance insert in the matrix meets a conflict and becomes
        // an update, and staff's plain update changes 1 row.
        s.must("INSERT INTO system_maintenance (id) VALUES ('global')");
        // These keys are the names allowed in braces in the statements. Every caller except anon
        // must be among them, because at() throws for a missing key.
        ids = {{"staff", staff},     {"student", student},     {"other", other},
               {"faculty", faculty}, {"inactive", inactive},   {"pending", pending},
               {"cat", cat},         {"title", title},         {"spare_title", spareTitle},
               {"copy", copy},       {"spare_copy", spareCopy}};
    }

    std::string fill(std::string sql) const
    {
        // Replaces every occurrence with a quoted literal, so WHERE id = {other} becomes WHERE id
        // = '...' with the id inside. A value must not contain its own key in braces, or the inner
        // loop would not end. A name without an entry stays as written and the statement then
        // fails as invalid SQL.
        for (const auto &[k, v] : ids) {
            const std::string key = "{" + k + "}";
            for (size_t at; (at = sql.find(key)) != std::string::npos;)
                sql.replace(at, key.size(), "'" + v + "'");
        }
        return sql;
    }

    Actor actor(Caller c) const
    {
        // Anon has no profile and no entry in ids, so it has to be handled before the lookup.
        if (c == Anon)
            return Actor::anon();
        return Actor::user(ids.at(kCallerNames[c]));
    }
};

// What one statement did, in the matrix's words.
std::string outcome(World &w, Caller c, const std::string &sql, bool isSelect, bool isInsert)
{
    // Each cell runs inside its own savepoint and is undone whatever it did, so a delete in one
    // cell cannot change the counts of the next. ROLLBACK TO leaves the savepoint in place;
    // RELEASE drops it, so they do not pile up under the same name.
    w.s.raw("SAVEPOINT cell");
    Result r = w.s.run(w.actor(c), w.fill(sql));
    w.s.raw("ROLLBACK TO SAVEPOINT cell");
    w.s.raw("RELEASE SAVEPOINT cell");
    // 42501 is PostgreSQL's code for insufficient privilege, raised both for a missing grant and
    // for a new row that a policy rejects. Other failures return their code and message, so a typo
    // or a broken constraint shows up as a mismatch instead of passing for a refusal.
    if (!r.ok)
        return r.sqlstate == "42501" ? "denied" : "error " + r.sqlstate + ": " + r.message;
    if (isSelect)
        return r.value();
    if (isInsert)
        return "ok";
    // Rows that a policy hides from an update or delete raise no error; they are just not
    // affected. That is why the matrix holds "0" as well as "denied".
    return std::to_string(r.affected);
}

const char *const D = "denied";

// After the four statements come the expectations for select, insert, update and delete, with
// columns in the order anon, student, faculty, staff, inactive, pending. In an update or delete,
// "denied" means the statement itself was refused, while "0" means it ran but reached no row: a
// student updating a title gets "0", whereas even staff are denied on categories. Seeing rows does
// not imply changing them: staff count all 3 notifications, yet their update of the student's one
// affects 0.
const TableCase kMatrix[] = {
    {"profiles",
     "SELECT count(*) FROM profiles",
     "INSERT INTO profiles (id, library_id, role) VALUES (gen_random_uuid(), 'newone', 'STUDENT')",
     "UPDATE profiles SET full_name = 'Renamed' WHERE id = {other}",
     "DELETE FROM profiles WHERE id = {faculty}",
     // members see themselves and administrators; staff see all six
     {D, "2", "2", "6", "1", "1"},
     {D, D, D, D, D, D},
     {D, "0", "0", "1", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"categories",
     "SELECT count(*) FROM categories",
     "INSERT INTO categories (code, name) VALUES ('ZZ', 'z')",
     "UPDATE categories SET name = 'n'",
     "DELETE FROM categories",
     {D, "1", "1", "1", "0", "0"},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D}},
    {"book_titles",
     "SELECT count(*) FROM book_titles",
     "INSERT INTO book_titles (title, author, price, category_id) VALUES ('t', 'a', 1, {cat})",
     "UPDATE book_titles SET publisher = 'p' WHERE id = {title}",
     "DELETE FROM book_titles WHERE id = {spare_title}",
     {D, "2", "2", "2", "0", "0"},
     {D, D, D, "ok", D, D},
     {D, "0", "0", "1", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"book_copies",
     "SELECT count(*) FROM book_copies",
     "INSERT INTO book_copies (accession_number, title_id, status, condition) VALUES ('NEW-1', {title}, "
     "'AVAILABLE', 'GOOD')",
     "UPDATE book_copies SET location = 'Shelf 2' WHERE accession_number = {copy}",
     "DELETE FROM book_copies WHERE accession_number = {spare_copy}",
     {D, "5", "5", "5", "0", "0"},
     {D, D, D, "ok", D, D},
     {D, "0", "0", "1", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"loans",
     "SELECT count(*) FROM loans",
     "INSERT INTO loans (accession_number, user_id, issued_by_admin_id) VALUES ({copy}, auth.uid(), "
     "auth.uid())",
     "UPDATE loans SET due_date = NULL",
     "DELETE FROM loans",
     {D, "1", "0", "3", "0", "0"},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D}},
    {"reservations",
     "SELECT count(*) FROM reservations",
     "INSERT INTO reservations (title_id, user_id) VALUES ({spare_title}, auth.uid())",
     "UPDATE reservations SET status = 'CANCELLED'",
     "DELETE FROM reservations",
     // members see their own rows and everybody's waiting (pending) rows
     {D, "2", "2", "3", "0", "0"},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D}},
    {"charges",
     "SELECT count(*) FROM charges",
     "INSERT INTO charges (user_id, amount, reason, recorded_by_admin_id) VALUES (auth.uid(), 1, 'x', "
     "auth.uid())",
     "UPDATE charges SET status = 'PAID'",
     "DELETE FROM charges",
     {D, "1", "0", "3", "0", "0"},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D}},
    {"clearances",
     "SELECT count(*) FROM clearances",
     "INSERT INTO clearances (user_id) VALUES (auth.uid())",
     "UPDATE clearances SET status = 'APPROVED'",
     "DELETE FROM clearances",
     {D, "1", "0", "3", "0", "0"},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D}},
    {"library_opening_schedules",
     "SELECT count(*) FROM library_opening_schedules",
     "INSERT INTO library_opening_schedules (day_of_week, opening_time, closing_time) VALUES (2, '10:00', "
     "'12:00')",
     "UPDATE library_opening_schedules SET is_active = false",
     "DELETE FROM library_opening_schedules",
     {D, "0", "0", "1", "0", "0"},
     {D, D, D, "ok", D, D},
     {D, "0", "0", "1", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"library_sessions",
     "SELECT count(*) FROM library_sessions",
     "INSERT INTO library_sessions (starts_at, ends_at) VALUES (now(), now() + interval '2 hours')",
     "UPDATE library_sessions SET status = 'ACTIVE'",
     "DELETE FROM library_sessions",
     {D, "1", "1", "1", "0", "0"},
     {D, D, D, "ok", D, D},
     {D, "0", "0", "1", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"notifications",
     "SELECT count(*) FROM notifications",
     "INSERT INTO notifications (user_id, type, title, message) VALUES ({student}, 'ANNOUNCEMENT', 't', 'm')",
     "UPDATE notifications SET is_read = true WHERE user_id = {student}",
     "DELETE FROM notifications WHERE user_id = {other}",
     {D, "1", "0", "3", "0", "0"},
     {D, D, D, "ok", D, D},
     {D, "1", "0", "0", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"notification_preferences",
     "SELECT count(*) FROM notification_preferences",
     "INSERT INTO notification_preferences (user_id, push_enabled) VALUES (auth.uid(), false) "
     "ON CONFLICT (user_id) DO UPDATE SET push_enabled = EXCLUDED.push_enabled",
     "UPDATE notification_preferences SET push_enabled = false WHERE user_id = {other}",
     "DELETE FROM notification_preferences WHERE user_id = {other}",
     {D, "1", "0", "2", "0", "0"},
     {D, "ok", "ok", D, D, D},
     {D, "0", "0", "0", "0", "0"},
     {D, "0", "0", "1", "0", "0"}},
    {"device_tokens",
     "SELECT count(*) FROM device_tokens",
     "INSERT INTO device_tokens (user_id, token) VALUES (auth.uid(), 'fresh')",
     "UPDATE device_tokens SET platform = 'x'",
     "DELETE FROM device_tokens WHERE user_id = {other}",
     {D, "0", "0", "3", "0", "0"},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D},
     {D, "0", "0", "1", "0", "0"}},
    {"audit_logs",
     "SELECT count(*) FROM audit_logs",
     "INSERT INTO audit_logs (action, entity_type, entity_id, details) "
     "VALUES ('PASSWORD_CHANGED', 'USER_PROFILE', 'x', jsonb_build_object('user_id', auth.uid()))",
     "UPDATE audit_logs SET entity_id = 'forged'",
     "DELETE FROM audit_logs",
     {D, "0", "0", "1", "0", "0"},
     {D, "ok", "ok", "ok", D, D},
     {D, D, D, D, D, D},
     {D, D, D, D, D, D}},
    {"system_maintenance",
     "SELECT count(*) FROM system_maintenance",
     "INSERT INTO system_maintenance (id, is_enabled) VALUES ('global', true) "
     "ON CONFLICT (id) DO UPDATE SET is_enabled = EXCLUDED.is_enabled",
     "UPDATE system_maintenance SET title = 'Back soon'",
     "DELETE FROM system_maintenance",
     {"1", "1", "1", "1", "1", "1"},
     {D, D, D, "ok", D, D},
     {D, D, D, "1", D, D},
     {D, D, D, D, D, D}},
};

} // namespace

TEST(AccessMatrix, EveryTableCallerAndVerb)
{
    // One set of rows serves the whole matrix, because outcome() undoes each statement.
    World w;
    for (const auto &t : kMatrix) {
        for (int c = 0; c < CallerCount; ++c) {
            const auto caller = static_cast<Caller>(c);
            // Names the table and the caller in a failure, which the bare comparison of two short
            // strings would not tell.
            SCOPED_TRACE(std::string(t.table) + " as " + kCallerNames[c]);
            EXPECT_EQ(outcome(w, caller, t.select, true, false), t.selectExpect[c]) << "select";
            EXPECT_EQ(outcome(w, caller, t.insert, false, true), t.insertExpect[c]) << "insert";
            EXPECT_EQ(outcome(w, caller, t.update, false, false), t.updateExpect[c]) << "update";
            EXPECT_EQ(outcome(w, caller, t.remove, false, false), t.deleteExpect[c]) << "delete";
        }
    }
}

// Rows written by clients are pinned to the caller, and the backend's own
// audit codes cannot be forged.
TEST(AccessMatrix, ClientAuditRowsArePinned)
{
    World w;
    const std::string staff = w.ids["staff"], student = w.ids["student"];
    // Staff submits the student's id and a date in the year 2000. The insert is expected to
    // succeed, and the values to be replaced rather than refused.
    Result r = w.s.run(Actor::user(staff),
                       "INSERT INTO audit_logs (admin_id, action, entity_type, entity_id, \"timestamp\") "
                       "VALUES ($1, 'UPDATE_BOOK', 'BOOK_TITLE', 'x', '2000-01-01')",
                       {student});
    ASSERT_TRUE(r.ok) << r.message;
    // Reads the stored row back: the admin must be the staff member who ran the insert, and the
    // time must lie after 2001, which the submitted date does not. Both answers are joined into
    // one text so that a single comparison covers them.
    EXPECT_EQ(
        w.s.must("SELECT (admin_id = $1)::text || ' ' || (\"timestamp\" > '2001-01-01') FROM audit_logs "
                 "WHERE action = 'UPDATE_BOOK'",
                 {staff})
            .value(),
        "true true");
    // Four refusals: staff using a code kept for the backend, a student using a staff code, and a
    // student and staff each reporting a password change for another user id. The same
    // PASSWORD_CHANGED insert with the caller's own id is accepted in the matrix.
    const struct {
        const char *who;
        const char *sql;
    } refused[] = {
        {"staff", "INSERT INTO audit_logs (action, entity_type) VALUES ('ISSUE_BOOK', 'BOOK_COPY')"},
        {"student", "INSERT INTO audit_logs (action, entity_type) VALUES ('UPDATE_BOOK', 'BOOK_TITLE')"},
        {"student",
         "INSERT INTO audit_logs (action, entity_type, details) VALUES ('PASSWORD_CHANGED', 'USER_PROFILE', "
         "jsonb_build_object('user_id', '00000000-0000-0000-0000-000000000001'))"},
        {"staff",
         "INSERT INTO audit_logs (action, entity_type, details) VALUES ('PASSWORD_CHANGED', 'USER_PROFILE', "
         "jsonb_build_object('user_id', '00000000-0000-0000-0000-000000000001'))"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.sql);
        Result f = w.s.run(Actor::user(w.ids[c.who]), c.sql);
        EXPECT_FALSE(f.ok);
        // Checks the exact code, since a malformed statement would also make ok false.
        EXPECT_EQ(f.sqlstate, "42501");
    }
    // schedules and sessions name their creator; client sessions are never regular
    ASSERT_TRUE(w.s.run(Actor::user(staff),
                        "INSERT INTO library_sessions (starts_at, ends_at, is_regular, created_by_admin_id) "
                        "VALUES (now() + interval '1 day', now() + interval '25 hours', true, $1)",
                        {student})
                    .ok);
    // The session made by World starts at now() itself, so the strict comparison leaves only the
    // new one. The expected text says that the creator became staff although the student was
    // submitted, and that is_regular became false although true was submitted.
    EXPECT_EQ(w.s.must("SELECT (created_by_admin_id = $1)::text || ' ' || is_regular FROM library_sessions "
                       "WHERE starts_at > now()",
                       {staff})
                  .value(),
              "true false");
}

TEST(AccessMatrix, RefusalsReadAsSentences)
{
    World w;
    const std::string staff = w.ids["staff"], student = w.ids["student"];
    // Here who holds the profile id itself, not a key of ids as in the test above. The cases cover
    // a student opening maintenance, staff deactivating themselves, staff setting a circulation
    // status by hand, and staff adding a copy that is not available.
    const struct {
        std::string who;
        const char *sql;
        const char *message;
    } cases[] = {
        {student,
         "INSERT INTO system_maintenance (id, is_enabled) VALUES ('global', true) "
         "ON CONFLICT (id) DO UPDATE SET is_enabled = true",
         "Unauthorized: Administrator privileges are required to change the maintenance window."},
        {staff, "UPDATE profiles SET is_active = false WHERE id = auth.uid()",
         "You cannot deactivate your own account."},
        {staff, "UPDATE book_copies SET status = 'ISSUED' WHERE accession_number = {copy}",
         "Issued and Reserved are set by the circulation desk only."},
        {staff,
         "INSERT INTO book_copies (accession_number, title_id, status) VALUES ('X-1', {title}, 'LOST')",
         "New copies must be added as Available."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Result r = w.s.run(Actor::user(c.who), w.fill(c.sql));
        EXPECT_FALSE(r.ok);
        // The whole message is compared, so rewording it in the database means changing it here as
        // well.
        EXPECT_EQ(r.message, c.message);
        // PostgreSQL's own refusals name the table, so its name in the text would mean that the
        // raw error came through instead of the sentence.
        EXPECT_EQ(r.message.find("system_maintenance"), std::string::npos);
    }
}

// The gateway's own code bypasses row security but still meets the triggers:
// none of its reads or writes may fail on a missing privilege.
TEST(AccessMatrix, ServiceRoleReachesEveryTable)
{
    World w;
    for (const auto &t : kMatrix) {
        SCOPED_TRACE(t.table);
        // The matrix inserts are not run here; the audit insert after the loop covers that verb.
        // Each statement is undone again, so the deletes do not empty the tables for the ones that
        // follow.
        for (const char *sql : {t.select, t.update, t.remove}) {
            w.s.raw("SAVEPOINT cell");
            Result r = w.s.run(Actor::service(), w.fill(sql));
            w.s.raw("ROLLBACK TO SAVEPOINT cell");
            // Only the privilege code counts as a failure. A statement may still be stopped by
            // something else, such as a row that others refer to, and the number of rows is not
            // compared.
            EXPECT_NE(r.sqlstate, "42501") << sql << ": " << r.message;
        }
    }
    // For a client the submitted admin_id is replaced by the caller; here it must be stored as
    // given. RETURNING hands back the stored value, so a trigger that changed it would be noticed.
    Result audit = w.s.run(Actor::service(),
                           "INSERT INTO audit_logs (admin_id, action, entity_type) "
                           "VALUES ($1, 'DELETE_USER', 'USER_PROFILE') RETURNING admin_id",
                           {w.ids["staff"]});
    ASSERT_TRUE(audit.ok) << audit.message;
    EXPECT_EQ(audit.value(), w.ids["staff"]); // the service role names the actor itself
}

// The caller checks without arguments must sit in a sub-select so they run
// once per statement; called bare they run once per row and a count over a
// large catalogue takes seconds.
TEST(AccessMatrix, CallerChecksRunOncePerStatement)
{
    // Joins the USING and WITH CHECK expressions of each policy in the public schema; coalesce is
    // needed because either may be null and would make the whole text null. It then strips each
    // wrapped call in the form PostgreSQL prints it, ( SELECT app.is_staff() AS is_staff), and
    // lists the policies in which a call is still left. Only is_staff, is_member and
    // is_active_account are looked for, so a new check of this kind must be added to the last
    // pattern.
    const char *const bareChecks =
        "SELECT coalesce(string_agg(p.polname, ', ' ORDER BY p.polname), '') FROM pg_policy p "
        "JOIN pg_class c ON c.oid = p.polrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = 'public' AND regexp_replace("
        "  coalesce(pg_get_expr(p.polqual, p.polrelid), '') || ' ' || "
        "  coalesce(pg_get_expr(p.polwithcheck, p.polrelid), ''), "
        "  '\\( SELECT app\\.is_\\w+\\(\\) AS is_\\w+\\)', '', 'g') ~ "
        "'app\\.is_(staff|member|active_account)\\(\\)'";
    Session s;
    // The query returns the names of the offending policies, so a failure says directly which ones
    // call a check bare.
    EXPECT_EQ(s.must(bareChecks).value(), "");
    // the check itself notices a bare call (rolled back with the session)
    s.must("ALTER POLICY categories_select ON public.categories USING (app.is_active_account())");
    // Holds one wrapped and one bare call: after stripping, ( AND app.is_staff()) remains and
    // still matches. This shows that a wrapped call does not hide a bare one beside it, and that
    // WITH CHECK is searched as well as the USING of the policy above.
    s.must("ALTER POLICY book_copies_insert ON public.book_copies WITH CHECK ((SELECT app.is_staff()) AND "
           "app.is_staff())");
    // The names are sorted inside string_agg, so the expected text does not depend on the order in
    // which the policies were altered.
    EXPECT_EQ(s.must(bareChecks).value(), "book_copies_insert, categories_select");
}
