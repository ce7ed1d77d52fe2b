/*
 * Serves the administrators' notification screens from two sources, a database procedure and
 * direct table queries. The first attempt's outcome is kept in an optional or a flag, and the
 * table path starts only when that shows no usable answer. Feed, deletion and announcement rethrow
 * a failure of the second attempt with their own prefix and the text from causeOf(), while the
 * metrics settle for defaults. After the procedure has accepted an announcement for one user, a
 * push may follow through the injected invoker, and its failure does not change the result.
 */
#include "features/admin/repositories/admin_notification_repository.h"

#include "async/exception.h"
#include "backend_client/client.h"

#include <QJsonArray>

using pagora::backend::Count;
using pagora::backend::QueryResult;
using pagora::backend::SupabaseClient;

namespace {

// A free coroutine with by-value arguments: name and body live in its own frame until the call
// ends. The default invoker only returns this task, so no lambda capture has to survive a
// suspension.
QCoro::Task<void> invokeThroughClient(SupabaseClient *client, QString name, QJsonObject body)
{
    pagora::backend::InvokeOptions options;
    co_await client->functions().invoke(std::move(name), QJsonValue(std::move(body)), options);
}

// Only an absent optional becomes JSON null; an empty string stays a string.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The needle must already be lower case, since only the haystack is folded here: "Overdue"
// contains "due", but a needle "Due" would never match.
bool containsFolded(const QString &haystack, const QString &needle)
{
    return haystack.toLower().contains(needle);
}

} // namespace

AdminNotificationRepository::AdminNotificationRepository(SupabaseClient *client, FunctionInvoker invoker)
    : m_client(client), m_invoke(std::move(invoker))
{
    // The closure captures the client pointer and not this, so it holds no reference to the
    // repository; the client has to outlive both.
    if (!m_invoke)
        m_invoke = [client](QString name, QJsonObject body) {
            return invokeThroughClient(client, std::move(name), std::move(body));
        };
}

// Removing the prefix keeps the joined messages readable: "Exception: timeout" becomes "timeout",
// and the feed then reports "Failed to load notifications: timeout".
QString AdminNotificationRepository::causeOf(const std::exception &e)
{
    return pagora::stripExceptionPrefix(pagora::errorText(e));
}

QCoro::Task<QList<AdminNotificationFeedItem>>
AdminNotificationRepository::fetchNotificationsFeed(AdminNotificationFilter filter)
{
    std::optional<QList<AdminNotificationFeedItem>> page = co_await feedFromProcedure(filter);
    // An empty list is a valid answer and ends the call here; only nullopt leads to the table.
    if (page)
        co_return *page;
    // The cause is copied as text because e does not outlive its handler; the prefixed exception
    // is then thrown after the try block.
    std::optional<QString> failure;
    QList<AdminNotificationFeedItem> items;
    try {
        items = co_await feedFromTable(filter);
    } catch (const std::exception &e) {
        failure = causeOf(e);
    }
    if (failure)
        throw pagora::Exception(QStringLiteral("Failed to load notifications: ") + *failure);
    co_return items;
}

