#include "async/testing.h"
#include "core/services/connectivity_service.h"
#include "qt_print.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Answers every request on loopback with a canned HTTP response, or never (empty answer).
class CannedServer {
public:
    // The handlers capture this, so the server has to stay where it was built; the tests keep each
    // one as a local for as long as its client runs.
    explicit CannedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        // Port 0 lets the system pick a free port, so several servers can run side by side; url()
        // asks for the number that was given.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++requests;
                // The socket is also the context object, so this connection ends with the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // With an empty answer the request is read and the connection stays open,
                    // which leaves the client nothing but its own time-out.
                    if (!m_answer.isEmpty()) {
                        socket->write(m_answer);
                        // Closes only after the pending bytes are written, so the client still
                        // gets the whole answer.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/generate_204").arg(m_server.serverPort());
    }
    // Counts accepted connections, including those that get no answer; 0 means that nobody
    // contacted this server.
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

// Builds a response without a body: "204 No Content" gives the status line, then Content-Length:
// 0, Connection: close and the blank line. Text in extra goes between them as it stands, so each
// header in it must bring its own \r\n.
QByteArray response(const char *statusLine, const char *extra = "")
{
    return QByteArray("HTTP/1.1 ") + statusLine + "\r\n" + extra +
           "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

class FakePlatform : public ConnectivityPlatform {
public:
    QCoro::Task<QStringList> checkConnectivity() override
    {
        ++calls;
        // Thrown inside the coroutine, so the error reaches the caller when it awaits the task.
        // The call has been counted by then.
        if (fail)
            throw std::runtime_error("no plug-in");
        QStringList result = kinds;
        co_return result;
    }
    QStringList kinds{"wifi"};
    bool fail = false;
    int calls = 0;
};

class FakeReachability : public ReachabilityClient {
public:
    QCoro::Task<bool> checkReachability() override
    {
        // The count tells one check from a check with a retry, which is how the tests separate the
        // two ways to offline.
        ++calls;
        const bool result = reachable;
        co_return result;
    }
    bool reachable = true;
    int calls = 0;
};

class ConnectivityNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        // The container gets the same fake objects that the fixture holds, so a field changed
        // after SetUp counts from the next call on. The notifier is built with 30 ms and one hour
        // in place of its usual timing; the hour is far longer than a test runs.
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            connectivityInstanceProvider.overrideWithValue(std::shared_ptr<ConnectivityPlatform>(platform)),
            reachabilityClientProvider.overrideWithValue(std::shared_ptr<ReachabilityClient>(reachability)),
            connectivityProvider.overrideWith([] {
                return std::make_shared<ConnectivityNotifier>(
                    ConnectivityTiming{std::chrono::milliseconds(30), std::chrono::hours(1)});
            }),
        });
        // Records changes only: the starting state, checking, is not in the list, so a direct way
        // to offline leaves exactly one entry.
        subscription =
            container->listen(connectivityProvider, [this](const ConnectivityState &,
                                                           const ConnectivityState &s) { states.append(s); });
    }
    ConnectivityState state() { return container->read(connectivityProvider); }
    ConnectivityNotifier &notifier() { return container->notifier(connectivityProvider); }
    void waitForState(ConnectivityState s)
    {
        // Runs the event loop between looks at the state; a plain loop would block the timers and
        // replies that bring the change.
        pagora::testing::runUntil([&] { return state() == s; });
    }

    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    std::shared_ptr<FakeReachability> reachability = std::make_shared<FakeReachability>();
    std::unique_ptr<pagora::state::Container> container;
    // Declared after the container, so it is destroyed before the container it listens to.
    pagora::state::Subscription subscription;
    QList<ConnectivityState> states;
};

} // namespace

