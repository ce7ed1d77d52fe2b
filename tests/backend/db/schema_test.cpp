// Relations, triggers and the auth and account routines the gateway calls.
#include "db_cluster.h"

#include <gtest/gtest.h>

#include <functional>

#include <poll.h>

using namespace dbtest;

namespace {

// The default member initialisers run in declaration order and use one another: `s` has to come
// first because the others call it, `cat` has to exist before `title`, and `title` before `copy`.
// Reordering the fields would read members that are not built yet. A fresh Desk therefore starts
// with one title that has a single copy.
struct Desk {
    Session s;
    std::string staff = s.profile("ADMIN");
    std::string student = s.profile("STUDENT");
    std::string student2 = s.profile("STUDENT");
    std::string cat = s.category();
    std::string title = s.title(cat);
    std::string copy = s.copy(title);

    // Runs through `must` without an Actor, so tests use it to arrange rows and to read back state
    // that a signed-in user may not see, such as withdrawn copies.
    std::string q(const std::string &sql, const std::vector<std::optional<std::string>> &p = {})
    {
        return s.must(sql, p).value();
    }
    // Returns the whole Result instead of a value, because a refusal is often the expected outcome
    // and the caller then needs its message or SQLSTATE.
    Result asStaff(const std::string &sql, const std::vector<std::optional<std::string>> &p = {})
    {
        return s.run(Actor::user(staff), sql, p);
    }
    std::string status(const std::string &acc)
    {
        return q("SELECT status FROM book_copies WHERE accession_number = $1", {acc});
    }
    // Names no status, so the reservation starts in whatever state the table gives it. It is tied
    // to the desk's own title; a test that queues for another title has to write its own INSERT.
    std::string waiting(const std::string &user)
    {
        return q("INSERT INTO reservations (title_id, user_id) VALUES ($1, $2) RETURNING id", {title, user});
    }
};

} // namespace

TEST(Schema, EmbedRelationshipsAreNamedAndUnambiguous)
{
    Session s;
    const char *names[] = {"book_titles_category_id_fkey",
                           "book_copies_title_id_fkey",
                           "loans_accession_number_fkey",
                           "loans_user_id_fkey",
                           "loans_issued_by_admin_id_fkey",
                           "loans_returned_to_admin_id_fkey",
                           "reservations_title_id_fkey",
                           "reservations_user_id_fkey",
                           "charges_user_id_fkey",
                           "charges_recorded_by_admin_id_fkey",
                           "charges_accession_number_fkey",
                           "clearances_user_id_fkey",
                           "clearances_approved_by_admin_id_fkey",
                           "library_sessions_created_by_admin_id_fkey",
                           "library_opening_schedules_created_by_admin_id_fkey",
                           "audit_logs_admin_id_fkey",
                           "notifications_user_id_fkey",
                           "notification_preferences_user_id_fkey",
                           "device_tokens_user_id_fkey",
                           "system_maintenance_updated_by_fkey",
                           "profiles_id_fkey"};
    // PostgreSQL does not require constraint names to be unique across tables, so the count has to
    // be exactly 1. A 0 means the name is gone, and a 2 means that it no longer identifies one
    // relationship.
    for (const char *n : names)
        EXPECT_EQ(
            s.must("SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND conname = $1", {n}).value(),
            "1")
            << n;
    // pairs that unhinted embeds join must have exactly one foreign key
    const struct {
        const char *from;
        const char *to;
    } single[] = {{"book_copies", "book_titles"},
                  {"book_titles", "categories"},
                  {"loans", "book_copies"},
                  {"notifications", "profiles"}};
    // Direction matters here: conrelid is the table that holds the foreign key and confrelid the
    // one it points to. A second key between the same pair, even on another column, makes the
    // count 2 and fails the test.
    for (const auto &p : single)
        EXPECT_EQ(s.must("SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND conrelid = $1::regclass "
                         "AND confrelid = $2::regclass",
                         {std::string("public.") + p.from, std::string("public.") + p.to})
                      .value(),
                  "1")
            << p.from << " -> " << p.to;
    // A table with foreign keys to both book_titles and book_copies would be a second route
    // between the two, beside the direct key from book_copies. This is why a column such as
    // reservations.assigned_copy cannot simply be given a foreign key to book_copies while
    // reservations also references book_titles.
    EXPECT_EQ(s.must("SELECT count(*) FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND "
                     "EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = c.oid AND confrelid = "
                     "'public.book_titles'::regclass) "
                     "AND EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = c.oid AND confrelid = "
                     "'public.book_copies'::regclass)")
                  .value(),
              "0");
    // every exposed table forces row level security
    EXPECT_EQ(
        s.must("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'r' "
               "AND NOT (relrowsecurity AND relforcerowsecurity)")
            .value(),
        "0");
}

