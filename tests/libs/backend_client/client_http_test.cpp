// The client against a recording loopback server: auth, refresh, sign-out, queries, functions.
#include "backend_client/supabase.h"
#include "fake_http_server.h"
#include "test_app.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pagora::backend;
using pagora::backend::test::FakeHttpServer;
using pagora::backend::test::FakeReply;
using pagora::backend::test::RecordedRequest;

namespace {

// Starting value of the fake clock, in seconds; tests move time by changing `now` rather than by
// waiting.
const qint64 kStart = 1'767'225'600;

// Builds a token reply by joining strings, so the tokens must not contain characters that need
// JSON escaping. The same text serves as a stored session.
QByteArray sessionJson(const QByteArray &access, const QByteArray &refresh, qint64 expiresAt,
                       const char *userId = "u1")
{
    return "{\"access_token\":\"" + access +
           "\",\"token_type\":\"bearer\",\"expires_in\":3600,\"expires_at\":" +
           QByteArray::number(expiresAt) + ",\"refresh_token\":\"" + refresh + "\",\"user\":{\"id\":\"" +
           userId +
           "\",\"email\":\"2026lib01@library.pagora.test\",\"user_metadata\":{\"requires_password_change\":"
           "true}}}";
}

// Yields an empty object when the body is not a JSON object, so a malformed request shows up as a
// failed comparison.
QJsonObject parse(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// A copy of one auth notification; accessToken is nullopt when the event came without a session.
struct Event {
    AuthChangeEvent kind;
    std::optional<QString> accessToken;
};

// Fixture with a loopback server, a memory session store and a clock the test controls. The
// handler reads the reply members at request time, so a test can change an answer midway by
// assigning to them.
class ClientHttp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApp(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.setHandler([this](const RecordedRequest &r) { return route(r); });
    }

    // Starts a client on the fixture's server and store, and subscribes only after start() has
    // finished. Automatic refresh is off by default, so that a refresh in a test comes from a
    // request or from start().
    std::unique_ptr<SupabaseClient> makeClient(bool autoRefresh = false)
    {
        ClientOptions o;
        o.sessionStore = store;
        o.autoRefreshToken = autoRefresh;
        o.requestTimeoutMs = 5000;
        // Reads `now` at each call, so advancing the member ages the session of a running client.
        o.clock = [this] { return now; };
        auto c = std::make_unique<SupabaseClient>(server.url(), QStringLiteral("anon-key"), o);
        test::run(c->start());
        subscription =
            c->auth().onAuthStateChange([this](AuthChangeEvent e, const std::optional<Session> &s) {
                // The token is copied out because the session is only lent to the callback by
                // reference.
                events.push_back({e, s ? std::optional<QString>(s->accessToken) : std::nullopt});
            });
        QCoreApplication::processEvents(); // the queued initial-session event
        return c;
    }

    // Default backend: a password grant gives a1/r1, each refresh hands out the next pair.
    FakeReply route(const RecordedRequest &r)
    {
        if (r.target == "/auth/v1/token?grant_type=password")
            return {200, sessionJson("a1", "r1", now + 3600)};
        if (r.target == "/auth/v1/token?grant_type=refresh_token") {
            ++refreshes;
            // A test that sets refreshReply overrides the generated pair; the attempt has been
            // counted by then, so refused refreshes count too.
            if (refreshReply)
                return *refreshReply;
            // The first refresh gives 1 + 1 = 2, hence a2/r2, following the a1/r1 of the password
            // grant.
            const QByteArray n = QByteArray::number(refreshes + 1);
            return {200, sessionJson("a" + n, "r" + n, now + 3600)};
        }
        if (r.path() == "/auth/v1/logout")
            return logoutReply;
        if (r.path().startsWith("/rest/v1/"))
            return restReply;
        return {404, R"({"message":"not here"})"};
    }

    // Reads the store itself under the client's own key, which shows what was persisted rather
    // than what the client holds in memory. An absent entry becomes an empty string.
    QString storedSession()
    {
        return test::run(store->load(client->auth().storageKey())).value_or(QString());
    }

    FakeHttpServer server;
    std::shared_ptr<MemorySessionStore> store = std::make_shared<MemorySessionStore>();
    qint64 now = kStart;
    int refreshes = 0;
    std::optional<FakeReply> refreshReply;
    FakeReply logoutReply{204, ""};
    FakeReply restReply{200, "[]"};
    std::vector<Event> events;
    AuthSubscription subscription;
    // Declared last and so destroyed first, while the clock value, the event list and the server
    // that its callbacks use still exist.
    std::unique_ptr<SupabaseClient> client;
};

// Follows one sign-in through the request, the event, the current user and the store, then checks
// that table requests switch to the user's token.
TEST_F(ClientHttp, PasswordSignInSendsTheGrantAndKeepsTheSession)
{
    client = makeClient();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, AuthChangeEvent::initialSession);
    EXPECT_FALSE(events[0].accessToken);

