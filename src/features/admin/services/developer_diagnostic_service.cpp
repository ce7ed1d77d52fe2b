/*
 * Checks internet access, the backend, the session and a database read, probes one endpoint in
 * detail, and describes the build and platform as text. Facts about the running app come from
 * m_sources, and m_limits bounds the waits. Network waits are limited either by aborting the
 * request, as in httpGet, or by waiting a capped time for the signal of detached work. Failures
 * caught on the way become a status and a message in the returned struct.
 */
#include "features/admin/services/developer_diagnostic_service.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/config/deployment_settings.h"
#include "core/services/diagnostic_log.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

using namespace std::chrono;

namespace {

microseconds elapsed(const QElapsedTimer &t)
{
    return duration_cast<microseconds>(nanoseconds(t.nsecsElapsed()));
}

// The error text with a leading "Exception:" and the blanks after it removed.
QString withoutExceptionPrefix(QString text)
{
    if (text.startsWith(QStringLiteral("Exception:")))
        text = text.mid(10).trimmed();
    return text;
}

struct HttpOutcome {
    std::optional<int> status; // none: no answer
    QString error;
};

// GET with redirects followed; connecting, the response head and the body each within `step`,
// the whole at most three steps.
QCoro::Task<HttpOutcome> httpGet(QString url, QList<QPair<QByteArray, QByteArray>> headers, milliseconds step)
{
    // Declared before the reply so that it is destroyed after it: the reply is a child of the
    // manager, and the other order would delete it twice.
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(step.count()));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply *raw = reply.get();
    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting makes the reply finish, which resumes the otherwise unlimited wait below. With a
    // step of 5,000 ms this happens after 15,000 ms at the latest.
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw] { raw->abort(); });
    deadline.start(step * 3);
    co_await qCoro(raw).waitForFinished(milliseconds(-1));
    deadline.stop();
    raw->readAll();
    HttpOutcome out;
    const QNetworkReply::NetworkError error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt numbers its content, protocol and server errors from ContentAccessDenied upwards, with
    // connection and proxy errors below. So a 404 keeps its status, while a connection cut in the
    // middle of the body counts as no answer even though a status had arrived.
    const bool answered = error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
    if (answered && status.isValid())
        out.status = status.toInt();
    else
        out.error = error == QNetworkReply::OperationCanceledError
                        ? QStringLiteral("Timed out after %1 ms").arg((step * 3).count())
                        : raw->errorString();
    co_return out;
}

// Fires `done` once the reachability check ends; the result is kept in `result`.
class RaceSignal : public QObject {
    Q_OBJECT
public:
    std::optional<bool> result;
    QString error;
signals:
    // moc writes the body of this signal, which is why the .moc file is included at the end.
    void done();
};

// Shares ownership of both objects because it runs detached and may outlast the caller's capped
// wait; a late result then lands in a live object that is no longer read. Exceptions become text
// here, since the caller does not await this task.
QCoro::Task<void> feedRace(std::shared_ptr<ReachabilityClient> client, std::shared_ptr<RaceSignal> race)
{
    try {
        race->result = co_await client->checkReachability();
    } catch (const std::exception &e) {
        race->error = pagora::errorText(e);
        // Keeps a failure without text recognisable: checkInternetReachability reads an empty
        // `error` as no error.
        if (race->error.isEmpty())
            race->error = QStringLiteral("Unknown error");
    }
    emit race->done();
}

} // namespace

// An empty `lookup` selects buildVersionFacts, so m_lookup can be called without a test.
DeveloperDiagnosticService::DeveloperDiagnosticService(std::shared_ptr<DiagnosticSources> sources,
                                                       DiagnosticLimits limits, VersionLookup lookup)
    : m_sources(std::move(sources)), m_limits(limits),
      m_lookup(lookup ? std::move(lookup) : VersionLookup(&DeveloperDiagnosticService::buildVersionFacts))
{
}

QString DeveloperDiagnosticService::probeUrl()
{
    const QStringList endpoints = DeploymentSettings::reachabilityEndpoints();
    QUrl url(endpoints.isEmpty() ? QStringLiteral("https://www.gstatic.com/") : endpoints.first());
    // An endpoint written without a scheme parses as a bare path with no host, so it falls back
    // too.
    if (!url.isValid() || url.host().isEmpty())
        url = QUrl(QStringLiteral("https://www.gstatic.com/"));
    QUrl probe;
    // Keeps the scheme, host and port of the chosen endpoint and drops its path and query. port()
    // gives -1 when none is named, which setPort takes as no port.
    probe.setScheme(url.scheme());
    probe.setHost(url.host());
    probe.setPort(url.port());
    probe.setPath(QStringLiteral("/generate_204"));
    return probe.toString();
}

