#pragma once

#include "backend_client/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

using pagora::backend::OrderedJson;

// One member notification as the administrators' feed shows it.
struct AdminNotificationFeedItem {
    QString id;
    QString recipientName = QStringLiteral("Member");
    QString recipientRole = QStringLiteral("STUDENT");
    QString recipientLibraryId;
    QString type = QStringLiteral("GENERAL");
    QString title;
    QString message;
    bool isRead = false;
    std::optional<QDateTime> readAt;          // local time
    OrderedJson data = OrderedJson::object(); // keys in the server's order
    QDateTime createdAt;                      // local time
    QString deliveryStatus = QStringLiteral("IN_APP_DELIVERED");

    bool isAnnouncement() const;

    // A row of the feed procedure. Throws pagora::Exception when `id` or `user_id` is no text or
    // a known column holds the wrong type.
    static AdminNotificationFeedItem fromJson(const OrderedJson &row);
    // A row of the direct query: the recipient from the embedded "profiles" object; no read time,
    // no data, always delivered in-app.
    static AdminNotificationFeedItem fromFallbackJson(const OrderedJson &row);

    bool operator==(const AdminNotificationFeedItem &) const = default;
};

struct AdminNotificationMetrics {
    int totalNotifications = 0;
    int todayNotifications = 0;
    int unreadNotifications = 0;
    int totalAnnouncements = 0;

    // Throws pagora::Exception when a counter is present but not a number.
    static AdminNotificationMetrics fromJson(const QJsonObject &json);
    bool operator==(const AdminNotificationMetrics &) const = default;
};

// What AdminNotificationFilter::copyWith replaces besides the page.
struct AdminNotificationFilterChanges {
    std::optional<QString> searchQuery;
    std::optional<QString> typeFilter;
    std::optional<QString> roleFilter;
    std::optional<bool> isReadFilter;
    bool clearType = false;
    bool clearRole = false;
    bool clearIsRead = false;
};

// The feed query.
struct AdminNotificationFilter {
    static constexpr int pageSize = 20;

    QString searchQuery;               // as typed; trimmed before use
    std::optional<QString> typeFilter; // none: every type
    std::optional<QString> roleFilter; // "STUDENT", "FACULTY"; none: both
    std::optional<bool> isReadFilter;  // false: unread only; true: read only
    int page = 0;                      // zero-based
    int limit = pageSize;

    // The page is always given; limit is always 20.
    AdminNotificationFilter copyWith(int newPage, const AdminNotificationFilterChanges &changes = {}) const;

    bool operator==(const AdminNotificationFilter &) const = default;
};

enum class AnnouncementAudience { allStudents, allFaculty, allMembers, singleUser };
enum class AnnouncementChannel { inAppOnly, pushOnly, both };

// In menu order.
QList<AnnouncementAudience> announcementAudiences();
QList<AnnouncementChannel> announcementChannels();
QString wireValue(AnnouncementAudience audience);
QString wireValue(AnnouncementChannel channel);
QString menuLabel(AnnouncementAudience audience);
QString menuLabel(AnnouncementChannel channel);

// The data map as the details dialog writes it: {key: value, ...}, nested objects alike, lists in
// brackets, texts without quotes, keys in their stored order.
QString notificationMetadataText(const OrderedJson &value);

// "Broadcast sent to N member(s)!": no plural ending for exactly one.
QString broadcastSentText(qint64 count);