TEST(Schema, StatusChipsRespectTheQueue)
{
    // `act` prepares the desk and returns the Result of its last statement, which is the one under
    // test. A non-null `error` means that statement must fail with exactly this text; a null one
    // means it must succeed, after which `check`, if set, looks at the state left behind.
    const struct {
        const char *name;
        std::function<Result(Desk &)> act;
        const char *error;
        std::function<void(Desk &)> check;
    } cases[] = {
        {"a held copy cannot be put back on the shelf by hand",
         [](Desk &d) {
             // The reservation has to exist before offer_copy runs, since that call gives the copy
             // to a member who is already waiting. In the opposite order there would be no hold
             // for the staff update to run into.
             d.waiting(d.student);
             d.q("SELECT app_private.offer_copy($1)", {d.copy});
             return d.asStaff("UPDATE book_copies SET status = 'AVAILABLE' WHERE accession_number = $1",
                              {d.copy});
         },
         "This copy is held for a ready reservation. Cancel the reservation at the circulation desk to "
         "release it.",
         nullptr},
        {"a copy on loan cannot be made available",
         [](Desk &d) {
             // Status and loan are written separately, and the status goes through `q` because the
             // last case shows that a staff edit may not set a desk-only status. Both are needed
             // for a copy that is really out on loan.
             d.q("UPDATE book_copies SET status = 'ISSUED' WHERE accession_number = $1", {d.copy});
             d.s.loan(d.copy, d.student, d.staff);
             return d.asStaff("UPDATE book_copies SET status = 'AVAILABLE' WHERE accession_number = $1",
                              {d.copy});
         },
         "This copy is on loan. Return it at the circulation desk first.", nullptr},
        {"an issued copy may be marked damaged; the loan stays",
         [](Desk &d) {
             d.q("UPDATE book_copies SET status = 'ISSUED' WHERE accession_number = $1", {d.copy});
             d.s.loan(d.copy, d.student, d.staff);
             return d.asStaff("UPDATE book_copies SET status = 'DAMAGED' WHERE accession_number = $1",
                              {d.copy});
         },
         nullptr,
         [](Desk &d) {
             EXPECT_EQ(d.q("SELECT status FROM loans WHERE accession_number = $1", {d.copy}), "ACTIVE");
         }},
        {"losing a held copy puts the member back in the queue",
         [](Desk &d) {
             d.waiting(d.student);
             d.q("SELECT app_private.offer_copy($1)", {d.copy});
             return d.asStaff("UPDATE book_copies SET status = 'LOST' WHERE accession_number = $1", {d.copy});
         },
         nullptr,
         [](Desk &d) {
             // Status and assigned copy are folded into one string, so a single comparison covers
             // both. Without coalesce a NULL assigned_copy would turn the whole expression into
             // NULL; with it, a pending reservation without a copy reads "PENDING-".
             EXPECT_EQ(
                 d.q("SELECT status || coalesce(assigned_copy, '-') FROM reservations WHERE user_id = $1",
                     {d.student}),
                 "PENDING-");
         }},
        {"a copy back on the shelf goes to the waiting member",
         [](Desk &d) {
             // The copy is taken off the shelf before the member queues, so nothing can be
             // assigned at that point. No offer_copy call follows: the staff update back to
             // AVAILABLE has to trigger the hand-over by itself, which is why the final status is
             // RESERVED and not the value just written.
             d.q("UPDATE book_copies SET status = 'DAMAGED' WHERE accession_number = $1", {d.copy});
             d.waiting(d.student);
             return d.asStaff("UPDATE book_copies SET status = 'AVAILABLE' WHERE accession_number = $1",
                              {d.copy});
         },
         nullptr,
         [](Desk &d) {
             EXPECT_EQ(d.status(d.copy), "RESERVED");
             EXPECT_EQ(d.q("SELECT assigned_copy FROM reservations WHERE user_id = $1", {d.student}), d.copy);
         }},
        {"a new copy goes to the waiting member",
         [](Desk &d) {
             // Losing the desk's only copy leaves the new one as the sole candidate. The INSERT
             // names no status, so the RESERVED seen afterwards comes from the database serving
             // the queue.
             d.q("UPDATE book_copies SET status = 'LOST' WHERE accession_number = $1", {d.copy});
             d.waiting(d.student);
             return d.asStaff("INSERT INTO book_copies (accession_number, title_id, condition) VALUES "
                              "('FRESH-1', $1, 'GOOD')",
                              {d.title});
         },
         nullptr, [](Desk &d) { EXPECT_EQ(d.status("FRESH-1"), "RESERVED"); }},
        {"moving a held copy to another title requeues its hold",
         [](Desk &d) {
             d.waiting(d.student);
             d.q("SELECT app_private.offer_copy($1)", {d.copy});
             const std::string other = d.s.title(d.cat, "1", "Split off");
             return d.asStaff("UPDATE book_copies SET title_id = $2 WHERE accession_number = $1",
                              {d.copy, other});
         },
         nullptr,
         [](Desk &d) {
             // The reservation belongs to the old title, so it cannot follow the copy and returns
             // to PENDING. Nobody waits for the new title, so the moved copy ends up AVAILABLE
             // instead of being reserved again.
             EXPECT_EQ(d.q("SELECT status FROM reservations WHERE user_id = $1", {d.student}), "PENDING");
             EXPECT_EQ(d.status(d.copy), "AVAILABLE");
         }},
        {"issued and reserved are for the desk only",
         [](Desk &d) {
             return d.asStaff("UPDATE book_copies SET status = 'RESERVED' WHERE accession_number = $1",
                              {d.copy});
         },
         "Issued and Reserved are set by the circulation desk only.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that each case gets its own profiles, title and copy, and a
        // hold or loan from one case cannot affect the next.
        Desk d;
        Result r = c.act(d);
        if (c.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, c.error);
        } else {
            // ASSERT leaves the whole test function, so an unexpected refusal here also skips the
            // remaining cases, whereas the EXPECT lines above let the loop go on.
            ASSERT_TRUE(r.ok) << r.message;
            if (c.check)
                c.check(d);
        }
    }
}

