/*
 * Reads and writes a member's notification rows and preferences row through the client's query
 * builder. The list read and the writes turn a failure into a pagora::Exception made of a fixed
 * prefix and the displayed cause, while the unread count and the preferences read swallow it and
 * return a fallback value. Both mark-read methods share one helper and differ in filter column,
 * unread filter and prefix. No result is kept between calls.
 */
#include "features/member/repositories/member_notification_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"

using pagora::backend::Count;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;
using pagora::backend::SelectOptions;

namespace {

const QString table = QStringLiteral("notifications");

QString cause(const std::exception &e)
{
    return pagora::displayErrorText(e);
}

// Marks read with the time; retried without "read_at" when the table lacks that column.
QCoro::Task<void> markRead(pagora::backend::SupabaseClient *client, QString column, QString value,
                           bool unreadOnly, QString failure)
{
    // Declared outside the try because co_await is not allowed inside a catch handler: the handler
    // only records the text, and the second attempt runs after it.
    QString last;
    try {
        QueryBuilder q = client->from(table);
        q.update(
             QJsonObject{{QStringLiteral("is_read"), true}, {QStringLiteral("read_at"), memberUtcStamp()}})
            .eq(column, value);
        // Leaves rows that are already read out of the update, so they keep their earlier
        // "read_at".
        if (unreadOnly)
            q.eq(QStringLiteral("is_read"), false);
        co_await q.execute();
        co_return;
    } catch (const std::exception &e) {
        last = cause(e);
    }
    // The missing column is recognised by its name in the error text. Any other failure skips the
    // second attempt and goes straight to the throw.
    if (last.contains(QLatin1String("read_at"))) {
        try {
            QueryBuilder q = client->from(table);
            q.update(QJsonObject{{QStringLiteral("is_read"), true}}).eq(column, value);
            if (unreadOnly)
                q.eq(QStringLiteral("is_read"), false);
            co_await q.execute();
            co_return;
        } catch (const std::exception &e) {
            // Replaces the first cause, so the raised text describes the attempt that failed last.
            last = cause(e);
        }
    }
    throw pagora::Exception(failure + last);
}

} // namespace

QCoro::Task<QList<MemberNotification>>
MemberNotificationRepository::fetchNotifications(QString memberId, std::optional<int> limit)
{
    try {
        QueryBuilder q = m_client->from(table);
        q.select(QStringLiteral("*"))
            .eq(QStringLiteral("user_id"), memberId)
            .order(QStringLiteral("created_at"), {.ascending = false});
        if (limit)
            q.limit(*limit);
        const QueryResult result = co_await q.execute();
        QList<MemberNotification> list;
        for (const QJsonValue &row : result.rows())
            list.append(MemberNotification::fromJson(row.toObject()));
        co_return list;
    } catch (const std::exception &e) {
        throw pagora::Exception(QStringLiteral("Failed to fetch notifications: ") + cause(e));
    }
}

QCoro::Task<int> MemberNotificationRepository::fetchUnreadCount(QString memberId)
{
    try {
        QueryBuilder q = m_client->from(table);
        // A head request with an exact count brings back the number without the rows.
        q.select(QStringLiteral("id"), SelectOptions{.count = Count::exact, .head = true})
            .eq(QStringLiteral("user_id"), memberId)
            .eq(QStringLiteral("is_read"), false);
        const QueryResult result = co_await q.execute();
        co_return int(result.count.value_or(0));
    } catch (const std::exception &) {
        co_return 0;
    }
}

QCoro::Task<void> MemberNotificationRepository::markAsRead(QString notificationId)
{
    const QString column = QStringLiteral("id");
    const QString failure = QStringLiteral("Failed to update notification: ");
    // With unreadOnly false the row is matched by id alone, so marking a read row again renews its
    // "read_at".
    co_await markRead(m_client, column, notificationId, false, failure);
}

QCoro::Task<void> MemberNotificationRepository::markAllAsRead(QString memberId)
{
    QString id = memberId;
    // The signed-in user's id wins over the argument; memberId is used only when there is no user
    // or the user's id is empty.
    if (const auto user = m_client->auth().currentUser(); user && !user->id().isEmpty())
        id = user->id();
    // With neither id there is nothing to filter by, so no query is sent.
    if (id.isEmpty())
        co_return;
    const QString column = QStringLiteral("user_id");
    const QString failure = QStringLiteral("Failed to mark all as read: ");
    co_await markRead(m_client, column, id, true, failure);
}

QCoro::Task<MemberNotificationPreferences> MemberNotificationRepository::fetchPreferences(QString memberId)
{
    // The fallback names its member, so it can be edited and handed to savePreferences like a
    // stored row.
    MemberNotificationPreferences defaults;
    defaults.userId = memberId;
    try {
        QueryBuilder q = m_client->from(QStringLiteral("notification_preferences"));
        // maybeSingle accepts zero rows, so a member without a row reaches the isObject test below
        // and gets the defaults.
        q.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), memberId).maybeSingle();
        const QueryResult result = co_await q.execute();
        if (result.data.isObject())
            co_return MemberNotificationPreferences::fromJson(result.object());
    } catch (const std::exception &) {
    }
    co_return defaults;
}

QCoro::Task<void> MemberNotificationRepository::savePreferences(MemberNotificationPreferences preferences)
{
    try {
        QueryBuilder q = m_client->from(QStringLiteral("notification_preferences"));
        // Inserts or updates, so the first save needs no existing row.
        q.upsert(preferences.toJson());
        co_await q.execute();
    } catch (const std::exception &e) {
        throw pagora::Exception(QStringLiteral("Failed to save notification preferences: ") + cause(e));
    }
}