TEST(HttpReachabilityTest, StatusDecidesAndTheFirstReachableEndpointEndsTheProbe)
{
    pagora::testing::ensureApplication();
    const struct {
        QByteArray answer;
        bool reachable;
    } cases[] = {
        {response("204 No Content"), true},
        {response("200 OK"), true},
        {response("301 Moved Permanently", "Location: http://127.0.0.1:1/\r\n"), true},
        {response("302 Found", "Location: http://127.0.0.1:1/\r\n"), true},
        {response("404 Not Found"), false},
        {response("500 Internal Server Error"), false},
        {QByteArray(), false}, // never answers: the time-out decides
    };
    // The redirects point to port 1 on loopback, the address that the closed-port check below
    // expects to be unreachable. They count as reachable by their status alone, so following them
    // would turn the result to false.
    for (const auto &c : cases) {
        CannedServer server(c.answer);
        HttpReachabilityClient client({server.url()}, std::chrono::milliseconds(300));
        EXPECT_EQ(pagora::testing::runTask(client.probeEndpoint(server.url())), c.reachable)
            << c.answer.toStdString();
    }

    CannedServer first(response("204 No Content")), second(response("204 No Content"));
    HttpReachabilityClient client({first.url(), second.url()}, std::chrono::milliseconds(300));
    EXPECT_TRUE(pagora::testing::runTask(client.checkReachability()));
    // The first server answered 204, so the second must not have been contacted at all.
    EXPECT_EQ(second.requests, 0);

    // A 500 from the first address does not end the check; the next address is tried and its 204
    // decides.
    CannedServer bad(response("500 Internal Server Error"));
    HttpReachabilityClient fallback({bad.url(), first.url()}, std::chrono::milliseconds(300));
    EXPECT_TRUE(pagora::testing::runTask(fallback.checkReachability()));
    HttpReachabilityClient closedPort({QStringLiteral("http://127.0.0.1:1/")},
                                      std::chrono::milliseconds(300));
    EXPECT_FALSE(pagora::testing::runTask(closedPort.checkReachability()));
}

TEST_F(ConnectivityNotifierTest, StartsCheckingThenOnline)
{
    EXPECT_EQ(state(), ConnectivityState::checking);
    // Checking is not offline: nothing may report a lost connection before the first result.
    EXPECT_FALSE(container->read(isOfflineProvider));
    waitForState(ConnectivityState::online);
    EXPECT_EQ(notifier().failureCount(), 0);
}

TEST_F(ConnectivityNotifierTest, NoInterfaceNoInternetIsOfflineAtOnce)
{
    platform->kinds = {QStringLiteral("none")};
    reachability->reachable = false;
    state();
    waitForState(ConnectivityState::offline);
    EXPECT_EQ(states, QList<ConnectivityState>{ConnectivityState::offline});
    // With no interface the failed check is believed at once; one call means that no retry took
    // place.
    EXPECT_EQ(reachability->calls, 1);
    EXPECT_TRUE(container->read(isOfflineProvider));
}

TEST_F(ConnectivityNotifierTest, InterfaceUpWithoutInternetRetriesOnceThenOffline)
{
    reachability->reachable = false;
    state();
    waitForState(ConnectivityState::offline);
    EXPECT_EQ(reachability->calls, 2); // the first check and its retry
    EXPECT_EQ(states, QList<ConnectivityState>{ConnectivityState::offline});
}

TEST_F(ConnectivityNotifierTest, OnlineStaysOnlineAfterOneFailureAndRecoversAtOnce)
{
    state();
    waitForState(ConnectivityState::online);
    reachability->reachable = false;
    // The first failure after being online only raises the count to 1; the state changes when the
    // retry fails too.
    pagora::testing::runTask(notifier().checkConnectivity(true));
    EXPECT_EQ(state(), ConnectivityState::online);
    EXPECT_EQ(notifier().failureCount(), 1);
    waitForState(ConnectivityState::offline); // the retry decides
    reachability->reachable = true;
    // One success is enough to return to online, and it sets the failure count back to 0.
    pagora::testing::runTask(notifier().checkConnectivity(false));
    EXPECT_EQ(state(), ConnectivityState::online);
    EXPECT_EQ(notifier().failureCount(), 0);
}

TEST_F(ConnectivityNotifierTest, FailingPlatformCountsAsInterfacePresent)
{
    platform->fail = true;
    reachability->reachable = false;
    state();
    waitForState(ConnectivityState::offline);
    // Two calls, as with an interface that is up. Had the platform's error been read as "none",
    // there would be only one.
    EXPECT_EQ(reachability->calls, 2);
}
