// The procedures: each success path and each refusal with its exact text,
// as one table of cases per procedure. Every case runs in its own rolled-back
// transaction on a small library.
#include "db_cluster.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dbtest;

namespace {

// Refusal texts are compared in full, so any change of wording in the SQL must be made here as
// well. This one is expected from issue_book, return_book, expire_reservations and mark_copy_lost.
const char *const kCirculation =
    "Unauthorized: Administrator privileges are required to perform circulation operations.";
// Expected where the refused action is not circulation: manual charges, generating accession
// numbers, announcements and notification metrics.
const char *const kStaff = "Unauthorized: Administrator privileges are required.";
const char *const kClearance = "Unauthorized: Administrator privileges are required to process clearance.";
// Expected on the entry points that members may call. An account that is active but still owes its
// password change gets this same text, as MemberEntryPointsRefuseInactiveCallers checks.
const char *const kInactive = "Unauthorized: this account is not active.";

// The small library that a case starts from. C++ initialises these members in the order they are
// declared, and each one is made by a call on s, so s must stay first, cat must come before title,
// and title before copy. The helpers below write rows directly, which lets a case start from a
// state that the procedures themselves might refuse to create.
struct Lib {
    Session s;
    std::string staff = s.profile("ADMIN");
    std::string staff2 = s.profile("ADMIN");
    std::string student = s.profile("STUDENT");
    std::string student2 = s.profile("STUDENT");
    std::string faculty = s.profile("FACULTY");
    // The second argument makes the account active or not. The third, used for pendingStaff, marks
    // one that still owes a password change.
    std::string inactive = s.profile("STUDENT", false);
    std::string pendingStaff = s.profile("ADMIN", true, true);
    std::string cat = s.category();
    // Later cases depend on both values: the price is the charge expected when the copy is lost on
    // loan, and the name appears in the expected notification texts.
    std::string title = s.title(cat, "250.00", "Signals and Systems");
    std::string copy = s.copy(title);

    // Runs the statement as the given account and hands the Result back whether it succeeded or
    // was refused, so a case can inspect the error. Use this for the action under test and q for
    // setup and for reading state back.
    Result call(const std::string &who, const std::string &sql,
                const std::vector<std::optional<std::string>> &p = {})
    {
        return s.run(Actor::user(who), sql, p);
    }
    // Names no acting account, unlike call, and returns a single value. Cases also use it for
    // plain updates and inserts and then ignore what it returns.
    std::string q(const std::string &sql, const std::vector<std::optional<std::string>> &p = {})
    {
        return s.must(sql, p).value();
    }
    std::string copyStatus(const std::string &acc)
    {
        return q("SELECT status FROM book_copies WHERE accession_number = $1", {acc});
    }
    // Queues a member for a title. PostgreSQL's now() stands still within a transaction, so rows
    // added in one case would all carry the same request time; ago is what puts them in order. A
    // row with "2 hours" is older than one with "1 hour" and is ahead of it in the queue,
    // whichever was inserted first.
    std::string pending(const std::string &user, const std::string &titleId, const std::string &ago)
    {
        return q("INSERT INTO reservations (title_id, user_id, request_date) VALUES ($1, $2, now() - "
                 "$3::interval) "
                 "RETURNING id",
                 {titleId, user, ago});
    }
    // Builds a hold in both places that record it: the copy becomes RESERVED and a READY
    // reservation points to it. The title is read from the copy, so the two cannot disagree. A
    // negative interval makes a hold that has already run out: "-1 minute" puts expires_at one
    // minute in the past.
    std::string ready(const std::string &user, const std::string &acc, const std::string &expires = "1 day")
    {
        q("UPDATE book_copies SET status = 'RESERVED' WHERE accession_number = $1", {acc});
        return q("INSERT INTO reservations (title_id, user_id, status, assigned_copy, expires_at) "
                 "SELECT title_id, $2, 'READY', $1, now() + $3::interval FROM book_copies WHERE "
                 "accession_number = $1 "
                 "RETURNING id",
                 {acc, user, expires});
    }
    // Puts a copy on loan without going through issue_book, so neither the borrowing limit nor the
    // account checks apply. That is how a case can give a loan to an inactive member or several to
    // one student. It returns the loan's id, which renew_book takes as its argument.
    std::string issued(const std::string &acc, const std::string &user)
    {
        // This overwrites whatever status the copy had, so a case that needs a copy both on loan
        // and DAMAGED must set DAMAGED after calling issued.
        q("UPDATE book_copies SET status = 'ISSUED' WHERE accession_number = $1", {acc});
        return s.loan(acc, user, staff);
    }
};

// One row of a procedure's table. act does any extra setup and then makes the call under test; the
// Result it returns is the one that is judged, and results of earlier calls inside it are not
// looked at.
struct Case {
    const char *name;
    std::function<Result(Lib &)> act;
    const char *error; // nullptr: must succeed
    // Runs after a success only, against the same Lib that act used, so it can read the rows the
    // procedure left behind. It may be left out when success alone is the point.
    std::function<void(Lib &, const Result &)> check = nullptr;
};

// Runs a table of cases in order. The case name is attached to each failure message through
// SCOPED_TRACE, since the line number reported would otherwise be the same for every case.
void runCases(const std::vector<Case> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so loans, holds and changed statuses cannot leak into the next
        // one.
        Lib lib;
        Result r = c.act(lib);
        if (c.error) {
            EXPECT_FALSE(r.ok);
            // The whole message must match, not a part of it. A refusal for a different reason
            // therefore fails the case even though the call was refused.
            EXPECT_EQ(r.message, c.error);
        } else {
            // ASSERT_TRUE returns from runCases, so an unexpected refusal here also skips the
            // remaining cases of the table. The checks in the branch above use EXPECT and let the
            // table go on.
            ASSERT_TRUE(r.ok) << r.message;
            if (c.check)
                c.check(lib, r);
        }
    }
}

// Takes the accession number and then the borrower's id. The member who makes the call is the
// actor, not a parameter.
const char *const kIssue = "SELECT issue_book($1, $2)";

} // namespace

