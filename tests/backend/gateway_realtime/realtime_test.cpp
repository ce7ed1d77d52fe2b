// The realtime websocket against a running gateway: joins and their refusals,
// heartbeats, deliveries by filter and row security, token refresh, leave and
// a gateway restart.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <boost/json.hpp>
#include <libpq-fe.h>

#include "core/tokens.h"
#include "gw_types.h"
#include "local_backend.h"
#include "ws_client.h"

namespace json = boost::json;
using pagora::test::LocalBackend;
using rt_test::WsClient;

namespace {

// Drives a running gateway through websockets and checks the frames it sends, while rows written
// straight to the database cause the deliveries. The helpers build join frames, make tokens with
// chosen claims and wait for database states; the tests combine them with the one shared backend.
// A channel is joined, and its "system" frame read, before a row is written for it. That something
// was not delivered is shown by order: a later change or heartbeat is caused on purpose and must
// be the next frame seen. Tests use different library ids because the accounts live in the same
// backend.
LocalBackend &backend()
{
    return LocalBackend::instance();
}

// The counter runs on across tests and is not reset, so refs from nextRef do not repeat within a
// run. It is a plain int, for use from one thread.
int g_ref = 0;
std::string nextRef()
{
    return std::to_string(++g_ref);
}

json::object joinFrame(const std::string &topic, const std::string &token, const std::string &filter,
                       const std::string &ref, const std::string &table = "notifications")
{
    // The event "*" asks for inserts, updates and deletes in one subscription.
    json::object change{{"event", "*"}, {"schema", "public"}, {"table", table}, {"filter", filter}};
    json::object config{{"broadcast", json::object{{"ack", false}, {"self", false}}},
                        {"presence", json::object{{"key", ""}}},
                        {"postgres_changes", json::array{change}},
                        {"private", false}};
    json::object payload{{"config", config}};
    // With an empty token the key is left out altogether, so the gateway has just the key the
    // socket was opened with. The "no token" refusal case depends on this.
    if (!token.empty())
        payload["access_token"] = token;
    // The ref doubles as join_ref, and join() expects both back in the reply.
    return json::object{
        {"topic", topic}, {"event", "phx_join"}, {"payload", payload}, {"ref", ref}, {"join_ref", ref}};
}

// Strings come back without quotes and other values as their JSON text, so the number 7 and the
// string "7" both give "7", and null gives "null". Where the type matters, the tests compare with
// json::value instead.
std::string str(const json::value &v)
{
    return v.is_string() ? std::string(v.as_string()) : json::serialize(v);
}

// Joins the member's notification channel; returns the server's subscription id.
std::int64_t join(WsClient &ws, const std::string &memberId, const std::string &token,
                  const std::string &filterId = {})
{
    // The first argument may be an id with a suffix, such as X + ":pry", to open a second channel
    // for the same member. The filter cannot carry the suffix, so the plain id is then passed as
    // filterId: the topic ends in "X:pry" and the filter is "user_id=eq.X".
    std::string topic = "realtime:notifications:" + memberId;
    std::string ref = nextRef();
    std::string filter = "user_id=eq." + (filterId.empty() ? memberId : filterId);
    ws.send(joinFrame(topic, token, filter, ref));
    auto reply = ws.until("phx_reply", topic);
    EXPECT_TRUE(reply);
    // EXPECT_TRUE records a failure but carries on, and gtest's ASSERT macros cannot be used in a
    // function that returns a value. The explicit return keeps the empty reply from being
    // dereferenced.
    if (!reply)
        return 0;
    EXPECT_EQ(str(reply->at("ref")), ref);
    EXPECT_EQ(str(reply->at("join_ref")), ref);
    const json::object &p = reply->at("payload").as_object();
    EXPECT_EQ(str(p.at("status")), "ok") << json::serialize(*reply);
    if (str(p.at("status")) != "ok")
        return 0;
    const json::array &changes = p.at("response").at("postgres_changes").as_array();
    EXPECT_EQ(changes.size(), 1u);
    const json::object &c = changes.at(0).as_object();
    EXPECT_EQ(str(c.at("event")), "*");
    EXPECT_EQ(str(c.at("schema")), "public");
    EXPECT_EQ(str(c.at("table")), "notifications");
    EXPECT_EQ(str(c.at("filter")), filter);
    // The "system" frame follows the join reply. Reading it here also takes it off the socket;
    // tests that call ws.read() next would otherwise get it in place of the frame they check.
    auto system = ws.until("system", topic);
    EXPECT_TRUE(system);
    if (system) {
        EXPECT_EQ(system->at("payload"), json::value(json::object{{"message", "Subscribed to PostgreSQL"},
                                                                  {"status", "ok"},
                                                                  {"extension", "postgres_changes"},
                                                                  {"channel", "notifications:" + memberId}}));
        EXPECT_EQ(str(system->at("join_ref")), ref);
    }
    // This id comes back in the "ids" of the deliveries for this subscription.
    return c.at("id").as_int64();
}

// The refusal reason of a join, or "" when it was accepted.
std::string refusal(WsClient &ws, const json::object &frame)
{
    // The reply is awaited before the next frame goes out, so the refusal cases can share one
    // topic and ref "1" without their answers being mixed up.
    ws.send(frame);
    auto reply = ws.until("phx_reply", str(frame.at("topic")));
    // A text that is not empty, since an empty result would count as an accepted join.
    if (!reply)
        return "(no reply)";
    const json::object &p = reply->at("payload").as_object();
    if (str(p.at("status")) == "ok")
        return "";
    return str(p.at("response").at("reason"));
}

// The insert runs as a statement of its own, and its new row id is returned as text for later
// updates, deletes and comparisons.
std::string notify(const std::string &userId, const std::string &title)
{
    return backend().sql("INSERT INTO public.notifications (user_id, title) VALUES ($1, $2) RETURNING id",
                         {userId, title})[0];
}

std::string claimsWith(const std::string &token, std::int64_t exp)
{
    // The claims are taken from a token that verifies and are signed again with the backend's own
    // secret, so the new token differs in its expiry and not in who it stands for. The input must
    // therefore be a valid token.
    gw::TokenVerifier v(backend().tokenSecret(), nullptr);
    auto claims = json::parse(v.verify(token).claims.json).as_object();
    claims["exp"] = exp;
    return v.sign(json::serialize(claims));
}

// A token whose signature is not checked before its exp words the refusal.
std::string unsignedToken(const std::string &claims)
{
    // The claims are passed as raw text so that a number like 1e300 reaches the gateway as
    // written. The third part is fixed and not computed from the claims, so it does not match
    // them.
    return gw::base64urlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." + gw::base64urlEncode(claims) +
           ".c2ln";
}

std::int64_t now()
{
    // The time is read through TokenVerifier, in the seconds that exp uses; nothing is signed or
    // checked with the key given here.
    return gw::TokenVerifier("x", nullptr).now();
}

struct Member {
    LocalBackend::User user;
    std::string token;
};

// The account state is set before the sign-in, and the sign-in still yields a token. An inactive
// or pending member can thus get as far as the join and be refused there.
Member member(const std::string &libraryId, bool active = true, bool pending = false)
{
    Member m;
    m.user = backend().createUser(libraryId, "STUDENT", active, pending);
    m.token = backend().signIn(m.user).accessToken;
    return m;
}

// A superuser connection of its own, for transactions a test keeps open.
PGconn *openDb()
{
    std::string dir = backend().sql("SELECT current_setting('unix_socket_directories')")[0];
    // The setting may list several directories and the first is used: "/a,/b" gives "/a". Without
    // a comma, find returns npos and substr keeps the whole text. libpq takes a host that begins
    // with a slash as a socket directory.
    std::string conninfo = "host=" + dir.substr(0, dir.find(',')) +
                           " port=" + backend().sql("SELECT current_setting('port')")[0] +
                           " dbname=pagora user=postgres";
    PGconn *c = PQconnectdb(conninfo.c_str());
    // PQconnectdb returns an object for a failed connection too, so the status has to be asked
    // for. The caller owns the connection and must end it with PQfinish.
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    return c;
}

bool run(PGconn *c, const std::string &sql)
{
    PGresult *r = PQexec(c, sql.c_str());
    // Commands without rows and queries with rows report success by different codes, so both are
    // accepted.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    EXPECT_TRUE(ok) << sql << ": " << PQresultErrorMessage(r);
    // The result is cleared after the check because the error message belongs to it.
    PQclear(r);
    return ok;
}

// Polls `countSql` until it gives a count above zero; false after `seconds`.
bool eventually(const std::string &countSql, int seconds = 10)
{
    // The steady clock keeps the limit right if the system time is changed during the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // The count arrives as text, so the query must return a single count in its first row.
        if (backend().sql(countSql)[0] != "0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

long msSince(std::chrono::steady_clock::time_point t0)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}

} // namespace

// A and B each watch their own rows, and B has a second channel that filters on A's. The filter of
// that channel matches A's row, so row security alone has to hold it back.
TEST(Realtime, ChangesReachOnlyTheMemberTheyBelongTo)
{
    Member a = member("2025lib701"), b = member("2025lib702");
    WsClient wa(backend().url(), backend().anonKey()), wb(backend().url(), backend().anonKey());
    std::int64_t idA = join(wa, a.user.id, a.token);
    join(wb, b.user.id, b.token);
    // B also asks for A's rows: row security hides them.
    join(wb, b.user.id + ":pry", b.token, a.user.id);

    std::string rowA = notify(a.user.id, "for A");
    auto ev = wa.until("postgres_changes");
    ASSERT_TRUE(ev);
    EXPECT_EQ(str(ev->at("topic")), "realtime:notifications:" + a.user.id);
    EXPECT_TRUE(ev->at("ref").is_null());
    const json::object &p = ev->at("payload").as_object();
    // The event names exactly the one subscription that the join reply gave to A.
    EXPECT_EQ(p.at("ids"), json::value(json::array{idA}));
    const json::object &d = p.at("data").as_object();
    EXPECT_EQ(str(d.at("type")), "INSERT");
    EXPECT_EQ(str(d.at("schema")), "public");
    EXPECT_EQ(str(d.at("table")), "notifications");
    EXPECT_EQ(str(d.at("record").at("id")), rowA);
    EXPECT_EQ(str(d.at("record").at("user_id")), a.user.id);
    EXPECT_EQ(str(d.at("record").at("title")), "for A");
    // An insert has an empty object here, not null; a delete has the same in "record".
    EXPECT_EQ(d.at("old_record"), json::value(json::object{}));
    EXPECT_TRUE(d.at("errors").is_null());
    // The form is fixed: "2025-03-01T12:34:56.789Z" has 24 characters, milliseconds included.
    EXPECT_EQ(str(d.at("commit_timestamp")).size(), 24u) << str(d.at("commit_timestamp")); // ...T..:..:..mmmZ
    EXPECT_NE(str(d.at("record").at("created_at")).find("+00:00"), std::string::npos);
    bool hasUserId = false;
    // The flag collects over the whole list, so the test does not depend on the order of the
    // columns.
    for (const auto &c : d.at("columns").as_array())
        hasUserId |= str(c.at("name")) == "user_id" && str(c.at("type")) == "uuid";
    EXPECT_TRUE(hasUserId);

    // B's first delivery is its own row, on its own channel: A's went nowhere.
    notify(b.user.id, "for B");
    auto evB = wb.until("postgres_changes");
    ASSERT_TRUE(evB);
    EXPECT_EQ(str(evB->at("topic")), "realtime:notifications:" + b.user.id);
    EXPECT_EQ(str(evB->at("payload").at("data").at("record").at("title")), "for B");

    // Update and delete carry the full old row; the delete is filtered and authorised too.
    backend().sql("UPDATE public.notifications SET is_read = true WHERE id = $1", {rowA});
    auto up = wa.until("postgres_changes");
    ASSERT_TRUE(up);
    EXPECT_EQ(str(up->at("payload").at("data").at("type")), "UPDATE");
    EXPECT_EQ(up->at("payload").at("data").at("record").at("is_read"), json::value(true));
    // The old value false beside the new value true shows that the two records are the row before
    // and after the update.
    EXPECT_EQ(up->at("payload").at("data").at("old_record").at("is_read"), json::value(false));
    EXPECT_EQ(str(up->at("payload").at("data").at("old_record").at("title")), "for A");

    backend().sql("DELETE FROM public.notifications WHERE id = $1", {rowA});
    auto del = wa.until("postgres_changes");
    ASSERT_TRUE(del);
    EXPECT_EQ(str(del->at("payload").at("data").at("type")), "DELETE");
    EXPECT_EQ(del->at("payload").at("data").at("record"), json::value(json::object{}));
    EXPECT_EQ(str(del->at("payload").at("data").at("old_record").at("id")), rowA);
    EXPECT_EQ(str(del->at("payload").at("data").at("old_record").at("title")), "for A");

    // Neither A's update nor its delete reached B: its next delivery is its own.
    notify(b.user.id, "for B again");
    auto evB2 = wb.until("postgres_changes");
    ASSERT_TRUE(evB2);
    EXPECT_EQ(str(evB2->at("payload").at("data").at("record").at("title")), "for B again");
    // Sent changes leave the outbox.
    EXPECT_EQ(backend().sql("SELECT count(*) FROM realtime.outbox WHERE coalesce(record->>'user_id', "
                            "old_record->>'user_id') = $1",
                            {a.user.id})[0],
              "0");
}

TEST(Realtime, JoinsAreRefusedWithTheirReason)
{
    Member ok = member("2025lib711");
    Member inactive = member("2025lib712", false);
    Member pending = member("2025lib713", true, true);
    Member loggedOut = member("2025lib714");
    // The token keeps its signature and expiry after the logout, so the "ended session" case can
    // be refused for the session alone.
    ASSERT_EQ(backend().request("POST", "/auth/v1/logout", "", loggedOut.token).status, 204);
    std::string topic = "realtime:notifications:" + ok.user.id;
    std::string filter = "user_id=eq." + ok.user.id;
    // The reasons are compared by their beginning, since the text after it can vary. The unsigned
    // cases put exp outside or at the edge of a 64-bit integer: the current time minus
    // -9223372036854775808 would overflow. "user_id=eq.404" is correct as a filter, but 404 is not
    // a uuid.
    struct Case {
        const char *what;
        json::object frame;
        std::string reasonPrefix;
    } cases[] = {
        {"expired token", joinFrame(topic, claimsWith(ok.token, now() - 100), filter, "1"),
         "InvalidJWTExpiration: Token has expired 1"},
        {"garbage token", joinFrame(topic, "not.a.token", filter, "1"), "InvalidJWTToken: "},
        {"unsigned, exp 1e300", joinFrame(topic, unsignedToken(R"({"exp":1e300})"), filter, "1"),
         "InvalidJWTToken: "},
        {"unsigned, exp the smallest integer",
         joinFrame(topic, unsignedToken(R"({"exp":-9223372036854775808})"), filter, "1"),
         "InvalidJWTToken: "},
        {"unsigned, exp -1e300", joinFrame(topic, unsignedToken(R"({"exp":-1e300})"), filter, "1"),
         "InvalidJWTToken: "},
        {"ended session", joinFrame(topic, loggedOut.token, filter, "1"), "InvalidJWTToken: "},
        {"no token: the anonymous key", joinFrame(topic, "", filter, "1"),
         "Unauthorized: account is not active"},
        {"inactive account", joinFrame(topic, inactive.token, filter, "1"),
         "Unauthorized: account is not active"},
        {"password pending", joinFrame(topic, pending.token, filter, "1"),
         "Unauthorized: account is not active"},
        {"other table", joinFrame(topic, ok.token, filter, "1", "loans"), "InvalidFilter: "},
        {"unknown operator", joinFrame(topic, ok.token, "user_id=like.x", "1"), "InvalidFilter: "},
        {"unknown column", joinFrame(topic, ok.token, "owner=eq.1", "1"), "InvalidFilter: "},
        {"value of the wrong type", joinFrame(topic, ok.token, "user_id=eq.404", "1"), "InvalidFilter: "},
        {"no topic name", joinFrame("realtime:", ok.token, filter, "1"), "TopicNameRequired: "},
    };
    // The cases share one socket, so a refusal that closed it would make the following cases fail
    // with "(no reply)".
    WsClient ws(backend().url(), backend().anonKey());
    for (const auto &c : cases) {
        std::string reason = refusal(ws, c.frame);
        // Searching backwards from position 0 can match at the start and nowhere else, which makes
        // this a test for the prefix.
        EXPECT_EQ(reason.rfind(c.reasonPrefix, 0), 0u) << c.what << ": " << reason;
    }
    // The socket still serves a good join afterwards.
    EXPECT_EQ(refusal(ws, joinFrame(topic, ok.token, filter, "2")), "");
}

TEST(Realtime, HeartbeatsAreAnsweredAndLeaveEndsDeliveries)
{
    Member m = member("2025lib721");
    WsClient ws(backend().url(), backend().anonKey());
    ws.send(json::object{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object{}}, {"ref", "hb1"}});
    // Read directly, without skipping frames: the heartbeat's answer has to be the first frame on
    // the new socket.
    auto hb = ws.read();
    ASSERT_TRUE(hb);
    EXPECT_EQ(str(hb->at("topic")), "phoenix");
    EXPECT_EQ(str(hb->at("event")), "phx_reply");
    EXPECT_EQ(str(hb->at("ref")), "hb1");
    EXPECT_EQ(hb->at("payload"), json::value(json::object{{"status", "ok"}, {"response", json::object{}}}));

