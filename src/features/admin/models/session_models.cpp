/*
 * Reads library sessions and weekly opening schedules from JSON rows and writes times and statuses
 * back as text. Both fromJson methods go through the small readers at the top, which throw through
 * fail() with the record and member named, so no half-filled item is returned. Instants become
 * local time on reading; SessionTimes turns them into text in UTC or local form. Status text is
 * treated more mildly than the other members: an unfamiliar word becomes unknown instead of an
 * error.
 */
#include "features/admin/models/session_models.h"

#include "async/exception.h"

#include <QJsonValue>

namespace {

// An absent key gives an undefined value, which is distinct from JSON null; the readers below test
// for both where a member may be missing.
QJsonValue member(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key));
}

// Being noreturn, it lets the readers use the value right after their check. A missing id reads:
// Library session member "id" is missing or not text.
[[noreturn]] void fail(const char *record, const char *key, const char *what)
{
    throw pagora::Exception(QStringLiteral("%1 member \"%2\" %3")
                                .arg(QLatin1String(record), QLatin1String(key), QLatin1String(what)));
}

// Empty text passes; only the type is checked.
QString requiredText(const QJsonObject &o, const char *record, const char *key)
{
    const QJsonValue v = member(o, key);
    if (!v.isString())
        fail(record, key, "is missing or not text");
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject &o, const char *record, const char *key)
{
    const QJsonValue v = member(o, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        fail(record, key, "is not text");
    return v.toString();
}

bool flagOrTrue(const QJsonObject &o, const char *record, const char *key)
{
    const QJsonValue v = member(o, key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isBool())
        fail(record, key, "is not a truth value");
    return v.toBool();
}

// Text with an offset is converted: "2025-03-15T10:00:00Z" becomes 15:30 at UTC+05:30. Text
// without one is taken as local time already.
QDateTime requiredInstant(const QJsonObject &o, const char *record, const char *key)
{
    const QString text = requiredText(o, record, key);
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        fail(record, key, "is not an ISO-8601 date and time");
    return parsed.toLocalTime();
}

// The creator's name when "profiles" is an object; its full_name must be text or null.
std::optional<QString> creatorName(const QJsonObject &o, const char *record)
{
    const QJsonValue p = member(o, "profiles");
    if (!p.isObject())
        return std::nullopt;
    return optionalText(p.toObject(), record, "full_name");
}

} // namespace

namespace SessionStatuses {

SessionStatus fromDbString(const std::optional<QString> &text)
{
    if (!text)
        return SessionStatus::unknown;
    const QString upper = text->toUpper();
    if (upper == QLatin1String("PLANNED"))
        return SessionStatus::planned;
    if (upper == QLatin1String("ACTIVE"))
        return SessionStatus::active;
    if (upper == QLatin1String("COMPLETED"))
        return SessionStatus::completed;
    return SessionStatus::unknown;
}

QString toDbString(SessionStatus status)
{
    switch (status) {
    case SessionStatus::active:
        return QStringLiteral("ACTIVE");
    case SessionStatus::completed:
        return QStringLiteral("COMPLETED");
    // Unknown shares the planned text, so reading an unfamiliar status and writing it back changes
    // it to "PLANNED".
    case SessionStatus::planned:
    case SessionStatus::unknown:
        break;
    }
    return QStringLiteral("PLANNED");
}

} // namespace SessionStatuses

LibrarySessionItem LibrarySessionItem::fromJson(const QJsonObject &row)
{
    static const char *const record = "Library session";
    LibrarySessionItem item;
    item.id = requiredText(row, record, "id");
    item.startsAt = requiredInstant(row, record, "starts_at");
    item.endsAt = requiredInstant(row, record, "ends_at");
    // Checked for presence and type, then dropped; the item shows the creator by name only.
    requiredText(row, record, "created_by_admin_id");
    item.isRegular = flagOrTrue(row, record, "is_regular");
    item.status = SessionStatuses::fromDbString(optionalText(row, record, "status"));
    item.createdByName = creatorName(row, record);
    return item;
}

bool LibrarySessionItem::isToday(const QDateTime &now) const
{
    // Only the start counts: a session from 23:30 to 01:00 belongs to the first day. Both sides
    // are made local first, since the same instant can have different dates in two zones.
    return startsAt.toLocalTime().date() == now.toLocalTime().date();
}

LibraryOpeningSchedule LibraryOpeningSchedule::fromJson(const QJsonObject &row)
{
    static const char *const record = "Opening schedule";
    LibraryOpeningSchedule schedule;
    schedule.id = requiredText(row, record, "id");
    const QJsonValue day = member(row, "day_of_week");
    // toInt() gives 0 for a number that is not a whole int, so 2.5 is compared with 0 and refused,
    // while 3 equals 3 and passes. The range is not checked: 9 is accepted and dayName shows "Day
    // 9".
    if (!day.isDouble() || day.toDouble() != static_cast<double>(day.toInt()))
        fail(record, "day_of_week", "is missing or not an integer");
    schedule.dayOfWeek = day.toInt();
    schedule.openingTime = requiredText(row, record, "opening_time");
    schedule.closingTime = requiredText(row, record, "closing_time");
    requiredText(row, record, "created_by_admin_id");
    schedule.isActive = flagOrTrue(row, record, "is_active");
    // The name is not kept, but the call still throws when full_name is neither text nor null.
    creatorName(row, record);
    return schedule;
}

QString LibraryOpeningSchedule::dayName(int day)
{
    static const char *const names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    // The range test guards the array access; day 1 maps to index 0.
    if (day >= 1 && day <= 7)
        return QLatin1String(names[day - 1]);
    return QStringLiteral("Day ") + QString::number(day);
}

QString LibraryOpeningSchedule::shortDayName(int day)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (day >= 1 && day <= 7)
        return QLatin1String(names[day - 1]);
    return QString::number(day);
}

SessionFilter SessionFilter::copyWith(std::function<std::optional<SessionStatus>()> newStatus,
                                      std::function<std::optional<bool>()> newIsRegular) const
{
    SessionFilter next = *this;
    // Two levels of empty: no function leaves the status alone, while a function returning none
    // removes it, so the filter then covers every status.
    if (newStatus)
        next.status = newStatus();
    if (newIsRegular)
        next.isRegular = newIsRegular();
    return next;
}

namespace SessionTimes {

QString utcText(const QDateTime &time)
{
    // The conversion has to come before the formatting, because the pattern carries no zone and
    // the 'Z' is simply appended. 10:30 at UTC+05:30 gives "T05:00:00.000Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString localText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace SessionTimes
