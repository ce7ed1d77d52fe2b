// The client against the real local backend: auth, refresh, sign-out, table shapes, procedures.
#include "backend_client/supabase.h"
#include "local_backend.h"
#include "test_app.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace pagora::backend;
using pagora::test::LocalBackend;

namespace {

// Bridges the backend helper, which speaks std::string, and the client, which takes QString. The
// bytes are read as UTF-8.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Accounts and catalogue are static and shared by the whole suite, while clients and the clock
// offset belong to a single test. A test that changes an account should create its own, as the
// password and realtime tests do.
class WithLocalBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::ensureApp();
        LocalBackend &b = LocalBackend::instance();
        // Random hex digits keep the names of one run from colliding with rows that an earlier run
        // left in the same database. Id128 gives the UUID without braces or dashes, so the first
        // six characters are plain digits and letters.
        const std::string suffix = QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
        staff = new LocalBackend::User(b.createUser("2026lib9" + suffix, "ADMIN"));
        member = new LocalBackend::User(b.createUser("2026stu9" + suffix, "STUDENT"));

        // A small catalogue: titles whose names hold pattern and filter characters.
        code = "T" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
        category =
            b.sql("INSERT INTO public.categories (code, name) VALUES ($1, 'Test') RETURNING id", {code})
                .at(0);
        // In a LIKE pattern % and _ are wildcards, and in an or filter commas, parentheses and
        // quotes are syntax. CataloguePagesCountsAndSearches relies on these exact titles.
        for (const char *title : {"50%_x", "50ab", "a,b (c)", "say \"hi\""}) {
            const std::string id = b.sql("INSERT INTO public.book_titles (title, author, category_id) VALUES "
                                         "($1, 'A', $2::uuid) RETURNING id",
                                         {title, category})
                                       .at(0);
            // The copy number runs on across titles, so 4 titles with 3 copies each give the
            // suffixes -0 to -11. The paging test counts on these 12 copies, and the duplicate key
            // case reuses -0.
            for (int i = 0; i < 3; ++i)
                b.sql("INSERT INTO public.book_copies (accession_number, title_id, condition) VALUES ($1, "
                      "$2::uuid, 'GOOD')",
                      {code + "-" + std::to_string(copies++), id});
        }
    }

    // Builds a started client that is still anonymous. The memory store gives each client its own
    // session, and with the background refresh off a token changes only when a request or an
    // explicit call causes it.
    std::unique_ptr<SupabaseClient> makeClient()
    {
        ClientOptions o;
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        // The lambda reads clockOffset at each call, so a test can move the time after the client
        // was made. It captures the fixture, so the client must not outlive the test.
        o.clock = [this] { return QDateTime::currentSecsSinceEpoch() + clockOffset; };
        auto c = std::make_unique<SupabaseClient>(q(LocalBackend::instance().url()),
                                                  q(LocalBackend::instance().anonKey()), o);
        test::run(c->start());
        return c;
    }

    // A refused sign-in throws out of test::run, so a caller gets either a client with a session
    // or a failed test.
    std::unique_ptr<SupabaseClient> signedIn(const LocalBackend::User &u)
    {
        auto c = makeClient();
        test::run(c->auth().signInWithPassword(q(u.email), q(u.password)));
        return c;
    }

    // The !inner join makes the filter on the embedded title drop the copies themselves; with a
    // plain embed, copies of other categories would come back with a null title. The builder is
    // returned unexecuted so that callers can add order and range.
    QueryBuilder copiesOfTheTestCategory(SupabaseClient &c)
    {
        return c.from("book_copies")
            .select("accession_number, book_titles!inner(id,title,category_id)", {Count::exact})
            .eq("book_titles.category_id", q(category));
    }

    static inline LocalBackend::User *staff = nullptr;
    static inline LocalBackend::User *member = nullptr;
    static inline std::string category;
    static inline std::string code;
    static inline int copies = 0;
    // Static so that the captureless lambdas in the table of refusals can read it. It has to be
    // filled before those lambdas are called.
    static inline std::string insertedId;
    // In seconds. It is not static, so it starts at 0 in each test, since googletest builds a new
    // fixture object for each.
    qint64 clockOffset = 0;
};