    join(ws, m.user.id, m.token);
    // Both channels have the same filter, so a change would go to both if the leave had no effect.
    join(ws, m.user.id + ":second", m.token, m.user.id);
    std::string first = "realtime:notifications:" + m.user.id;
    // The join_ref "x" was not used by any join here, and the leave must still succeed for the
    // channel named by the topic.
    ws.send(json::object{{"topic", first},
                         {"event", "phx_leave"},
                         {"payload", json::object{}},
                         {"ref", "lv"},
                         {"join_ref", "x"}});
    auto left = ws.until("phx_reply", first);
    ASSERT_TRUE(left);
    EXPECT_EQ(str(left->at("ref")), "lv");
    EXPECT_EQ(str(left->at("payload").at("status")), "ok");

    // Only the channel still joined receives the next change.
    notify(m.user.id, "after leave");
    auto ev = ws.until("postgres_changes");
    ASSERT_TRUE(ev);
    EXPECT_EQ(str(ev->at("topic")), first + ":second");
    // A heartbeat still comes back, and nothing for the left channel was queued before it.
    ws.send(json::object{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object{}}, {"ref", "hb2"}});
    // A plain read takes whatever comes next, so a delivery still queued for the left channel
    // would show up here in place of "hb2".
    auto next = ws.read();
    ASSERT_TRUE(next);
    EXPECT_EQ(str(next->at("ref")), "hb2");
}

