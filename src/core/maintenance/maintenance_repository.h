#pragma once

#include "core/maintenance/maintenance_models.h"

#include <QCoroTask>
#include <QJsonValue>
#include <memory>

namespace pagora::backend {
class SupabaseClient;
}
namespace pagora::state {
class Ref;
}

using MaintenanceStatusPtr = std::shared_ptr<const EffectiveMaintenanceStatus>;

// The backend calls behind the repository.
class MaintenanceBackend {
public:
    virtual ~MaintenanceBackend() = default;
    // "system_maintenance" row with id "global", or none.
    virtual QCoro::Task<std::optional<QJsonObject>> fetchRow() = 0;
    virtual QCoro::Task<void> upsertRow(QJsonObject row) = 0;
    // Result of get_effective_maintenance_status.
    virtual QCoro::Task<QJsonValue> effectiveStatus() = 0;
};

class SupabaseMaintenanceBackend : public MaintenanceBackend {
public:
    explicit SupabaseMaintenanceBackend(pagora::backend::SupabaseClient *client);
    QCoro::Task<std::optional<QJsonObject>> fetchRow() override;
    QCoro::Task<void> upsertRow(QJsonObject row) override;
    QCoro::Task<QJsonValue> effectiveStatus() override;

private:
    pagora::backend::SupabaseClient *m_client;
};

class MaintenanceRepository {
public:
    static inline const QString missingTableMessage = QStringLiteral(
        "Database table \"system_maintenance\" has not been created yet. Please execute the maintenance "
        "mode SQL migration in your Supabase SQL Editor.");

    explicit MaintenanceRepository(std::shared_ptr<MaintenanceBackend> backend);
    // Over the client of supabaseClientProvider (raises while the backend is not initialised).
    static std::shared_ptr<MaintenanceRepository> forClient(const pagora::state::Ref &ref);

    // Never raises: the default configuration when there is no row or the read fails.
    QCoro::Task<MaintenanceConfig> fetchConfig();
    // Raises on failure (a missing table with the message above).
    QCoro::Task<void> updateConfig(MaintenanceConfig config, std::optional<QString> adminUserId);
    // Never raises: the procedure, else the row judged on this clock, else the default status.
    QCoro::Task<MaintenanceStatusPtr> fetchEffectiveStatus();

    // The one default status object (published once; an equal later default is no change).
    static MaintenanceStatusPtr defaultStatus();
    // Whether a refused save means the table does not exist.
    static bool isMissingTable(const std::exception &error);

private:
    std::shared_ptr<MaintenanceBackend> m_backend;
};