TEST_F(WithLocalBackend, SignInRefusalsCarryTheServiceTexts)
{
    auto c = makeClient();
    struct Case {
        // A wrong password and an unknown address must give the same answer, so that the reply
        // does not tell whether an account exists.
        std::string email, password;
        int status;
        QString code, message;
    } cases[] = {
        {staff->email, "wrong-password1", 400, "invalid_credentials", "Invalid login credentials"},
        {"nobody@" + LocalBackend::instance().mailDomain(), "Passw0rd42", 400, "invalid_credentials",
         "Invalid login credentials"},
        {staff->email, "", 400, "validation_failed", "Missing email or password"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.email + " / " + k.password);
        try {
            test::run(c->auth().signInWithPassword(q(k.email), q(k.password)));
            // Reached only when the call did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "signed in";
        } catch (const AuthException &e) {
            EXPECT_EQ(e.status(), k.status);
            EXPECT_EQ(e.code(), k.code);
            EXPECT_EQ(e.message(), k.message);
        }
    }
    // The same client signs in after its refusals, which shows that a failed attempt leaves it
    // usable.
    const AuthResponse ok = test::run(c->auth().signInWithPassword(q(staff->email), q(staff->password)));
    ASSERT_TRUE(ok.user);
    EXPECT_EQ(ok.user->id(), q(staff->id));
    EXPECT_EQ(ok.user->email(), q(staff->email));
}

TEST_F(WithLocalBackend, AnExpiredSessionIsRefreshedBeforeTheRequest)
{
    auto c = signedIn(*member);
    // Copied, because the refresh replaces the client's current session and the two refresh tokens
    // are compared below.
    const Session before = *c->auth().currentSession();
    clockOffset = 3600; // the client believes the token has expired
    const QueryResult r =
        test::run(c->from("profiles").select("id, role").eq("id", q(member->id)).maybeSingle().execute());
    EXPECT_EQ(r.object().value("role").toString(), "STUDENT");
    const Session after = *c->auth().currentSession();
    // The query would succeed with the old token too, as only the client's clock has moved. The
    // changed refresh token is what proves that a refresh took place.
    EXPECT_NE(after.refreshToken, before.refreshToken);
    EXPECT_EQ(after.user.id(), q(member->id));
}

TEST_F(WithLocalBackend, AfterSignOutTheOldTokenIsRefusedAndNotSent)
{
    auto c = signedIn(*member);
    // Taken before the sign-out, because there is no current session to read it from afterwards.
    const std::string oldToken = c->auth().currentSession()->accessToken.toStdString();
    test::run(c->auth().signOut());
    EXPECT_FALSE(c->auth().currentSession());
    // Sends the old token by hand, past the client, so the 401 is the server's own refusal and not
    // an effect of the client forgetting the session.
    EXPECT_EQ(LocalBackend::instance().request("GET", "/rest/v1/profiles?select=id", "", oldToken).status,
              401);
    // The client goes on as anonymous: what anon may read still works, profiles do not.
    test::run(c->from("system_maintenance").select().execute());
    // The refusal arrives as an exception, not as an empty list of rows.
    EXPECT_THROW(test::run(c->from("profiles").select("id").execute()), PostgrestException);
    // Signing out twice is harmless.
    test::run(c->auth().signOut());
}

TEST_F(WithLocalBackend, UserUpdateMergesMetadataAndRefusesWeakPasswords)
{
    // Uses an account of its own, because the metadata change would otherwise carry over to tests
    // that share the suite's accounts.
    const LocalBackend::User u = LocalBackend::instance().createUser(
        "2026fac9" + QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString(), "FACULTY", true, true);
    auto c = signedIn(u);
    UserAttributes flag;
    flag.data = QJsonObject{{"requires_password_change", false}};
    const auto user = test::run(c->auth().updateUser(flag));
    ASSERT_TRUE(user);
    // Compared as a QJsonValue because toBool() would also give false for a missing key; an
    // undefined value does not equal QJsonValue(false).
    EXPECT_EQ(user->userMetadata().value("requires_password_change"), QJsonValue(false));
    // The update has to reach the user held by the client as well as the one returned.
    EXPECT_EQ(c->auth().currentUser()->userMetadata().value("requires_password_change"), QJsonValue(false));

    UserAttributes weak;
    // Six characters, two short of the minimum of 8 named in the expected message.
    weak.password = "short1";
    try {
        test::run(c->auth().updateUser(weak));
        ADD_FAILURE() << "accepted";
    } catch (const AuthException &e) {
        EXPECT_EQ(e.status(), 422);
        EXPECT_EQ(e.code(), "weak_password");
        EXPECT_EQ(e.message(), "New password must be at least 8 characters long.");
    }
}

