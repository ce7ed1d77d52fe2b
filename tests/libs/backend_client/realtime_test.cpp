// Realtime channels against a small loopback channel server speaking protocol 1.0.0.
#include "backend_client/supabase.h"
#include "fake_http_server.h"
#include "test_app.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

using namespace pagora::backend;

namespace {

// Answers joins, leaves and heartbeats the way the channel server does; records every frame.
class FakeChannelServer : public QObject {
public:
    // Plain websockets are used because the fixture gives the client an http address on loopback,
    // so no certificate is involved.
    FakeChannelServer() : m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop drains the queue
            // until nextPendingConnection() returns null.
            while (QWebSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                lastUrl = s->requestUrl();
                sockets << s;
                connect(s, &QWebSocket::textMessageReceived, this,
                        [this, s](const QString &text) { onFrame(s, text); });
                // A closed socket leaves the list so that send() reaches live peers. It is freed
                // with deleteLater() because this handler runs inside the socket's own signal,
                // where deleting it directly would pull the object from under its caller.
                connect(s, &QWebSocket::disconnected, this, [this, s] {
                    sockets.removeAll(s);
                    s->deleteLater();
                });
            }
        });
    }
    // Port 0 lets the system pick a free port, which is then read back into the field. A restart
    // passes the old number to come back at the same address.
    bool listen(quint16 port = 0)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            return false;
        // The parameter hides the field of the same name, so this-> is needed to store the real
        // port.
        this->port = m_server.serverPort();
        return true;
    }
    // Takes a connection that arrived at another server (plain HTTP and websocket on one port).
    void take(QTcpSocket *socket) { m_server.handleConnection(socket); }
    // Closing the listener refuses new connections but does not drop those already accepted, so
    // each of them is cut as well and the client sees a loss, not just a later refusal.
    void stop()
    {
        m_server.close();
        for (QWebSocket *s : sockets)
            s->abort();
    }
    // The frame goes to every open socket whatever its topic; matching topic and join_ref is left
    // to the client.
    void send(const QJsonObject &frame)
    {
        for (QWebSocket *s : sockets)
            s->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
    // Returns copies in order of arrival, so at(0) is the first such frame and last() the newest.
    // The list is empty until one has arrived, so tests wait for a status or a frame before
    // indexing.
    QList<QJsonObject> framesOf(const QString &event) const
    {
        QList<QJsonObject> out;
        for (const auto &f : frames)
            if (f.value("event").toString() == event)
                out << f;
        return out;
    }
    // A change on the topic of the last join.
    void sendChange(qint64 id, const char *type, const QJsonObject &record)
    {
        // Needs at least one recorded join. Taking the newest one means that after a reconnect the
        // change carries the join_ref of the current join, not of the lost one.
        const QJsonObject join = framesOf("phx_join").last();
        // The ids array names the subscription the change is meant for. It is compared with the id
        // handed out in the join reply, so any id other than that one should be dropped by the
        // client.
        send({{"topic", join.value("topic")},
              {"event", "postgres_changes"},
              {"ref", QJsonValue::Null},
              {"join_ref", join.value("join_ref")},
              {"payload", QJsonObject{{"ids", QJsonArray{id}},
                                      {"data", QJsonObject{{"schema", "public"},
                                                           {"table", "notifications"},
                                                           {"type", type},
                                                           {"commit_timestamp", "2025-11-19T00:22:40.877Z"},
                                                           {"record", record},
                                                           {"old_record", QJsonObject{}},
                                                           {"errors", QJsonValue::Null}}}}}});
    }

    quint16 port = 0;
    // Counts every connection accepted and never goes down, so a value of 2 shows that a socket
    // was replaced even though one is open.
    int connections = 0;
    QUrl lastUrl;
    QList<QWebSocket *> sockets;
    // Collected over all connections and never cleared, so counts of joins include those made
    // before a reconnect.
    QList<QJsonObject> frames;
    // When false, heartbeats are still recorded but get no reply.
    bool answerHeartbeats = true;
    std::optional<QString> refuseJoin; // reason
    // Given to each change subscription in a join reply. Changing it between two joins shows
    // whether the client picks up the new id.
    qint64 serverId = 77;

private:
    // Copies topic, ref and join_ref from the request so that the client can pair the answer with
    // the frame it sent.
    void reply(QWebSocket *s, const QJsonObject &frame, const QJsonObject &payload)
    {
        const QJsonObject out{{"topic", frame.value("topic")},
                              {"event", "phx_reply"},
                              {"ref", frame.value("ref")},
                              {"join_ref", frame.value("join_ref")},
                              {"payload", payload}};
        s->sendTextMessage(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    }
    void onFrame(QWebSocket *s, const QString &text)
    {
        const QJsonObject f = QJsonDocument::fromJson(text.toUtf8()).object();
        // Recorded before any answer is chosen, so refused joins, unanswered heartbeats and events
        // with no branch below, such as access_token, can still be inspected.
        frames << f;
        const QString event = f.value("event").toString();
        if (event == "heartbeat" && answerHeartbeats) {
            reply(s, f, {{"status", "ok"}, {"response", QJsonObject{}}});
        } else if (event == "phx_join") {
            if (refuseJoin) {
                reply(s, f, {{"status", "error"}, {"response", QJsonObject{{"reason", *refuseJoin}}}});
                return;
            }
            // The reply repeats the requested subscriptions in their order, each with an id added.
            // With serverId 77, one requested entry comes back as the same entry plus id 77, and
            // later changes refer to it by that number.
            QJsonArray changes;
            for (const QJsonValue &c : f.value("payload")
                                           .toObject()
                                           .value("config")
                                           .toObject()
                                           .value("postgres_changes")
                                           .toArray()) {
                QJsonObject withId = c.toObject();
                withId.insert("id", serverId);
                changes << withId;
            }
            reply(s, f, {{"status", "ok"}, {"response", QJsonObject{{"postgres_changes", changes}}}});
        } else if (event == "phx_leave") {
            reply(s, f, {{"status", "ok"}, {"response", QJsonObject{}}});
        }
    }
    QWebSocketServer m_server;
};

class Realtime : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApp(); }
    void SetUp() override
    {
        // The server must listen first because the client's address is built from the port it
        // received. A failure here ends SetUp and the test body is skipped.
        ASSERT_TRUE(server.listen());
        ClientOptions o;
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        client = std::make_unique<SupabaseClient>(QStringLiteral("http://127.0.0.1:%1").arg(server.port),
                                                  "anon-key", o);
        test::run(client->start());
        // The short delay lets the reconnect tests finish inside their 5000 ms waits. It is set
        // before any channel subscribes.
        client->realtime().setReconnectDelays({20});
    }

    // Registers the change handler before subscribing, so the filter is part of the join. Both
    // callbacks write into the fixture's vectors.
    RealtimeChannel *subscribeNotifications()
    {
        RealtimeChannel *ch = client->channel("notifications:u1");
        ch->onPostgresChanges(PostgresChangeEvent::all, "public", "notifications", "user_id=eq.u1",
                              [this](const PostgresChangePayload &p) { changes.push_back(p); })
            .subscribe([this](RealtimeSubscribeStatus s, const std::optional<RealtimeException> &e) {
                // Status and error are pushed together, so equal indexes belong to one callback; a
                // status without an error adds a null string.
                statuses.push_back(s);
                errors.push_back(e ? e->toString() : QString());
            });
        return ch;
    }
    // Counts over the whole test, not from the time of the call. After a reconnect a test
    // therefore asks for count 2, since the first subscribed entry is still in the list. Waiting
    // also runs the event loop, which the fake server on this thread needs to answer at all.
    bool waitForStatus(RealtimeSubscribeStatus s, size_t count = 1)
    {
        return QTest::qWaitFor(
            [&] { return std::count(statuses.begin(), statuses.end(), s) >= static_cast<long>(count); },
            5000);
    }

    // Declared before the client, so the client is destroyed while the server still exists.
    FakeChannelServer server;
    std::unique_ptr<SupabaseClient> client;
    std::vector<PostgresChangePayload> changes;
    std::vector<RealtimeSubscribeStatus> statuses;
    std::vector<QString> errors;
};

