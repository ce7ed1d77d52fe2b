#pragma once

#include "core/maintenance/maintenance_repository.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <state/state.h>

inline const auto maintenanceRepositoryProvider =
    pagora::state::Provider<std::shared_ptr<MaintenanceRepository>>(
        [](const pagora::state::Ref &ref) { return MaintenanceRepository::forClient(ref); });

// The one status fetch that concurrent checks share.
class MaintenanceCheck : public QObject {
    Q_OBJECT
public:
    bool done = false;
signals:
    void finished();
};

struct MaintenanceCheckTiming {
    std::chrono::milliseconds period{60000};
    std::chrono::milliseconds minimumGap{15000};
    std::function<QDateTime()> clock = {}; // empty: the local clock
};

// The effective status: fetched at build, every period while held (checks within 15 s of the
// last one are skipped unless forced) and when the application resumes.
class EffectiveMaintenanceStatusNotifier : public pagora::state::AsyncNotifier<MaintenanceStatusPtr> {
public:
    using Timing = MaintenanceCheckTiming;

    explicit EffectiveMaintenanceStatusNotifier(Timing timing = {});
    QCoro::Task<MaintenanceStatusPtr> build() override;

    QCoro::Task<void> checkStatus(bool force = false);
    QCoro::Task<void> refresh(bool showLoading = false);

private:
    QDateTime now() const { return m_timing.clock ? m_timing.clock() : QDateTime::currentDateTime(); }

    Timing m_timing;
    QTimer m_timer;
    std::optional<QDateTime> m_lastCheck;
    std::shared_ptr<MaintenanceCheck> m_inFlight;
    QMetaObject::Connection m_lifecycle;
};

inline const auto effectiveMaintenanceStatusProvider =
    pagora::state::AsyncNotifierProvider<EffectiveMaintenanceStatusNotifier>(
        [] { return std::make_shared<EffectiveMaintenanceStatusNotifier>(); });

// The editable configuration of the maintenance editor.
class MaintenanceConfigNotifier : public pagora::state::AsyncNotifier<MaintenanceConfig> {
public:
    QCoro::Task<MaintenanceConfig> build() override;
    // Writes the row ("updated_by": the acting user's id, when given), publishes the
    // configuration as given and invalidates the effective status. Raises on failure; nothing
    // changes then.
    QCoro::Task<void> saveConfig(MaintenanceConfig config, std::optional<QString> actingUserId);
};

inline const auto maintenanceConfigProvider = pagora::state::AsyncNotifierProvider<MaintenanceConfigNotifier>(
    [] { return std::make_shared<MaintenanceConfigNotifier>(); });
