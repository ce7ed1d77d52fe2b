// Concurrent desks: many sessions call the same procedure at once; exactly one
// may win where the rules allow one, and the queue stays consistent. Each call
// commits on its own connection.
#include "db_cluster.h"

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <thread>

using namespace dbtest;

namespace {

// One statement to be run by one thread. params fill $1, $2 and so on in order, and an unset
// optional is sent as SQL NULL.
struct Call {
    std::string who; // the user whose token the call carries; empty: the gateway's service role
    std::string sql;
    std::vector<std::optional<std::string>> params;
};

// Runs every call on its own connection, all released at the same moment.
std::vector<Result> together(const std::vector<Call> &calls)
{
    // Sized before the threads start: each thread writes only its own slot, so no lock is needed,
    // and results[i] belongs to calls[i] whichever call finishes first.
    std::vector<Result> results(calls.size());
    std::vector<std::unique_ptr<Session>> sessions;
    // Connecting takes a varying time, so all sessions are opened here, ahead of the latch.
    // Session(false) makes run() commit each call by itself, which lets the calls block and see
    // one another as separate desks do.
    for (size_t i = 0; i < calls.size(); ++i)
        sessions.push_back(std::make_unique<Session>(false));
    // The latch counts one arrival per call. The last thread to arrive opens it, so the statements
    // overlap instead of running in the order the threads were created.
    std::latch go(static_cast<std::ptrdiff_t>(calls.size()));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < calls.size(); ++i) {
        // i is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            const Actor who = calls[i].who.empty() ? Actor::service() : Actor::user(calls[i].who);
            results[i] = sessions[i]->run(who, calls[i].sql, calls[i].params);
        });
    }
    for (auto &t : threads)
        t.join();
    return results;
}

// Counts outcomes without regard to which call won: a success goes under "ok", a failure under its
// error message. Tests compare the whole map, so an unexpected error, a deadlock for instance,
// shows up as an extra key and fails the comparison.
std::map<std::string, int> tally(const std::vector<Result> &results)
{
    std::map<std::string, int> out;
    for (const auto &r : results)
        ++out[r.ok ? "ok" : r.message];
    return out;
}

} // namespace

TEST(Concurrency, TwentyDesksIssueOneCopy)
{
    // Fixtures made through this session are committed at once; otherwise the other connections
    // could not see them.
    Session s(false);
    const std::string staff = s.profile("ADMIN");
    const std::string copy = s.copy(s.title(s.category()));
    std::vector<Call> calls;
    // Each call names a new student, so no borrowing limit can cause a refusal and the copy is the
    // one thing contested.
    for (int i = 0; i < 20; ++i)
        calls.push_back({staff, "SELECT issue_book($1, $2)", {copy, s.profile("STUDENT")}});
    const auto t = tally(together(calls));
    // 20 calls for one copy: 1 success and 19 refusals with this exact message. The two queries
    // below check that the refused calls left no loan row behind.
    EXPECT_EQ(t, (std::map<std::string, int>{{"ok", 1}, {"Book is not available for issue.", 19}}));
    EXPECT_EQ(s.must("SELECT count(*) FROM loans WHERE accession_number = $1", {copy}).value(), "1");
    EXPECT_EQ(s.must("SELECT status FROM book_copies WHERE accession_number = $1", {copy}).value(), "ISSUED");
}

// The contested thing here is the student's count of active loans, not a copy. Each call has its
// own title and copy, so locking the copy alone would not keep two desks from both counting one
// loan and both issuing.
TEST(Concurrency, DesksCannotBothIssueAStudentsSecondBook)
{
    Session s(false);
    const std::string staff = s.profile("ADMIN");
    const std::string student = s.profile("STUDENT");
    const std::string title = s.title(s.category());
    // The first loan is made before the race and leaves room for one more: 1 existing loan + 1
    // winner = the limit of 2, so 7 of the 8 calls are refused.
    ASSERT_TRUE(s.run(Actor::user(staff), "SELECT issue_book($1, $2)", {s.copy(title), student}).ok);
    std::vector<Call> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back({staff, "SELECT issue_book($1, $2)", {s.copy(s.title(s.category())), student}});
    const auto t = tally(together(calls));
    EXPECT_EQ(t, (std::map<std::string, int>{
                     {"ok", 1}, {"Student has reached maximum borrowing limit (2 active loans).", 7}}));
    EXPECT_EQ(
        s.must("SELECT count(*) FROM loans WHERE user_id = $1 AND status = 'ACTIVE'", {student}).value(),
        "2");
}