// Success cases cover the loan period, the hold and the queue; the refusals then go through the
// caller, the copy, the borrower and the limit, one broken condition at a time.
TEST(Procedures, IssueBook)
{
    runCases({
        {"student loan due in 14 days, copy issued, audited",
         [](Lib &l) {
             // The accession number is padded with spaces on purpose: the procedure has to trim
             // it, because the check looks for the copy, the loan and the audit entry under the
             // plain number.
             return l.call(l.staff, kIssue, {"  " + l.copy + " ", l.student});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.copyStatus(l.copy), "ISSUED");
             // The difference in seconds is divided by the 86400 seconds of a day, so 1209600
             // seconds give 14. The filters also require the loan to be ACTIVE and to name the
             // calling administrator as issuer.
             EXPECT_EQ(l.q("SELECT round(extract(epoch FROM due_date - issue_date) / 86400) FROM loans "
                           "WHERE accession_number = $1 AND status = 'ACTIVE' AND issued_by_admin_id = $2",
                           {l.copy, l.staff}),
                       "14");
             // The audit entry is keyed by the accession number and keeps the borrower's name as
             // text, so it is compared with the name in the profile.
             EXPECT_EQ(l.q("SELECT details->>'target_user_name' FROM audit_logs WHERE action = 'ISSUE_BOOK' "
                           "AND admin_id = $1 AND entity_id = $2",
                           {l.staff, l.copy}),
                       l.q("SELECT full_name FROM profiles WHERE id = $1", {l.student}));
         }},
        {"faculty loan has no due date",
         [](Lib &l) {
             return l.call(l.staff, kIssue, {l.copy, l.faculty});
         },
         nullptr,
         [](Lib &l, const Result &) {
             // A boolean selected on its own arrives as "t" or "f", PostgreSQL's text output.
             // Joined to text with || or read from JSON with ->> it becomes "true" or "false", so
             // expected values in these tests use both forms.
             EXPECT_EQ(l.q("SELECT due_date IS NULL FROM loans WHERE accession_number = $1", {l.copy}), "t");
         }},
        {"held copy goes to its own reservation holder",
         [](Lib &l) {
             // The copy is RESERVED at this point, yet issuing it is allowed because the hold
             // belongs to the borrower.
             l.ready(l.student, l.copy);
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.q("SELECT status FROM reservations WHERE user_id = $1", {l.student}), "FULFILLED");
         }},
        {"issuing another copy releases the member's hold to the queue",
         [](Lib &l) {
             // The student holds one copy but walks out with another of the same title. The held
             // copy must not stay blocked, so it has to pass to the next member in the queue.
             const std::string other = l.s.copy(l.title);
             l.ready(l.student, l.copy);
             l.pending(l.student2, l.title, "1 hour");
             return l.call(l.staff, kIssue, {other, l.student});
         },
         nullptr,
         [](Lib &l, const Result &) {
             // Only a READY row counts, so the queued reservation must have been promoted and
             // given exactly the copy that was released.
             EXPECT_EQ(l.q("SELECT assigned_copy FROM reservations WHERE user_id = $1 AND status = 'READY'",
                           {l.student2}),
                       l.copy);
         }},
        {"student caller",
         [](Lib &l) {
             return l.call(l.student, kIssue, {l.copy, l.student});
         },
         kCirculation},
        {"staff with a pending password change",
         [](Lib &l) {
             // The account is an active administrator, but until the password is changed it is
             // refused with the same text as a student.
             return l.call(l.pendingStaff, kIssue, {l.copy, l.student});
         },
         kCirculation},
        {"unknown copy",
         [](Lib &l) {
             return l.call(l.staff, kIssue, {"NOPE-1", l.student});
         },
         "Book copy not found."},
        {"withdrawn copy",
         [](Lib &l) {
             // A withdrawn copy keeps its row, yet the desk gets the same answer as for a number
             // that was never used.
             l.q("UPDATE book_copies SET withdrawn_at = now() WHERE accession_number = $1", {l.copy});
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         "Book copy not found."},
        {"unknown borrower",
         [](Lib &l) {
             // A well-formed id with no profile behind it, so the call gets past the uuid
             // conversion and reaches the procedure's own check.
             return l.call(l.staff, kIssue, {l.copy, "00000000-0000-0000-0000-000000000404"});
         },
         "Target user not found or inactive."},
        {"inactive borrower",
         [](Lib &l) {
             // An account that exists but is inactive gets its own text, different from the one
             // for an unknown id, although that text mentions inactive too.
             return l.call(l.staff, kIssue, {l.copy, l.inactive});
         },
         "Borrower account is inactive."},
        {"administrator borrower",
         [](Lib &l) {
             // The second administrator is used so that borrower and caller are different people,
             // and the refusal comes from the borrower's role.
             return l.call(l.staff, kIssue, {l.copy, l.staff2});
         },
         "Administrators cannot borrow books."},
        {"copy already issued",
         [](Lib &l) {
             l.issued(l.copy, l.student2);
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         "Book is not available for issue."},
        {"damaged copy",
         [](Lib &l) {
             l.q("UPDATE book_copies SET status = 'DAMAGED' WHERE accession_number = $1", {l.copy});
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         "Book is not available for issue."},
        {"copy held for another member",
         [](Lib &l) {
             // The same starting state as the case where the holder collects the copy, except that
             // the hold belongs to someone else.
             l.ready(l.student2, l.copy);
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         "Book is reserved by another user."},
        {"third book for a student",
         [](Lib &l) {
             // Two active loans, one of them for another title, so the limit is shown to count
             // loans across titles. The copy then asked for would be the third.
             l.issued(l.s.copy(l.title), l.student);
             l.issued(l.s.copy(l.s.title(l.cat)), l.student);
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         "Student has reached maximum borrowing limit (2 active loans)."},
        {"returned and lost loans do not count",
         [](Lib &l) {
             // Three loans on record but only one is ACTIVE. That leaves room under the limit of
             // two, so the issue goes through; counting all three would refuse it.
             l.s.loan(l.s.copy(l.title), l.student, l.staff, "RETURNED");
             l.s.loan(l.s.copy(l.title), l.student, l.staff, "LOST");
             l.issued(l.s.copy(l.title), l.student);
             return l.call(l.staff, kIssue, {l.copy, l.student});
         },
         nullptr},
        {"faculty have no limit",
         [](Lib &l) {
             // Three active loans are already above the student limit of two, so the fourth
             // succeeds only if the limit does not apply to faculty.
             for (int i = 0; i < 3; ++i)
                 l.issued(l.s.copy(l.title), l.faculty);
             return l.call(l.staff, kIssue, {l.copy, l.faculty});
         },
         nullptr},
    });
}

TEST(Procedures, ReturnBook)
{
    // The lambdas capture this pointer by value. It points to a string literal, which lives as
    // long as the program, so the copies inside the case table remain valid.
    const char *ret = "SELECT return_book($1)";
    runCases({
        {"oldest waiting member gets the copy",
         [ret](Lib &l) {
             l.issued(l.copy, l.student);
             // The faculty row is inserted first but the student's request is an hour older.
             // Serving by order of insertion would pick the wrong member and fail the case.
             l.pending(l.faculty, l.title, "1 hour");
             l.pending(l.student2, l.title, "2 hours");
             return l.call(l.staff, ret, {l.copy});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.copyStatus(l.copy), "RESERVED");
             EXPECT_EQ(l.q("SELECT status || ' ' || assigned_copy FROM reservations WHERE user_id = $1",
                           {l.student2}),
                       "READY " + l.copy);
             // The member who was passed over must be left waiting, not removed from the queue or
             // given a hold without a copy.
             EXPECT_EQ(l.q("SELECT status FROM reservations WHERE user_id = $1", {l.faculty}), "PENDING");
             // Exactly one notice is expected, so a procedure that notified the member twice would
             // fail here.
             EXPECT_EQ(
                 l.q("SELECT count(*) FROM notifications WHERE user_id = $1 AND type = 'RESERVATION_READY'",
                     {l.student2}),
                 "1");
             // The loan must be closed and must name the administrator who took the copy back. The
             // comparison yields "true" here, not "t", because it is joined to text.
             EXPECT_EQ(l.q("SELECT status || ' ' || (returned_to_admin_id = $2) FROM loans WHERE "
                           "accession_number = $1",
                           {l.copy, l.staff}),
                       "RETURNED true");
         }},
        {"waiting inactive member is skipped",
         [ret](Lib &l) {
             l.issued(l.copy, l.student);
             // The inactive member is the only one in the queue, so skipping them leaves nobody to
             // serve and the copy goes back to the shelf.
             l.pending(l.inactive, l.title, "3 hours");
             return l.call(l.staff, ret, {l.copy});
         },
         nullptr, [](Lib &l, const Result &) { EXPECT_EQ(l.copyStatus(l.copy), "AVAILABLE"); }},
        {"a copy marked damaged while on loan stays damaged",
         [ret](Lib &l) {
             l.issued(l.copy, l.student);
             // Set after issued, which writes ISSUED. The return must close the loan without
             // putting the damaged copy back into circulation.
             l.q("UPDATE book_copies SET status = 'DAMAGED' WHERE accession_number = $1", {l.copy});
             return l.call(l.staff, ret, {l.copy});
         },
         nullptr, [](Lib &l, const Result &) { EXPECT_EQ(l.copyStatus(l.copy), "DAMAGED"); }},
        {"no active loan", [ret](Lib &l) { return l.call(l.staff, ret, {l.copy}); },
         "No active loan found for this book."},
        {"unknown copy", [ret](Lib &l) { return l.call(l.staff, ret, {"NOPE-2"}); }, "Book copy not found."},
        {"member caller",
         [ret](Lib &l) {
             // The caller is the borrower, so the refusal shows that members cannot check in even
             // their own loans.
             l.issued(l.copy, l.student);
             return l.call(l.student, ret, {l.copy});
         },
         kCirculation},
    });
}

TEST(Procedures, RenewBook)
{
    // Takes the id of the loan, not the accession number, so cases pass on what issued or loan
    // returns.
    const char *renew = "SELECT renew_book($1)";
    runCases({
        {"staff renewal of a student loan adds 14 days to the due date",
         [renew](Lib &l) { return l.call(l.staff, renew, {l.issued(l.copy, l.student)}); }, nullptr,
         [](Lib &l, const Result &r) {
             // Searches the returned JSON as text, so the match depends on the single space after
             // the colon. The role reported is the borrower's; the caller here is an
             // administrator.
             EXPECT_NE(r.value().find("\"role\": \"STUDENT\""), std::string::npos) << r.value();
             // Measured from the issue date: the fixture's loan runs 14 days and the renewal adds
             // 14 to its due date, which gives 28. The number after the space is the renewal
             // count.
             EXPECT_EQ(l.q("SELECT round(extract(epoch FROM due_date - issue_date) / 86400) || ' ' || "
                           "renewal_count "
                           "FROM loans WHERE accession_number = $1",
                           {l.copy}),
                       "28 1");
         }},
        {"an overdue loan renews from now",
         [renew](Lib &l) {
             const std::string id = l.issued(l.copy, l.student);
             // The due date lies five days back. Adding 14 days to it would leave only 9 days from
             // now, so the expected 14 shows that an overdue loan is extended from the present.
             l.q("UPDATE loans SET due_date = now() - interval '5 days' WHERE id = $1", {id});
             return l.call(l.student, renew, {id});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.q("SELECT round(extract(epoch FROM due_date - now()) / 86400) FROM loans "
                           "WHERE accession_number = $1",
                           {l.copy}),
                       "14");
         }},
        {"staff renewal of a faculty loan keeps no due date",
         [renew](Lib &l) {
             const std::string id = l.issued(l.copy, l.faculty);
             // Written out so the loan has no due date whatever the loan helper sets. The renewal
             // must then keep it empty rather than work out a new one.
             l.q("UPDATE loans SET due_date = NULL WHERE id = $1", {id});
             return l.call(l.staff, renew, {id});
         },
         nullptr,
         [](Lib &l, const Result &r) {
             EXPECT_NE(r.value().find("\"role\": \"FACULTY\""), std::string::npos) << r.value();
             EXPECT_EQ(l.q("SELECT due_date IS NULL FROM loans WHERE accession_number = $1", {l.copy}), "t");
         }},
        {"student renews another's loan",
         [renew](Lib &l) { return l.call(l.student2, renew, {l.issued(l.copy, l.student)}); },
         "Unauthorized: you can only renew your own loans."},
        {"faculty self-renewal",
         [renew](Lib &l) { return l.call(l.faculty, renew, {l.issued(l.copy, l.faculty)}); },
         "Faculty loans are managed by the librarian."},
        {"inactive caller",
         [renew](Lib &l) { return l.call(l.inactive, renew, {l.issued(l.copy, l.inactive)}); }, kInactive},
        {"unknown loan",
         [renew](Lib &l) { return l.call(l.staff, renew, {"00000000-0000-0000-0000-000000000001"}); },
         "Loan not found."},
        {"returned loan",
         [renew](Lib &l) {
             // The loan is created as RETURNED, and even an administrator cannot renew it.
             return l.call(l.staff, renew, {l.s.loan(l.copy, l.student, l.staff, "RETURNED")});
         },
         "Only active loans can be renewed."},
        {"another member waits for the title",
         [renew](Lib &l) {
             const std::string id = l.issued(l.copy, l.student);
             // Someone else waiting for the title blocks the renewal even for staff; otherwise a
             // borrower could keep the copy from the queue indefinitely.
             l.pending(l.student2, l.title, "1 hour");
             return l.call(l.staff, renew, {id});
         },
         "Cannot renew: another borrower has a pending reservation for this title."},
    });
}

TEST(Procedures, CreateReservation)
{
    // Takes the title and the member to reserve for, and returns the id of the new reservation,
    // which the checks use to find the row.
    const char *res = "SELECT create_reservation($1, $2)";
    runCases({
        {"a copy on the shelf is held at once",
         [res](Lib &l) {
             return l.call(l.student, res, {l.title, l.student});
         },
         nullptr,
         [](Lib &l, const Result &r) {
             // The hold must name the copy and end in the future. How long it lasts is not fixed
             // here; the case with a running session pins the end time.
             EXPECT_EQ(
                 l.q("SELECT status || ' ' || assigned_copy || ' ' || (expires_at > now()) FROM reservations "
                     "WHERE id = $1",
                     {r.value()}),
                 "READY " + l.copy + " true");
             // Reservation and copy have to change together. A copy left AVAILABLE could be
             // promised to a second member.
             EXPECT_EQ(l.copyStatus(l.copy), "RESERVED");
         }},
        {"no copy on the shelf queues the member",
         [res](Lib &l) {
             // The title's only copy goes to another member, so there is nothing to hold. The
             // administrator makes this reservation on the student's behalf, which members cannot
             // do for each other.
             l.issued(l.copy, l.student2);
             return l.call(l.staff, res, {l.title, l.student});
         },
         nullptr,
         [](Lib &l, const Result &r) {
             EXPECT_EQ(l.q("SELECT status FROM reservations WHERE id = $1", {r.value()}), "PENDING");
             // The queue was empty, so the new request is number 1. The quoted name comes from the
             // title that Lib creates.
             EXPECT_EQ(
                 l.q("SELECT message FROM notifications WHERE user_id = $1 AND type = 'RESERVATION_PENDING'",
                     {l.student}),
                 "You are #1 in the queue for \"Signals and Systems\".");
         }},
        {"hold ends at the running session's end",
         [res](Lib &l) {
             // A session that began an hour ago and ends in three hours, so it is running now and
             // its end can limit the hold.
             l.q("INSERT INTO library_sessions (starts_at, ends_at, created_by_admin_id) "
                 "VALUES (now() - interval '1 hour', now() + interval '3 hours', $1)",
                 {l.staff});
             return l.call(l.student, res, {l.title, l.student});
         },
         nullptr,
         [](Lib &l, const Result &r) {
             // The inner SELECT has no filter and must yield a single row, so this check works
             // only while the inserted session is the only one in the table.
             EXPECT_EQ(l.q("SELECT expires_at = (SELECT ends_at FROM library_sessions) FROM reservations "
                           "WHERE id = $1",
                           {r.value()}),
                       "t");
         }},
        {"member reserves for someone else",
         [res](Lib &l) {
             return l.call(l.student, res, {l.title, l.student2});
         },
         "Unauthorized: members can only reserve books for themselves."},
        {"inactive caller",
         [res](Lib &l) {
             // The account acts for itself and is refused as a caller. When staff name the same
             // account below, it is refused as a borrower, with a different text.
             return l.call(l.inactive, res, {l.title, l.inactive});
         },
         kInactive},
        {"unknown title",
         [res](Lib &l) {
             return l.call(l.staff, res, {"00000000-0000-0000-0000-000000000002", l.student});
         },
         "Book title not found."},
        {"unknown member",
         [res](Lib &l) {
             return l.call(l.staff, res, {l.title, "00000000-0000-0000-0000-000000000003"});
         },
         "Target user not found or inactive."},
        {"inactive member",
         [res](Lib &l) {
             return l.call(l.staff, res, {l.title, l.inactive});
         },
         "Borrower account is inactive."},
        {"administrator",
         [res](Lib &l) {
             return l.call(l.staff, res, {l.title, l.staff2});
         },
         "Administrators cannot reserve books."},
        {"second open reservation",
         [res](Lib &l) {
             // A reservation still waiting in the queue is enough to block another one; it need
             // not have a copy assigned.
             l.pending(l.student, l.title, "1 hour");
             return l.call(l.student, res, {l.title, l.student});
         },
         "Borrower already has an active or ready reservation for this title."},
        {"title already on loan",
         [res](Lib &l) {
             // The borrower has the only copy, so without this rule the request would simply have
             // joined the queue behind their own loan.
             l.issued(l.copy, l.student);
             return l.call(l.student, res, {l.title, l.student});
         },
         "Borrower already has this title on loan."},
    });
}

TEST(Procedures, CancelAndExpireReservations)
{
    const char *cancel = "SELECT cancel_reservation($1)";
    runCases({
        {"cancelling a hold passes the copy on; staff cancellation notifies",
         [cancel](Lib &l) {
             // A held copy with someone waiting behind it: the cancellation has to end one
             // reservation and start the next hold in the same call.
             const std::string id = l.ready(l.student, l.copy);
             l.pending(l.student2, l.title, "1 hour");
             return l.call(l.staff, cancel, {id});
         },
         nullptr,
         [](Lib &l, const Result &) {
             // The reservation is kept as CANCELLED rather than deleted, so the history of the
             // request remains.
             EXPECT_EQ(l.q("SELECT status FROM reservations WHERE user_id = $1", {l.student}), "CANCELLED");
             EXPECT_EQ(l.q("SELECT assigned_copy FROM reservations WHERE user_id = $1 AND status = 'READY'",
                           {l.student2}),
                       l.copy);
             // The member did not do this themselves, so they must be told, and only once.
             EXPECT_EQ(l.q("SELECT count(*) FROM notifications WHERE user_id = $1 AND type = "
                           "'RESERVATION_CANCELLED'",
                           {l.student}),
                       "1");
         }},
        {"member cancels their own hold; the copy goes back to the shelf",
         [cancel](Lib &l) { return l.call(l.student, cancel, {l.ready(l.student, l.copy)}); }, nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.copyStatus(l.copy), "AVAILABLE");
             // Cancelling one's own hold sends no notice, unlike the cancellation by staff in the
             // previous case.
             EXPECT_EQ(l.q("SELECT count(*) FROM notifications WHERE user_id = $1 AND type = "
                           "'RESERVATION_CANCELLED'",
                           {l.student}),
                       "0");
         }},
        {"member cancels another's",
         [cancel](Lib &l) { return l.call(l.student2, cancel, {l.ready(l.student, l.copy)}); },
         "Unauthorized: you can only cancel your own reservations."},
        {"unknown reservation",
         [cancel](Lib &l) { return l.call(l.staff, cancel, {"00000000-0000-0000-0000-000000000004"}); },
         "Reservation not found."},
        {"already cancelled",
         [cancel](Lib &l) {
             const std::string id = l.pending(l.student, l.title, "1 hour");
             // Status is set directly, so this single call to the procedure meets a reservation
             // that is already closed.
             l.q("UPDATE reservations SET status = 'CANCELLED' WHERE id = $1", {id});
             return l.call(l.student, cancel, {id});
         },
         "Only pending or ready reservations can be cancelled."},
        {"expiry ends overdue holds only and passes the copy on",
         [](Lib &l) {
             // Two holds on different copies, one a minute overdue and one with two hours left,
             // and a third member waiting. Only the overdue copy may move.
             const std::string late = l.ready(l.student, l.copy, "-1 minute");
             const std::string fresh = l.ready(l.faculty, l.s.copy(l.title), "2 hours");
             l.pending(l.student2, l.title, "1 hour");
             (void)late;
             (void)fresh;
             return l.call(l.staff, "SELECT expire_reservations()");
         },
         nullptr,
         [](Lib &l, const Result &r) {
             // The whole JSON text is compared, including key order and spacing. One hold has run
             // out and its copy went to the waiting member, so both counts are 1; the hold with
             // two hours left adds to neither.
             EXPECT_EQ(r.value(), "{\"expired_count\": 1, \"reassigned_count\": 1}");
             EXPECT_EQ(l.q("SELECT status FROM reservations WHERE user_id = $1", {l.student}), "EXPIRED");
             EXPECT_EQ(l.q("SELECT status FROM reservations WHERE user_id = $1", {l.faculty}), "READY");
             EXPECT_EQ(l.q("SELECT assigned_copy FROM reservations WHERE user_id = $1", {l.student2}),
                       l.copy);
             // The expiry is logged under the administrator who ran it, and the entry names the
             // copy that changed hands.
             EXPECT_EQ(
                 l.q("SELECT details->>'assigned_copy' FROM audit_logs WHERE action = 'EXPIRE_RESERVATION' "
                     "AND admin_id = $1",
                     {l.staff}),
                 l.copy);
         }},
        {"expiry by a member", [](Lib &l) { return l.call(l.student, "SELECT expire_reservations()"); },
         kCirculation},
    });
}