AppVersionFacts DeveloperDiagnosticService::buildVersionFacts()
{
    const QString full = QStringLiteral(PAGORA_VERSION);
    if (full.isEmpty())
        throw pagora::Exception(QStringLiteral("no version"));
    // "2.1.0+45" gives version 2.1.0 and build 45. Without a plus the build stays empty, and
    // getEnvironmentMetadata shows 1 in its place.
    const qsizetype plus = full.indexOf(QLatin1Char('+'));
    AppVersionFacts facts;
    facts.name = QCoreApplication::applicationName();
    facts.packageName = QStringLiteral("org.pagora.library");
    facts.version = plus < 0 ? full : full.left(plus);
    facts.buildNumber = plus < 0 ? QString() : full.mid(plus + 1);
    return facts;
}

QString DeveloperDiagnosticService::platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

QCoro::Task<SubsystemHealthCheck> DeveloperDiagnosticService::checkInternetReachability()
{
    QElapsedTimer clock;
    clock.start();
    SubsystemHealthCheck check{
        QStringLiteral("Internet Reachability"), DiagnosticHealthStatus::unavailable, {}, {}};
    auto race = std::make_shared<RaceSignal>();
    auto finished = qCoro(race.get(), &RaceSignal::done, m_limits.internetCap);
    pagora::detach(feedRace(m_sources->reachability(), race));
    // The check may end before it first suspends; its fields then say so and no wait is needed. A
    // `result` holding false counts as ended as well, because the optional is tested and not its
    // value.
    bool ended = race->result || !race->error.isEmpty();
    if (!ended) {
        const auto fired = co_await finished;
        // No value means that internetCap ran out first; the check then stays unavailable, with
        // the same message as a false result.
        ended = fired.has_value();
    }
    check.latency = elapsed(clock);
    if (ended && !race->error.isEmpty())
        check.message = QStringLiteral("Socket error: ") + withoutExceptionPrefix(race->error);
    else if (ended && race->result.value_or(false)) {
        check.status = DiagnosticHealthStatus::healthy;
        check.message = QStringLiteral("External HTTPS endpoints responded promptly.");
    } else
        check.message = QStringLiteral("All probe endpoints failed to reply.");
    co_return check;
}

QCoro::Task<SubsystemHealthCheck> DeveloperDiagnosticService::checkSupabaseReachability()
{
    SubsystemHealthCheck check{QStringLiteral("Supabase API"), DiagnosticHealthStatus::unknown, {}, {}};
    const QString base = m_sources->backendUrl().trimmed();
    // Without an address nothing is sent, and the status stays unknown rather than unavailable.
    if (base.isEmpty()) {
        check.message = QStringLiteral("SUPABASE_URL is not configured in environment.");
        co_return check;
    }
    QElapsedTimer clock;
    clock.start();
    QList<QPair<QByteArray, QByteArray>> headers;
    const QString key = m_sources->anonKey();
    if (!key.isEmpty())
        headers.append({QByteArrayLiteral("apikey"), key.toUtf8()});
    QString url = base;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    const HttpOutcome out =
        co_await httpGet(url + QStringLiteral("/rest/v1/"), headers, m_limits.backendStep);
    check.latency = elapsed(clock);
    if (!out.status) {
        check.status = DiagnosticHealthStatus::unavailable;
        check.message = QStringLiteral("Failed to contact Supabase host: ") + out.error;
    } else if (*out.status >= 200 && *out.status <= 499) {
        check.status = DiagnosticHealthStatus::healthy;
        check.message = QStringLiteral("API gateway reachable (HTTP %1).").arg(*out.status);
    } else {
        check.status = DiagnosticHealthStatus::degraded;
        check.message = QStringLiteral("API returned server status HTTP %1.").arg(*out.status);
    }
    co_return check;
}

SubsystemHealthCheck DeveloperDiagnosticService::checkAuthSession() const
{
    QElapsedTimer clock;
    clock.start();
    SubsystemHealthCheck check{QStringLiteral("Auth Session"), DiagnosticHealthStatus::unknown, {}, {}};
    try {
        const std::optional<DiagnosticSources::SessionFacts> session = m_sources->session();
        if (!session) {
            check.status = DiagnosticHealthStatus::unavailable;
            check.message = QStringLiteral("No active session found.");
        } else if (session->expiresAt &&
                   QDateTime::fromSecsSinceEpoch(*session->expiresAt) <= QDateTime::currentDateTime()) {
            // Applies from the very second of expiry. A session without an expiry time skips this
            // case and counts as valid.
            check.status = DiagnosticHealthStatus::degraded;
            check.message = QStringLiteral("Session token has expired and requires refresh.");
        } else {
            check.status = DiagnosticHealthStatus::healthy;
            check.message = QStringLiteral("Valid session (User ID: ") + session->userId.left(8) +
                            QStringLiteral("...).");
        }
    } catch (const std::exception &e) {
        check.message = QStringLiteral("Error verifying session: ") + pagora::errorText(e);
    }
    check.latency = elapsed(clock);
    return check;
}