    const AuthResponse r =
        test::run(client->auth().signInWithPassword("2026lib01@library.pagora.test", "pw, \"x\""));
    ASSERT_TRUE(r.user && r.session);
    EXPECT_EQ(r.user->id(), "u1");

    // With an empty store start() sends nothing, so the grant is the first request recorded.
    const RecordedRequest &grant = server.requests().at(0);
    EXPECT_EQ(grant.method, "POST");
    EXPECT_EQ(grant.headers.value("apikey"), "anon-key");
    EXPECT_EQ(grant.headers.value("authorization"), "Bearer anon-key");
    EXPECT_EQ(grant.headers.value("x-supabase-api-version"), "2024-01-01");
    // Comparing parsed objects ignores key order. The password holds a comma and quotes to show
    // that it is escaped properly on the way out.
    EXPECT_EQ(parse(grant.body),
              (QJsonObject{{"email", "2026lib01@library.pagora.test"}, {"password", "pw, \"x\""}}));

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, AuthChangeEvent::signedIn);
    EXPECT_EQ(events[1].accessToken, "a1");
    EXPECT_EQ(client->auth().currentUser()->id(), "u1");
    EXPECT_EQ(parse(storedSession().toUtf8()).value("refresh_token").toString(), "r1");

    test::run(client->from("profiles").select("id").eq("id", "u1").maybeSingle().execute());
    const RecordedRequest &rest = server.requests().last();
    EXPECT_EQ(rest.headers.value("apikey"), "anon-key");
    // The apikey header keeps the project key after sign-in; only the bearer changes from anon-key
    // to a1.
    EXPECT_EQ(rest.headers.value("authorization"), "Bearer a1");
    EXPECT_EQ(rest.target, "/rest/v1/profiles?select=id&id=eq.u1");
}

// The message may come from `message`, `msg`, `error_description` or the raw body. The code may
// come from `code`, `error_code` or `error`; the second row has a numeric `code` of 400, and there
// the string in `error_code` must win.
TEST_F(ClientHttp, AuthRefusalsInEveryBodyFormCarryMessageCodeAndStatus)
{
    struct Case {
        int status;
        QByteArray body;
        QString message, code;
    } cases[] = {
        {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})",
         "Invalid login credentials", "invalid_credentials"},
        {400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})",
         "Invalid login credentials", "invalid_credentials"},
        {400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})",
         "Invalid Refresh Token", "invalid_grant"},
        {429,
         R"({"code":"over_request_rate_limit","message":"Too many sign-in attempts. Please wait and try again."})",
         "Too many sign-in attempts. Please wait and try again.", "over_request_rate_limit"},
        {500, "upstream died", "upstream died", ""},
    };
    client = makeClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Replaces the fixture's routing for the rest of the test. Capturing `c` by reference
        // works because the request completes within the same iteration.
        server.setHandler([&c](const RecordedRequest &) { return FakeReply{c.status, c.body}; });
        try {
            test::run(client->auth().signInWithPassword("a@b", "x"));
            // ADD_FAILURE records the problem and goes on, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const AuthException &e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.status(), c.status);
        }
        EXPECT_FALSE(client->auth().currentSession());
    }
}