TEST(Concurrency, AccessionNumbersAreNeverHandedOutTwice)
{
    Session s(false);
    const std::string staff = s.profile("ADMIN");
    const std::string cat = s.category();
    // All 20 calls ask for a number in the same category, so they compete for one current_sequence
    // value.
    std::vector<Call> calls(20, Call{staff, "SELECT generate_accession_number($1)", {cat}});
    const auto results = together(calls);
    std::map<std::string, int> seen;
    for (const auto &r : results) {
        ASSERT_TRUE(r.ok) << r.message;
        ++seen[r.value()];
    }
    // Repeated numbers would share a key: 20 calls returning 19 different values would give a size
    // of 19. The sequence check that follows also catches a lost or doubled increment, since 20
    // calls must move a new category to exactly 20.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(s.must("SELECT current_sequence FROM categories WHERE id = $1", {cat}).value(), "20");
}

TEST(Concurrency, OneOfTwoClearanceApprovalsWins)
{
    Session s(false);
    // Two different administrators approve the same student, so the refusal has to come from the
    // state of the clearance and not from who is asking.
    const std::string a = s.profile("ADMIN"), b = s.profile("ADMIN");
    const std::string student = s.profile("STUDENT");
    const auto t = tally(together(
        {{a, "SELECT approve_clearance($1)", {student}}, {b, "SELECT approve_clearance($1)", {student}}}));
    EXPECT_EQ(t,
              (std::map<std::string, int>{{"ok", 1}, {"Clearance is already approved for this user.", 1}}));
    EXPECT_EQ(s.must("SELECT count(*) FROM clearances WHERE user_id = $1", {student}).value(), "1");
}

TEST(Concurrency, TwoAdministratorsCannotDeactivateEachOtherLast)
{
    Session s(false);
    // Profiles committed by earlier tests stay in the shared cluster, so the other administrators
    // must be switched off first. With a third one active, both updates could rightly succeed.
    const std::string a = s.profile("ADMIN"), b = s.profile("ADMIN");
    // a and b become the only active administrators of this cluster
    s.must("UPDATE profiles SET is_active = false WHERE role = 'ADMIN' AND id NOT IN ($1, $2)", {a, b});
    // Each update touches a different row, so row locks alone do not make one wait for the other.
    // If both saw two active administrators, both would pass and none would be left; the final
    // count must be 1.
    const auto t = tally(together({{a, "UPDATE profiles SET is_active = false WHERE id = $1", {b}},
                                   {b, "UPDATE profiles SET is_active = false WHERE id = $1", {a}}}));
    EXPECT_EQ(t, (std::map<std::string, int>{
                     {"ok", 1}, {"Cannot modify or deactivate the last active Administrator account.", 1}}));
    EXPECT_EQ(s.must("SELECT count(*) FROM profiles WHERE role = 'ADMIN' AND is_active").value(), "1");
}

