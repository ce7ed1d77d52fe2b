#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

enum class VeskoNotificationType { success, error, warning, info };

struct VeskoNotificationItem {
    QString id; // "notif_<counter>_<ms since epoch>"
    QString message;
    VeskoNotificationType type = VeskoNotificationType::info;
    std::chrono::milliseconds duration{3000};
};
Q_DECLARE_METATYPE(VeskoNotificationItem)

// The process-wide source of in-app notices. Listeners connect to itemEmitted; items
// reach the listeners connected at emission, shortly after (queued), never replayed.
class VeskoNotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds successDuration{3000};
    static constexpr std::chrono::milliseconds errorDuration{5000};
    static constexpr std::chrono::milliseconds warningDuration{4000};
    static constexpr std::chrono::milliseconds infoDuration{3000};
    // The same text again within this window is dropped.
    static constexpr std::chrono::milliseconds duplicateWindow{800};

    static VeskoNotificationService &instance();

    void showSuccess(const QString &message)
    {
        emitNotice(message, VeskoNotificationType::success, successDuration);
    }
    void showError(const QString &message)
    {
        emitNotice(message, VeskoNotificationType::error, errorDuration);
    }
    void showWarning(const QString &message)
    {
        emitNotice(message, VeskoNotificationType::warning, warningDuration);
    }
    void showInfo(const QString &message) { emitNotice(message, VeskoNotificationType::info, infoDuration); }

    // Returns false when the notice was dropped as a repeat.
    bool emitNotice(const QString &message, VeskoNotificationType type, std::chrono::milliseconds duration);

    // Tests: replace the clock (local time) and forget the last emission.
    void setClockForTesting(std::function<QDateTime()> clock);
    void resetForTesting();

signals:
    void itemEmitted(const VeskoNotificationItem &item);

private:
    VeskoNotificationService();

    std::function<QDateTime()> m_clock;
    int m_counter = 0;
    QString m_lastMessage;
    QDateTime m_lastTime;
};

// What the rest of the module calls.
namespace VeskoNotification {
inline void success(const QString &message)
{
    VeskoNotificationService::instance().showSuccess(message);
}
inline void error(const QString &message)
{
    VeskoNotificationService::instance().showError(message);
}
inline void warning(const QString &message)
{
    VeskoNotificationService::instance().showWarning(message);
}
inline void info(const QString &message)
{
    VeskoNotificationService::instance().showInfo(message);
}
} // namespace VeskoNotification