// Callers must be able to tell an unreachable server from rejected credentials, so both auth and
// table calls are expected to raise NetworkException here.
TEST_F(ClientHttp, NoAnswerIsANetworkErrorNotAnAuthRefusal)
{
    client = makeClient();
    server.close();
    EXPECT_THROW(test::run(client->auth().signInWithPassword("a@b", "x")), NetworkException);
    EXPECT_THROW(test::run(client->from("profiles").select().execute()), NetworkException);
}

TEST_F(ClientHttp, AnExpiringSessionIsRefreshedOnceBeforeRequestsGoOut)
{
    client = makeClient();
    test::run(client->auth().signInWithPassword("a@b", "x"));
    now += 3600 - 30; // inside the refresh margin

    // Two requests at once share one refresh.
    auto first = client->from("loans").select().execute();
    // Both requests are started before either is waited for. Run one after the other, the second
    // would find a session already renewed, and a single refresh would prove nothing.
    auto second = client->rpc("expire_reservations").execute();
    test::run(first);
    test::run(second);

    EXPECT_EQ(refreshes, 1);
    const auto grants = server.requestsTo("/auth/v1/token");
    ASSERT_EQ(grants.size(), 2);
    // Entry 0 is the password grant and entry 1 the refresh, which has to spend r1, the token
    // handed out at sign-in.
    EXPECT_EQ(parse(grants[1].body), (QJsonObject{{"refresh_token", "r1"}}));
    for (const auto &r : server.requests()) {
        if (r.path().startsWith("/rest/v1/")) {
            // Neither request may leave with the old a1; both have to wait for the refresh result.
            EXPECT_EQ(r.headers.value("authorization"), "Bearer a2");
        }
    }
    EXPECT_EQ(events.back().kind, AuthChangeEvent::tokenRefreshed);
    EXPECT_EQ(parse(storedSession().toUtf8()).value("refresh_token").toString(), "r2");
    // Refreshing swaps the tokens but must keep the same user.
    EXPECT_EQ(client->auth().currentUser()->id(), "u1");
}

