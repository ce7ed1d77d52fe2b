/*
 * Runs the diagnostic service against fakes and a small HTTP server on loopback, and checks its
 * verdicts, messages and log lines. A test puts an address and the wanted faults into a
 * FakeSources, gives it to a service with short limits and runs the checks to their end with
 * runTask. HTTP requests go to CannedServer, while the session, database and reachability answers
 * come from the fakes. The service shares the sources by pointer, so a change made after it is
 * built still reaches it. Environment variables and the log store belong to the whole process, so
 * tests that set a variable unset it at their end.
 */
#include "async/testing.h"
#include "core/services/diagnostic_log.h"
#include "features/admin/services/developer_diagnostic_service.h"
#include "qt_print.h"

#include <backend_client/errors.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Answers each request on loopback with the answer for its path; a path without one is never
// answered (a slow head).
class CannedServer {
public:
    CannedServer()
    {
        // Port 0 lets the system pick a free port, which base() then reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    lastRequest = request;
                    // A request line such as "GET /target HTTP/1.1" has its path at index 1 when
                    // split at the spaces. value() gives an empty array when there is none.
                    const QByteArray path = request.split(' ').value(1);
                    const QByteArray answer = answers.value(path);
                    // Without an answer the socket is left open and silent, so the client has to
                    // run into its own time limit.
                    if (!answer.isEmpty()) {
                        socket->write(answer);
                        // Closes only after the written bytes have gone out.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Looked up at each request, so a test can change or remove an answer while the server is
    // running.
    QMap<QByteArray, QByteArray> answers;
    QByteArray lastRequest;

private:
    QTcpServer m_server;
};

QByteArray response(const QByteArray &statusLine, const QByteArray &extra = {})
{
    // The zero length and the close tell the client that nothing follows. A line passed in extra
    // must bring its own line end, as in "Location: /target\r\n".
    return "HTTP/1.1 " + statusLine + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// A non-empty error wins over reachable. It is thrown inside the coroutine, so it comes out where
// the task is awaited.
class FakeReachability : public ReachabilityClient {
public:
    QCoro::Task<bool> checkReachability() override
    {
        if (!error.isEmpty())
            throw pagora::Exception(error);
        const bool result = reachable;
        co_return result;
    }
    bool reachable = true;
    QString error;
};

// The defaults describe a signed-in administrator who is online with a working database. Only the
// address is left empty, so a test sets that and then changes just the fact it is about.
class FakeSources : public DiagnosticSources {
public:
    QString backendUrl() const override { return url; }
    QString anonKey() const override { return key; }
    std::shared_ptr<ReachabilityClient> reachability() const override { return reach; }
    ConnectivityState connectivity() const override { return ConnectivityState::online; }
    QString workspaceMode() const override { return QStringLiteral("ADMIN"); }
    std::optional<SessionFacts> session() const override { return sessionFacts; }
    QCoro::Task<int> readOneProfile() override
    {
        // Unset by default. When set it is meant to throw; if it merely returned, the read would
        // still report one row.
        if (dbFail)
            dbFail();
        co_return 1;
    }
    QString url;
    // The same text is looked for in the request header and, in the summary test, must not appear.
    QString key = QStringLiteral("anon-key-secret-123");
    std::shared_ptr<FakeReachability> reach = std::make_shared<FakeReachability>();
    // Valid for another hour, counted from when the object is made. The session message shows only
    // the first eight characters of the id.
    std::optional<SessionFacts> sessionFacts =
        SessionFacts{QDateTime::currentSecsSinceEpoch() + 3600, QStringLiteral("0123456789abcdef")};
    std::function<void()> dbFail;
};

// 400 ms each is ample for loopback and keeps the cases that never get an answer short.
DiagnosticLimits fastLimits()
{
    return {milliseconds(400), milliseconds(400), milliseconds(400), milliseconds(400)};
}

struct ApiCase {
    const char *name;
    QByteArray answer; // empty: never answered
    DiagnosticHealthStatus status;
    QString message;
};

// The rule behind the table: an answer of 200, 401 or 404 shows that the gateway is there and
// counts as healthy, while 500 and 503 count as degraded.
TEST(DeveloperDiagnostics, BackendApiVerdictByStatus)
{
    // Sockets and the event loop need an application object, so this comes before either is used.
    pagora::testing::ensureApplication();
    const ApiCase cases[] = {
        {"ok", response("200 OK"), DiagnosticHealthStatus::healthy, "API gateway reachable (HTTP 200)."},
        {"not found", response("404 Not Found"), DiagnosticHealthStatus::healthy,
         "API gateway reachable (HTTP 404)."},
        {"unauthorised", response("401 Unauthorized"), DiagnosticHealthStatus::healthy,
         "API gateway reachable (HTTP 401)."},
        {"server error", response("500 Internal Server Error"), DiagnosticHealthStatus::degraded,
         "API returned server status HTTP 500."},
        {"unavailable", response("503 Service Unavailable"), DiagnosticHealthStatus::degraded,
         "API returned server status HTTP 503."},
    };
    for (const ApiCase &c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server;
        // The key must match the path the service asks for; otherwise the server stays silent and
        // the verdict becomes unavailable.
        server.answers["/rest/v1/"] = c.answer;
        auto sources = std::make_shared<FakeSources>();
        sources->url = server.base();
        DeveloperDiagnosticService service(sources, fastLimits());
        const SystemHealthSnapshot s = pagora::testing::runTask(service.runSystemHealthChecks());
        EXPECT_EQ(s.supabaseApi.status, c.status);
        EXPECT_EQ(s.supabaseApi.message, c.message);
        EXPECT_TRUE(s.supabaseApi.latency.has_value());
        // Header names may be written in any case, so the whole request is lowered first. The key
        // is in lower case already and still matches.
        EXPECT_TRUE(server.lastRequest.toLower().contains("apikey: anon-key-secret-123"));
    }
}

TEST(DeveloperDiagnostics, BackendApiUnreachableOrSlowIsUnavailable)
{
    pagora::testing::ensureApplication();
    CannedServer slow; // never answers
    QTcpServer closed;
    // Opening a listener and closing it again yields a port on which nothing listens, so a
    // connection to it is refused at once instead of timing out.
    closed.listen(QHostAddress::LocalHost, 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    for (const QString &url : {slow.base(), refused}) {
        SCOPED_TRACE(url.toStdString());
        auto sources = std::make_shared<FakeSources>();
        sources->url = url;
        DeveloperDiagnosticService service(sources, fastLimits());
        const SystemHealthSnapshot s = pagora::testing::runTask(service.runSystemHealthChecks());
        EXPECT_EQ(s.supabaseApi.status, DiagnosticHealthStatus::unavailable);
        // Only the beginning is fixed, because the rest differs between a timeout and a refused
        // connection.
        EXPECT_TRUE(s.supabaseApi.message.startsWith("Failed to contact Supabase host: "))
            << s.supabaseApi.message.toStdString();
        // The other checks are healthy here, so this shows that one unavailable part is enough to
        // make the whole unavailable.
        EXPECT_EQ(s.overallStatus(), DiagnosticHealthStatus::unavailable);
    }
}

TEST(DeveloperDiagnostics, ChecksAndOverallStatus)
{
    pagora::testing::ensureApplication();
    CannedServer server;
    server.answers["/rest/v1/"] = response("200 OK");
    // setup changes one fact of an otherwise healthy system, so the overall status can be put down
    // to that fact; check then looks at the messages.
    struct Case {
        const char *name;
        std::function<void(FakeSources &)> setup;
        DiagnosticHealthStatus overall;
        std::function<void(const SystemHealthSnapshot &)> check;
    };
    const Case cases[] = {
        {"all healthy", [](FakeSources &) {}, DiagnosticHealthStatus::healthy,
         [](const SystemHealthSnapshot &s) {
             EXPECT_EQ(s.authSession.message, "Valid session (User ID: 01234567...).");
             EXPECT_EQ(s.databaseRead.message, "Query executed successfully (1 rows returned).");
             EXPECT_EQ(s.internet.message, "External HTTPS endpoints responded promptly.");
             // The push entry carries no latency even when all is well.
             EXPECT_FALSE(s.pushNotification.latency.has_value());
         }},
        {"signed out", [](FakeSources &f) { f.sessionFacts.reset(); }, DiagnosticHealthStatus::unavailable,
         [](const SystemHealthSnapshot &s) { EXPECT_EQ(s.authSession.message, "No active session found."); }},
        {"expired session",
         [](FakeSources &f) { f.sessionFacts->expiresAt = QDateTime::currentSecsSinceEpoch() - 10; },
         DiagnosticHealthStatus::degraded,
         [](const SystemHealthSnapshot &s) {
             EXPECT_EQ(s.authSession.message, "Session token has expired and requires refresh.");
         }},
        {"JWT error degraded",
         [](FakeSources &f) {
             f.dbFail = [] {
                 throw pagora::backend::PostgrestException("JWT expired", "PGRST301", QJsonValue(),
                                                           QJsonValue(), 401);
             };
         },
         DiagnosticHealthStatus::degraded,
         [](const SystemHealthSnapshot &s) {
             EXPECT_TRUE(
                 s.databaseRead.message.startsWith("Database query failed: JWT expired, code: PGRST301"))
                 << s.databaseRead.message.toStdString();
         }},
        {"policy error degraded",
         [](FakeSources &f) {
             // The database did answer, if only to refuse, so this and the expired token are
             // degraded. The plain exception in the next case means it wasn't reached and gives
             // unavailable.
             f.dbFail = [] {
                 throw pagora::backend::PostgrestException("new row violates row-level security policy",
                                                           "42501", QJsonValue(), QJsonValue(), 403);
             };
         },
         DiagnosticHealthStatus::degraded, [](const SystemHealthSnapshot &) {}},
        {"network error unavailable",
         [](FakeSources &f) {
             // Two lines on purpose: only the first may reach the message, behind the "Exception:
             // " prefix.
             f.dbFail = [] { throw pagora::Exception("Connection refused\nsecond line"); };
         },
         DiagnosticHealthStatus::unavailable,
         [](const SystemHealthSnapshot &s) {
             EXPECT_EQ(s.databaseRead.status, DiagnosticHealthStatus::unavailable);
             EXPECT_EQ(s.databaseRead.message, "Database query failed: Exception: Connection refused");
         }},
        {"internet down", [](FakeSources &f) { f.reach->reachable = false; },
         DiagnosticHealthStatus::unavailable,
         [](const SystemHealthSnapshot &s) {
             EXPECT_EQ(s.internet.message, "All probe endpoints failed to reply.");
         }},
        {"internet error", [](FakeSources &f) { f.reach->error = "boom"; },
         DiagnosticHealthStatus::unavailable,
         [](const SystemHealthSnapshot &s) { EXPECT_EQ(s.internet.message, "Socket error: boom"); }},
        {"no address unknown", [](FakeSources &f) { f.url.clear(); }, DiagnosticHealthStatus::unknown,
         [](const SystemHealthSnapshot &s) {
             EXPECT_EQ(s.supabaseApi.message, "SUPABASE_URL is not configured in environment.");
             // Without an address there is no request to time, so the latency must be absent
             // rather than zero.
             EXPECT_FALSE(s.supabaseApi.latency.has_value());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto sources = std::make_shared<FakeSources>();
        // Set before setup runs, because the last case clears it again.
        sources->url = server.base();
        c.setup(*sources);
        DeveloperDiagnosticService service(sources, fastLimits());
        const SystemHealthSnapshot s = pagora::testing::runTask(service.runSystemHealthChecks());
        EXPECT_EQ(s.overallStatus(), c.overall);
        c.check(s);
    }
}

TEST(DeveloperDiagnostics, ProbeFollowsRedirectAndReportsFailures)
{
    pagora::testing::ensureApplication();
    CannedServer server;
    server.answers["/generate_204"] = response("302 Found", "Location: /target\r\n");
    server.answers["/target"] = response("204 No Content");
    // The probe address is derived from this one: host and port are kept and "/first" gives way to
    // "/generate_204".
    qputenv("PAGORA_REACHABILITY_ENDPOINTS", (server.base() + "/first").toUtf8());
    auto sources = std::make_shared<FakeSources>();
    DeveloperDiagnosticService service(sources, fastLimits());
    EXPECT_EQ(DeveloperDiagnosticService::probeUrl(), server.base() + "/generate_204");
    ConnectivityDiagnosticReport r = pagora::testing::runTask(service.runConnectivityDiagnostics());
    // The 302 leads to /target, which answers 204. A client that stopped at the redirect would not
    // get there.
    EXPECT_TRUE(r.reachable);
    EXPECT_EQ(r.host, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(r.failureReason.has_value());

    // Same service and server, new answer: the next run has to probe again and not repeat its
    // earlier result.
    server.answers["/generate_204"] = response("500 Internal Server Error");
    r = pagora::testing::runTask(service.runConnectivityDiagnostics());
    EXPECT_FALSE(r.reachable);
    EXPECT_EQ(r.failureReason, QStringLiteral("HTTP 500 returned from probe."));

    // With no answer for the path, the run ends through the 400 ms limit. The reason's wording is
    // left open, but there must be one.
    server.answers.remove("/generate_204"); // slow head
    r = pagora::testing::runTask(service.runConnectivityDiagnostics());
    EXPECT_FALSE(r.reachable);
    EXPECT_TRUE(r.failureReason.has_value());
    const auto entries = DiagnosticLogStore::instance().entries();
    ASSERT_FALSE(entries.empty());
    // The front entry is taken as the newest, from the run just made. The measured milliseconds
    // vary, so the text is compared by its beginning and its end.
    EXPECT_TRUE(entries.front().message.startsWith("Diagnostic check finished: Reachable=false ("))
        << entries.front().message.toStdString();
    EXPECT_TRUE(entries.front().message.endsWith("ms), State=online"))
        << entries.front().message.toStdString();
    qunsetenv("PAGORA_REACHABILITY_ENDPOINTS");
}

TEST(DeveloperDiagnostics, SummaryHoldsOnlyTheListedFacts)
{
    pagora::testing::ensureApplication();
    // Put in place so that there is a real value that could leak into the summary or the log.
    qputenv("PAGORA_DEVELOPER_PASSCODE", "dev-pass-777");
    auto sources = std::make_shared<FakeSources>();
    sources->url = QStringLiteral("http://127.0.0.1:54321");
    DeveloperDiagnosticService service(sources, fastLimits(), [] {
        return AppVersionFacts{QStringLiteral("Pagora"), QStringLiteral("org.pagora.library"),
                               QStringLiteral("1.5.2"), QStringLiteral("8")};
    });
    pagora::testing::runTask(service.runSystemHealthChecks());
    const QString summary = service.generateSanitizedDiagnosticSummary();
    const QStringList lines = summary.split('\n');
    ASSERT_EQ(lines.size(), 13); // twelve lines, each ended by a line feed
    EXPECT_EQ(lines[0], "=== VESKO V2 SANITIZED DIAGNOSTIC SUMMARY ===");
    // mid(11) steps over what stands before the time; the rest must parse as an ISO date and end
    // in Z, for UTC.
    EXPECT_TRUE(QDateTime::fromString(lines[1].mid(11), Qt::ISODateWithMs).isValid())
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith('Z'));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "-- BUILD & ENVIRONMENT --");
    EXPECT_EQ(lines[4], "App: Pagora v1.5.2 (8)");
    EXPECT_EQ(lines[5], "Platform: " + DeveloperDiagnosticService::platformName() + " (" +
                            QSysInfo::prettyProductName() + ")");
    EXPECT_NE(DeveloperDiagnosticService::platformName(), "windows");
    EXPECT_EQ(lines[6], "Build Mode: Release");
    EXPECT_EQ(lines[7], "Active Workspace: ADMIN");
    // Only the host of the address is shown; the scheme and port 54321 are left out.
    EXPECT_EQ(lines[8], "Supabase Gateway: 127.0.0.1");
    EXPECT_EQ(lines[9], "Native Push Supported: false");
    EXPECT_EQ(lines[10], "");
    // 45 signs, the same width as the heading in the first line.
    EXPECT_EQ(lines[11], QString(45, '='));
    EXPECT_EQ(lines[12], "");
    // The store is shared by the process, so this also covers entries logged by tests that ran
    // earlier in it.
    const QString log = DiagnosticLogStore::instance().exportAllLogs();
    for (const QString &secret : {QStringLiteral("anon-key-secret-123"), QStringLiteral("dev-pass-777")}) {
        EXPECT_FALSE(summary.contains(secret));
        EXPECT_FALSE(log.contains(secret));
    }
    qunsetenv("PAGORA_DEVELOPER_PASSCODE");
}

TEST(DeveloperDiagnostics, MetadataFallbacks)
{
    pagora::testing::ensureApplication();
    auto sources = std::make_shared<FakeSources>();
    // The return type has to be written out, since a body that only throws would be deduced as
    // void and wouldn't fit the expected function. The exception must end in the fixed defaults
    // below.
    DeveloperDiagnosticService failing(sources, fastLimits(),
                                       []() -> AppVersionFacts { throw std::runtime_error("x"); });
    EnvironmentMetadata m = failing.getEnvironmentMetadata();
    EXPECT_EQ(m.appName, "Vesko V2");
    EXPECT_EQ(m.version, "2.0.0");
    EXPECT_EQ(m.buildNumber, "1");
    EXPECT_EQ(m.supabaseHost, "Not configured");
    // The address is read anew on each call, so the same service sees the change. Text that yields
    // no host gets a different fallback from an address that was never set.
    sources->url = QStringLiteral("not a url at all");
    EXPECT_EQ(failing.getEnvironmentMetadata().supabaseHost, "supabase.co");
}

} // namespace
