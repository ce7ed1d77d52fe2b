#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <state/state.h>

enum class ConnectivityState { checking, online, offline };

// Whether the internet answers.
class ReachabilityClient {
public:
    virtual ~ReachabilityClient() = default;
    virtual QCoro::Task<bool> checkReachability() = 0;
};

// GET probes, in order, each limited to 3 s for opening, the response and the body; redirects
// are not followed; a status from 200 to 399 is reachable. The endpoints are a deployment
// setting (DeploymentSettings::reachabilityEndpoints).
class HttpReachabilityClient : public ReachabilityClient {
public:
    explicit HttpReachabilityClient(QStringList endpoints,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(3));
    HttpReachabilityClient(); // the configured endpoints

    QCoro::Task<bool> checkReachability() override;
    QCoro::Task<bool> probeEndpoint(QString url);

    const QStringList &endpoints() const { return m_endpoints; }

private:
    QStringList m_endpoints;
    std::chrono::milliseconds m_timeout;
};

// The operating system's network interfaces: kinds such as "wifi", "ethernet", or just "none".
class ConnectivityPlatform {
public:
    virtual ~ConnectivityPlatform() = default;
    // Raises when the platform cannot tell.
    virtual QCoro::Task<QStringList> checkConnectivity() = 0;
};

// The host's connectivity plug-in ("check").
class HostConnectivityPlatform : public ConnectivityPlatform {
public:
    QCoro::Task<QStringList> checkConnectivity() override;
};

struct ConnectivityTiming {
    std::chrono::milliseconds retry{1500};
    std::chrono::milliseconds period{5000};
};

inline const auto connectivityInstanceProvider =
    pagora::state::Provider<std::shared_ptr<ConnectivityPlatform>>(
        [](const pagora::state::Ref &) -> std::shared_ptr<ConnectivityPlatform> {
            return std::make_shared<HostConnectivityPlatform>();
        });
inline const auto reachabilityClientProvider = pagora::state::Provider<std::shared_ptr<ReachabilityClient>>(
    [](const pagora::state::Ref &) -> std::shared_ptr<ReachabilityClient> {
        return std::make_shared<HttpReachabilityClient>();
    });

// Checking until a first check decides; then online or offline. Checks at start, every
// period, on resume, and once more after a first failure while an interface is up.
class ConnectivityNotifier : public pagora::state::Notifier<ConnectivityState> {
public:
    explicit ConnectivityNotifier(ConnectivityTiming timing = {});
    ConnectivityState build() override;

    QCoro::Task<void> checkConnectivity(bool forceImmediate = false);
    // The application came back to the foreground.
    void didResume();

    int failureCount() const { return m_failures; }
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<void> firstCheck();
    void setIfChanged(ConnectivityState state);

    ConnectivityTiming m_timing;
    std::shared_ptr<ConnectivityPlatform> m_platform;
    std::shared_ptr<ReachabilityClient> m_reachability;
    bool m_busy = false;
    int m_failures = 0;
    bool m_disposed = false;
    QTimer m_retry;
    QTimer m_periodic;
    QMetaObject::Connection m_lifecycle;
    Qt::ApplicationState m_lastAppState = Qt::ApplicationActive;
};

inline const auto connectivityProvider = pagora::state::NotifierProvider<ConnectivityNotifier>(
    [] { return std::make_shared<ConnectivityNotifier>(); });

inline const auto isOfflineProvider = pagora::state::Provider<bool>([](const pagora::state::Ref &ref) {
    return ref.watch(connectivityProvider) == ConnectivityState::offline;
});