TEST(Schema, DeletingWithHistoryWithdraws)
{
    Desk d;
    for (int i = 0; i < 3; ++i)
        d.s.loan(d.copy, d.student, d.staff, "RETURNED");
    const std::string fresh = d.s.copy(d.title);
    // One statement takes two paths: the copy without loans is really deleted, while the one with
    // three returned loans keeps its row and gets withdrawn_at set. The statement succeeds either
    // way, so the row checks below are what tell the outcomes apart.
    ASSERT_TRUE(d.asStaff("DELETE FROM book_copies WHERE accession_number IN ($1, $2)", {d.copy, fresh}).ok);
    EXPECT_EQ(d.q("SELECT count(*) FROM book_copies WHERE accession_number = $1", {fresh}), "0");
    EXPECT_EQ(d.q("SELECT withdrawn_at IS NOT NULL FROM book_copies WHERE accession_number = $1", {d.copy}),
              "t");
    EXPECT_EQ(d.q("SELECT count(*) FROM loans WHERE accession_number = $1", {d.copy}), "3");
    // The row was just found through `q`, yet staff count 0: a withdrawn copy stays in the table
    // for its history but is hidden from signed-in users.
    EXPECT_EQ(d.asStaff("SELECT count(*) FROM book_copies WHERE accession_number = $1", {d.copy}).value(),
              "0");
    // a loan of a withdrawn copy reads as a loan without its copy
    EXPECT_EQ(d.s.run(Actor::user(d.student),
                      "SELECT count(*) FILTER (WHERE c.accession_number IS NULL) FROM loans l "
                      "LEFT JOIN book_copies c USING (accession_number)")
                  .value(),
              "3");

    // the title now only has a withdrawn copy and a waiting member: withdrawn, reservation cancelled
    d.waiting(d.student2);
    ASSERT_TRUE(d.asStaff("DELETE FROM book_titles WHERE id = $1", {d.title}).ok);
    EXPECT_EQ(d.q("SELECT withdrawn_at IS NOT NULL FROM book_titles WHERE id = $1", {d.title}), "t");
    EXPECT_EQ(d.q("SELECT status FROM reservations WHERE user_id = $1", {d.student2}), "CANCELLED");
    EXPECT_EQ(d.q("SELECT count(*) FROM notifications WHERE user_id = $1 AND type = 'RESERVATION_CANCELLED'",
                  {d.student2}),
              "1");

    // deleting a copy that a hold waits on (an import rolled back) puts the member back in the queue
    const std::string other = d.s.title(d.cat);
    const std::string heldCopy = d.s.copy(other);
    // Written out in full because `waiting` queues for the desk's own title, which has been
    // withdrawn by now.
    d.q("INSERT INTO reservations (title_id, user_id) VALUES ($1, $2)", {other, d.student});
    d.q("SELECT app_private.offer_copy($1)", {heldCopy});
    ASSERT_TRUE(d.asStaff("DELETE FROM book_copies WHERE accession_number IN ($1)", {heldCopy}).ok);
    EXPECT_EQ(d.q("SELECT count(*) FROM book_copies WHERE accession_number = $1", {heldCopy}), "0");
    EXPECT_EQ(
        d.q("SELECT status || coalesce(assigned_copy, '-') FROM reservations WHERE title_id = $1", {other}),
        "PENDING-");

    // a title with a live copy is kept by its foreign key
    const std::string live = d.s.title(d.cat);
    d.s.copy(live);
    // 23503 is PostgreSQL's foreign_key_violation. Unlike the earlier title, whose remaining copy
    // was already withdrawn, this one still has a copy in use, so the delete is refused outright
    // and is not turned into a withdrawal.
    EXPECT_EQ(d.asStaff("DELETE FROM book_titles WHERE id = $1", {live}).sqlstate, "23503");
}

