#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class MaintenanceStatusState { inactive, scheduled, active, ended };

namespace MaintenanceStatusStates {
// Lower-cased "scheduled", "active", "ended"; anything else is inactive.
MaintenanceStatusState fromString(const std::optional<QString> &text);
} // namespace MaintenanceStatusStates

namespace MaintenanceDefaults {
inline const QString id = QStringLiteral("global");
inline const QString title = QStringLiteral("We'll Be Back Soon");
inline const QString message = QStringLiteral("We're making improvements to Vesko to provide you with a "
                                              "better library experience. Please check back soon.");
} // namespace MaintenanceDefaults

// The one row of "system_maintenance". Times are held in local time.
struct MaintenanceConfig {
    QString id = MaintenanceDefaults::id;
    bool isEnabled = false;
    QString title = MaintenanceDefaults::title;
    QString message = MaintenanceDefaults::message;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> updatedBy;

    // Throws pagora::Exception for a member of the wrong type.
    static MaintenanceConfig fromJson(const QJsonObject &row);
    // The row to write; "updated_by" only with an acting user.
    QJsonObject toJson(const std::optional<QString> &adminUserId,
                       const QDateTime &now = QDateTime::currentDateTime()) const;
    MaintenanceStatusState computeState(const QDateTime &instant) const;

    struct Changes {
        bool isEnabled = false;
        QString title;
        QString message;
        std::optional<QDateTime> startTime = {};
        std::optional<QDateTime> endTime = {};
        bool clearStartTime = false;
        bool clearEndTime = false;
    };
    MaintenanceConfig copyWith(const Changes &changes) const;

    bool operator==(const MaintenanceConfig &) const = default;
};

// What members see. Compared by identity only (held through a pointer).
struct EffectiveMaintenanceStatus {
    bool isMaintenanceActive = false;
    QString title = MaintenanceDefaults::title;
    QString message = MaintenanceDefaults::message;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<QDateTime> serverTime;

    static EffectiveMaintenanceStatus fromJson(const QJsonObject &result);
    static EffectiveMaintenanceStatus fromConfig(const MaintenanceConfig &config,
                                                 const QDateTime &now = QDateTime::currentDateTime());
};