TEST_F(Realtime, JoinsWithItsFilterAndDeliversOnlyItsChanges)
{
    subscribeNotifications();
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed));
    EXPECT_EQ(server.lastUrl.path(), "/realtime/v1/websocket");
    EXPECT_EQ(server.lastUrl.query(), "apikey=anon-key&vsn=1.0.0");

    const QJsonObject join = server.framesOf("phx_join").at(0);
    // The channel was created as notifications:u1; the realtime: prefix is added on the wire.
    EXPECT_EQ(join.value("topic").toString(), "realtime:notifications:u1");
    // A join opens its own reference, so both fields hold the same value, and later frames of the
    // channel carry it as join_ref.
    EXPECT_EQ(join.value("ref"), join.value("join_ref"));
    const QJsonObject payload = join.value("payload").toObject();
    EXPECT_EQ(payload.value("access_token").toString(), "anon-key"); // nobody signed in
    EXPECT_EQ(
        payload.value("config").toObject().value("postgres_changes").toArray(),
        (QJsonArray{QJsonObject{
            {"event", "*"}, {"schema", "public"}, {"table", "notifications"}, {"filter", "user_id=eq.u1"}}}));

    // Sent first on purpose: frames on one socket keep their order, so once both changes with id
    // 77 have arrived, this one would have been seen too. That makes the final size of 2 a real
    // check.
    server.sendChange(999, "INSERT", {{"id", "other"}}); // not this subscription's id
    server.sendChange(77, "INSERT", {{"id", "n1"}});
    server.sendChange(77, "DELETE", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() >= 2; }, 5000));
    EXPECT_EQ(changes[0].eventType, PostgresChangeEvent::insert);
    EXPECT_EQ(changes[0].newRecord.value("id").toString(), "n1");
    EXPECT_EQ(changes[1].eventType, PostgresChangeEvent::delete_);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(Realtime, ARefusedJoinIsReportedAndNotRetried)
{
    server.refuseJoin = "Unauthorized: account is not active";
    subscribeNotifications();
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::channelError));
    EXPECT_EQ(errors.back(),
              "RealtimeException(message: Unauthorized: account is not active, status: CHANNEL_ERROR)");
    // Another channel's join goes out; the refused one stays out.
    server.refuseJoin.reset();
    // The second channel's success marks a point at which a retry of the refused join could have
    // shown up. One refused join plus this one gives exactly 2.
    bool otherJoined = false;
    client->channel("other")->subscribe([&](RealtimeSubscribeStatus s, const auto &) {
        otherJoined = s == RealtimeSubscribeStatus::subscribed;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherJoined; }, 5000));
    ASSERT_EQ(server.framesOf("phx_join").size(), 2);
    EXPECT_EQ(server.framesOf("phx_join").at(1).value("topic").toString(), "realtime:other");
}

