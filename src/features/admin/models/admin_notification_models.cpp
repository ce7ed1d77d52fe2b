/*
 * Decodes notification rows and counters for the administrators' feed, derives the next feed
 * query, and supplies the codes and texts for announcements. Both row decoders run the same common
 * step and differ in where the recipient's fields come from. Column access goes through one lookup
 * that treats absent and null alike; the typed readers on top of it decide between a default and
 * an exception. Columns that are checked but not stored still make a malformed row fail.
 */
#include "features/admin/models/admin_notification_models.h"

#include "async/exception.h"

#include <QStringList>
#include <cmath>

namespace {

QString keyName(const char *key)
{
    return QString::fromLatin1(key);
}

// Null when the row is not an object, lacks the key or holds JSON null, so callers need a single
// test. The pointer refers into the row and is valid only while the row lives unchanged.
const OrderedJson *member(const OrderedJson &row, const char *key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The value must already be known to be a string; get_ref throws the JSON library's own error for
// another type, not pagora::Exception.
QString text(const OrderedJson &value)
{
    return QString::fromStdString(value.get_ref<const std::string &>());
}

// Absent, null and non-text all throw. An empty string is accepted.
QString requiredText(const OrderedJson &row, const char *key)
{
    const OrderedJson *v = member(row, key);
    if (!v || !v->is_string())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is missing or not text").arg(keyName(key)));
    return text(*v);
}

// None stands for absent or null, which lets each caller pick its own default with value_or. An
// empty string is a value and does not trigger that default.
std::optional<QString> optionalText(const OrderedJson &row, const char *key)
{
    const OrderedJson *v = member(row, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is not text").arg(keyName(key)));
    return text(*v);
}

// Absent or null reads as false; numbers such as 1 and texts such as "true" throw.
bool optionalBool(const OrderedJson &row, const char *key)
{
    const OrderedJson *v = member(row, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is not a boolean").arg(keyName(key)));
    return v->get<bool>();
}

void requireNumberOrAbsent(const OrderedJson &row, const char *key)
{
    const OrderedJson *v = member(row, key);
    if (v && !v->is_number())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is not a number").arg(keyName(key)));
}

// Any value's text form read as an ISO-8601 instant, in local time; none when unreadable.
std::optional<QDateTime> instant(const OrderedJson &row, const char *key)
{
    const OrderedJson *v = member(row, key);
    if (!v)
        return std::nullopt;
    // A value that is not a string is turned into its JSON text first, so a wrong type ends as an
    // unreadable date and gives none, not an exception.
    const QString form = v->is_string() ? text(*v) : pagora::backend::orderedJsonText(*v);
    const QDateTime parsed = QDateTime::fromString(form, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

// Fields the two decodings share.
void readCommon(AdminNotificationFeedItem &item, const OrderedJson &row)
{
    if (!row.is_object())
        throw pagora::Exception(QStringLiteral("Notification row is not an object"));
    item.id = requiredText(row, "id");
    // Checked for presence and type only; the item has no field for it.
    requiredText(row, "user_id");
    // The fallback is the item's own initial value, so the default type is kept in the struct
    // alone.
    item.type = optionalText(row, "type").value_or(item.type);
    item.title = optionalText(row, "title").value_or(QString());
    item.message = optionalText(row, "message").value_or(QString());
    item.isRead = optionalBool(row, "is_read");
    // Also a type check alone: absent is fine, a value that is not text throws.
    optionalText(row, "dedup_key");
    item.createdAt = instant(row, "created_at").value_or(QDateTime::currentDateTime());
}

// The key names are parameters because the two row shapes name the same three fields differently.
// A missing name or role keeps the item's default, while a missing library id becomes empty.
void readRecipient(AdminNotificationFeedItem &item, const OrderedJson &source, const char *nameKey,
                   const char *roleKey, const char *libraryIdKey)
{
    item.recipientName = optionalText(source, nameKey).value_or(item.recipientName);
    item.recipientRole = optionalText(source, roleKey).value_or(item.recipientRole);
    item.recipientLibraryId = optionalText(source, libraryIdKey).value_or(QString());
}

int wholeNumber(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble())
        throw pagora::Exception(QStringLiteral("Counter \"%1\" is not a number").arg(key));
    return static_cast<int>(std::trunc(v.toDouble()));
}

// Appends to `out` and calls itself for nested values. For example {"a": "x", "b": [1, {"c":
// true}]} becomes {a: x, b: [1, {c: true}]}.
void writeValue(QString &out, const OrderedJson &value)
{
    if (value.is_object()) {
        out += QLatin1Char('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += QString::fromStdString(it.key()) + QStringLiteral(": ");
            writeValue(out, it.value());
        }
        out += QLatin1Char('}');
    } else if (value.is_array()) {
        out += QLatin1Char('[');
        bool first = true;
        for (const OrderedJson &entry : value) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            writeValue(out, entry);
        }
        out += QLatin1Char(']');
    } else if (value.is_string()) {
        // Strings are handled apart from the other scalars because their JSON text would carry
        // quotes and escapes.
        out += text(value);
    } else {
        out += pagora::backend::orderedJsonText(value);
    }
}

} // namespace

// Ignores case, so "announcement" matches as well.
bool AdminNotificationFeedItem::isAnnouncement() const
{
    return type.toUpper() == QLatin1String("ANNOUNCEMENT");
}

AdminNotificationFeedItem AdminNotificationFeedItem::fromJson(const OrderedJson &row)
{
    AdminNotificationFeedItem item;
    readCommon(item, row);
    readRecipient(item, row, "recipient_name", "recipient_role", "recipient_library_id");
    item.deliveryStatus = optionalText(row, "delivery_status").value_or(item.deliveryStatus);
    requireNumberOrAbsent(row, "total_count");
    item.readAt = instant(row, "read_at");
    // Any other kind of value is ignored and leaves the empty object in place.
    if (const OrderedJson *data = member(row, "data"); data && data->is_object())
        item.data = *data;
    return item;
}

AdminNotificationFeedItem AdminNotificationFeedItem::fromFallbackJson(const OrderedJson &row)
{
    AdminNotificationFeedItem item;
    readCommon(item, row);
    const OrderedJson *profile = member(row, "profiles");
    // Without a usable profile an empty object stands in. All three lookups then miss, and the
    // recipient gets the default name and role and an empty library id.
    readRecipient(item, profile && profile->is_object() ? *profile : OrderedJson::object(), "full_name",
                  "role", "library_id");
    item.readAt = instant(row, "read_at");
    if (const OrderedJson *data = member(row, "data"); data && data->is_object())
        item.data = *data;
    return item;
}

AdminNotificationMetrics AdminNotificationMetrics::fromJson(const QJsonObject &json)
{
    AdminNotificationMetrics m;
    m.totalNotifications = wholeNumber(json, QStringLiteral("total_notifications"));
    m.todayNotifications = wholeNumber(json, QStringLiteral("today_notifications"));
    m.unreadNotifications = wholeNumber(json, QStringLiteral("unread_notifications"));
    m.totalAnnouncements = wholeNumber(json, QStringLiteral("total_announcements"));
    // The push counters are not kept, but one that is not a number still makes the whole decoding
    // throw.
    wholeNumber(json, QStringLiteral("push_sent"));
    wholeNumber(json, QStringLiteral("push_failed"));
    return m;
}

// An unset field in `changes` means keep the current value, so removing a filter needs its own
// flag. That flag wins over a value given with it: clearType together with a typeFilter leaves no
// type filter. The search text has no such flag; an empty string replaces it.
AdminNotificationFilter AdminNotificationFilter::copyWith(int newPage,
                                                          const AdminNotificationFilterChanges &changes) const
{
    AdminNotificationFilter f = *this;
    f.page = newPage;
    // Resets the limit even if this filter carried another one.
    f.limit = pageSize;
    if (changes.searchQuery)
        f.searchQuery = *changes.searchQuery;
    if (changes.clearType)
        f.typeFilter.reset();
    else if (changes.typeFilter)
        f.typeFilter = changes.typeFilter;
    if (changes.clearRole)
        f.roleFilter.reset();
    else if (changes.roleFilter)
        f.roleFilter = changes.roleFilter;
    if (changes.clearIsRead)
        f.isReadFilter.reset();
    else if (changes.isReadFilter)
        f.isReadFilter = changes.isReadFilter;
    return f;
}

QList<AnnouncementAudience> announcementAudiences()
{
    return {AnnouncementAudience::allStudents, AnnouncementAudience::allFaculty,
            AnnouncementAudience::allMembers, AnnouncementAudience::singleUser};
}

QList<AnnouncementChannel> announcementChannels()
{
    return {AnnouncementChannel::inAppOnly, AnnouncementChannel::pushOnly, AnnouncementChannel::both};
}

// The switch has no default label, so compilers that warn about unhandled enumerators can point
// out a new audience here. The final return serves values outside the enumeration.
QString wireValue(AnnouncementAudience audience)
{
    switch (audience) {
    case AnnouncementAudience::allStudents:
        return QStringLiteral("ALL_STUDENTS");
    case AnnouncementAudience::allFaculty:
        return QStringLiteral("ALL_FACULTY");
    case AnnouncementAudience::allMembers:
        return QStringLiteral("ALL_MEMBERS");
    case AnnouncementAudience::singleUser:
        return QStringLiteral("SINGLE_USER");
    }
    return {};
}

QString wireValue(AnnouncementChannel channel)
{
    switch (channel) {
    case AnnouncementChannel::inAppOnly:
        return QStringLiteral("IN_APP");
    case AnnouncementChannel::pushOnly:
        return QStringLiteral("PUSH");
    case AnnouncementChannel::both:
        return QStringLiteral("BOTH");
    }
    return {};
}

QString menuLabel(AnnouncementAudience audience)
{
    switch (audience) {
    case AnnouncementAudience::allStudents:
        return QStringLiteral("All Active Students");
    case AnnouncementAudience::allFaculty:
        return QStringLiteral("All Active Faculty");
    case AnnouncementAudience::allMembers:
        return QStringLiteral("All Active Members (Students & Faculty)");
    case AnnouncementAudience::singleUser:
        return QStringLiteral("Specific Member");
    }
    return {};
}

QString menuLabel(AnnouncementChannel channel)
{
    switch (channel) {
    case AnnouncementChannel::inAppOnly:
        return QStringLiteral("In-App Notification Only");
    case AnnouncementChannel::pushOnly:
        return QStringLiteral("Push Notification Only");
    case AnnouncementChannel::both:
        return QStringLiteral("Both In-App & Push");
    }
    return {};
}

QString notificationMetadataText(const OrderedJson &value)
{
    QString out;
    writeValue(out, value);
    return out;
}

// 1 gives "Broadcast sent to 1 member!"; 0 and 2 both take the plural.
QString broadcastSentText(qint64 count)
{
    return QStringLiteral("Broadcast sent to %1 member%2!")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}
