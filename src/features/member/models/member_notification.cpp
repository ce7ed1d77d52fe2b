/*
 * Turns backend rows into notifications and preferences and back, and derives from a
 * notification's type what the member can do with it. Reading is strict about the ids and lenient
 * about the rest: a missing or mistyped optional field gets a default and does not fail the row.
 * Times are held in local time and written as UTC through memberUtcStamp. The action label and the
 * fallback route both build on category(), so a change to its matching moves both.
 */
#include "features/member/models/member_notification.h"

#include "async/exception.h"

namespace {

// Gives nullopt for JSON null, a non-string or text that is not an ISO date, so callers treat all
// three as no time. The conversion keeps the instant and changes only its zone: 10:00Z becomes
// 15:30 on a machine set to India.
std::optional<QDateTime> parseTime(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toLocalTime();
}

QString textOr(const QJsonValue &v, const QString &fallback)
{
    return v.isString() ? v.toString() : fallback;
}

// Only a real JSON boolean is taken, so null, 0 or the text "false" all count as on.
bool flag(const QJsonObject &row, const char *key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : true;
}

} // namespace

QString memberUtcStamp(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

MemberNotification MemberNotification::fromJson(const QJsonObject &row)
{
    // Checked before anything is built, since toString() would turn a number or null into an empty
    // id without complaint.
    if (!row.value(QStringLiteral("id")).isString() || !row.value(QStringLiteral("user_id")).isString())
        throw pagora::Exception(QStringLiteral("Notification row without text id or user_id"));
    MemberNotification n;
    n.id = row.value(QStringLiteral("id")).toString();
    n.userId = row.value(QStringLiteral("user_id")).toString();
    n.type = textOr(row.value(QStringLiteral("type")), QStringLiteral("GENERAL"));
    n.title = textOr(row.value(QStringLiteral("title")), QStringLiteral("Library Notification"));
    n.message = textOr(row.value(QStringLiteral("message")), QString());
    // A missing or non-boolean value means unread.
    n.isRead = row.value(QStringLiteral("is_read")).toBool(false);
    n.readAt = parseTime(row.value(QStringLiteral("read_at")));
    n.data = row.value(QStringLiteral("data")).toObject();
    // An absent key stays nullopt, which toJson writes back as null; an empty string is kept as a
    // key.
    if (row.value(QStringLiteral("dedup_key")).isString())
        n.dedupKey = row.value(QStringLiteral("dedup_key")).toString();
    // A row without a readable time is stamped with the moment of parsing, so parsing it twice can
    // give two unequal objects.
    n.createdAt = parseTime(row.value(QStringLiteral("created_at"))).value_or(QDateTime::currentDateTime());
    return n;
}

QJsonObject MemberNotification::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("user_id"), userId);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("is_read"), isRead);
    o.insert(QStringLiteral("read_at"), readAt ? QJsonValue(memberUtcStamp(*readAt)) : QJsonValue());
    o.insert(QStringLiteral("data"), data);
    o.insert(QStringLiteral("dedup_key"), dedupKey ? QJsonValue(*dedupKey) : QJsonValue());
    o.insert(QStringLiteral("created_at"), memberUtcStamp(createdAt));
    return o;
}

// Matching ignores case, and the order of the tests decides types that match more than one. A type
// that matches none is general.
NotificationCategory MemberNotification::category() const
{
    const QString t = type.toUpper();
    // Tested first, so a type such as RESERVATION_DUE is a reservation and not a due date.
    if (t.contains(QLatin1String("RESERVATION")))
        return NotificationCategory::reservation;
    if (t == QLatin1String("OVERDUE"))
        return NotificationCategory::overdue;
    // OVERDUE also contains DUE and would end up here if the exact test above did not come first.
    if (t.contains(QLatin1String("DUE")))
        return NotificationCategory::dueSoon;
    if (t.contains(QLatin1String("CLEARANCE")))
        return NotificationCategory::clearance;
    if (t.contains(QLatin1String("CHARGE")))
        return NotificationCategory::charge;
    if (t.contains(QLatin1String("ANNOUNCEMENT")))
        return NotificationCategory::announcement;
    return NotificationCategory::general;
}

std::optional<QString> MemberNotification::actionLabel() const
{
    switch (category()) {
    case NotificationCategory::reservation:
        // Reservations split further on the type text: reservation_ready gives "Collect at Desk",
        // RESERVATION_EXPIRED gives "View Reservations".
        return type.toUpper().contains(QLatin1String("READY")) ? QStringLiteral("Collect at Desk")
                                                               : QStringLiteral("View Reservations");
    case NotificationCategory::dueSoon:
        return QStringLiteral("Renew Online");
    case NotificationCategory::overdue:
        return QStringLiteral("Return to Desk");
    case NotificationCategory::clearance:
        return QStringLiteral("View Clearance");
    case NotificationCategory::charge:
        return QStringLiteral("View Charges");
    case NotificationCategory::announcement:
    case NotificationCategory::general:
        break;
    }
    return std::nullopt;
}

std::optional<QString> MemberNotification::targetRoute() const
{
    const QJsonValue route = data.value(QStringLiteral("route"));
    // An empty or relative text fails the slash test and falls through to the category's page, as
    // a missing route does: "profile" on a CHARGE row gives /member/profile.
    if (route.isString() && route.toString().startsWith(QLatin1Char('/')))
        return route.toString();
    switch (category()) {
    case NotificationCategory::reservation:
    case NotificationCategory::dueSoon:
    case NotificationCategory::overdue:
        return QStringLiteral("/member/my-books");
    case NotificationCategory::clearance:
    case NotificationCategory::charge:
        return QStringLiteral("/member/profile");
    case NotificationCategory::announcement:
    case NotificationCategory::general:
        break;
    }
    return std::nullopt;
}

MemberNotificationPreferences MemberNotificationPreferences::fromJson(const QJsonObject &row)
{
    if (!row.value(QStringLiteral("user_id")).isString())
        throw pagora::Exception(QStringLiteral("Preferences row without text user_id"));
    MemberNotificationPreferences p;
    p.userId = row.value(QStringLiteral("user_id")).toString();
    p.pushEnabled = flag(row, "push_enabled");
    p.reservationsEnabled = flag(row, "reservations_enabled");
    p.dueDatesEnabled = flag(row, "due_dates_enabled");
    p.clearanceChargesEnabled = flag(row, "clearance_charges_enabled");
    p.announcementsEnabled = flag(row, "announcements_enabled");
    return p;
}

// A caller can pass a fixed now to get a repeatable stamp. fromJson does not read updated_at back.
QJsonObject MemberNotificationPreferences::toJson(const QDateTime &now) const
{
    QJsonObject o;
    o.insert(QStringLiteral("user_id"), userId);
    o.insert(QStringLiteral("push_enabled"), pushEnabled);
    o.insert(QStringLiteral("reservations_enabled"), reservationsEnabled);
    o.insert(QStringLiteral("due_dates_enabled"), dueDatesEnabled);
    o.insert(QStringLiteral("clearance_charges_enabled"), clearanceChargesEnabled);
    o.insert(QStringLiteral("announcements_enabled"), announcementsEnabled);
    o.insert(QStringLiteral("updated_at"), memberUtcStamp(now));
    return o;
}