TEST_F(WithLocalBackend, CataloguePagesCountsAndSearches)
{
    auto c = signedIn(*staff);
    // Both ends of the range are included, so 0 to 4 gives five rows. The count covers the whole
    // match of 12, not the page.
    const QueryResult page = test::run(
        copiesOfTheTestCategory(*c).order("accession_number", {.ascending = false}).range(0, 4).execute());
    EXPECT_EQ(page.rows().size(), 5);
    EXPECT_EQ(page.count, 12);
    EXPECT_TRUE(page.rows().at(0).toObject().value("book_titles").isObject());

    // The copies have the positions 0 to 11, so 12 is the first offset without a row. Paging too
    // far must give an empty page that still carries the total, not an exception.
    for (qint64 from : {12, 40}) { // at and past the end
        SCOPED_TRACE(from);
        const QueryResult past = test::run(copiesOfTheTestCategory(*c).range(from, from + 4).execute());
        EXPECT_TRUE(past.rows().isEmpty());
        EXPECT_EQ(past.count, 12);
    }

    // The second option asks for the count without the rows.
    const QueryResult head =
        test::run(c->from("book_copies")
                      .select("accession_number, book_titles!inner(category_id)", {Count::exact, true})
                      .eq("book_titles.category_id", q(category))
                      .execute());
    EXPECT_EQ(head.count, 12);

    // Without escaping, the typed 50%_ would also match 50ab: 50, then any text, then one
    // character. Escaped, it matches just 50%_x. The expected titles are in the order the query
    // sorts them.
    struct Search {
        QString pattern;
        QStringList titles;
    } searches[] = {
        {quoteFilterValue("%" + escapeLikePattern("50%_") + "%"), {"50%_x"}}, // typed text matched literally
        {quoteFilterValue("%50%"), {"50%_x", "50ab"}},                        // typed % kept as a wildcard
        {quoteFilterValue("%a,b (c)%"), {"a,b (c)"}}, // reserved characters inside quotes
        {quoteFilterValue("%say \"hi%"), {"say \"hi\""}},
    };
    for (const Search &s : searches) {
        SCOPED_TRACE(s.pattern.toStdString());
        // One arg() call fills both %1 places. A second arg() on the result would be wrong, since
        // the inserted pattern can hold text such as %50 that reads as a place marker.
        const QueryResult r =
            test::run(c->from("book_titles")
                          .select("title")
                          .eq("category_id", q(category))
                          .or_(QStringLiteral("title.ilike.%1,author.ilike.%1").arg(s.pattern))
                          .order("title")
                          .execute());
        QStringList got;
        for (const QJsonValue &v : r.rows())
            got << v.toObject().value("title").toString();
        EXPECT_EQ(got, s.titles);
    }
}