// Returns nullopt when the procedure gave no usable page, which tells fetchNotificationsFeed() to
// read the table. Nothing thrown inside the try block gets out, so a failure here stays invisible
// to the caller.
QCoro::Task<std::optional<QList<AdminNotificationFeedItem>>>
AdminNotificationRepository::feedFromProcedure(AdminNotificationFilter filter)
{
    const QString search = filter.searchQuery.trimmed();
    QJsonObject params{
        {QStringLiteral("p_type_filter"), orNull(filter.typeFilter)},
        {QStringLiteral("p_search_query"),
         search.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(search)},
        {QStringLiteral("p_role_filter"), orNull(filter.roleFilter)},
        {QStringLiteral("p_is_read_filter"),
         filter.isReadFilter ? QJsonValue(*filter.isReadFilter) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("p_limit"), filter.limit},
        {QStringLiteral("p_offset"), filter.page * AdminNotificationFilter::pageSize},
    };
    std::optional<QList<AdminNotificationFeedItem>> page;
    try {
        const QueryResult result =
            co_await m_client->rpc(QStringLiteral("get_admin_notifications_feed"), params).execute();
        // A null result counts as an empty page. A body that does not parse, or is not an array,
        // leaves page unset and so causes the fallback.
        if (result.isNull()) {
            page = QList<AdminNotificationFeedItem>();
        } else if (const std::optional<OrderedJson> body = pagora::backend::parseOrderedJson(result.body);
                   body && body->is_array()) {
            // Rows are gathered in a local list first, so page is set only once the last row has
            // been decoded.
            QList<AdminNotificationFeedItem> items;
            for (const OrderedJson &row : *body)
                items.append(AdminNotificationFeedItem::fromJson(row));
            page = std::move(items);
        }
    } catch (const std::exception &) {
        page.reset(); // a failed call or a bad row: the table read instead
    }
    co_return page;
}

// Reads one page without the procedure. Type and read state are filtered by the server, search
// text and role afterwards in memory; errors go up to fetchNotificationsFeed(), which adds the
// prefix.
QCoro::Task<QList<AdminNotificationFeedItem>>
AdminNotificationRepository::feedFromTable(AdminNotificationFilter filter)
{
    // The inner join leaves out notifications without a matching profile, so the recipient columns
    // have a source row.
    auto query = m_client->from(QStringLiteral("notifications"))
                     .select(QStringLiteral("id, user_id, type, title, message, is_read, created_at, "
                                            "profiles!inner(full_name, role, library_id)"));
    if (filter.typeFilter && !filter.typeFilter->isEmpty())
        query.eq(QStringLiteral("type"), *filter.typeFilter);
    if (filter.isReadFilter)
        query.eq(QStringLiteral("is_read"), *filter.isReadFilter);
    // Pages count from 0 and range() includes both ends: with a pageSize of 20, page 2 asks for
    // rows 40 to 59. Widening before the multiplication keeps a large page number from overflowing
    // int.
    const qint64 from = qint64(filter.page) * AdminNotificationFilter::pageSize;
    query.order(QStringLiteral("created_at"), {.ascending = false})
        .range(from, from + AdminNotificationFilter::pageSize - 1);
    const QueryResult result = co_await query.execute();

    QList<AdminNotificationFeedItem> items;
    const std::optional<OrderedJson> body = pagora::backend::parseOrderedJson(result.body);
    if (body && body->is_array())
        for (const OrderedJson &row : *body)
            items.append(AdminNotificationFeedItem::fromFallbackJson(row));

    // Search and role apply to the page read (as the feed always did without its procedure).
    const QString search = filter.searchQuery.trimmed().toLower();
    // Because this runs after the range was cut, a page can come back shorter than pageSize, or
    // empty, while later pages still hold matches.
    if (!search.isEmpty())
        items.removeIf([&search](const AdminNotificationFeedItem &item) {
            return !containsFolded(item.title, search) && !containsFolded(item.message, search) &&
                   !containsFolded(item.recipientName, search) &&
                   !containsFolded(item.recipientLibraryId, search);
        });
    if (filter.roleFilter && !filter.roleFilter->isEmpty()) {
        // Both sides are upper-cased, so a filter of "student" matches a stored "STUDENT".
        const QString role = filter.roleFilter->toUpper();
        items.removeIf(
            [&role](const AdminNotificationFeedItem &item) { return item.recipientRole.toUpper() != role; });
    }
    co_return items;
}