TEST(Realtime, TokenRefreshOnTheChannel)
{
    Member m = member("2025lib731");
    std::string topic = "realtime:notifications:" + m.user.id;
    auto refresh = [&](WsClient &ws, const std::string &token) {
        ws.send(json::object{{"topic", topic},
                             {"event", "access_token"},
                             {"payload", json::object{{"access_token", token}}},
                             {"ref", nextRef()},
                             {"join_ref", "1"}});
    };
    // Two frames are expected in this order: an error "system" frame with the reason, then
    // directly after it phx_close. The ASSERT macros leave this lambda and not the test, so the
    // blocks after it still run.
    auto expectClosed = [&](WsClient &ws, const std::string &messagePrefix, const char *what) {
        auto sys = ws.until("system", topic);
        ASSERT_TRUE(sys) << what;
        EXPECT_EQ(str(sys->at("payload").at("status")), "error") << what;
        EXPECT_EQ(str(sys->at("payload").at("message")).rfind(messagePrefix, 0), 0u)
            << what << ": " << str(sys->at("payload").at("message"));
        auto close = ws.read();
        ASSERT_TRUE(close) << what;
        EXPECT_EQ(str(close->at("event")), "phx_close") << what;
        EXPECT_EQ(str(close->at("topic")), topic) << what;
    };

    { // A good new token: no reply, and deliveries go on.
        // Each block opens its own socket, so a channel closed in one cannot affect the next.
        WsClient ws(backend().url(), backend().anonKey());
        join(ws, m.user.id, m.token);
        refresh(ws, backend().signIn(m.user).accessToken);
        notify(m.user.id, "after refresh");
        // The next frame is read without skipping, so a reply to the refresh would fail the check
        // on the event.
        auto ev = ws.read();
        ASSERT_TRUE(ev);
        EXPECT_EQ(str(ev->at("event")), "postgres_changes");
    }
    { // A bad token closes the channel.
        WsClient ws(backend().url(), backend().anonKey());
        join(ws, m.user.id, m.token);
        refresh(ws, "bad.token.here");
        expectClosed(ws, "InvalidJWTToken: ", "bad token");
    }
    { // The new token's expiry counts: a short one ends the channel when it passes.
        WsClient ws(backend().url(), backend().anonKey());
        join(ws, m.user.id, m.token);
        // Two seconds leave time for the refresh to be accepted first. Nothing is sent or written
        // afterwards, so the gateway has to end the channel when the time passes, without a change
        // to prompt it.
        refresh(ws, claimsWith(m.token, now() + 2));
        expectClosed(ws, "Token has expired", "short token");
    }
    { // A session that ends stops deliveries at the next change.
        Member gone = member("2025lib732");
        WsClient ws(backend().url(), backend().anonKey());
        join(ws, gone.user.id, gone.token);
        ASSERT_EQ(backend().request("POST", "/auth/v1/logout", "", gone.token).status, 204);
        notify(gone.user.id, "after logout");
        // No topic is given, but the join's own "system" frame cannot be mistaken for this one
        // because join() has already read it.
        auto sys = ws.until("system");
        ASSERT_TRUE(sys);
        EXPECT_EQ(str(sys->at("payload").at("status")), "error");
        auto close = ws.read();
        ASSERT_TRUE(close);
        EXPECT_EQ(str(close->at("event")), "phx_close");
    }
}