QCoro::Task<SubsystemHealthCheck> DeveloperDiagnosticService::checkDatabaseRead()
{
    QElapsedTimer clock;
    clock.start();
    SubsystemHealthCheck check{
        QStringLiteral("Database Read Access"), DiagnosticHealthStatus::unavailable, {}, {}};
    std::optional<int> rows;
    QString error;
    try {
        // Bounded as a whole: a read that takes longer counts as failed.
        struct Box {
            std::optional<int> rows;
            QString error;
            bool done = false;
        };
        // Shared with the detached read, which may go on after databaseCap and must still find its
        // target alive.
        auto box = std::make_shared<Box>();
        auto signal = std::make_shared<RaceSignal>();
        auto finished = qCoro(signal.get(), &RaceSignal::done, m_limits.databaseCap);
        // Captures nothing and takes what it needs as parameters. Parameters are copied into the
        // coroutine's frame, whereas captures would stay in the lambda object, which is gone once
        // this block ends while the read may still be running.
        auto read = [](std::shared_ptr<DiagnosticSources> sources, std::shared_ptr<Box> b,
                       std::shared_ptr<RaceSignal> s) -> QCoro::Task<void> {
            try {
                b->rows = co_await sources->readOneProfile();
            } catch (const std::exception &e) {
                b->error = pagora::errorText(e);
                if (b->error.isEmpty())
                    b->error = QStringLiteral("Unknown error");
            }
            b->done = true;
            emit s->done();
        };
        pagora::detach(read(m_sources, box, signal));
        bool done = box->done;
        if (!done) {
            const auto fired = co_await finished;
            done = fired.has_value();
        }
        // m_limits is read after the wait, so the service must outlive this task. A read that ends
        // later still fills the box but no longer changes the outcome.
        if (!done)
            error = QStringLiteral("Timed out after %1 ms").arg(m_limits.databaseCap.count());
        else {
            rows = box->rows;
            error = box->error;
        }
    } catch (const std::exception &e) {
        error = pagora::errorText(e);
    }
    check.latency = elapsed(clock);
    if (rows && error.isEmpty()) {
        check.status = DiagnosticHealthStatus::healthy;
        check.message = QStringLiteral("Query executed successfully (%1 rows returned).").arg(*rows);
        co_return check;
    }
    // These words, matched with their case, are taken to mean that the database answered but
    // refused the read, hence degraded; a timeout or another error stays unavailable. The full
    // text is searched before it is shortened for the message.
    if (error.contains(QStringLiteral("JWT")) || error.contains(QStringLiteral("permission")) ||
        error.contains(QStringLiteral("policy")))
        check.status = DiagnosticHealthStatus::degraded;
    QString text = error;
    const QString prefix = QStringLiteral("PostgrestException(message:");
    // Together with the cut to the first line below, "PostgrestException(message: permission
    // denied" followed by a line of details becomes "permission denied".
    if (text.startsWith(prefix))
        text = text.mid(prefix.size()).trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0);
    check.message = QStringLiteral("Database query failed: ") + text;
    co_return check;
}

SubsystemHealthCheck DeveloperDiagnosticService::checkPushNotification() const
{
    // Nothing is probed here: the status is fixed and there is no latency.
    return {QStringLiteral("Push Notification Service"), DiagnosticHealthStatus::healthy, std::nullopt,
            QStringLiteral("Platform (") + platformName() +
                QStringLiteral(") uses local in-app messaging (Remote FCM not natively bound).")};
}

QCoro::Task<SystemHealthSnapshot> DeveloperDiagnosticService::runSystemHealthChecks()
{
    DiagnosticLogStore::instance().info(QStringLiteral("Diagnostics"),
                                        QStringLiteral("Executing system health check sweep"));
    // Tasks start when called, so the three network checks run side by side.
    auto internet = checkInternetReachability();
    auto api = checkSupabaseReachability();
    auto database = checkDatabaseRead();
    SystemHealthSnapshot snapshot;
    // The two synchronous checks run while the network checks are under way. The order of the
    // awaits below does not matter, and the sweep lasts about as long as the slowest check instead
    // of the sum of them.
    snapshot.authSession = checkAuthSession();
    snapshot.pushNotification = checkPushNotification();
    snapshot.internet = co_await internet;
    snapshot.supabaseApi = co_await api;
    snapshot.databaseRead = co_await database;
    snapshot.completedAt = QDateTime::currentDateTime();
    DiagnosticLogStore::instance().info(QStringLiteral("Diagnostics"),
                                        QStringLiteral("System health check finished. Overall: ") +
                                            diagnosticHealthStatusName(snapshot.overallStatus()));
    co_return snapshot;
}