TEST(Schema, NotificationsFeedTheRealtimeOutbox)
{
    // PostgreSQL hands a NOTIFY to other connections only after the sending transaction commits,
    // so the writes made through `setup` have to be committed for the separate listening
    // connection to hear of them.
    Session setup(false);
    const std::string member = setup.profile("STUDENT");
    Session listener(false);
    // LISTEN has to be in place before the first write, because notifications sent earlier are not
    // replayed to a connection that starts listening later.
    listener.raw("LISTEN pagora_realtime");

    // An unread notification is inserted with a read time on purpose. The first outbox row is
    // expected to show read_at as NULL, so the database discards the value when is_read is false.
    const std::string id = setup
                               .must("INSERT INTO notifications (user_id, title, is_read, read_at) VALUES "
                                     "($1, 'Hi', false, '2001-01-01') "
                                     "RETURNING id",
                                     {member})
                               .value();
    setup.run(Actor::user(member),
              "UPDATE notifications SET is_read = true, read_at = '2001-01-01' WHERE id = $1", {id});
    setup.must("DELETE FROM notifications WHERE id = $1", {id});

    // three notifications, each naming an outbox row with the change
    std::vector<std::string> outboxIds;
    PGconn *c = listener.raw();
    // Notifications may arrive together or one by one, so the loop counts ids and not wake-ups.
    // The 10 seconds limit each wait, not the whole loop, and a poll result of 0 (timeout) or -1
    // (error) ends the test.
    while (outboxIds.size() < 3) {
        pollfd p{PQsocket(c), POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 10000), 0) << "no notification";
        PQconsumeInput(c);
        // PQconsumeInput moves what the socket holds into libpq's buffer, and PQnotifies takes one
        // entry at a time from there. The buffer has to be drained before the next poll, since
        // entries left in it would not make the socket readable again.
        while (PGnotify *n = PQnotifies(c)) {
            outboxIds.emplace_back(n->extra);
            // libpq passes ownership of the notification to the caller. Its payload has already
            // been copied into a std::string, so freeing it here leaves no dangling pointer.
            PQfreemem(n);
        }
    }
    Result rows = setup.must(
        "SELECT type, record->>'read_at' IS NULL, (record->>'read_at')::timestamptz > '2020-01-01', "
        "old_record->>'title' FROM realtime.outbox WHERE id = ANY($1::bigint[]) ORDER BY id",
        {"{" + outboxIds[0] + "," + outboxIds[1] + "," + outboxIds[2] + "}"});
    ASSERT_EQ(rows.size(), 3u);
    // NULL propagates through the query: without a read_at the comparison with 2020 is NULL and
    // not false, and an insert has no old_record to take a title from. Hence two nullopt values.
    // The delete row below mirrors this: no new record, but an old title.
    EXPECT_EQ(rows.rows[0],
              (std::vector<std::optional<std::string>>{"INSERT", "t", std::nullopt, std::nullopt}));
    // the client's stale read_at is replaced by the server's time
    EXPECT_EQ(rows.rows[1], (std::vector<std::optional<std::string>>{"UPDATE", "f", "t", "Hi"}));
    EXPECT_EQ(rows.rows[2], (std::vector<std::optional<std::string>>{"DELETE", "t", std::nullopt, "Hi"}));
}

