#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

enum class SessionStatus { planned, active, completed, unknown };

namespace SessionStatuses {
// Upper-cased (not trimmed) "PLANNED", "ACTIVE", "COMPLETED"; anything else, and none, is unknown.
SessionStatus fromDbString(const std::optional<QString> &text);
// The text of every write and filter; unknown is written as "PLANNED".
QString toDbString(SessionStatus status);
} // namespace SessionStatuses

// One dated library session ("library_sessions" row); times in local time.
struct LibrarySessionItem {
    QString id;
    QDateTime startsAt;
    QDateTime endsAt;
    bool isRegular = true;
    SessionStatus status = SessionStatus::unknown;
    std::optional<QString> createdByName;

    // Strict: throws pagora::Exception for a missing or mistyped member or an unreadable instant.
    static LibrarySessionItem fromJson(const QJsonObject &row);
    // Starts on the local date of `now`.
    bool isToday(const QDateTime &now = QDateTime::currentDateTime()) const;

    bool operator==(const LibrarySessionItem &) const = default;
};

// One weekly opening span ("library_opening_schedules" row); times as stored ("HH:MM:SS").
struct LibraryOpeningSchedule {
    QString id;
    int dayOfWeek = 1;
    QString openingTime;
    QString closingTime;
    bool isActive = true;

    // Strict in the same way as LibrarySessionItem::fromJson.
    static LibraryOpeningSchedule fromJson(const QJsonObject &row);
    // "Monday".."Sunday" for 1..7, else "Day <n>".
    static QString dayName(int day);
    // "Mon".."Sun" for 1..7, else the number alone.
    static QString shortDayName(int day);
    QString dayName() const { return dayName(dayOfWeek); }
    QString shortDayName() const { return shortDayName(dayOfWeek); }

    bool operator==(const LibraryOpeningSchedule &) const = default;
};

// The query of the staff session list. No equality of its own: every new filter is a change.
struct SessionFilter {
    std::optional<SessionStatus> status;
    std::optional<bool> isRegular;

    // A field whose function is given takes its result (none clears it); the others stay.
    SessionFilter copyWith(std::function<std::optional<SessionStatus>()> newStatus = {},
                           std::function<std::optional<bool>()> newIsRegular = {}) const;
};

// The four counters of the sessions screen.
struct SessionsMetrics {
    int todaySessions = 0;
    int activeSessions = 0;
    int upcomingSessions = 0;
    int completedSessions = 0;

    bool operator==(const SessionsMetrics &) const = default;
};

namespace SessionTimes {
// "YYYY-MM-DDTHH:MM:SS.mmmZ" of the instant in UTC.
QString utcText(const QDateTime &time);
// The local date and time in the same form without a zone.
QString localText(const QDateTime &time);
} // namespace SessionTimes