TEST_F(WithLocalBackend, WritesSingleRowsAndRefusals)
{
    auto c = signedIn(*staff);
    // Asking for columns after the insert makes the server send the new row back, and single()
    // turns the one-row result into an object. The embedded category shows that joins work on a
    // written row too.
    const QueryResult inserted =
        test::run(c->from("book_titles")
                      .insert(QJsonObject{
                          {"title", "Fresh"}, {"author", "B"}, {"price", 10}, {"category_id", q(category)}})
                      .select("id, categories(code)")
                      .single()
                      .execute());
    EXPECT_EQ(inserted.status, 201);
    EXPECT_FALSE(inserted.object().value("id").toString().isEmpty());
    EXPECT_EQ(inserted.object().value("categories").toObject().value("code").toString(), q(code));

    // Two rows where at most one is expected.
    try {
        // Here % is meant as a wildcard: 50%_x and 50ab both match, which is one row too many for
        // maybeSingle().
        test::run(c->from("book_titles")
                      .select("id")
                      .eq("category_id", q(category))
                      .ilike("title", "50%")
                      .maybeSingle()
                      .execute());
        ADD_FAILURE() << "no error";
    } catch (const PostgrestException &e) {
        EXPECT_EQ(e.code(), "PGRST116");
    }

    // Set before the loop runs the builders. The title must exist so that the duplicate insert
    // breaks just the unique accession number and not the reference to the title.
    insertedId = inserted.object().value("id").toString().toStdString();
    struct Refusal {
        const char *name;
        std::function<QueryBuilder(SupabaseClient &)> build;
        int status;
        QString code;
    } refusals[] = {
        {"duplicate key",
         [](SupabaseClient &s) {
             // The suffix -0 belongs to the first copy made in SetUpTestSuite.
             return s.from("book_copies")
                 .insert(QJsonObject{{"accession_number", q(code) + "-0"},
                                     {"title_id", q(insertedId)},
                                     {"condition", "GOOD"}});
         },
         409, "23505"},
        {"unknown procedure", [](SupabaseClient &s) { return s.rpc("no_such_procedure"); }, 404, "PGRST202"},
        {"not a uuid",
         [](SupabaseClient &s) { return s.from("profiles").select("id").eq("id", "not-a-uuid"); }, 400,
         "22P02"},
    };
    // Each query is built inside the try block, so an exception from building it is caught as well
    // as one from executing it.
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            test::run(r.build(*c).execute());
            ADD_FAILURE() << "accepted";
        } catch (const PostgrestException &e) {
            EXPECT_EQ(e.status(), r.status);
            EXPECT_EQ(e.code(), r.code);
            EXPECT_TRUE(e.toString().startsWith("PostgrestException(message: "));
        }
    }

    // No select() follows the update, so the server answers 204 without a row and the result is
    // null.
    const QueryResult updated = test::run(
        c->from("book_titles").update(QJsonObject{{"publisher", "P"}}).eq("id", q(insertedId)).execute());
    EXPECT_EQ(updated.status, 204);
    EXPECT_TRUE(updated.isNull());
    // Removes the title inserted above, so the shared category holds its four titles again. Its
    // one attempted copy was refused, so no copy refers to it.
    const QueryResult removed = test::run(c->from("book_titles").delete_().eq("id", q(insertedId)).execute());
    EXPECT_EQ(removed.status, 204);
}

} // namespace

namespace {

TEST_F(WithLocalBackend, TheSessionOutlivesAGatewayRestart)
{
    auto c = signedIn(*member);
    // The client is kept across the restart. Its clock has not moved yet, so the next query goes
    // out with the token issued before.
    LocalBackend::instance().restartGateway();
    const QueryResult r =
        test::run(c->from("profiles").select("id").eq("id", q(member->id)).maybeSingle().execute());
    EXPECT_EQ(r.object().value("id").toString(), q(member->id));
    clockOffset = 3600; // and it still refreshes after the restart
    test::run(c->auth().refreshSession());
    EXPECT_EQ(c->auth().currentUser()->id(), q(member->id));
}

TEST_F(WithLocalBackend, TheProcessWideClientIsInitialisedOnce)
{
    // Clears a client that earlier code in this process may have set up, as initialize() throws
    // when one exists.
    Supabase::reset();
    ClientOptions o;
    o.sessionStore = std::make_shared<MemorySessionStore>();
    SupabaseClient *c = test::run(
        Supabase::initialize(q(LocalBackend::instance().url()), q(LocalBackend::instance().anonKey()), o));
    EXPECT_TRUE(Supabase::isInitialized());
    EXPECT_EQ(Supabase::client(), c);
    // A second call must throw and not quietly replace the client that others may already point
    // to.
    EXPECT_THROW(test::run(Supabase::initialize(q(LocalBackend::instance().url()),
                                                q(LocalBackend::instance().anonKey()), o)),
                 ClientException);
    test::run(c->from("system_maintenance").select().execute());
    // Leaves the process without a shared client for later tests. The pointer c must not be used
    // after this.
    Supabase::reset();
}

} // namespace