QCoro::Task<AdminNotificationMetrics> AdminNotificationRepository::fetchNotificationMetrics()
{
    std::optional<AdminNotificationMetrics> metrics;
    try {
        const QueryResult result =
            co_await m_client->rpc(QStringLiteral("get_admin_notification_metrics")).execute();
        // A reply that is no object gives default metrics and counts as answered; only an
        // exception leads to counting in the table.
        metrics = result.data.isObject() ? AdminNotificationMetrics::fromJson(result.object())
                                         : AdminNotificationMetrics{};
    } catch (const std::exception &) {
        metrics.reset();
    }
    if (metrics)
        co_return *metrics;
    AdminNotificationMetrics counted;
    try {
        // counted is assigned only if metricsFromTable() completes, so one failing query discards
        // the other counts too and the caller gets no mix of real and missing figures.
        counted = co_await metricsFromTable();
    } catch (const std::exception &) {
        counted = AdminNotificationMetrics{};
    }
    co_return counted;
}

// Counts with three separate requests, awaited in turn, that fetch numbers and no rows. A missing
// count becomes 0, and a failing request raises to fetchNotificationMetrics().
QCoro::Task<AdminNotificationMetrics> AdminNotificationRepository::metricsFromTable()
{
    const pagora::backend::SelectOptions exactHead{.count = Count::exact, .head = true};
    const QString table = QStringLiteral("notifications");
    const QString id = QStringLiteral("id");
    AdminNotificationMetrics m;
    const QueryResult all = co_await m_client->from(table).select(id, exactHead).execute();
    const QueryResult unread =
        co_await m_client->from(table).select(id, exactHead).eq(QStringLiteral("is_read"), false).execute();
    const QueryResult announcements = co_await m_client->from(table)
                                          .select(id, exactHead)
                                          .eq(QStringLiteral("type"), QStringLiteral("ANNOUNCEMENT"))
                                          .execute();
    m.totalNotifications = static_cast<int>(all.count.value_or(0));
    m.unreadNotifications = static_cast<int>(unread.count.value_or(0));
    m.totalAnnouncements = static_cast<int>(announcements.count.value_or(0));
    co_return m;
}

QCoro::Task<void> AdminNotificationRepository::deleteNotification(QString id)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_notification_id"), id);
    // co_await is not allowed inside a catch handler, so the flag carries the outcome to the
    // fallback after it.
    bool done = false;
    try {
        co_await m_client->rpc(QStringLiteral("delete_admin_notification"), params).execute();
        done = true;
    } catch (const std::exception &) {
        done = false;
    }
    if (done)
        co_return;
    std::optional<QString> failure;
    try {
        co_await m_client->from(QStringLiteral("notifications"))
            .delete_()
            .eq(QStringLiteral("id"), id)
            .execute();
    } catch (const std::exception &e) {
        failure = causeOf(e);
    }
    if (failure)
        throw pagora::Exception(QStringLiteral("Failed to delete notification: ") + *failure);
}

// Tries the procedure, then sendFromTable(). The two are exclusive: once the procedure call
// returns without raising, the table path is not taken, which keeps one announcement from being
// written by both.
QCoro::Task<QJsonObject> AdminNotificationRepository::sendAnnouncement(AnnouncementAudience audience,
                                                                       AnnouncementChannel channel,
                                                                       QString idempotencyKey, QString title,
                                                                       QString message,
                                                                       std::optional<QString> singleUserId)
{
    const QJsonObject params{
        {QStringLiteral("p_title"), title.trimmed()},
        {QStringLiteral("p_message"), message.trimmed()},
        {QStringLiteral("p_target_audience"), wireValue(audience)},
        {QStringLiteral("p_delivery_channel"), wireValue(channel)},
        {QStringLiteral("p_single_user_id"), orNull(singleUserId)},
        {QStringLiteral("p_idempotency_key"), idempotencyKey},
    };
    std::optional<QJsonObject> sent;
    try {
        const QueryResult result =
            co_await m_client->rpc(QStringLiteral("send_admin_announcement"), params).execute();
        // A reply that is no object still means sent. The empty object keeps the optional engaged,
        // so the fallback does not run.
        sent = result.data.isObject() ? result.object() : QJsonObject();
    } catch (const std::exception &) {
        sent.reset();
    }
    if (sent) {
        // A push needs both a channel beyond in-app and a user id; a group announcement without an
        // id triggers none here. The dispatch is awaited, so the result is returned only after the
        // attempt.
        if (channel != AnnouncementChannel::inAppOnly && singleUserId)
            co_await triggerPushDispatch(*singleUserId, title, message);
        co_return *sent;
    }

    std::optional<QString> failure;
    QJsonObject result;
    try {
        result = co_await sendFromTable(audience, channel, title, message, singleUserId);
    } catch (const std::exception &e) {
        failure = causeOf(e);
    }
    if (failure)
        throw pagora::Exception(QStringLiteral("Failed to send announcement: ") + *failure);
    co_return result;
}