TEST(Realtime, ClientsReconnectAfterAGatewayRestart)
{
    Member m = member("2025lib741");
    WsClient before(backend().url(), backend().anonKey());
    join(before, m.user.id, m.token);
    ASSERT_EQ(backend().restartGateway(), 0);
    // The old socket ends; a new one joins with the same token.
    EXPECT_FALSE(before.until("postgres_changes"));
    WsClient after(backend().url(), backend().anonKey());
    // The join comes before the insert so that the new subscription is in place when the row is
    // written.
    join(after, m.user.id, m.token);
    notify(m.user.id, "after restart");
    auto ev = after.until("postgres_changes");
    ASSERT_TRUE(ev);
    EXPECT_EQ(str(ev->at("payload").at("data").at("record").at("title")), "after restart");
}

TEST(Realtime, RowSecurityDecidesWhatAFilterMatchesAndEachChannelKeepsCommitOrder)
{
    Member a = member("2025lib751"), b = member("2025lib752");
    // The staff account is the counterpart to B: both filter on A's rows, but just one may read
    // them. This shows that the rows B does not get were there to be delivered.
    LocalBackend::User staffUser = backend().createUser("2025lib753", "ADMIN");
    std::string staffToken = backend().signIn(staffUser).accessToken;
    WsClient wb(backend().url(), backend().anonKey()), ws(backend().url(), backend().anonKey());
    join(wb, b.user.id, b.token);
    // B's filter matches A's rows, which B may not read; staff may read them.
    join(wb, b.user.id + ":pry", b.token, a.user.id);
    join(ws, a.user.id + ":staff", staffToken, a.user.id);

    // One statement, one batch: A's and B's rows interleaved.
    backend().sql(
        "INSERT INTO public.notifications (user_id, title) SELECT CASE WHEN g % 2 = 0 THEN $1::uuid "
        "ELSE $2::uuid END, lpad(g::text, 2, '0') FROM generate_series(1, 30) g ORDER BY g",
        {a.user.id, b.user.id});
    // Collects the titles of n events into one string, so a lost, extra or reordered row shows in
    // a single comparison. If the events run out, the string ends in "(missing)" after what did
    // arrive. The topic check would catch a row of A's that came through B's ":pry" channel.
    auto titles = [](WsClient &w, int n, const std::string &topic) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            auto ev = w.until("postgres_changes");
            if (!ev)
                return out + "(missing)";
            EXPECT_EQ(str(ev->at("topic")), topic);
            out += str(ev->at("payload").at("data").at("record").at("title")) + " ";
        }
        return out;
    };
    // Odd numbers belong to B and even ones to A, 15 each. lpad gives two digits, so row 7 has the
    // title "07".
    EXPECT_EQ(titles(wb, 15, "realtime:notifications:" + b.user.id),
              "01 03 05 07 09 11 13 15 17 19 21 23 25 27 29 ");
    EXPECT_EQ(titles(ws, 15, "realtime:notifications:" + a.user.id + ":staff"),
              "02 04 06 08 10 12 14 16 18 20 22 24 26 28 30 ");

    // A's delete is not B's either; B's next frame is its own next row.
    backend().sql("DELETE FROM public.notifications WHERE user_id = $1 AND title = '02'", {a.user.id});
    notify(b.user.id, "b after the delete");
    auto next = wb.until("postgres_changes");
    ASSERT_TRUE(next);
    EXPECT_EQ(str(next->at("topic")), "realtime:notifications:" + b.user.id);
    EXPECT_EQ(str(next->at("payload").at("data").at("record").at("title")), "b after the delete");
}