TEST(Concurrency, ReturnsAndExpiryLeaveOneConsistentQueue)
{
    Session s(false);
    const std::string staff = s.profile("ADMIN");
    const std::string title = s.title(s.category());
    // 8 copies on loan, 4 copies held by holds that have run out, 10 members waiting
    std::vector<std::string> onLoan, held;
    // Each loan goes to a new faculty member, so these 8 issues do not add up against one
    // borrower's limit.
    for (int i = 0; i < 8; ++i) {
        const std::string c = s.copy(title);
        ASSERT_TRUE(s.run(Actor::user(staff), "SELECT issue_book($1, $2)", {c, s.profile("FACULTY")}).ok);
        onLoan.push_back(c);
    }
    for (int i = 0; i < 4; ++i) {
        const std::string c = s.copy(title, "RESERVED");
        // Written directly, as a hold that ran out a minute ago cannot be had by waiting. The copy
        // is created RESERVED to match its READY reservation, so the queue starts out consistent.
        s.must(
            "INSERT INTO reservations (title_id, user_id, status, assigned_copy, expires_at, request_date) "
            "VALUES ($1, $2, 'READY', $3, now() - interval '1 minute', now() - interval '2 days')",
            {title, s.profile("STUDENT"), c});
        held.push_back(c);
    }
    // Request times run from 100 minutes ago (i = 0) to 91 minutes ago (i = 9), which gives the
    // queue a definite order. No copy of the title is available at this point, so the members have
    // to wait.
    for (int i = 0; i < 10; ++i)
        s.must("INSERT INTO reservations (title_id, user_id, request_date) VALUES ($1, $2, now() - "
               "$3::interval)",
               {title, s.profile("STUDENT"), std::to_string(100 - i) + " minutes"});

    std::vector<Call> calls;
    for (const auto &c : onLoan)
        calls.push_back({staff, "SELECT return_book($1)", {c}});
    // Three expiry runs compete with each other as well as with the 8 returns. The 4 lapsed holds
    // must still be processed once each: a copy freed twice could be promised to two members.
    for (int i = 0; i < 3; ++i)
        calls.push_back({staff, "SELECT expire_reservations()", {}});
    for (const auto &r : together(calls))
        EXPECT_TRUE(r.ok) << r.sqlstate << " " << r.message;

    // 12 copies came back and 10 members waited: all 10 hold a copy, 2 copies are on the shelf
    const Result state =
        s.must("SELECT (SELECT count(*) FROM reservations WHERE title_id = $1 AND status = 'READY'),"
               "       (SELECT count(*) FROM reservations WHERE title_id = $1 AND status = 'PENDING'),"
               "       (SELECT count(*) FROM reservations WHERE title_id = $1 AND status = 'EXPIRED'),"
               "       (SELECT count(*) FROM book_copies WHERE title_id = $1 AND status = 'RESERVED'),"
               "       (SELECT count(*) FROM book_copies WHERE title_id = $1 AND status = 'AVAILABLE'),"
               "       (SELECT count(DISTINCT assigned_copy) FROM reservations WHERE title_id = $1 AND "
               "status = 'READY'),"
               "       (SELECT count(*) FROM reservations r JOIN book_copies c ON c.accession_number = "
               "r.assigned_copy "
               "         WHERE r.title_id = $1 AND r.status = 'READY' AND c.status <> 'RESERVED'),"
               "       (SELECT count(*) FROM loans l JOIN book_copies c USING (accession_number) "
               "         WHERE c.title_id = $1 AND l.status = 'ACTIVE')",
               {title});
    ASSERT_EQ(state.size(), 1u);
    // In query order: 10 READY, 0 PENDING, 4 EXPIRED, 10 copies RESERVED, 2 AVAILABLE, 10 distinct
    // assigned copies, 0 holds on a copy that is not RESERVED, 0 active loans. Ten READY rows with
    // only 9 distinct copies would mean one copy was promised twice.
    EXPECT_EQ(state.rows[0],
              (std::vector<std::optional<std::string>>{"10", "0", "4", "10", "2", "10", "0", "0"}));
}