TEST(Schema, ProfilesLifecycle)
{
    Desk d;
    // Library IDs are kept in lower case
    const std::string uid =
        d.q("INSERT INTO auth.users (email, encrypted_password) VALUES ('mixed@x', 'x') RETURNING id");
    // The ID is sent with surrounding spaces and capitals, and ' 2026LIB77 ' has to be stored as
    // "2026lib77", so trimming happens as well as lower-casing. The auth.users row comes first
    // because the profile reuses its id.
    d.q("INSERT INTO profiles (id, library_id, role) VALUES ($1, ' 2026LIB77 ', 'STUDENT') RETURNING "
        "library_id",
        {uid});
    EXPECT_EQ(d.q("SELECT library_id FROM profiles WHERE id = $1", {uid}), "2026lib77");
    // a purged profile leaves no sign-in account behind
    ASSERT_TRUE(d.asStaff("DELETE FROM profiles WHERE id = $1", {uid}).ok);
    EXPECT_EQ(d.q("SELECT count(*) FROM auth.users WHERE id = $1", {uid}), "0");
    // a reactivated member's wait is served by a copy on the shelf
    d.q("UPDATE profiles SET is_active = false WHERE id = $1", {d.student});
    d.waiting(d.student);
    // The member is inactive at this point, so the offer passes over the reservation and the copy
    // stays AVAILABLE. The later is_active update must then reserve it without another offer_copy
    // call.
    d.q("SELECT app_private.offer_copy($1)", {d.copy});
    EXPECT_EQ(d.status(d.copy), "AVAILABLE");
    ASSERT_TRUE(d.asStaff("UPDATE profiles SET is_active = true WHERE id = $1", {d.student}).ok);
    EXPECT_EQ(d.status(d.copy), "RESERVED");
    // the maintenance row records who changed it
    ASSERT_TRUE(
        d.asStaff("INSERT INTO system_maintenance (id, is_enabled, updated_by) VALUES ('global', true, $1)",
                  {d.student})
            .ok);
    // The insert claimed the student as updated_by, yet the stored value is the staff member who
    // ran it: the database takes the acting user and ignores what the client sends.
    EXPECT_EQ(d.q("SELECT updated_by = $1 FROM system_maintenance", {d.staff}), "t");
}

TEST(Auth, SignInAndRateLimit)
{
    Session s;
    s.must("SELECT auth.create_user('Reader@Example.test', 'Secret123', '{}', '{}', false)");
    const auto signIn = [&](const std::string &email, const std::string &pw) {
        return s.must("SELECT status FROM auth.sign_in($1, $2)", {email, pw}).value();
    };
    EXPECT_EQ(signIn(" reader@example.test", "Secret123"), "ok");
    EXPECT_EQ(signIn("reader@example.test", "wrong"), "invalid");
    // An unknown address gets the same "invalid" as a wrong password, so the reply does not reveal
    // whether an account exists.
    EXPECT_EQ(signIn("nobody@example.test", "Secret123"), "invalid");
    for (int i = 0; i < 9; ++i)
        signIn("reader@example.test", "wrong");
    // With the one wrong password above, the loop brings this e-mail to ten failures. The right
    // password is now refused too, so the limit overrides a correct sign-in.
    EXPECT_EQ(signIn("reader@example.test", "Secret123"), "rate_limited");
    EXPECT_EQ(
        s.must("SELECT auth.user_object(id)->>'email' FROM auth.users WHERE email = 'reader@example.test'")
            .value(),
        "reader@example.test");
}

