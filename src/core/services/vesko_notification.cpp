/*
 * Issues in-app notices through a queued signal and drops quick repeats of the same text. The
 * clock is replaceable so that the repeat window can be tested.
 */
#include "core/services/vesko_notification.h"

#include <QMetaObject>

VeskoNotificationService &VeskoNotificationService::instance()
{
    static VeskoNotificationService *service = new VeskoNotificationService; // lives for the process
    return *service;
}

VeskoNotificationService::VeskoNotificationService() : m_clock([] { return QDateTime::currentDateTime(); })
{
    qRegisterMetaType<VeskoNotificationItem>();
}

bool VeskoNotificationService::emitNotice(const QString &message, VeskoNotificationType type,
                                          std::chrono::milliseconds duration)
{
    const QDateTime now = m_clock();
    // Compares text only, not type, and measures from the last accepted notice: after one at 0 ms,
    // a repeat at 799 is dropped and one at 800 passes. Drops do not extend the window.
    if (message == m_lastMessage && m_lastTime.isValid() && m_lastTime.msecsTo(now) < duplicateWindow.count())
        return false;
    m_lastMessage = message;
    m_lastTime = now;
    ++m_counter;
    VeskoNotificationItem item{QStringLiteral("notif_%1_%2").arg(m_counter).arg(now.toMSecsSinceEpoch()),
                               message, type, duration};
    QMetaObject::invokeMethod(
        this, [this, item] { emit itemEmitted(item); }, Qt::QueuedConnection);
    return true;
}

void VeskoNotificationService::setClockForTesting(std::function<QDateTime()> clock)
{
    // An empty function restores the real clock, since calling an empty std::function throws.
    m_clock =
        clock ? std::move(clock) : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); });
}

void VeskoNotificationService::resetForTesting()
{
    m_lastMessage.clear();
    m_lastTime = {};
}