// A member reactivated while a desk issues to them: either order is fine, a
// deadlock is not.
TEST(Concurrency, ReactivationAndIssueDoNotDeadlock)
{
    Session s(false);
    const std::string staff = s.profile("ADMIN");
    // The order of the two calls differs from run to run, so ten rounds with new rows give both
    // orders a chance to occur.
    for (int round = 0; round < 10; ++round) {
        const std::string member = s.profile("STUDENT", false);
        const std::string title = s.title(s.category());
        const std::string onShelf = s.copy(title);
        // The inactive member already waits for the title, so reactivating them also concerns the
        // copy that the other call is issuing. That brings both calls to the same rows.
        s.must("INSERT INTO reservations (title_id, user_id) VALUES ($1, $2)", {title, member});
        const auto results =
            together({{staff, "UPDATE profiles SET is_active = true WHERE id = $1", {member}},
                      {staff, "SELECT issue_book($1, $2)", {onShelf, member}}});
        SCOPED_TRACE(round);
        EXPECT_TRUE(results[0].ok) << results[0].sqlstate << " " << results[0].message;
        if (!results[1].ok) {
            // The one refusal accepted is that of an issue which ran before the reactivation. A
            // deadlock carries another message and fails here, or fails the check on results[0] if
            // the update was the one cancelled.
            EXPECT_EQ(results[1].message, "Borrower account is inactive.");
        }
        // the copy is either on loan to the member or held for them
        EXPECT_EQ(s.must("SELECT status FROM book_copies WHERE accession_number = $1", {onShelf}).value(),
                  results[1].ok ? "ISSUED" : "RESERVED");
    }
}

// Deleting an administrator's account while another desk deactivates it.
TEST(Concurrency, DeactivationAndDeletionDoNotDeadlock)
{
    Session s(false);
    // a and b stay active in every round, so the target is never the last active administrator and
    // that rule cannot refuse either call.
    const std::string a = s.profile("ADMIN"), b = s.profile("ADMIN");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string target = s.profile("ADMIN");
        // The empty name makes together() run the deletion as the service role. If it commits
        // first, the update matches no row, which SQL counts as success, so results[0] must be ok
        // in either order.
        const auto results = together({{a, "UPDATE profiles SET is_active = false WHERE id = $1", {target}},
                                       {"", "SELECT app_private.delete_account($1, $2)", {b, target}}});
        EXPECT_TRUE(results[0].ok) << results[0].message;
        // the deletion either went first or found the account already deactivated and history-free
        EXPECT_TRUE(results[1].ok) << results[1].sqlstate << " " << results[1].message;
    }
}

// A status chip on a held copy while another desk runs the expiry, and a chip
// on a copy while it is being issued.
TEST(Concurrency, StatusChipsAndDeskActionsDoNotDeadlock)
{
    Session s(false);
    const std::string a = s.profile("ADMIN"), b = s.profile("ADMIN");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string title = s.title(s.category());
        const std::string held = s.copy(title, "RESERVED");
        // The spare starts DAMAGED, so the issue below depends on whether the update to AVAILABLE
        // has committed by then.
        const std::string spare = s.copy(title, "DAMAGED");
        s.must("INSERT INTO reservations (title_id, user_id, status, assigned_copy, expires_at) "
               "VALUES ($1, $2, 'READY', $3, now() - interval '1 minute')",
               {title, s.profile("STUDENT"), held});
        s.must("INSERT INTO reservations (title_id, user_id) VALUES ($1, $2)", {title, s.profile("STUDENT")});
        const auto results = together({
            {a, "UPDATE book_copies SET status = 'LOST' WHERE accession_number = $1", {held}},
            {b, "SELECT expire_reservations()", {}},
            {a, "UPDATE book_copies SET status = 'AVAILABLE' WHERE accession_number = $1", {spare}},
            {b, "SELECT issue_book($1, $2)", {spare, s.profile("FACULTY")}},
        });
        // The first three calls must succeed in any order. The fourth, the issue, may be refused,
        // because the spare can still be damaged or already held for the waiting member.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(results[i].ok) << i << ": " << results[i].message;
        // the spare copy ends up held for the waiting member, or issued when the desk came first
        const std::string spareStatus =
            s.must("SELECT status FROM book_copies WHERE accession_number = $1", {spare}).value();
        EXPECT_TRUE(spareStatus == "RESERVED" || spareStatus == "ISSUED") << spareStatus;
        if (!results[3].ok) {
            // 40P01 is PostgreSQL's deadlock_detected; any other refusal of the issue is a matter
            // of timing.
            EXPECT_NE(results[3].sqlstate, "40P01");
        }
    }
}