namespace {

TEST_F(WithLocalBackend, ProceduresUpsertsAndListInserts)
{
    // The status is read without signing in, and before the upserts below switch maintenance on.
    auto anon = makeClient();
    const QueryResult status = test::run(anon->rpc("get_effective_maintenance_status").execute());
    EXPECT_EQ(status.object().value("state").toString(), "inactive");

    // The forced password change: user update, then the void procedure (204, null).
    const LocalBackend::User pending = LocalBackend::instance().createUser(
        "2026stu8" + QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString(), "STUDENT", true, true);
    auto m = signedIn(pending);
    UserAttributes change;
    // The new password and the cleared flag go in one update, and the procedure is called after
    // it.
    change.password = "N3wer-Password";
    change.data = QJsonObject{{"requires_password_change", false}};
    ASSERT_TRUE(test::run(m->auth().updateUser(change)));
    const QueryResult done = test::run(m->rpc("complete_password_change").execute());
    EXPECT_EQ(done.status, 204);
    EXPECT_TRUE(done.isNull());
    // Read straight from the database, because the flag in the user's metadata and the column in
    // profiles are separate. The update above sends the first; this checks the second. The cast to
    // text makes the value comparable as a string.
    EXPECT_EQ(LocalBackend::instance()
                  .sql("SELECT requires_password_change::text FROM public.profiles WHERE id = $1::uuid",
                       {pending.id})
                  .at(0),
              "false");

    auto s = signedIn(*staff);
    // Ending with false matters: it leaves maintenance off, as the status check at the top of this
    // test expects on a later run against the same database.
    for (bool enabled : {true, false}) { // insert, then update of the one row
        const QueryResult up = test::run(
            s->from("system_maintenance")
                .upsert(
                    QJsonObject{{"id", "global"}, {"is_enabled", enabled}, {"title", "T"}, {"message", "M"}},
                    {.onConflict = "id"})
                .select("is_enabled, updated_by")
                .execute());
        ASSERT_EQ(up.rows().size(), 1);
        EXPECT_EQ(up.rows().at(0).toObject().value("is_enabled").toBool(), enabled);
        // The request does not send updated_by, so the value must have been filled in by the
        // backend from the signed-in user.
        EXPECT_EQ(up.rows().at(0).toObject().value("updated_by").toString(), q(staff->id));
    }

    // A JSON array writes both rows in one request. Neither names an admin_id, so the check below
    // shows that the backend adds it.
    const QJsonArray rows{
        QJsonObject{{"action", "REGISTER_BOOK"}, {"entity_type", "BOOK_COPY"}, {"entity_id", "one"}},
        QJsonObject{{"action", "REGISTER_BOOK"}, {"entity_type", "BOOK_COPY"}, {"entity_id", "two"}}};
    const QueryResult inserted =
        test::run(s->from("audit_logs").insert(rows).select("entity_id, admin_id").execute());
    ASSERT_EQ(inserted.rows().size(), 2);
    for (const QJsonValue &r : inserted.rows())
        EXPECT_EQ(r.toObject().value("admin_id").toString(), q(staff->id));
}

} // namespace

namespace {

TEST_F(WithLocalBackend, FunctionCallsAndTheirRefusals)
{
    auto s = signedIn(*staff);
    const QString id = "2026lib7" + QUuid::createUuid().toString(QUuid::Id128).left(5);
    // The same request is sent again by the refusals below. The first call creates the account,
    // which is what makes the repeated one a duplicate with status 409.
    const QJsonObject request{
        {"library_id", id},     {"full_name", "Asha Rao"},
        {"role", "STUDENT"},    {"department", "Physics"},
        {"batch_year", "2026"}, {"initial_password", q(LocalBackend::instance().temporaryPassword())}};
    const FunctionResponse created = test::run(s->functions().invoke("admin-create-user", request));
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.data.toObject().value("user").toObject().value("library_id").toString(), id.toLower());

    auto m = signedIn(*member);
    // The table holds plain client pointers; s and m own the clients and outlive the loop.
    struct Refusal {
        const char *name;
        SupabaseClient *client;
        QString function;
        int status;
        QString detailsContain;
    } refusals[] = {
        {"duplicate", s.get(), "admin-create-user", 409, "is already registered."},
        {"not staff", m.get(), "admin-create-user", 403, ""},
        {"not deployed", s.get(), "no-such-function", 404, "NOT_FOUND"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            test::run(r.client->functions().invoke(r.function, request));
            ADD_FAILURE() << "accepted";
        } catch (const FunctionException &e) {
            EXPECT_EQ(e.status(), r.status);
            EXPECT_TRUE(jsonDisplay(e.details()).contains(r.detailsContain)) << e.toString().toStdString();
            EXPECT_TRUE(e.toString().contains(QString::number(r.status)));
        }
    }
    // Signed out, the anonymous key is the bearer and the gateway refuses before the function runs.
    test::run(m->auth().signOut());
    EXPECT_THROW(test::run(m->functions().invoke("admin-create-user", request)), FunctionException);
}

} // namespace