// The steps build a chain of waits in a fixed order: an open insert, a table lock queued behind
// it, then the commit. The commit lets the lock through and gives the feed a change whose table it
// cannot read.
TEST(Realtime, JoinsHeartbeatsAndRefreshesAreAnsweredWhileTheFeedWaits)
{
    Member m1 = member("2025lib761"), m2 = member("2025lib762");
    WsClient w1(backend().url(), backend().anonKey()), w2(backend().url(), backend().anonKey());
    join(w1, m1.user.id, m1.token);

    // The feed is kept inside a delivery: a row for m1 commits while the
    // notifications table is about to be locked, so the feed's read of it waits.
    PGconn *writer = openDb(), *locker = openDb();
    // Closing them ends the lock, also when an assertion ends the test early.
    struct Close {
        // PQfinish ends the session, and PostgreSQL rolls back whatever transaction it still had
        // open, which releases its locks.
        PGconn *a, *b;
        ~Close()
        {
            PQfinish(a);
            PQfinish(b);
        }
    } close{writer, locker};
    ASSERT_TRUE(run(writer, "BEGIN"));
    // The uncommitted insert holds a lock on the table that conflicts with ACCESS EXCLUSIVE, so
    // the locker has to queue. The temporary vector lives until the call is over, long enough for
    // its parameter pointer.
    PGresult *ins =
        PQexecParams(writer, "INSERT INTO public.notifications (user_id, title) VALUES ($1, 'held')", 1,
                     nullptr, std::vector<const char *>{m1.user.id.c_str()}.data(), nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(ins), PGRES_COMMAND_OK) << PQresultErrorMessage(ins);
    PQclear(ins);
    ASSERT_TRUE(run(locker, "BEGIN"));
    // Sent without waiting for the result: PQexec would block this thread, and the commit that
    // lets the lock through comes from the same thread.
    ASSERT_EQ(PQsendQuery(locker, "LOCK TABLE public.notifications IN ACCESS EXCLUSIVE MODE"), 1);
    // The lock must already be queued when the writer commits. Otherwise the feed could read the
    // row before the table is locked, and nothing would be held up.
    ASSERT_TRUE(
        eventually("SELECT count(*) FROM pg_locks WHERE NOT granted AND mode = 'AccessExclusiveLock' AND "
                   "relation = 'public.notifications'::regclass"));
    ASSERT_TRUE(run(writer, "COMMIT"));
    // PQgetResult waits for the lock to be granted, and it must be read until it returns null
    // before the connection can take the ROLLBACK further down.
    while (PGresult *r = PQgetResult(locker)) {
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    // The locker has its lock by now, so a request still waiting on this table comes from another
    // session, here the feed. The query reads pg_locks and not the table, so it does not wait
    // itself.
    ASSERT_TRUE(eventually("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = "
                           "'public.notifications'::regclass"))
        << "the feed never reached the locked table";

    auto t0 = std::chrono::steady_clock::now();
    // The table stays locked during this join, so it would also hang if it had to read
    // notifications.
    join(w2, m2.user.id, m2.token);
    EXPECT_LT(msSince(t0), 2000) << "the join waited for the feed";

    t0 = std::chrono::steady_clock::now();
    w1.send(json::object{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object{}}, {"ref", "hb-busy"}});
    auto hb = w1.until("phx_reply", "phoenix");
    ASSERT_TRUE(hb);
    EXPECT_EQ(str(hb->at("ref")), "hb-busy");
    EXPECT_LT(msSince(t0), 2000);

    // A refused refresh closes m2's channel at once.
    t0 = std::chrono::steady_clock::now();
    std::string topic2 = "realtime:notifications:" + m2.user.id;
    w2.send(json::object{{"topic", topic2},
                         {"event", "access_token"},
                         {"payload", json::object{{"access_token", "bad.token.here"}}},
                         {"ref", nextRef()},
                         {"join_ref", "1"}});
    // Waiting for phx_close passes over the "system" frame with the reason, which comes before it.
    auto closed = w2.until("phx_close", topic2);
    EXPECT_TRUE(closed);
    EXPECT_LT(msSince(t0), 2000) << "the refresh waited for the feed";

    // Once the lock goes, the held row arrives.
    ASSERT_TRUE(run(locker, "ROLLBACK"));
    // The row was delayed and not lost: the feed goes on from where it waited once the table can
    // be read.
    auto ev = w1.until("postgres_changes");
    ASSERT_TRUE(ev);
    EXPECT_EQ(str(ev->at("payload").at("data").at("record").at("title")), "held");
}
