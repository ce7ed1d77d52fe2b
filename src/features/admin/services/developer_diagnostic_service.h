#pragma once

#include "core/services/connectivity_service.h"
#include "features/admin/models/developer_diagnostic_models.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

// What the diagnostic service reads of the running program.
class DiagnosticSources {
public:
    struct SessionFacts {
        std::optional<qint64> expiresAt; // unix seconds
        QString userId;
    };

    virtual ~DiagnosticSources() = default;
    virtual QString backendUrl() const = 0;
    virtual QString anonKey() const = 0;
    virtual std::shared_ptr<ReachabilityClient> reachability() const = 0;
    virtual ConnectivityState connectivity() const = 0;
    virtual QString workspaceMode() const = 0; // "ADMIN" or "LIBRARIAN"
    // None when signed out; raises when it cannot tell.
    virtual std::optional<SessionFacts> session() const = 0;
    // Reads "id" of one "profiles" row; the number of rows returned. Raises on failure.
    virtual QCoro::Task<int> readOneProfile() = 0;
};

struct DiagnosticLimits {
    std::chrono::milliseconds backendStep{4000};
    std::chrono::milliseconds internetCap{4000};
    std::chrono::milliseconds databaseCap{4000};
    std::chrono::milliseconds probeStep{3000};
};

struct AppVersionFacts {
    QString name;
    QString packageName;
    QString version;
    QString buildNumber;
};

// Health checks, the connectivity probe, build facts and the clipboard summary. Never raises.
class DeveloperDiagnosticService {
public:
    // Raises when the lookup fails.
    using VersionLookup = std::function<AppVersionFacts()>;

    explicit DeveloperDiagnosticService(std::shared_ptr<DiagnosticSources> sources,
                                        DiagnosticLimits limits = {}, VersionLookup lookup = {});

    QCoro::Task<SystemHealthSnapshot> runSystemHealthChecks();
    QCoro::Task<ConnectivityDiagnosticReport> runConnectivityDiagnostics();
    EnvironmentMetadata getEnvironmentMetadata() const;
    QString generateSanitizedDiagnosticSummary() const;

    // "<scheme>://<host>[:port]/generate_204" of the first reachability endpoint.
    static QString probeUrl();
    // Name and package from the application, version and build split from PAGORA_VERSION.
    static AppVersionFacts buildVersionFacts();
    // "windows" on Windows, else QSysInfo::kernelType().
    static QString platformName();

private:
    QCoro::Task<SubsystemHealthCheck> checkInternetReachability();
    QCoro::Task<SubsystemHealthCheck> checkSupabaseReachability();
    SubsystemHealthCheck checkAuthSession() const;
    QCoro::Task<SubsystemHealthCheck> checkDatabaseRead();
    SubsystemHealthCheck checkPushNotification() const;

    std::shared_ptr<DiagnosticSources> m_sources;
    DiagnosticLimits m_limits;
    VersionLookup m_lookup;
};