TEST(Auth, SignInLimitCountsPerAddressAndEmail)
{
    Session s;
    s.must("SELECT auth.create_user('owner@example.test', 'Secret123', '{}', '{}', false)");
    s.must("SELECT auth.create_user('other@example.test', 'Secret123', '{}', '{}', false)");
    // at most 3 failures per address and e-mail, 5 per address, for this test
    const auto signIn = [&](const std::string &email, const std::string &pw, const std::string &client) {
        return s.must("SELECT status FROM auth.sign_in($1, $2, $3, 3, 5)", {email, pw, client}).value();
    };
    // Three failures reach the limit of 3 for this address and e-mail together but stay under the
    // 5 allowed for the address as a whole. That gap is why the same address can still sign in to
    // the other account below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signIn("owner@example.test", "wrong", "203.0.113.7"), "invalid");
    struct Case {
        const char *name;
        const char *email, *client, *status;
    } cases[] = {
        {"the guessing address is locked out of the account", "owner@example.test", "203.0.113.7",
         "rate_limited"},
        {"the owner from another address signs in", "owner@example.test", "198.51.100.9", "ok"},
        {"an unknown address signs in", "owner@example.test", "", "ok"},
        {"the guessing address may still sign in to another account", "other@example.test", "203.0.113.7",
         "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signIn(c.email, "Secret123", c.client), c.status);
    }
    // the looser count per address covers guesses spread over e-mails
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(signIn("nobody" + std::to_string(i) + "@example.test", "wrong", "192.0.2.5"), "invalid");
    EXPECT_EQ(signIn("other@example.test", "Secret123", "192.0.2.5"), "rate_limited");
    EXPECT_EQ(signIn("other@example.test", "Secret123", "198.51.100.9"), "ok");
}

TEST(Auth, RefreshTokensRotate)
{
    Session s;
    const std::string user = s.must("SELECT auth.create_user('r2@example.test', 'Secret123')").value();
    Result start = s.must("SELECT session_id, refresh_token FROM auth.create_session($1)", {user});
    const std::string session = start.at(0, 0), first = start.at(0, 1);
    EXPECT_EQ(first.size(), 160u);
    const auto refresh = [&](const std::string &tok) {
        return s.must("SELECT status, refresh_token FROM auth.refresh_session($1)", {tok});
    };
    Result next = refresh(first);
    EXPECT_EQ(next.at(0, 0), "ok");
    EXPECT_NE(next.at(0, 1), first);
    EXPECT_EQ(refresh(first).at(0, 0), "ok"); // reuse inside the grace period
    // Ages the stored tokens by a minute so that the test passes the grace period without waiting.
    // It has to come after the reuse above, which depends on the tokens still being fresh.
    s.must("UPDATE auth.refresh_tokens SET created_at = now() - interval '1 minute'");
    EXPECT_EQ(refresh(first).at(0, 0), "already_used"); // later reuse ends the session
    EXPECT_EQ(s.must("SELECT auth.session_is_live($1)", {session}).value(), "f");
    // Late reuse ended the session, and the newer token goes down with it. It was valid and never
    // presented, yet it now gets the same answer as an invented one.
    EXPECT_EQ(refresh(next.at(0, 1)).at(0, 0), "not_found");
    EXPECT_EQ(refresh("made-up").at(0, 0), "not_found");

    const std::string keep = s.must("SELECT session_id FROM auth.create_session($1)", {user}).value();
    const std::string drop = s.must("SELECT session_id FROM auth.create_session($1)", {user}).value();
    // The second argument is the session to spare, and the result is the number revoked. The
    // user's first session had already ended above, so just `drop` counts.
    EXPECT_EQ(s.must("SELECT auth.revoke_user_sessions($1, $2)", {user, keep}).value(), "1");
    // The cast to text spells booleans out as "true" and "false", whereas a boolean column read
    // directly comes back as "t" or "f", as in the earlier check.
    EXPECT_EQ(s.must("SELECT auth.session_is_live($1)::text || auth.session_is_live($2)::text", {keep, drop})
                  .value(),
              "truefalse");
}

TEST(Accounts, CreateAccount)
{
    const char *create = "SELECT app_private.create_account($1, $2, 'Asha Rao', $3, 'Physics', '2026', $4, "
                         "NULL)->>'library_id'";
    const struct {
        const char *id;
        const char *role;
        const char *password;
        const char *result; // stored ID, or "SQLSTATE: message"
    } cases[] = {
        {" 2026LIB07 ", "STUDENT", "Temporary1", "2026lib07"},
        {"2026LIB07", "STUDENT", "Temporary1", "23505: Library ID \"2026lib07\" is already registered."},
        {"202LIB01", "STUDENT", "Temporary1", "22023: Library ID year must have four digits."},
        {"a", "STUDENT", "Temporary1",
         "22023: Library ID may contain only letters, digits, hyphens and underscores (2 to 32 characters)."},
        {"boss01", "ADMIN", "Temporary1", "22023: Role must be STUDENT or FACULTY."},
        {"fac09", "FACULTY", "short", "22023: Initial password must be 8 to 72 characters long."},
    };
    // One session serves the whole table because the second row depends on the first: "2026LIB07"
    // is spelled differently from " 2026LIB07 ", but both normalise to "2026lib07" and collide.
    // Keep that order when adding rows. The remaining rows break one rule each, for example
    // "short" with 5 characters against a minimum of 8.
    Session s;
    const std::string staff = s.profile("ADMIN");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        Result r = s.run(Actor::service(), create, {staff, c.id, c.role, c.password});
        EXPECT_EQ(r.ok ? r.value() : r.sqlstate + ": " + r.message, c.result);
    }
    // The sign-in e-mail is derived from the stored library ID. The duty to change the password is
    // kept both in the profile and in the user's metadata, and the two have to agree, hence "true
    // true".
    EXPECT_EQ(s.must("SELECT u.email || ' ' || p.requires_password_change || ' ' || "
                     "(u.user_metadata->>'requires_password_change') "
                     "FROM profiles p JOIN auth.users u USING (id) WHERE p.library_id = '2026lib07'")
                  .value(),
              "2026lib07@library.pagora.test true true");
    // The mark holds the numeric part, so "2026lib07" is recorded as 7 under the prefix "2026lib".
    EXPECT_EQ(
        s.must("SELECT last_number FROM app_private.library_id_high_water WHERE prefix = '2026lib'").value(),
        "7");
    EXPECT_EQ(
        s.must("SELECT count(*) FROM audit_logs WHERE action = 'REGISTER_USER' AND admin_id = $1", {staff})
            .value(),
        "1");
    // Calling as the service is not enough: the routine also examines the person named in its
    // first argument. The rest of the input is valid, so 42501 (insufficient_privilege) can be put
    // down to the student acting as staff.
    Result notStaff =
        s.run(Actor::service(), create, {s.profile("STUDENT"), "2026lib08", "STUDENT", "Temporary1"});
    EXPECT_EQ(notStaff.sqlstate, "42501");
}