// Does the broadcast from the client: selects the recipients, builds one notification row for each
// and inserts them together. Errors from either request go up to sendAnnouncement().
QCoro::Task<QJsonObject> AdminNotificationRepository::sendFromTable(AnnouncementAudience audience,
                                                                    AnnouncementChannel channel,
                                                                    QString title, QString message,
                                                                    std::optional<QString> singleUserId)
{
    // The conditions are ANDed, so each audience below only narrows the active non-administrators:
    // allStudents asks for is_active true, role not ADMIN and role STUDENT.
    auto query = m_client->from(QStringLiteral("profiles"))
                     .select(QStringLiteral("id, role, is_active"))
                     .eq(QStringLiteral("is_active"), true)
                     .neq(QStringLiteral("role"), QStringLiteral("ADMIN"));
    switch (audience) {
    case AnnouncementAudience::allStudents:
        query.eq(QStringLiteral("role"), QStringLiteral("STUDENT"));
        break;
    case AnnouncementAudience::allFaculty:
        query.eq(QStringLiteral("role"), QStringLiteral("FACULTY"));
        break;
    case AnnouncementAudience::singleUser:
        // The base conditions hold here too: the id of an inactive member or an administrator
        // selects nobody, and no row is written.
        query.eq(QStringLiteral("id"), singleUserId.value_or(QString()));
        break;
    // The base conditions already describe this audience, so nothing is added.
    case AnnouncementAudience::allMembers:
        break;
    }
    const QueryResult recipients = co_await query.execute();

    // One request for every row: the database writes all of them or none, so a failed
    // broadcast can be sent again without doubling the rows of earlier recipients.
    QJsonArray rows;
    const QString trimmedTitle = title.trimmed();
    const QString trimmedMessage = message.trimmed();
    for (const QJsonValue &recipient : recipients.rows()) {
        rows.append(QJsonObject{
            {QStringLiteral("user_id"), recipient.toObject().value(QStringLiteral("id"))},
            {QStringLiteral("type"), QStringLiteral("ANNOUNCEMENT")},
            {QStringLiteral("title"), trimmedTitle},
            {QStringLiteral("message"), trimmedMessage},
            {QStringLiteral("is_read"), false},
        });
    }
    // Without recipients the insert is skipped, and the answer still reports success with a
    // created_count of 0.
    if (!rows.isEmpty())
        co_await m_client->from(QStringLiteral("notifications")).insert(rows).execute();
    co_return QJsonObject{
        {QStringLiteral("success"), true},
        {QStringLiteral("created_count"), rows.size()},
        {QStringLiteral("skipped_count"), 0},
        {QStringLiteral("channel"), wireValue(channel)},
    };
}

QCoro::Task<void> AdminNotificationRepository::triggerPushDispatch(QString userId, QString title,
                                                                   QString body)
{
    const QJsonObject payload{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
        {QStringLiteral("notificationId"), QString()},
    };
    // The invoker is called inside the try block as well, so an exception thrown before it returns
    // a task is swallowed like one raised while awaiting. The catch-all also covers types not
    // derived from std::exception.
    try {
        QCoro::Task<void> call = m_invoke(pushFunction, payload);
        co_await std::move(call);
    } catch (...) {
        // A push that fails leaves the announcement sent.
    }
}