TEST_F(Realtime, ErrorsReportedByARunningChannel)
{
    RealtimeChannel *ch = subscribeNotifications();
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed));
    const QJsonValue topic = ch->topic();
    // Server frames for a running channel must name its current join, so the reference is taken
    // from the recorded join frame.
    const QJsonValue joinRef = server.framesOf("phx_join").last().value("join_ref");
    server.send({{"topic", topic},
                 {"event", "system"},
                 {"ref", QJsonValue::Null},
                 {"join_ref", joinRef},
                 {"payload", QJsonObject{{"status", "error"},
                                         {"extension", "postgres_changes"},
                                         {"message", "Subscribing to PostgreSQL changes failed: boom"}}}});
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::channelError));
    // The message is wrapped in the exception's display form, hence contains() instead of
    // equality.
    EXPECT_TRUE(errors.back().contains("Subscribing to PostgreSQL changes failed"));
    EXPECT_EQ(ch->state(), RealtimeChannel::State::joined); // such an error does not close the channel

    server.send({{"topic", topic},
                 {"event", "phx_close"},
                 {"ref", QJsonValue::Null},
                 {"join_ref", joinRef},
                 {"payload", QJsonObject{}}});
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::closed));
    EXPECT_EQ(ch->state(), RealtimeChannel::State::closed);
}

TEST_F(Realtime, RejoinsAfterTheServerRestarts)
{
    subscribeNotifications();
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed));
    server.stop();
    // Waiting for the error before listening again makes sure the client has noticed the loss;
    // otherwise the later wait could not tell a rejoin from an untouched connection.
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::channelError));
    // The second join hands out 78 instead of 77, so the change sent below is delivered only if
    // the client replaced the old id with the new one.
    server.serverId = 78;
    // The client's address is fixed at construction, so the server has to return on the same port.
    ASSERT_TRUE(server.listen(server.port));
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed, 2));
    EXPECT_EQ(server.connections, 2);

    server.sendChange(78, "UPDATE", {{"id", "n2"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.empty(); }, 5000));
    EXPECT_EQ(changes[0].newRecord.value("id").toString(), "n2");
}