namespace {

// Collects what a channel reports. Each status callback adds one entry to statuses and one to
// errors, with an empty text when there was no error, so equal positions belong together. The
// callbacks keep a pointer to the Feed, so it must not be copied or moved once subscribed.
struct Feed {
    std::vector<PostgresChangePayload> changes;
    std::vector<RealtimeSubscribeStatus> statuses;
    std::vector<QString> errors;

    RealtimeChannel *subscribe(SupabaseClient &c, const QString &memberId)
    {
        RealtimeChannel *ch = c.channel("notifications:" + memberId);
        // The change handler is registered before subscribe(), because the join request tells the
        // server which changes are wanted. The filter limits them to the rows of one user.
        ch->onPostgresChanges(PostgresChangeEvent::all, "public", "notifications", "user_id=eq." + memberId,
                              [this](const PostgresChangePayload &p) { changes.push_back(p); })
            .subscribe([this](RealtimeSubscribeStatus s, const std::optional<RealtimeException> &e) {
                statuses.push_back(s);
                errors.push_back(e ? e->toString() : QString());
            });
        return ch;
    }
    // Counts over the whole history, not from the moment of the call, so a status that has already
    // arrived satisfies it at once. To wait for a repeat, pass the total expected. qWaitFor keeps
    // the event loop running, without which no callback could arrive.
    bool waitFor(RealtimeSubscribeStatus s, long count = 1)
    {
        return QTest::qWaitFor([&] { return std::count(statuses.begin(), statuses.end(), s) >= count; },
                               15000);
    }
};

// Writes past the client, so the row can reach the feed only through the realtime connection.
void notify(const LocalBackend::User &u, const std::string &title)
{
    LocalBackend::instance().sql(
        "INSERT INTO public.notifications (user_id, title, message) VALUES ($1::uuid, $2, 'm')",
        {u.id, title});
}

TEST_F(WithLocalBackend, RealtimeChangesArriveAndSurviveAGatewayRestart)
{
    const LocalBackend::User u = LocalBackend::instance().createUser(
        "2026stu7" + QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString(), "STUDENT");
    auto c = signedIn(u);
    // Set before subscribing, so that the reconnection after the restart already uses these
    // delays.
    c->realtime().setReconnectDelays({100, 200});
    Feed feed;
    feed.subscribe(*c, q(u.id));
    // The row must not be inserted earlier, because a change made before the join is complete is
    // not delivered to the channel.
    ASSERT_TRUE(feed.waitFor(RealtimeSubscribeStatus::subscribed));

    notify(u, "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.changes.empty(); }, 15000));
    EXPECT_EQ(feed.changes[0].eventType, PostgresChangeEvent::insert);
    EXPECT_EQ(feed.changes[0].newRecord.value("title").toString(), "first");
    EXPECT_EQ(feed.changes[0].newRecord.value("user_id").toString(), q(u.id));

    LocalBackend::instance().restartGateway();
    ASSERT_TRUE(feed.waitFor(RealtimeSubscribeStatus::channelError));
    // Waits for two because the first subscription is still in the history. With a count of 1 this
    // would return at once, and the next row could be written before the channel had joined again.
    ASSERT_TRUE(feed.waitFor(RealtimeSubscribeStatus::subscribed, 2));
    notify(u, "after restart");
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.changes.size() >= 2; }, 15000));
    EXPECT_EQ(feed.changes.back().newRecord.value("title").toString(), "after restart");
}

TEST_F(WithLocalBackend, RealtimeJoinRefusals)
{
    // Sign-in still works for this account; it is the join of the channel that must be refused.
    const LocalBackend::User inactive = LocalBackend::instance().createUser(
        "2026stu6" + QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString(), "STUDENT", false);
    auto c = signedIn(inactive);
    Feed refused;
    refused.subscribe(*c, q(inactive.id));
    ASSERT_TRUE(refused.waitFor(RealtimeSubscribeStatus::channelError));
    // back() is valid here because waitFor has seen at least one status, and each status adds an
    // entry to errors.
    EXPECT_TRUE(refused.errors.back().startsWith("RealtimeException(message: "))
        << refused.errors.back().toStdString();
    EXPECT_TRUE(refused.changes.empty());
}

} // namespace