TEST(Accounts, ResetAndDelete)
{
    Session s;
    const std::string staff = s.profile("ADMIN");
    const std::string member = s.profile("STUDENT", true, false);
    // Gives the reset a live session to revoke; without it the count of 0 below would hold whether
    // or not the reset ends sessions.
    s.must("SELECT auth.create_session($1)", {member});
    Result r =
        s.run(Actor::service(), "SELECT app_private.reset_account_password($1, $2, 'Temporary1')->>'message'",
              {staff, member});
    ASSERT_TRUE(r.ok) << r.message;
    // The message returned to staff must not repeat the new password.
    EXPECT_EQ(r.value().find("Temporary1"), std::string::npos);
    EXPECT_EQ(s.must("SELECT p.requires_password_change::text || "
                     "(SELECT count(*) FROM auth.sessions WHERE user_id = p.id AND revoked_at IS NULL) "
                     "FROM profiles p WHERE id = $1",
                     {member})
                  .value(),
              "true0");
    EXPECT_EQ(
        s.run(Actor::service(), "SELECT app_private.reset_account_password($1, $1, 'Temporary1')", {staff})
            .message,
        "Use Change Password to change your own password.");

    // an account with history stays; a fresh one goes with everything it owns
    const std::string withHistory = s.profile("STUDENT");
    s.loan(s.copy(s.title(s.category())), withHistory, staff, "RETURNED");
    EXPECT_EQ(
        s.run(Actor::service(), "SELECT app_private.delete_account($1, $2)", {staff, withHistory}).message,
        "User has library history that must be kept. Deactivate the account instead.");
    s.must("INSERT INTO notifications (user_id) VALUES ($1)", {member});
    s.must("INSERT INTO notification_preferences (user_id) VALUES ($1)", {member});
    ASSERT_TRUE(s.run(Actor::service(), "SELECT app_private.delete_account($1, $2)", {staff, member}).ok);
    // Counts cannot be negative, so a sum of 0 shows that the sign-in account, the notification
    // and the profile are all gone.
    EXPECT_EQ(
        s.must("SELECT (SELECT count(*) FROM auth.users WHERE id = $1) + (SELECT count(*) FROM notifications "
               "WHERE user_id = $1) + (SELECT count(*) FROM profiles WHERE id = $1)",
               {member})
            .value(),
        "0");
    // Deleting the same account again is an error and not a silent success: P0002 is PostgreSQL's
    // no_data_found.
    EXPECT_EQ(s.run(Actor::service(), "SELECT app_private.delete_account($1, $2)", {staff, member}).sqlstate,
              "P0002");
}