// Desk actions that name a member refuse the same way; lending checks the
// account before the role, the other actions only the role.
TEST(Procedures, NamedMemberRefusals)
{
    const char *const notFound = "Target user not found or inactive.";
    const char *const inactive = "Borrower account is inactive.";
    // One desk action and its two texts for administrators. The first is for an inactive
    // administrator, the second for an active one; they differ only where the account is checked
    // before the role.
    struct Row {
        const char *action;
        std::function<Result(Lib &, const std::string &)> call;
        const char *inactiveAdmin;
        const char *admin;
    };
    const std::vector<Row> rows = {
        {"issue",
         [](Lib &l, const std::string &t) {
             return l.call(l.staff, kIssue, {l.copy, t});
         },
         inactive, "Administrators cannot borrow books."},
        {"reserve",
         [](Lib &l, const std::string &t) {
             return l.call(l.staff, "SELECT create_reservation($1, $2)", {l.title, t});
         },
         inactive, "Administrators cannot reserve books."},
        {"charge",
         [](Lib &l, const std::string &t) {
             // The amount and reason are valid and the optional notes and copy are NULL, so the
             // named member is the only thing left to refuse.
             return l.call(l.staff, "SELECT create_manual_charge($1, 10, 'Fine', NULL, NULL)", {t});
         },
         "Administrators cannot be charged.", "Administrators cannot be charged."},
        {"approve clearance",
         [](Lib &l, const std::string &t) { return l.call(l.staff, "SELECT approve_clearance($1)", {t}); },
         "Administrators do not need library clearance.", "Administrators do not need library clearance."},
        {"reject clearance",
         [](Lib &l, const std::string &t) {
             return l.call(l.staff, "SELECT reject_clearance($1, 'No')", {t});
         },
         "Administrators do not need library clearance.", "Administrators do not need library clearance."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        // The calls of one row share this library. Each is refused, so none of them issues the
        // copy or reserves the title, and the next call starts from the same state.
        Lib l;
        EXPECT_EQ(row.call(l, "00000000-0000-0000-0000-0000000000aa").message, notFound);
        // Inactive and an administrator at once: whichever check comes first decides the text, and
        // that is how the order of checks becomes visible.
        EXPECT_EQ(row.call(l, l.s.profile("ADMIN", false)).message, row.inactiveAdmin);
        EXPECT_EQ(row.call(l, l.staff2).message, row.admin);
        // True for issue and reserve only. Charging accepts an inactive member, as the Charges
        // test shows, and clearance of an inactive member is covered in its own test. The
        // std::string makes this a comparison of text rather than of pointers.
        if (std::string(row.inactiveAdmin) == inactive) {
            EXPECT_EQ(row.call(l, l.inactive).message, inactive);
        }
    }
}

// What members may call for themselves refuses accounts that are not active
// or still owe their first password change.
TEST(Procedures, MemberEntryPointsRefuseInactiveCallers)
{
    // Each entry creates whatever row the call needs for the given account and then calls as that
    // account. With the row in place, the state of the account is the only reason left for a
    // refusal.
    const std::vector<std::pair<const char *, std::function<Result(Lib &, const std::string &)>>> calls = {
        {"renew",
         [](Lib &l, const std::string &who) {
             // A new copy for each call, because the function runs for several accounts in one
             // library and one copy should not carry several active loans.
             return l.call(who, "SELECT renew_book($1)", {l.issued(l.s.copy(l.title), who)});
         }},
        {"reserve",
         [](Lib &l, const std::string &who) {
             return l.call(who, "SELECT create_reservation($1, $2)", {l.title, who});
         }},
        {"cancel",
         [](Lib &l, const std::string &who) {
             return l.call(who, "SELECT cancel_reservation($1)", {l.pending(who, l.title, "1 hour")});
         }},
        {"most borrowed",
         [](Lib &l, const std::string &who) {
             return l.call(who, "SELECT * FROM get_most_borrowed_titles(5)");
         }},
        {"revoke token",
         [](Lib &l, const std::string &who) { return l.call(who, "SELECT revoke_device_token('t')"); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        Lib l;
        // Two accounts that must be treated alike: one switched off, and one that is active but
        // has not yet replaced its first password.
        for (const std::string &who : {l.inactive, l.s.profile("STUDENT", true, true)}) {
            const Result r = call(l, who);
            // PostgreSQL's code for insufficient privilege. It is checked with the text so that
            // clients can rely on the code as well as on the wording.
            EXPECT_EQ(r.sqlstate, "42501");
            EXPECT_EQ(r.message, kInactive);
        }
        // The counterpart to the refusals: the same call by an active student succeeds, so the
        // setup itself is not what was refused. The message after << is evaluated only on failure
        // and comes from a second run of the call.
        EXPECT_TRUE(call(l, l.student).ok) << call(l, l.student).message;
    }
}

// The notice a member gets when a reservation ends without a loan.
TEST(Procedures, EndedReservationNotices)
{
    // One way for a reservation to end, with the notice it should produce. The function carries
    // out the whole sequence, because the three endings need different steps.
    struct Row {
        const char *how;
        std::function<std::string(Lib &)> end; // returns the reservation's id
        const char *title;
        const char *message;
    };
    const std::vector<Row> rows = {
        {"cancelled by the desk",
         [](Lib &l) {
             const std::string id = l.ready(l.student, l.copy);
             // EXPECT is used because these functions return a string; GoogleTest's ASSERT macros
             // return without a value and compile only in functions returning void.
             EXPECT_TRUE(l.call(l.staff, "SELECT cancel_reservation($1)", {id}).ok);
             return id;
         },
         "Reservation Cancelled",
         "Your reservation of \"Signals and Systems\" was cancelled by the library."},
        {"hold expired",
         [](Lib &l) {
             // Already overdue when created, so the expiry run picks it up at once.
             const std::string id = l.ready(l.student, l.copy, "-1 minute");
             EXPECT_TRUE(l.call(l.staff, "SELECT expire_reservations()").ok);
             return id;
         },
         "Reservation Expired",
         "Your hold on \"Signals and Systems\" expired because it was not picked up in time."},
        {"title withdrawn",
         [](Lib &l) {
             // The copy gets a finished loan and is deleted before the title. The reservation is
             // added in between, so it is the deletion of the title that ends it.
             l.s.loan(l.copy, l.student2, l.staff, "RETURNED");
             EXPECT_TRUE(l.call(l.staff, "DELETE FROM book_copies WHERE accession_number = $1", {l.copy}).ok);
             const std::string id = l.pending(l.student, l.title, "1 hour");
             EXPECT_TRUE(l.call(l.staff, "DELETE FROM book_titles WHERE id = $1", {l.title}).ok);
             return id;
         },
         "Reservation Cancelled",
         "Your reservation of \"Signals and Systems\" was cancelled because the title was withdrawn from the "
         "catalogue."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        Lib l;
        const std::string id = row.end(l);
        // Filtered by member only, so any extra notice would show up as a second row. The expected
        // key is the prefix followed by the reservation's id. Both sides of the data comparison
        // are jsonb, so the order of the keys does not matter.
        const Result n =
            l.s.must("SELECT type, title, message, dedup_key = 'RESERVATION_CANCELLED:' || $2, "
                     "       data = jsonb_build_object('reservation_id', $2::uuid, 'title_id', $3::uuid) "
                     "FROM notifications WHERE user_id = $1",
                     {l.student, id, l.title});
        // Stops the test before rows[0] is read from an empty result, and requires exactly one
        // notice.
        ASSERT_EQ(n.size(), 1u);
        // All three endings share the type RESERVATION_CANCELLED, expiry included; only the title
        // and message tell them apart. The two "t" values are the key and data comparisons.
        EXPECT_EQ(n.rows[0], (std::vector<std::optional<std::string>>{"RESERVATION_CANCELLED", row.title,
                                                                      row.message, "t", "t"}));
    }
}

TEST(Procedures, LostAndDamaged)
{
    const char *lost = "SELECT mark_copy_lost($1)";
    // Takes the copy, the fee, a description and the member to charge. A null member means that
    // the borrower, if there is one, pays.
    const char *damaged = "SELECT mark_copy_damaged($1, $2, $3, $4)";
    runCases({
        {"lost on loan: loan lost, borrower charged the price",
         [lost](Lib &l) {
             l.issued(l.copy, l.student);
             // The leading space again requires the procedure to trim the number.
             return l.call(l.staff, lost, {" " + l.copy});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.copyStatus(l.copy), "LOST");
             // The loan is closed as LOST and keeps an empty return date, since the copy never
             // came back.
             EXPECT_EQ(
                 l.q("SELECT status || ' ' || (return_date IS NULL) FROM loans WHERE accession_number = $1",
                     {l.copy}),
                 "LOST true");
             // The amount is the price of the title in Lib, 250.00, because mark_copy_lost takes
             // no fee as an argument.
             EXPECT_EQ(l.q("SELECT amount || ' ' || reason || ' ' || status FROM charges WHERE user_id = $1",
                           {l.student}),
                       "250.00 Lost Book Replacement UNPAID");
             EXPECT_EQ(l.q("SELECT details->>'price_charged' FROM audit_logs WHERE action = 'MARK_LOST'"),
                       "250.00");
         }},
        {"lost off loan: nobody charged", [lost](Lib &l) { return l.call(l.staff, lost, {l.copy}); }, nullptr,
         [](Lib &l, const Result &) {
             // Counts the whole table, so it relies on no charges existing before the case.
             EXPECT_EQ(l.q("SELECT count(*) FROM charges"), "0");
             // The ? operator tests whether the key exists. With nobody charged the key must be
             // missing altogether, not present with null or zero.
             EXPECT_EQ(l.q("SELECT details ? 'price_charged' FROM audit_logs WHERE action = 'MARK_LOST'"),
                       "f");
         }},
        {"lost copy that was held: the member gets another copy",
         [lost](Lib &l) {
             // Added before the loss so that another copy is on the shelf when the hold loses its
             // own; the reservation can then stay READY instead of falling back to the queue.
             const std::string spare = l.s.copy(l.title);
             l.ready(l.student, l.copy);
             (void)spare;
             return l.call(l.staff, lost, {l.copy});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_NE(l.q("SELECT assigned_copy FROM reservations WHERE user_id = $1 AND status = 'READY'",
                           {l.student}),
                       l.copy);
         }},
        {"lost twice",
         [lost](Lib &l) {
             // Set directly so that the call under test is the first use of the procedure and
             // still finds the copy recorded as lost.
             l.q("UPDATE book_copies SET status = 'LOST' WHERE accession_number = $1", {l.copy});
             return l.call(l.staff, lost, {l.copy});
         },
         "Book copy is already recorded as lost."},
        {"lost by a member", [lost](Lib &l) { return l.call(l.student, lost, {l.copy}); }, kCirculation},
        {"damaged on loan with no target: the borrower pays, the loan is returned",
         [damaged](Lib &l) {
             l.issued(l.copy, l.student);
             // std::nullopt is sent as NULL. With no target named, the procedure has to find the
             // payer through the active loan.
             return l.call(l.staff, damaged, {l.copy, "40", "Torn cover", std::nullopt});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.copyStatus(l.copy), "DAMAGED");
             // Unlike a lost copy, a damaged one has come back, so its loan ends as RETURNED.
             EXPECT_EQ(l.q("SELECT status FROM loans WHERE accession_number = $1", {l.copy}), "RETURNED");
             // The fee was given as 40 and is stored with two decimals. The description is placed
             // after a fixed prefix to form the reason.
             EXPECT_EQ(l.q("SELECT amount || ' ' || reason FROM charges WHERE user_id = $1", {l.student}),
                       "40.00 Damaged Book: Torn cover");
             EXPECT_EQ(l.q("SELECT details->>'charge_amount' FROM audit_logs WHERE action = 'MARK_DAMAGED'"),
                       "40.00");
         }},
        {"damaged with zero fee: no charge",
         [damaged](Lib &l) {
             // A member is named but the fee is zero, so no charge row may be created for them.
             return l.call(l.staff, damaged, {l.copy, "0", "Water damage", l.student});
         },
         nullptr,
         [](Lib &l, const Result &) {
             EXPECT_EQ(l.q("SELECT count(*) FROM charges"), "0");
             // The zero is still recorded in the audit entry, whereas a copy lost off loan leaves
             // its price key out.
             EXPECT_EQ(l.q("SELECT details->>'charge_amount' FROM audit_logs WHERE action = 'MARK_DAMAGED'"),
                       "0.00");
         }},
        {"negative fee",
         [damaged](Lib &l) {
             return l.call(l.staff, damaged, {l.copy, "-1", "x", std::nullopt});
         },
         "Damage charge amount cannot be negative."},
        {"damaged twice",
         [damaged](Lib &l) {
             l.q("UPDATE book_copies SET status = 'DAMAGED' WHERE accession_number = $1", {l.copy});
             return l.call(l.staff, damaged, {l.copy, "10", "x", std::nullopt});
         },
         "Book copy is already recorded as damaged."},
        {"target is not the borrower",
         [damaged](Lib &l) {
             l.issued(l.copy, l.student);
             // While the copy is on loan, the member named must be the borrower; an otherwise
             // valid member is refused.
             return l.call(l.staff, damaged, {l.copy, "10", "x", l.student2});
         },
         "Target user does not hold the active loan of this copy."},
        {"unknown target off loan",
         [damaged](Lib &l) {
             // Off loan there is no borrower to compare with, so the id is only looked up as a
             // member, and an unknown one gets the usual text.
             return l.call(l.staff, damaged, {l.copy, "10", "x", "00000000-0000-0000-0000-000000000005"});
         },
         "Target user not found or inactive."},
    });
}

TEST(Procedures, Charges)
{
    // Takes the member, amount, reason, notes and copy; the last two may be null. It returns the
    // id of the charge, which settle_charge expects.
    const char *create = "SELECT create_manual_charge($1, $2, $3, $4, $5)";
    const char *settle = "SELECT settle_charge($1, $2)";
    runCases({
        {"manual charge recorded by the caller",
         [create](Lib &l) {
             // Untidy input on purpose: the reason has outer spaces, the note is blank and the
             // amount has one decimal. It should be stored as "Late fee", NULL and 15.50.
             return l.call(l.staff, create, {l.student, "15.5", " Late fee ", "  ", l.copy});
         },
         nullptr,
         [](Lib &l, const Result &r) {
             // In SQL, joining text with NULL gives NULL for the whole string. coalesce turns the
             // empty note into a visible word so that the other fields can still be compared.
             EXPECT_EQ(l.q("SELECT amount || '|' || reason || '|' || coalesce(admin_notes, 'null') || '|' || "
                           "(recorded_by_admin_id = $2) FROM charges WHERE id = $1",
                           {r.value(), l.staff}),
                       "15.50|Late fee|null|true");
             EXPECT_EQ(l.q("SELECT count(*) FROM notifications WHERE user_id = $1 AND type = 'CHARGE_ADDED'",
                           {l.student}),
                       "1");
         }},
        {"an inactive member can be charged",
         [create](Lib &l) {
             // Debts can be recorded for a member who has left, although the same account may not
             // borrow or reserve.
             return l.call(l.staff, create, {l.inactive, "5", "Old debt", std::nullopt, std::nullopt});
         },
         nullptr},
        {"member caller",
         [create](Lib &l) {
             return l.call(l.student, create, {l.student, "5", "x", std::nullopt, std::nullopt});
         },
         kStaff},
        {"unknown member",
         [create](Lib &l) {
             return l.call(l.staff, create,
                           {"00000000-0000-0000-0000-000000000006", "5", "x", std::nullopt, std::nullopt});
         },
         "Target user not found or inactive."},
        {"administrator",
         [create](Lib &l) {
             return l.call(l.staff, create, {l.staff2, "5", "x", std::nullopt, std::nullopt});
         },
         "Administrators cannot be charged."},
        {"zero amount",
         [create](Lib &l) {
             // Zero is refused here, while mark_copy_damaged accepts a zero fee and simply creates
             // no charge.
             return l.call(l.staff, create, {l.student, "0", "x", std::nullopt, std::nullopt});
         },
         "Charge amount must be greater than zero."},
        {"blank reason",
         [create](Lib &l) {
             // A reason made only of spaces counts as missing.
             return l.call(l.staff, create, {l.student, "3", " ", std::nullopt, std::nullopt});
         },
         "Charge reason is required."},
        {"unknown copy",
         [create](Lib &l) {
             // The copy is optional, but one that is named must exist.
             return l.call(l.staff, create, {l.student, "3", "x", std::nullopt, "NOPE-3"});
         },
         "Book copy not found."},
        {"withdrawn copy",
         [create](Lib &l) {
             l.q("UPDATE book_copies SET withdrawn_at = now() WHERE accession_number = $1", {l.copy});
             return l.call(l.staff, create, {l.student, "3", "x", std::nullopt, l.copy});
         },
         "Book copy not found."},
        {"settling appends the note",
         [create, settle](Lib &l) {
             const std::string id =
                 l.call(l.staff, create, {l.student, "3", "x", "first", std::nullopt}).value();
             // Looks at the charge only if settling worked. Otherwise the failed Result is
             // returned, so runCases reports the procedure's own message.
             Result r = l.call(l.staff, settle, {id, "Settled at library desk"});
             return r.ok ? l.s.must("SELECT status || '|' || admin_notes FROM charges WHERE id = $1", {id})
                         : r;
         },
         nullptr,
         [](Lib &, const Result &r) {
             // The earlier note is kept, and the settlement is added after " | Settled: ".
             EXPECT_EQ(r.value(), "PAID|first | Settled: Settled at library desk");
         }},
        {"settling twice",
         [create, settle](Lib &l) {
             const std::string id =
                 l.call(l.staff, create, {l.student, "3", "x", std::nullopt, std::nullopt}).value();
             // The result of this first settlement is dropped; only the second call, which must be
             // refused, is judged.
             l.call(l.staff, settle, {id, "ok"});
             return l.call(l.staff, settle, {id, "ok"});
         },
         "Charge is already settled."},
        {"unknown charge",
         [settle](Lib &l) {
             return l.call(l.staff, settle, {"00000000-0000-0000-0000-000000000007", "x"});
         },
         "Charge not found."},
    });
}

TEST(Procedures, Clearance)
{
    const char *approve = "SELECT approve_clearance($1)";
    const char *reject = "SELECT reject_clearance($1, $2)";
    runCases({
        {"approval updates the pending row",
         [approve](Lib &l) {
             // Creates the request beforehand, so that approval has a row to update.
             l.q("INSERT INTO clearances (user_id) VALUES ($1)", {l.student});
             return l.call(l.staff, approve, {l.student});
         },
         nullptr,
         [](Lib &l, const Result &) {
             // A count of 1 shows that the existing row was changed and no second one was added.
             // The other columns are aggregates so that they can be selected beside the count.
             EXPECT_EQ(
                 l.q("SELECT count(*) || ' ' || min(status) || ' ' || bool_and(approved_by_admin_id = $2) "
                     "FROM clearances WHERE user_id = $1",
                     {l.student, l.staff}),
                 "1 APPROVED true");
         }},
        {"active loan blocks",
         [approve](Lib &l) {
             l.issued(l.copy, l.student);
             return l.call(l.staff, approve, {l.student});
         },
         "User has active loans that must be returned before clearance."},
        {"unpaid charge blocks",
         [approve](Lib &l) {
             // Inserted without a status, so the column's default must count as unpaid for this
             // charge to block the approval.
             l.q("INSERT INTO charges (user_id, amount, reason, recorded_by_admin_id) VALUES ($1, 1, 'x', "
                 "$2)",
                 {l.student, l.staff});
             return l.call(l.staff, approve, {l.student});
         },
         "User has unpaid charges that must be settled before clearance."},
        {"already approved",
         [approve](Lib &l) {
             // The first approval has to succeed for the second to meet an approved clearance; its
             // result is not checked.
             l.call(l.staff, approve, {l.student});
             return l.call(l.staff, approve, {l.student});
         },
         "Clearance is already approved for this user."},
        {"inactive member", [approve](Lib &l) { return l.call(l.staff, approve, {l.inactive}); },
         "Borrower account is inactive."},
        {"administrator", [approve](Lib &l) { return l.call(l.staff, approve, {l.staff2}); },
         "Administrators do not need library clearance."},
        {"unknown member",
         [approve](Lib &l) { return l.call(l.staff, approve, {"00000000-0000-0000-0000-000000000008"}); },
         "Target user not found or inactive."},
        {"member caller", [approve](Lib &l) { return l.call(l.student, approve, {l.student}); }, kClearance},
        {"rejection ignores loans and keeps the reason",
         [reject](Lib &l) {
             // The active loan would block an approval, but must not block a rejection.
             l.issued(l.copy, l.student);
             return l.call(l.staff, reject, {l.student, "  Missing form  "});
         },
         nullptr,
         [](Lib &l, const Result &) {
             // The reason is stored without its outer spaces.
             EXPECT_EQ(l.q("SELECT status || '|' || notes FROM clearances WHERE user_id = $1", {l.student}),
                       "REJECTED|Missing form");
         }},
        {"blank reason",
         [reject](Lib &l) {
             return l.call(l.staff, reject, {l.student, " "});
         },
         "Rejection reason is required."},
    });
}

// The steps share one library and one category, and each depends on the sequence left by the one
// before, so their order matters.
TEST(Procedures, CatalogueNumbers)
{
    Lib l;
    // The sequence stands at 7, so the next number is 8, written with at least two digits as 08.
    const std::string gen =
        l.q("INSERT INTO categories (code, name, current_sequence) VALUES ('GENX', 'General', 7) "
            "RETURNING id");
    EXPECT_EQ(l.call(l.staff, "SELECT preview_next_accession_number($1)", {gen}).value(), "GENX-08");
    // a number already on a copy is skipped, by the preview and the generator alike
    l.q("INSERT INTO book_copies (accession_number, title_id) VALUES ('GENX-08', $1)", {l.title});
    // 08 is now taken by a copy, so the preview moves on to 09. The generator returning 09 as well
    // shows that previewing uses up no number.
    EXPECT_EQ(l.call(l.staff, "SELECT preview_next_accession_number($1)", {gen}).value(), "GENX-09");
    EXPECT_EQ(l.call(l.staff, "SELECT generate_accession_number($1)", {gen}).value(), "GENX-09");
    // The stored sequence jumps from 7 to 9: it follows the number handed out and also passes over
    // the one skipped.
    EXPECT_EQ(l.q("SELECT current_sequence FROM categories WHERE id = $1", {gen}), "9");
    l.q("UPDATE categories SET current_sequence = 99 WHERE id = $1", {gen});
    // After 99 the number simply grows to three digits; two is the minimum width, not a limit.
    EXPECT_EQ(l.call(l.staff, "SELECT generate_accession_number($1)", {gen}).value(), "GENX-100");
    // The sequence is cast to a number for sorting because as text "9" would come after "100". The
    // largest one belongs to the latest call.
    EXPECT_EQ(l.q("SELECT details->>'generated_number' FROM audit_logs WHERE action = 'GENERATE_ACCESSION' "
                  "ORDER BY (details->>'resulting_sequence')::int DESC LIMIT 1"),
              "GENX-100");
    // For an unknown category the preview returns one row holding NULL, while the generator below
    // raises an error.
    EXPECT_TRUE(
        l.call(l.staff, "SELECT preview_next_accession_number($1)", {"00000000-0000-0000-0000-000000000009"})
            .rows[0][0] == std::nullopt);
    EXPECT_EQ(
        l.call(l.staff, "SELECT generate_accession_number($1)", {"00000000-0000-0000-0000-000000000009"})
            .message,
        "Category not found.");
    EXPECT_EQ(l.call(l.student, "SELECT generate_accession_number($1)", {gen}).message, kStaff);
}

TEST(Procedures, LibraryIdNumbering)
{
    Lib l;
    // The mark says that 12 was already used for this prefix. It is stored in lower case although
    // the new ID is in upper case, so the lookup must ignore case.
    l.q("INSERT INTO app_private.library_id_high_water VALUES ('2031lib', 12)");
    const struct {
        const char *role;
        // An empty value is sent as NULL.
        std::optional<std::string> year;
        const char *expect; // value, or the error text
        bool ok;
    } cases[] = {
        {"STUDENT", "2031", "2031LIB13", true}, // the high-water mark beats the stored IDs
        {"STUDENT", "2032", "2032LIB01", true},
        {"STUDENT", "203", "Year must be four digits.", false},
        {"ADMIN", std::nullopt, "Role must be STUDENT or FACULTY.", false},
    };
    // Unlike in runCases, all rows run against one library, with the high-water row in place
    // throughout.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.year.value_or("null"));
        Result r = l.call(l.staff, "SELECT generate_next_library_id($1, $2)", {c.role, c.year});
        EXPECT_EQ(r.ok, c.ok);
        // One column holds either the new ID or the error text, and ok decides which side of the
        // Result is compared with it.
        EXPECT_EQ(c.ok ? r.value() : r.message, c.expect);
    }
    // stored IDs count too, with more than two digits
    l.q("UPDATE profiles SET library_id = 'fac120' WHERE id = $1", {l.faculty});
    // Faculty IDs carry no year, so NULL is accepted here. The stored ID is in lower case and has
    // three digits; the next one continues from 120 in upper case.
    EXPECT_EQ(l.call(l.staff, "SELECT generate_next_library_id('FACULTY', NULL)").value(), "FAC121");
}

TEST(Procedures, DeletionEligibility)
{
    // Returns two columns, the reason and the flag, so the parameter is used twice.
    const char *check = "SELECT check_user_deletion_eligibility($1)->>'reason', "
                        "(check_user_deletion_eligibility($1)->>'can_delete')";
    const struct {
        const char *name;
        std::function<std::string(Lib &)> target;
        // Empty means that the account may be deleted; the expected flag is derived from this
        // below.
        std::optional<std::string> reason;
    } cases[] = {
        {"fresh account", [](Lib &l) { return l.student; }, std::nullopt},
        {"own account", [](Lib &l) { return l.staff; },
         "You cannot delete your own active administrator account."},
        {"active loans",
         [](Lib &l) {
             // This account also has loan history, but the active loan is the reason reported,
             // with the number of such loans in the text.
             l.issued(l.copy, l.student);
             return l.student;
         },
         "User has 1 active book loan(s) that must be returned first."},
        {"history only",
         [](Lib &l) {
             // A finished loan is enough to prevent deletion, since the record would lose its
             // borrower.
             l.s.loan(l.copy, l.student, l.staff, "RETURNED");
             return l.student;
         },
         "User has library history that must be kept. Deactivate the account instead."},
        {"missing", [](Lib &) { return std::string("00000000-0000-0000-0000-00000000000a"); },
         "Target user profile not found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Lib l;
        Result r = l.call(l.staff, check, {c.target(l)});
        // Being ineligible is an answer, not an error: the call succeeds for each row, even when
        // the profile does not exist.
        ASSERT_TRUE(r.ok) << r.message;
        // A NULL reason is turned into an empty optional first, so it is compared as "no reason"
        // and not as a text value.
        EXPECT_EQ(r.isNull(0, 0) ? std::optional<std::string>() : r.at(0, 0), c.reason);
        EXPECT_EQ(r.at(0, 1), c.reason ? "false" : "true");
    }
}

TEST(Procedures, PasswordChangeNeedsARealChange)
{
    Lib l;
    const std::string user = l.s.profile("STUDENT", true, true);
    // now() does not advance within the transaction, so the temporary password is moved back a
    // minute to let a change stamped with now() be later than it.
    l.q("UPDATE auth.users SET temp_password_set_at = now() - interval '1 minute' WHERE id = $1", {user});
    // The flag cannot be cleared by just calling the procedure; a new password has to be set
    // first.
    EXPECT_EQ(l.call(user, "SELECT complete_password_change()").message,
              "Password has not been changed since the temporary password was set.");
    l.q("SELECT auth.set_password($1, 'NewPass123')", {user});
    ASSERT_TRUE(l.call(user, "SELECT complete_password_change()").ok);
    // The flag is kept in two places, the profile and the user's metadata, and both must be
    // cleared. The two values are joined without a separator, hence the doubled word.
    EXPECT_EQ(l.q("SELECT requires_password_change::text || (u.user_metadata->>'requires_password_change') "
                  "FROM profiles p JOIN auth.users u USING (id) WHERE p.id = $1",
                  {user}),
              "falsefalse");
    EXPECT_TRUE(l.call(user, "SELECT complete_password_change()").ok); // a retry is harmless
    EXPECT_EQ(l.call(l.inactive, "SELECT complete_password_change()").message, kInactive);
}

TEST(Procedures, MaintenanceStatus)
{
    const struct {
        const char *row; // values for (is_enabled, start_time, end_time), or nullptr for no row
        const char *state;
    } cases[] = {
        {nullptr, "inactive"},
        {"false, NULL, NULL", "inactive"},
        {"true, now() + interval '1 hour', NULL", "scheduled"},
        {"true, now() - interval '2 hours', now() - interval '1 hour'", "ended"},
        {"true, now() - interval '1 hour', now() + interval '1 hour'", "active"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // A bare Session is enough, because maintenance status involves no accounts or books.
        Session s;
        // The row is joined into the statement because it holds SQL expressions such as now() +
        // interval '1 hour', which could not be sent as parameter values.
        if (c.row)
            s.must(std::string("INSERT INTO system_maintenance (is_enabled, start_time, end_time) VALUES (") +
                   c.row + ")");
        // Read without a signed-in account, since visitors need the maintenance notice as well.
        Result r = s.run(Actor::anon(), "SELECT x->>'state', x->>'is_maintenance_active', x->>'title' "
                                        "FROM get_effective_maintenance_status() AS x");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.at(0, 0), c.state);
        // Only "active" switches the flag on. A window that is scheduled or over is reported, but
        // does not count as maintenance.
        EXPECT_EQ(r.at(0, 1), std::string(c.state) == "active" ? "true" : "false");
        // None of the rows sets a title, so this default must come back in every state, even with
        // no row at all.
        EXPECT_EQ(r.at(0, 2), "We'll Be Back Soon");
    }
}

TEST(Procedures, SessionGeneration)
{
    Lib l;
    // every weekday, 09:00-17:00 library time
    for (int d = 1; d <= 7; ++d)
        l.q("INSERT INTO library_opening_schedules (day_of_week, opening_time, closing_time, "
            "created_by_admin_id) "
            "VALUES ($1, '09:00', '17:00', $2)",
            {std::to_string(d), l.staff});
    // A second slot on day 1 that is switched off. It must produce no session; if it did, its
    // 18:00 start would be caught by the check on start times below.
    l.q("INSERT INTO library_opening_schedules (day_of_week, opening_time, closing_time, is_active, "
        "created_by_admin_id) "
        "VALUES (1, '18:00', '20:00', false, $1)",
        {l.staff});
    Result first =
        l.call(l.staff, "SELECT (generate_upcoming_library_sessions(3)->>'sessions_created')::int");
    ASSERT_TRUE(first.ok) << first.message;
    const int created = std::stoi(first.value());
    EXPECT_GE(created, 2); // today's slot may be over already
    // Each day has one active slot, so three days ahead can yield at most three sessions.
    EXPECT_LE(created, 3);
    // Running it again for the same days must add nothing, so the generator can be repeated
    // without creating duplicates.
    EXPECT_EQ(l.call(l.staff, "SELECT generate_upcoming_library_sessions(3)->>'sessions_created'").value(),
              "0");
    // Counts the sessions that break any of the rules, so 0 means that all are right. The time is
    // read in the library's zone, five and a half hours ahead of UTC: 09:00 there is 03:30 UTC,
    // and a slot wrongly stored as 09:00 UTC would read 14:30.
    EXPECT_EQ(
        l.q("SELECT count(*) FILTER (WHERE created_by_admin_id <> $1 OR NOT is_regular OR status <> "
            "'PLANNED' "
            "OR to_char(starts_at AT TIME ZONE 'Asia/Kolkata', 'HH24:MI') <> '09:00') FROM library_sessions",
            {l.staff}),
        "0");
    // One above the upper limit of 90.
    EXPECT_EQ(l.call(l.staff, "SELECT generate_upcoming_library_sessions(91)").message,
              "Days ahead must be between 1 and 90.");
}

TEST(Procedures, Announcements)
{
    Lib l;
    // The parameters are title, message, audience, the single recipient and a key that identifies
    // the send. The recipient is used only with SINGLE_USER here and is null for the group
    // audiences.
    const char *send = "SELECT x->>'created_count', x->>'skipped_count' FROM "
                       "send_admin_announcement($1, $2, $3, 'BOTH', $4, $5) AS x";
    Result r =
        l.call(l.staff, send, {" Closed ", " Closed on Friday ", "ALL_STUDENTS", std::nullopt, "key-1"});
    ASSERT_TRUE(r.ok) << r.message;
    // Counted from the table and not written as a number. Lib itself adds two active students; its
    // inactive one must not receive the announcement.
    const std::string students = l.q("SELECT count(*) FROM profiles WHERE role = 'STUDENT' AND is_active");
    EXPECT_EQ(r.at(0, 0), students);
    // Same key as before with the text already trimmed. Each recipient is now reported as skipped,
    // which the next two checks read.
    r = l.call(l.staff, send, {"Closed", "Closed on Friday", "ALL_STUDENTS", std::nullopt, "key-1"});
    EXPECT_EQ(r.at(0, 0), "0"); // the same key sends nothing twice
    EXPECT_EQ(r.at(0, 1), students);
    // Finding the notice under 'Closed' shows that the title was trimmed, and the count of 1 that
    // the repeat added none. NOT applies to the whole test for the key, so the data must have no
    // 'route' entry.
    EXPECT_EQ(l.q("SELECT count(*) FROM notifications WHERE user_id = $1 AND title = 'Closed' AND NOT data ? "
                  "'route'",
                  {l.student}),
              "1");
    // An inactive recipient is refused like an unknown one. Each refused send uses its own key, so
    // it cannot be mistaken for a repeat.
    EXPECT_EQ(l.call(l.staff, send, {"t", "m", "SINGLE_USER", l.inactive, "key-2"}).message,
              "Recipient not found or inactive.");
    EXPECT_EQ(l.call(l.staff, send, {"t", "m", "EVERYONE", std::nullopt, "key-3"}).message,
              "Unknown announcement audience.");
    EXPECT_EQ(l.call(l.staff, send, {" ", "m", "ALL_MEMBERS", std::nullopt, "key-4"}).message,
              "Announcement title and message are required.");

    // the feed matches the search text literally and counts every filtered row
    l.q("INSERT INTO notifications (user_id, title, message) VALUES ($1, '50% off', 'a'), ($1, '50 pages', "
        "'b')",
        {l.student});
    // In a LIKE pattern the percent sign would match any text, and '50%' would find both "50% off"
    // and "50 pages". Taken literally it finds only the first, so one row is expected.
    Result feed =
        l.call(l.staff,
               "SELECT title, total_count FROM get_admin_notifications_feed(NULL, '50%', NULL, NULL, 10, 0)");
    ASSERT_TRUE(feed.ok) << feed.message;
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed.at(0, 0), "50% off");
    EXPECT_EQ(feed.at(0, 1), "1");
    EXPECT_EQ(
        l.call(l.staff, "SELECT delete_admin_notification($1)", {"00000000-0000-0000-0000-00000000000b"})
            .message,
        "Notification not found.");
    Result metrics = l.call(
        l.staff, "SELECT x->>'total_notifications', x->>'today_notifications', "
                 "x->>'total_announcements', x->>'push_sent' FROM get_admin_notification_metrics() AS x");
    ASSERT_TRUE(metrics.ok) << metrics.message;
    // Read from the table at this point. It covers the announcement and the two rows inserted
    // directly, and the refused sends add nothing to it.
    const std::string total = l.q("SELECT count(*) FROM notifications");
    // Everything was created within this transaction, so today's count equals the total.
    // Announcements are counted per recipient, not per send, which is why the number of students
    // is expected; the two direct rows are not among them.
    EXPECT_EQ(metrics.rows[0], (std::vector<std::optional<std::string>>{total, total, students, "0"}));
    EXPECT_EQ(l.call(l.student, send, {"t", "m", "ALL_MEMBERS", std::nullopt, "key-5"}).message, kStaff);
    EXPECT_EQ(l.call(l.student, "SELECT get_admin_notification_metrics()").message, kStaff);
}

TEST(Procedures, MemberPortalHelpers)
{
    Lib l;
    const std::string t2 = l.s.title(l.cat, "10", "Second");
    // Two returned loans on separate copies of the second title, against one for the first, so
    // that the ranking has a clear winner. All of them are finished, so past loans must count.
    for (int i = 0; i < 2; ++i)
        l.s.loan(l.s.copy(t2), l.student, l.staff, "RETURNED");
    l.s.loan(l.copy, l.student, l.staff, "RETURNED");
    Result top = l.call(l.student, "SELECT title_id, borrow_count FROM get_most_borrowed_titles(5)");
    ASSERT_TRUE(top.ok) << top.message;
    // Guards the reads of the first row and requires both borrowed titles to be listed.
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top.at(0, 0), t2);
    EXPECT_EQ(top.at(0, 1), "2");

    // One token for each of two members, to show that a caller can remove only their own.
    l.q("INSERT INTO device_tokens (user_id, token) VALUES ($1, 'tok-a'), ($2, 'tok-b')",
        {l.student, l.student2});
    ASSERT_TRUE(l.call(l.student, "SELECT revoke_device_token('tok-b')").ok); // someone else's: untouched
    ASSERT_TRUE(l.call(l.student, "SELECT revoke_device_token('tok-a')").ok);
    // Reads the whole table: the caller's token is gone and the other member's is still there,
    // although both calls reported success.
    EXPECT_EQ(l.q("SELECT string_agg(token, ',') FROM device_tokens"), "tok-b");
    // The refusal concerns the account; even naming a token that exists makes no difference.
    EXPECT_EQ(l.call(l.inactive, "SELECT revoke_device_token('tok-b')").message, kInactive);
}
