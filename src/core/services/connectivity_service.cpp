/*
 * Decides whether the application is online by asking the host for its network interfaces and then
 * probing HTTP endpoints. ConnectivityNotifier combines the two: a successful probe always means
 * online, while the interface answer only decides how fast a failure becomes offline. Its timers
 * and lifecycle signal start coroutines that can outlive it, so they test a QPointer after an
 * await before touching members.
 */
#include "core/services/connectivity_service.h"

#include "async/exception.h"
#include "core/config/deployment_settings.h"
#include "core/platform/module_channels.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

HttpReachabilityClient::HttpReachabilityClient(QStringList endpoints, std::chrono::milliseconds timeout)
    : m_endpoints(std::move(endpoints)), m_timeout(timeout)
{
}

HttpReachabilityClient::HttpReachabilityClient()
    : HttpReachabilityClient(DeploymentSettings::reachabilityEndpoints())
{
}

QCoro::Task<bool> HttpReachabilityClient::checkReachability()
{
    // The first reachable endpoint ends the search, and an empty list counts as unreachable.
    // Probes run one after another, so slow failures add up.
    const QStringList endpoints = m_endpoints;
    for (const QString &url : endpoints) {
        const bool reachable = co_await probeEndpoint(url);
        if (reachable)
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> HttpReachabilityClient::probeEndpoint(QString url)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each stage (connecting, the response, the body) may take up to the time-out.
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QTimer deadline; // opening + response + body at most
    deadline.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw] { raw->abort(); });
    // With the default 3 s this aborts the reply after 9 s in total, even if data keeps trickling
    // in and holds off the transfer time-out.
    deadline.start(m_timeout * 3);
    co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
    deadline.stop();
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    raw->readAll();
    // Errors below the content range are connection, time-out and abort failures; the
    // content and protocol ones carry the answer's status, which decides.
    const QNetworkReply::NetworkError error = raw->error();
    // A 404 sets a content error and passes here, then fails on its status. A body that times out
    // after a 200 header fails here, so its status does not count. A 302 passes both tests, as
    // redirects are left unfollowed.
    const bool answered = error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
    if (raw->isRunning())
        raw->abort();
    const bool reachable = answered && status >= 200 && status <= 399;
    co_return reachable;
}

QCoro::Task<QStringList> HostConnectivityPlatform::checkConnectivity()
{
    const embedding::MethodResult result =
        co_await ModuleChannels::invoke(ModuleChannels::connectivity, QStringLiteral("check"));
    // This includes the not-implemented reply given when no messenger is set; the notifier catches
    // the exception and relies on the probes alone.
    if (result.kind != embedding::MethodResult::Kind::Success)
        throw pagora::Exception(QStringLiteral("connectivity check unavailable"));
    QStringList kinds = result.value.toStringList();
    co_return kinds;
}

ConnectivityNotifier::ConnectivityNotifier(ConnectivityTiming timing) : m_timing(timing)
{
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            checkConnectivity(false);
    });
    QObject::connect(&m_periodic, &QTimer::timeout, this, [this] { checkConnectivity(false); });
}

ConnectivityState ConnectivityNotifier::build()
{
    // Checks return early while this flag is set, so a build after a disposal has to clear it.
    m_disposed = false;
    m_platform = ref().watch(connectivityInstanceProvider);
    m_reachability = ref().watch(reachabilityClientProvider);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_lastAppState = app->applicationState();
        m_lifecycle = QObject::connect(
            app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
                const bool resumed = s == Qt::ApplicationActive && m_lastAppState != Qt::ApplicationActive;
                m_lastAppState = s;
                if (resumed)
                    didResume();
            });
    }
    QPointer<ConnectivityNotifier> self(this);
    ref().onDispose([self] {
        if (!self)
            return;
        self->m_disposed = true;
        QObject::disconnect(self->m_lifecycle);
        self->m_retry.stop();
        self->m_periodic.stop();
    });
    // Deferred to the event loop so that build returns its state before a check can set one.
    QTimer::singleShot(0, this, [this] { firstCheck(); });
    return ConnectivityState::checking;
}

QCoro::Task<void> ConnectivityNotifier::firstCheck()
{
    QPointer<ConnectivityNotifier> self(this);
    co_await checkConnectivity(true);
    // The period is counted from the end of the first check. self is tested first because
    // m_disposed cannot be read once the notifier is destroyed.
    if (self && !m_disposed)
        m_periodic.start(m_timing.period);
}

void ConnectivityNotifier::didResume()
{
    checkConnectivity(true);
}

void ConnectivityNotifier::setIfChanged(ConnectivityState state)
{
    if (!m_disposed && (!hasState() || this->state() != state))
        setState(state);
}

QCoro::Task<void> ConnectivityNotifier::checkConnectivity(bool forceImmediate)
{
    // Timer checks are dropped while another runs; forced ones go ahead anyway.
    if (m_disposed || (m_busy && !forceImmediate))
        co_return;
    m_busy = true;
    QPointer<ConnectivityNotifier> self(this);
    // Local shares keep both clients alive across the awaits even if the notifier is destroyed or
    // rebuilt.
    const std::shared_ptr<ConnectivityPlatform> platform = m_platform;
    const std::shared_ptr<ReachabilityClient> reachability = m_reachability;

    bool interfacePresent = true;
    try {
        const QStringList kinds = co_await platform->checkConnectivity();
        // An empty list or just "none" leaves this false; one other kind, such as "wifi", makes it
        // true.
        interfacePresent = false;
        for (const QString &kind : kinds)
            interfacePresent = interfacePresent || kind != QLatin1String("none");
    } catch (...) {
        interfacePresent = true; // the platform could not tell
    }
    if (!self)
        co_return;
    if (m_disposed) {
        m_busy = false;
        co_return;
    }
    bool reachable = false;
    try {
        reachable = co_await reachability->checkReachability();
    } catch (...) {
        reachable = false;
    }
    if (!self)
        co_return;
    if (m_disposed) {
        m_busy = false;
        co_return;
    }
    if (reachable) {
        m_failures = 0;
        setIfChanged(ConnectivityState::online);
    } else if (!interfacePresent) {
        // Set to 2 rather than raised by one, so no retry is waited for and a following failure
        // with an interface up is offline straight away.
        m_failures = 2;
        setIfChanged(ConnectivityState::offline);
    } else {
        // The first failure leaves the state as it is and starts the retry, 1.5 s by default; a
        // second in a row shows offline.
        ++m_failures;
        if (m_failures < 2) {
            m_retry.stop();
            m_retry.start(m_timing.retry);
        } else {
            setIfChanged(ConnectivityState::offline);
        }
    }
    m_busy = false;
}