QCoro::Task<ConnectivityDiagnosticReport> DeveloperDiagnosticService::runConnectivityDiagnostics()
{
    // Taken before the probe and used for the log alone; the report rests on the probe.
    const ConnectivityState state = m_sources->connectivity();
    QElapsedTimer clock;
    clock.start();
    const QString url = probeUrl();
    const HttpOutcome out = co_await httpGet(url, {}, m_limits.probeStep);
    ConnectivityDiagnosticReport report;
    // Stricter than checkSupabaseReachability: a 404 is healthy there but a failure here, while
    // 204 is reachable in both.
    if (!out.status)
        report.failureReason = withoutExceptionPrefix(out.error);
    else if (*out.status >= 200 && *out.status <= 399)
        report.reachable = true;
    else
        report.failureReason = QStringLiteral("HTTP %1 returned from probe.").arg(*out.status);
    report.latency = elapsed(clock);
    report.host = QUrl(url).host();
    report.completedAt = QDateTime::currentDateTime();
    const char *stateName = state == ConnectivityState::online    ? "online"
                            : state == ConnectivityState::offline ? "offline"
                                                                  : "checking";
    DiagnosticLogStore::instance().info(
        QStringLiteral("Connectivity"),
        QStringLiteral("Diagnostic check finished: Reachable=%1 (%2ms), State=%3")
            .arg(report.reachable ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(duration_cast<milliseconds>(report.latency).count())
            .arg(QLatin1String(stateName)));
    co_return report;
}

EnvironmentMetadata DeveloperDiagnosticService::getEnvironmentMetadata() const
{
    EnvironmentMetadata m;
    std::optional<AppVersionFacts> facts;
    try {
        facts = m_lookup();
    } catch (...) {
        // A lookup that throws must not stop the report, so the fixed values below step in.
        facts.reset();
    }
    // Fallbacks are chosen field by field, so a lookup without a build number still shows its
    // version. The package name differs: an empty one from a successful lookup is kept.
    m.appName = facts && !facts->name.isEmpty() ? facts->name : QStringLiteral("Vesko V2");
    m.packageName = facts ? facts->packageName : QStringLiteral("org.pagora.library");
    m.version = facts && !facts->version.isEmpty() ? facts->version : QStringLiteral("2.0.0");
    m.buildNumber = facts && !facts->buildNumber.isEmpty() ? facts->buildNumber : QStringLiteral("1");
    m.platform = platformName();
    m.osVersion = QSysInfo::prettyProductName();
    m.workspaceMode = m_sources->workspaceMode();
    // Just the host is shown, without path or port. An address with no scheme has no host after
    // parsing and ends in the last case.
    const QString address = m_sources->backendUrl().trimmed();
    const QUrl url(address);
    if (address.isEmpty())
        m.supabaseHost = QStringLiteral("Not configured");
    else if (url.isValid() && !url.host().isEmpty())
        m.supabaseHost = url.host();
    else
        m.supabaseHost = QStringLiteral("supabase.co");
    m.pushSupported = false;
    return m;
}

// Built from getEnvironmentMetadata, the current time and fixed text, so the session and the API
// key are not read and the backend appears by its host.
QString DeveloperDiagnosticService::generateSanitizedDiagnosticSummary() const
{
    const EnvironmentMetadata m = getEnvironmentMetadata();
    QString out;
    auto line = [&out](const QString &text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("=== VESKO V2 SANITIZED DIAGNOSTIC SUMMARY ==="));
    // The format carries no zone, so the Z that marks UTC is appended by hand.
    line(QStringLiteral("Generated: ") +
         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
         QLatin1Char('Z'));
    line({});
    line(QStringLiteral("-- BUILD & ENVIRONMENT --"));
    line(QStringLiteral("App: ") + m.appName + QStringLiteral(" v") + m.version + QStringLiteral(" (") +
         m.buildNumber + QLatin1Char(')'));
    line(QStringLiteral("Platform: ") + m.platform + QStringLiteral(" (") + m.osVersion + QLatin1Char(')'));
    line(QStringLiteral("Build Mode: Release"));
    line(QStringLiteral("Active Workspace: ") + m.workspaceMode);
    line(QStringLiteral("Supabase Gateway: ") + m.supabaseHost);
    line(QStringLiteral("Native Push Supported: ") +
         (m.pushSupported ? QStringLiteral("true") : QStringLiteral("false")));
    line({});
    // As wide as the title line, which has 45 characters.
    line(QString(45, QLatin1Char('=')));
    return out;
}

#include "developer_diagnostic_service.moc"