TEST_F(Realtime, AnUnansweredHeartbeatReplacesTheConnection)
{
    // Set before the first subscription so that beats come quickly enough to be seen within the
    // wait.
    client->realtime().setHeartbeatInterval(30);
    subscribeNotifications();
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.framesOf("heartbeat").isEmpty(); }, 5000));
    const QJsonObject beat = server.framesOf("heartbeat").at(0);
    EXPECT_EQ(beat.value("topic").toString(), "phoenix");
    // While beats are answered the first connection is kept, which gives the baseline for the
    // check below.
    EXPECT_EQ(server.connections, 1);

    server.answerHeartbeats = false;
    // Joins are still answered but beats stay unanswered, so the new connection may be replaced in
    // turn; hence at least 2 rather than exactly 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections >= 2; }, 5000));
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed, 2));
}

TEST_F(Realtime, NewTokensGoInBandAndLeavingClosesTheChannel)
{
    RealtimeChannel *ch = subscribeNotifications();
    ASSERT_TRUE(waitForStatus(RealtimeSubscribeStatus::subscribed));
    client->realtime().setAuth("new-token");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.framesOf("access_token").isEmpty(); }, 5000));
    const QJsonObject push = server.framesOf("access_token").at(0);
    EXPECT_EQ(push.value("topic").toString(), ch->topic());
    EXPECT_EQ(push.value("payload").toObject().value("access_token").toString(), "new-token");
    // The new token travels under the join_ref of the existing join, so the channel is not joined
    // again.
    EXPECT_EQ(push.value("join_ref"), server.framesOf("phx_join").last().value("join_ref"));

    // The closed status and the empty channel list are checked right after this without a further
    // wait, so removal must have completed by then.
    test::run(client->removeChannel(ch));
    EXPECT_EQ(server.framesOf("phx_leave").size(), 1);
    EXPECT_EQ(statuses.back(), RealtimeSubscribeStatus::closed);
    EXPECT_TRUE(client->realtime().channels().isEmpty());
}

// Signed in: the join carries a live user token, refreshed first when it has expired, and
// later tokens follow in band.
TEST(RealtimeSignedIn, JoinsWithALiveUserTokenAndPushesNewOnes)
{
    test::ensureApp();
    using test::FakeReply;
    using test::RecordedRequest;
    // The client reads time through the clock option below, so this value stands still until the
    // test moves it.
    qint64 now = 1'767'225'600;
    int refreshes = 0;
    test::FakeHttpServer http;
    FakeChannelServer ws;
    ASSERT_TRUE(http.listen());
    http.setUpgradeHandler([&](QTcpSocket *s) { ws.take(s); });
    // Signing in yields a1. The first refresh raises the counter to 1 and yields a2, the second
    // yields a3, so a token's name tells which request produced it. Each one expires 3600 seconds
    // after the current test time.
    http.setHandler([&](const RecordedRequest &r) {
        const QByteArray token =
            r.target.endsWith("refresh_token") ? "a" + QByteArray::number(++refreshes + 1) : QByteArray("a1");
        return FakeReply{200, R"({"access_token":")" + token + R"(","refresh_token":"r)" + token +
                                  R"(","expires_in":3600,"expires_at":)" + QByteArray::number(now + 3600) +
                                  R"(,"user":{"id":"u1"}})"};
    });
    ClientOptions o;
    o.sessionStore = std::make_shared<MemorySessionStore>();
    o.autoRefreshToken = false;
    o.clock = [&] { return now; };
    SupabaseClient client(http.url(), "anon-key", o);
    test::run(client.start());
    test::run(client.auth().signInWithPassword("a@b", "pw"));
    // Moves the clock exactly onto expires_at, so a token must count as expired at that very
    // second. Automatic refresh is off, which leaves the join itself to ask for a new one.
    now += 3600; // expired before the join

    bool subscribed = false;
    client.channel("notifications:u1")->subscribe([&](RealtimeSubscribeStatus s, const auto &) {
        subscribed = s == RealtimeSubscribeStatus::subscribed;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed; }, 5000));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ws.framesOf("phx_join").at(0).value("payload").toObject().value("access_token").toString(),
              "a2");

    // An explicit refresh while the channel is running produces a3, which must arrive in an
    // access_token frame and not through a second join.
    test::run(client.auth().refreshSession());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ws.framesOf("access_token").isEmpty(); }, 5000));
    EXPECT_EQ(ws.framesOf("access_token").at(0).value("payload").toObject().value("access_token").toString(),
              "a3");
}

} // namespace
