#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class NotificationCategory { reservation, dueSoon, overdue, clearance, charge, announcement, general };

// One row of "notifications" as the member side reads it.
struct MemberNotification {
    QString id;
    QString userId;
    QString type = QStringLiteral("GENERAL");
    QString title = QStringLiteral("Library Notification");
    QString message;
    bool isRead = false;
    std::optional<QDateTime> readAt; // local time
    QJsonObject data;
    std::optional<QString> dedupKey;
    QDateTime createdAt; // local time

    // Raises pagora::Exception when "id" or "user_id" is not text.
    static MemberNotification fromJson(const QJsonObject &row);
    QJsonObject toJson() const;

    NotificationCategory category() const;
    std::optional<QString> actionLabel() const;
    // data.route when it is text beginning with "/", else the category's page.
    std::optional<QString> targetRoute() const;

    bool operator==(const MemberNotification &) const = default;
};

// The preferences of one member: every flag on when no row is stored.
struct MemberNotificationPreferences {
    QString userId;
    bool pushEnabled = true;
    bool reservationsEnabled = true;
    bool dueDatesEnabled = true;
    bool clearanceChargesEnabled = true;
    bool announcementsEnabled = true;

    // Raises pagora::Exception when "user_id" is not text; a missing flag is on.
    static MemberNotificationPreferences fromJson(const QJsonObject &row);
    // With "updated_at": `now` in UTC ("...Z").
    QJsonObject toJson(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    bool operator==(const MemberNotificationPreferences &) const = default;
};

// A time stamp for the backend: UTC with milliseconds and "Z".
QString memberUtcStamp(const QDateTime &t = QDateTime::currentDateTimeUtc());