// No request is made after the clock moves, so the refresh can only come from the client's own
// timer.
TEST_F(ClientHttp, AutomaticRefreshRunsOnItsTick)
{
    client = makeClient(/*autoRefresh=*/true);
    client->auth().setRefreshPolicy(20, 90);
    test::run(client->auth().signInWithPassword("a@b", "x"));
    // The spy is attached after sign-in, so its first recorded signal is expected to be the
    // refresh.
    QSignalSpy refreshed(&client->auth(), &AuthClient::authStateChanged);
    // 60 seconds of the session remain, fewer than the 90 given to setRefreshPolicy.
    now += 3600 - 60;
    ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_EQ(refreshed.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
    EXPECT_EQ(client->auth().currentSession()->accessToken, "a2");
}

TEST_F(ClientHttp, ARefusedRefreshEndsTheSessionAndTheOldTokenIsNotUsedAgain)
{
    client = makeClient();
    test::run(client->auth().signInWithPassword("a@b", "x"));
    // The session expires at kStart + 3600, which is exactly the new time, so the next request
    // needs a refresh first.
    now += 3600;
    refreshReply = FakeReply{
        400, R"({"code":"refresh_token_already_used","message":"Invalid Refresh Token: Already Used"})"};
    try {
        test::run(client->from("loans").select().execute());
        ADD_FAILURE() << "no error";
    } catch (const AuthException &e) {
        EXPECT_EQ(e.code(), "refresh_token_already_used");
    }
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_EQ(events.back().kind, AuthChangeEvent::signedOut);
    EXPECT_TRUE(storedSession().isEmpty());
    // The failed refresh must stop the request itself: nothing reaches the table, neither with the
    // old token nor with the anonymous key.
    EXPECT_EQ(server.requestsTo("/rest/v1/loans").size(), 0);

    // Once signed out the client stays usable, and later requests go out anonymously instead of
    // repeating the refusal.
    test::run(client->from("system_maintenance").select().execute());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer anon-key");
}

// A 401 on logout means the session is already gone, so it counts as success like 204. On a 500 or
// no answer signOut() has to throw and the session stays, so the user can try again.
TEST_F(ClientHttp, SignOutOutcomes)
{
    struct Case {
        const char *name;
        std::optional<FakeReply> logout; // nullopt: the server is gone
        bool signedOut;
    } cases[] = {
        {"revoked", FakeReply{204, ""}, true},
        {"session already gone", FakeReply{401, R"({"code":"PGRST301","message":"JWT session has ended"})"},
         true},
        {"server error", FakeReply{500, R"({"message":"boom"})"}, false},
        {"no answer", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server and client, so request counts and sessions do not carry
        // over.
        FakeHttpServer local;
        ASSERT_TRUE(local.listen());
        ClientOptions o;
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        o.clock = [this] { return now; };
        SupabaseClient sc(local.url(), "anon-key", o);
        test::run(sc.start());
        local.setHandler([&c, this](const RecordedRequest &r) {
            // The dereference is reached only with a value: in the case without a reply the server
            // stops listening before signOut() is called.
            if (r.path() == "/auth/v1/logout")
                return *c.logout;
            return FakeReply{200, sessionJson("a1", "r1", now + 3600)};
        });
        test::run(sc.auth().signInWithPassword("a@b", "x"));
        // Closing has to wait until sign-in is done. Every reply of the fake server ends its
        // connection, so the logout needs a new one, which is then refused.
        if (!c.logout)
            local.close();
        bool raised = false;
        try {
            test::run(sc.auth().signOut());
        } catch (const BackendException &) {
            raised = true;
        }
        // Raising and ending the session exclude each other: signOut() either returns with no
        // session left or throws and keeps it.
        EXPECT_EQ(raised, !c.signedOut);
        EXPECT_EQ(!sc.auth().currentSession(), c.signedOut);
        if (c.logout) {
            const auto logouts = local.requestsTo("/auth/v1/logout");
            ASSERT_EQ(logouts.size(), 1);
            // The logout request must still carry the user's token, since that identifies the
            // session to revoke.
            EXPECT_EQ(logouts[0].headers.value("authorization"), "Bearer a1");
        }
        if (c.signedOut) {
            test::run(sc.from("system_maintenance").select().execute());
            EXPECT_EQ(local.requests().last().headers.value("authorization"), "Bearer anon-key");
        }
    }
}

// Covers start() with a session already in the store. A live one is offered as it is, an expired
// one is refreshed first, and a refused refresh ends in an initial event without a session and an
// emptied store.
TEST_F(ClientHttp, AStoredSessionIsOfferedAtStart)
{
    struct Case {
        const char *name;
        qint64 expiresAt;
        std::optional<FakeReply> refresh;
        std::optional<QString> wantToken; // in the initial-session event
        int wantRefreshes;
    } cases[] = {
        {"live", kStart + 3000, std::nullopt, QStringLiteral("s1"), 0},
        {"expired, refreshed", kStart - 10, std::nullopt, QStringLiteral("a2"), 1},
        {"expired, refresh refused", kStart - 10,
         FakeReply{
             400,
             R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})"},
         std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store, event list and counter per row; otherwise the first refresh of a later row
        // would not be numbered a2.
        store = std::make_shared<MemorySessionStore>();
        events.clear();
        refreshes = 0;
        refreshReply = c.refresh;
        // The key is the client's own; write it through a throw-away client of the same address.
        {
            ClientOptions o;
            o.sessionStore = store;
            o.autoRefreshToken = false;
            // The probe is never started; it only supplies the storage key, so it neither reads
            // the store nor sends a request.
            SupabaseClient probe(server.url(), "anon-key", o);
            test::run(store->save(probe.auth().storageKey(),
                                  QString::fromUtf8(sessionJson("s1", "sr1", c.expiresAt))));
        }
        client = makeClient();
        EXPECT_EQ(refreshes, c.wantRefreshes);
        // Exactly one event is expected, even when start() had to refresh: the subscriber sees the
        // outcome, not a separate tokenRefreshed or signedOut.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, AuthChangeEvent::initialSession);
        EXPECT_EQ(events[0].accessToken, c.wantToken);
        EXPECT_EQ(storedSession().isEmpty(), !c.wantToken.has_value());
    }
}

TEST_F(ClientHttp, UserUpdateReplacesTheSessionUser)
{
    client = makeClient();
    test::run(client->auth().signInWithPassword("a@b", "x"));
    // Only a PUT with a password gets a user back; other requests get an empty object, which the
    // last step of the test relies on.
    server.setHandler([](const RecordedRequest &r) {
        if (r.method == "PUT" && r.path() == "/auth/v1/user" && parse(r.body).contains("password"))
            return FakeReply{
                200,
                R"({"id":"u1","email":"2026lib01@library.pagora.test","user_metadata":{"requires_password_change":false}})"};
        return FakeReply{200, "{}"};
    });
    UserAttributes forced;
    forced.password = "n3wPassword";
    forced.data = QJsonObject{{"requires_password_change", false}};
    const auto user = test::run(client->auth().updateUser(forced));
    ASSERT_TRUE(user);
    const RecordedRequest &put = server.requests().last();
    EXPECT_EQ(put.headers.value("authorization"), "Bearer a1");
    // Only the attributes that were set may appear in the body.
    EXPECT_EQ(parse(put.body), (QJsonObject{{"password", "n3wPassword"},
                                            {"data", QJsonObject{{"requires_password_change", false}}}}));
    EXPECT_EQ(events.back().kind, AuthChangeEvent::userUpdated);
    // toBool(true) makes a missing key count as true, so the check passes only if the new metadata
    // really holds false.
    EXPECT_FALSE(client->auth().currentUser()->userMetadata().value("requires_password_change").toBool(true));

    // The handler now answers {}, which has no user in it, and updateUser() must return an empty
    // result instead of a made-up user.
    UserAttributes empty;
    empty.data = QJsonObject{{"k", 1}};
    EXPECT_FALSE(test::run(client->auth().updateUser(empty)));
}

// The way repositories write it: a builder temporary awaited inside a coroutine.
QCoro::Task<qsizetype> copiesOnPage(SupabaseClient *c, QString category)
{
    // The temporaries in this chain live until the end of the full expression, and so across the
    // suspension at co_await.
    const QueryResult r = co_await c->from("book_copies")
                              .select("*", {Count::exact})
                              .eq("category_id", category)
                              .range(0, 19)
                              .execute();
    // Adding the row count and the second call's status lets one number prove that both awaits
    // gave a proper result.
    co_return r.rows().size() + (co_await c->rpc("expire_reservations").execute()).status;
}

TEST_F(ClientHttp, BuilderTemporariesAwaitedInACoroutine)
{
    client = makeClient();
    restReply = {200, R"([{"a":1}])"};
    // One row from restReply plus status 200 gives 201; the same reply serves the table query and
    // the function call.
    EXPECT_EQ(test::run(copiesOnPage(client.get(), QStringLiteral("c-1"))), 1 + 200);
    // The function call is the last request, so the page query is second to last. The inclusive
    // range 0 to 19 becomes offset 0 and limit 20.
    EXPECT_EQ(server.requests().at(server.requests().size() - 2).target,
              "/rest/v1/book_copies?select=%2A&category_id=eq.c-1&offset=0&limit=20");
}

TEST_F(ClientHttp, PagesAndCountsOverTheWire)
{
    client = makeClient();
    struct Case {
        FakeReply reply;
        qsizetype rows;
        std::optional<qint64> count;
    } cases[] = {
        {{206, R"([{"id":1},{"id":2}])", {{"Content-Range", "0-1/45"}}}, 2, 45},
        {{416,
          R"({"code":"PGRST103","message":"Requested range not satisfiable","details":"An offset of 100 was requested, but there are only 45 rows.","hint":null})",
          {{"Content-Range", "*/45"}}},
         0,
         45},
    };
    for (const Case &c : cases) {
        restReply = c.reply;
        // Both rows ask for 100 to 119; offset 100 is beyond the 45 rows that the second reply
        // reports.
        const QueryResult r =
            test::run(client->from("book_copies").select("*", {Count::exact}).range(100, 119).execute());
        EXPECT_EQ(r.rows().size(), c.rows);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(server.requests().last().headers.value("prefer"), "count=exact");
    }
    restReply = {200, "", {{"Content-Range", "*/3"}}};
    // The second select option asks for the count alone, so the request goes out as HEAD and the
    // number can come only from the header.
    const QueryResult head = test::run(
        client->from("notifications").select("*", {Count::exact, true}).eq("is_read", false).execute());
    EXPECT_EQ(server.requests().last().method, "HEAD");
    EXPECT_EQ(head.count, 3);
}

// Runs function calls through success, refusal, relay failure and no answer. The content type
// decides the decoding: JSON sent as text/plain must stay a string, which is why its expected form
// has escaped quotes.
TEST_F(ClientHttp, FunctionOutcomes)
{
    client = makeClient();
    test::run(client->auth().signInWithPassword("a@b", "x"));
    struct Case {
        const char *name;
        std::optional<FakeReply> reply;
        // Zero stands for a call that got no HTTP answer at all.
        std::optional<int> errorStatus; // nullopt: success
        QByteArray wantData;            // compact JSON of data or details
        bool relay = false;
    } cases[] = {
        {"object", FakeReply{200, R"({"user":{"id":"n1"}})"}, std::nullopt, R"({"user":{"id":"n1"}})"},
        {"JSON text sent as text", FakeReply{200, R"({"ok":true})", {}, "text/plain"}, std::nullopt,
         R"("{\"ok\":true}")"},
        {"not deployed",
         FakeReply{404,
                   R"({"code":"NOT_FOUND","message":"Requested function was not found"})",
                   {},
                   "application/json",
                   "Not Found"},
         404, R"({"code":"NOT_FOUND","message":"Requested function was not found"})"},
        {"refused", FakeReply{409, R"({"error":"Library ID \"2026lib07\" is already registered."})"}, 409,
         R"({"error":"Library ID \"2026lib07\" is already registered."})"},
        {"relay", FakeReply{502, R"({"error":"Function relay error"})", {{"x-relay-error", "true"}}}, 502,
         R"({"error":"Function relay error"})", true},
        {"no answer", std::nullopt, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer fn;
        ASSERT_TRUE(fn.listen());
        ClientOptions o;
        // These clients never sign in, so the anonymous key is the bearer expected for each case.
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        SupabaseClient sc(fn.url(), "anon-key", o);
        test::run(sc.start());
        fn.setHandler([&c](const RecordedRequest &) { return *c.reply; });
        if (!c.reply)
            fn.close();
        const QJsonObject body{{"action", "RESET_PASSWORD"}, {"target_user_id", "u9"}};
        try {
            const FunctionResponse r = test::run(sc.functions().invoke("admin-user-account-action", body));
            // Reaching this line in a row that expects an error is itself a failure; the catch
            // block makes the opposite check.
            EXPECT_FALSE(c.errorStatus);
            // QJsonDocument holds only an object or an array, so a bare value is wrapped in an
            // array. For the string "x" the text is ["x"], and mid(1) and chopped(1) take off the
            // brackets.
            EXPECT_EQ(QJsonDocument(QJsonArray{r.data}).toJson(QJsonDocument::Compact).mid(1).chopped(1),
                      c.wantData);
        } catch (const FunctionException &e) {
            ASSERT_TRUE(c.errorStatus);
            EXPECT_EQ(e.status(), *c.errorStatus);
            EXPECT_EQ(e.isRelayError(), c.relay);
            if (c.reply) {
                EXPECT_EQ(
                    QJsonDocument(QJsonArray{e.details()}).toJson(QJsonDocument::Compact).mid(1).chopped(1),
                    c.wantData);
            } else {
                // Without a reply there is no body to compare, but the details still have to
                // explain the failure.
                EXPECT_FALSE(e.details().toString().isEmpty());
            }
            // The text must name both the status and the server's code, so that a function that is
            // not deployed can be recognised from the message.
            if (e.status() == 404) {
                EXPECT_TRUE(e.toString().contains("404"));
                EXPECT_TRUE(e.toString().contains("NOT_FOUND"));
            }
        }
        if (c.reply) {
            const RecordedRequest &r = fn.requests().at(0);
            EXPECT_EQ(r.target, "/functions/v1/admin-user-account-action");
            EXPECT_EQ(r.headers.value("authorization"), "Bearer anon-key");
            EXPECT_EQ(r.headers.value("content-type"), "application/json");
            EXPECT_EQ(parse(r.body), body);
        }
    }
    // Signed in: the user's token goes with the call.
    server.setHandler([](const RecordedRequest &) { return FakeReply{200, "{}"}; });
    // Uses the fixture's client, signed in at the top of the test, in contrast to the anonymous
    // ones in the loop.
    test::run(client->functions().invoke("admin-create-user", QJsonObject{}));
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer a1");
}

// Keys of this form are sent to functions in the apikey header alone, while table requests also
// carry them as the bearer.
TEST_F(ClientHttp, AKeyOfTheNewerFormIsNeverAFunctionBearer)
{
    ClientOptions o;
    o.sessionStore = store;
    SupabaseClient sc(server.url(), "sb_publishable_abc", o);
    test::run(sc.start());
    server.setHandler([](const RecordedRequest &) { return FakeReply{200, "{}"}; });
    test::run(sc.functions().invoke("admin-create-user", QJsonObject{}));
    EXPECT_FALSE(server.requests().last().headers.contains("authorization"));
    EXPECT_EQ(server.requests().last().headers.value("apikey"), "sb_publishable_abc");
    test::run(sc.from("system_maintenance").select().execute()); // tables still get it as the bearer
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer sb_publishable_abc");
}

// Needs no server, since the constructor itself has to refuse a wrong scheme, text that is no URL,
// an address without a host, and a blank key.
TEST(ClientSetup, RefusesUnusableAddressesAndAnUninitialisedClient)
{
    test::ensureApp();
    for (const char *url : {"", "ftp://example.org", "not a url", "http://"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(SupabaseClient(url, "key", ClientOptions{std::make_shared<MemorySessionStore>()}),
                     ClientException);
    }
    EXPECT_THROW(
        SupabaseClient("http://127.0.0.1:1", " ", ClientOptions{std::make_shared<MemorySessionStore>()}),
        ClientException);
    // Clears the shared instance first, so the result does not depend on tests that ran earlier in
    // the process.
    Supabase::reset();
    EXPECT_FALSE(Supabase::isInitialized());
    EXPECT_THROW(Supabase::client(), ClientException);
}

// Saves, loads and removes one entry; after removal a load must give nullopt, not an empty string.
TEST(SessionStoreFallback, TheCredentialStoreOrMemoryKeepsTheSession)
{
    test::ensureApp();
    // Without a reachable secret service this falls back to memory; with one, it round-trips.
    KeychainSessionStore store(QStringLiteral("PagoraClientTest-%1").arg(QCoreApplication::applicationPid()));
    test::run(store.save("session:test", "{\"refresh_token\":\"r\"}"));
    EXPECT_EQ(test::run(store.load("session:test")), "{\"refresh_token\":\"r\"}");
    test::run(store.remove("session:test"));
    EXPECT_EQ(test::run(store.load("session:test")), std::nullopt);
}

} // namespace
