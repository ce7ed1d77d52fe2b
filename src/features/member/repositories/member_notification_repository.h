#pragma once

#include "features/member/models/member_notification.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace pagora::backend {
class SupabaseClient;
}

// The member's own notification rows and preferences.
class IMemberNotificationRepository {
public:
    virtual ~IMemberNotificationRepository() = default;
    // Newest first; at most `limit` rows when given. Raises "Failed to fetch notifications: " + cause.
    virtual QCoro::Task<QList<MemberNotification>> fetchNotifications(QString memberId,
                                                                      std::optional<int> limit = 50) = 0;
    // 0 on any failure.
    virtual QCoro::Task<int> fetchUnreadCount(QString memberId) = 0;
    // Raises "Failed to update notification: " + cause.
    virtual QCoro::Task<void> markAsRead(QString notificationId) = 0;
    // Raises "Failed to mark all as read: " + cause; nothing without a member.
    virtual QCoro::Task<void> markAllAsRead(QString memberId) = 0;
    // All flags on when no row is stored or the read fails.
    virtual QCoro::Task<MemberNotificationPreferences> fetchPreferences(QString memberId) = 0;
    // Raises "Failed to save notification preferences: " + cause.
    virtual QCoro::Task<void> savePreferences(MemberNotificationPreferences preferences) = 0;
    // The client whose realtime service carries the live feed; none: the feed is one plain read.
    virtual pagora::backend::SupabaseClient *realtimeClient() const { return nullptr; }
};

class MemberNotificationRepository : public IMemberNotificationRepository {
public:
    explicit MemberNotificationRepository(pagora::backend::SupabaseClient *client) : m_client(client) {}

    QCoro::Task<QList<MemberNotification>> fetchNotifications(QString memberId,
                                                              std::optional<int> limit) override;
    QCoro::Task<int> fetchUnreadCount(QString memberId) override;
    QCoro::Task<void> markAsRead(QString notificationId) override;
    QCoro::Task<void> markAllAsRead(QString memberId) override;
    QCoro::Task<MemberNotificationPreferences> fetchPreferences(QString memberId) override;
    QCoro::Task<void> savePreferences(MemberNotificationPreferences preferences) override;

    pagora::backend::SupabaseClient *realtimeClient() const override { return m_client; }

private:
    pagora::backend::SupabaseClient *m_client;
};