TEST(Schema, DueNoticesAreWrittenOncePerLoanAndDate)
{
    Desk d;
    const std::string soon = d.s.loan(d.copy, d.student, d.staff);
    d.q("UPDATE loans SET due_date = now() + interval '3 hours' WHERE id = $1", {soon});
    const std::string late = d.s.loan(d.s.copy(d.title), d.student2, d.staff);
    d.q("UPDATE loans SET due_date = now() - interval '1 day' WHERE id = $1", {late});
    d.s.loan(d.s.copy(d.title), d.student2, d.staff); // due in 14 days: nothing yet
    // The return value is the number of notices written. The loan due in 3 hours and the one a day
    // late give 2, and the repeat gives 0 because both loans already have a notice for their
    // current due date.
    EXPECT_EQ(d.s.run(Actor::service(), "SELECT app_private.generate_due_notices()").value(), "2");
    EXPECT_EQ(d.s.run(Actor::service(), "SELECT app_private.generate_due_notices()").value(), "0");
    EXPECT_EQ(d.q("SELECT string_agg(type, ',' ORDER BY type) FROM notifications"), "DUE_SOON,OVERDUE");
    // a renewal moves the due date, so the new date is reminded again later
    d.q("UPDATE loans SET due_date = now() + interval '2 hours' WHERE id = $1", {late});
    // The late loan has a new due date and so earns one more notice, while the other keeps its
    // date and is not reminded twice. That makes 1.
    EXPECT_EQ(d.s.run(Actor::service(), "SELECT app_private.generate_due_notices()").value(), "1");
}

// The hourly job and the job with a set clock may run in sessions of any time
// zone: both must write the same dedup key, or a loan is reminded twice.
TEST(Schema, DueNoticeKeyIsTheSameInEveryZone)
{
    struct Case {
        const char *firstZone;
        const char *firstCall;
        const char *secondZone;
        const char *secondCall;
    };
    // The rows mix the call without a clock and the call given now(), under zones on different
    // sides of UTC, so the same due date would print differently in the two sessions of a row.
    const Case cases[] = {
        {"Asia/Kolkata", "generate_due_notices()", "UTC", "generate_due_notices(now())"},
        {"America/Los_Angeles", "generate_due_notices(now())", "Asia/Kolkata", "generate_due_notices()"},
        {"Pacific/Chatham", "generate_due_notices()", "America/St_Johns", "generate_due_notices()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.firstZone) + " " + c.firstCall + ", then " + c.secondZone + " " +
                     c.secondCall);
        Desk d;
        const std::string loan = d.s.loan(d.copy, d.student, d.staff);
        d.q("UPDATE loans SET due_date = now() - interval '1 day' WHERE id = $1", {loan});
        const auto call = [&](const char *zone, const char *fn) {
            // The session's zone decides how PostgreSQL turns a timestamptz into text, so it has
            // to be set before the function builds its key. SET accepts no bound parameters, hence
            // the string concatenation.
            d.s.must(std::string("SET TimeZone = '") + zone + "'");
            return d.s.run(Actor::service(), std::string("SELECT app_private.") + fn).value();
        };
        EXPECT_EQ(call(c.firstZone, c.firstCall), "1");
        // A key built from local time would break this line: a due time of 12:00 UTC prints as
        // 17:30+05:30 in Asia/Kolkata, so the second call would find no match and write another
        // notice.
        EXPECT_EQ(call(c.secondZone, c.secondCall), "0");
        // format prints due_date in the session's zone, so the zone has to go back to UTC before
        // the expected key is built. The aggregate also covers the number of notices: a duplicate
        // would add a second element after the comma.
        d.s.must("SET TimeZone = 'UTC'");
        // the key reads the due date in UTC
        EXPECT_EQ(
            d.q("SELECT string_agg((n.dedup_key = format('OVERDUE:%s:%s', l.id, l.due_date))::text, ',') "
                "FROM notifications n JOIN loans l ON l.id::text = n.data ->> 'loan_id' WHERE l.id = $1",
                {loan}),
            "true");
    }
}

// A data folder keeps the names of the files it applied; a file that has since
// left the folder must not stop a later migrate (or the start that runs it).
TEST(Schema, MigrateAgainSkipsAppliedAndForgetsRemovedFiles)
{
    Session s(false);
    // Stands for a file that was applied once and has since been removed. ON CONFLICT lets the
    // test run again on a database that already holds the row.
    s.must("INSERT INTO pagora_meta.migrations (name) VALUES ('0013_no_longer_shipped.sql') ON CONFLICT DO "
           "NOTHING");
    const std::string out = dbScript("migrate");
    // The "db: " prefix is part of the search on purpose: "0 migration(s) applied" alone would
    // also match "10 migration(s) applied".
    EXPECT_NE(out.find("db: 0 migration(s) applied"), std::string::npos) << out;
    EXPECT_EQ(s.must("SELECT count(*) FROM pagora_meta.migrations WHERE name = '0001_roles.sql'").value(),
              "1");
    // An anonymous call to a public routine shows that the database still answers requests after
    // the repeated migrate.
    EXPECT_TRUE(s.run(Actor::anon(), "SELECT get_effective_maintenance_status() ->> 'state'").ok);
}
