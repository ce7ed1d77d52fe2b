/*
 * Reads and writes library sessions and weekly opening schedules through the Supabase client. A
 * change to a schedule or session takes one path: get the signed-in user's id, send the change,
 * then store a row in audit_logs under that id. Reads turn the JSON rows of the reply into model
 * objects, while the metrics come from count-only requests. Two further methods start backend
 * procedures and write no audit row here. Each public method keeps its whole body in a try block,
 * so errors from the sign-in check and the audit insert carry the operation's prefix too.
 */
#include "features/admin/repositories/sessions_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"

#include <QJsonArray>

using pagora::backend::Count;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

namespace {

// The last entry follows the foreign key in created_by_admin_id and embeds that profile's
// full_name under the key "profiles". The rows go straight to LibrarySessionItem::fromJson, so a
// column dropped here no longer reaches the model.
const QString sessionColumns = QStringLiteral("id,\n"
                                              "starts_at,\n"
                                              "ends_at,\n"
                                              "is_regular,\n"
                                              "status,\n"
                                              "created_by_admin_id,\n"
                                              "profiles:created_by_admin_id (full_name)");
// Same embedding of the creator's name as for sessions; these rows feed
// LibraryOpeningSchedule::fromJson.
const QString scheduleColumns = QStringLiteral("id,\n"
                                               "day_of_week,\n"
                                               "opening_time,\n"
                                               "closing_time,\n"
                                               "is_active,\n"
                                               "created_by_admin_id,\n"
                                               "profiles:created_by_admin_id (full_name)");

const QString sessionsTable = QStringLiteral("library_sessions");
const QString schedulesTable = QStringLiteral("library_opening_schedules");

// The error an operation raises for a caught one.
pagora::Exception wrapped(const char *prefix, const std::exception &e)
{
    // Nothing is put between the two parts, so each prefix brings its own ": " at the end.
    return pagora::Exception(QLatin1String(prefix) + pagora::errorText(e));
}

// Runs a query that was built with an exact count and returns that count. The builder is taken by
// value, so the coroutine holds its own while it is suspended.
QCoro::Task<qint64> countOf(QueryBuilder query)
{
    const QueryResult result = co_await query.execute();
    // A missing count is an error, so it can't be shown as a true count of 0.
    if (!result.count)
        throw pagora::Exception(QStringLiteral("The backend sent no row count"));
    const qint64 count = *result.count;
    co_return count;
}

} // namespace

SupabaseSessionsRepository::SupabaseSessionsRepository(pagora::backend::SupabaseClient *client,
                                                       std::function<QDateTime()> clock)
    : m_client(client), m_clock(std::move(clock))
{
}

// Gives the id that goes into created_by_admin_id and the audit rows. It needs a current session
// as well as a user with a non-empty id, and raises otherwise. The writing methods call it before
// they send anything, so without a signed-in user no row is changed and no audit row is written.
QString SupabaseSessionsRepository::signedInUserId() const
{
    const std::optional<pagora::backend::User> user = m_client->auth().currentUser();
    if (!m_client->auth().currentSession() || !user || user->id().isEmpty())
        throw pagora::Exception(QStringLiteral("User not authenticated"));
    return user->id();
}

// Adds one row to audit_logs and lets a failure through to the caller's catch block. The strings
// and details are held by value, so they last across the suspension; `action` and `entityType` are
// bare pointers and must outlive the task, which the string literals passed here do.
QCoro::Task<void> SupabaseSessionsRepository::audit(QString adminId, const char *action,
                                                    const char *entityType, QString entityId,
                                                    QJsonObject details)
{
    QueryBuilder insert = m_client->from(QStringLiteral("audit_logs"));
    insert.insert(QJsonObject{{QStringLiteral("admin_id"), adminId},
                              {QStringLiteral("action"), QLatin1String(action)},
                              {QStringLiteral("entity_type"), QLatin1String(entityType)},
                              {QStringLiteral("entity_id"), entityId},
                              {QStringLiteral("details"), details}});
    co_await insert.execute();
}

QCoro::Task<QList<LibrarySessionItem>> SupabaseSessionsRepository::fetchSessions(SessionFilter filter)
{
    try {
        QueryBuilder query = m_client->from(sessionsTable);
        query.select(sessionColumns);
        // An unset filter adds no condition, so an empty SessionFilter asks for sessions of every
        // status, regular or not.
        if (filter.status)
            query.eq(QStringLiteral("status"), SessionStatuses::toDbString(*filter.status));
        if (filter.isRegular)
            query.eq(QStringLiteral("is_regular"), *filter.isRegular);
        // The descending order decides which rows the limit keeps: with 130 matches, the 100
        // latest starts come back and the 30 earliest are left out.
        query.order(QStringLiteral("starts_at"), {.ascending = false}).limit(100);
        const QueryResult result = co_await query.execute();
        // A reply that is not a JSON array is an error, not an empty list; an empty array gives an
        // empty list.
        if (!result.data.isArray())
            throw pagora::Exception(QStringLiteral("The backend sent no list of sessions"));
        QList<LibrarySessionItem> items;
        for (const QJsonValue &row : result.rows()) {
            // One unreadable row fails the whole fetch, so the caller never gets a list with
            // entries silently missing.
            if (!row.isObject())
                throw pagora::Exception(QStringLiteral("A session row is not an object"));
            items.append(LibrarySessionItem::fromJson(row.toObject()));
        }
        co_return items;
    } catch (const std::exception &e) {
        throw wrapped("Failed to load library sessions: ", e);
    }
}

QCoro::Task<QList<LibraryOpeningSchedule>> SupabaseSessionsRepository::fetchSchedules()
{
    try {
        QueryBuilder query = m_client->from(schedulesTable);
        // The second order only ranks rows that share a day_of_week, so two opening periods on one
        // day come out earliest first.
        query.select(scheduleColumns)
            .order(QStringLiteral("day_of_week"))
            .order(QStringLiteral("opening_time"));
        const QueryResult result = co_await query.execute();
        if (!result.data.isArray())
            throw pagora::Exception(QStringLiteral("The backend sent no list of schedules"));
        QList<LibraryOpeningSchedule> schedules;
        for (const QJsonValue &row : result.rows()) {
            if (!row.isObject())
                throw pagora::Exception(QStringLiteral("A schedule row is not an object"));
            schedules.append(LibraryOpeningSchedule::fromJson(row.toObject()));
        }
        co_return schedules;
    } catch (const std::exception &e) {
        throw wrapped("Failed to load opening schedules: ", e);
    }
}

// Builds four count queries, awaits them one after another and fills the metrics from their
// results. If one of them fails the whole call raises, so partly filled metrics are never
// returned.
QCoro::Task<SessionsMetrics> SupabaseSessionsRepository::fetchSessionsMetrics()
{
    try {
        // Read once, so the bounds of today and the start of "upcoming" rest on the same instant
        // even though the requests go out later.
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
        // The day is cut at local midnight, whatever time zone the clock's value carries. With a
        // local now of 14:30 on 10 May, dayStart is 00:00 on 10 May.
        const QDateTime dayStart(now.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
        const QDateTime dayEnd = dayStart.addSecs(86400);
        // Each call returns a new builder, so the filters added to one count don't end up in
        // another. With head set the backend sends the exact count and no rows.
        auto head = [this] {
            QueryBuilder q = m_client->from(sessionsTable);
            q.select(QStringLiteral("id"), {.count = Count::exact, .head = true});
            return q;
        };
        // Counted by the backend, so every row takes part however many there are.
        QueryBuilder today = head();
        // The lower bound is included and the upper one is not, so a session starting exactly at
        // dayEnd is not counted. Both bounds are sent as UTC text, the form in which
        // createManualSession stores starts_at.
        today.gte(QStringLiteral("starts_at"), SessionTimes::utcText(dayStart))
            .lt(QStringLiteral("starts_at"), SessionTimes::utcText(dayEnd));
        QueryBuilder active = head();
        active.eq(QStringLiteral("status"), QStringLiteral("ACTIVE"));
        QueryBuilder upcoming = head();
        // A planned session whose start has passed, or equals now, is not upcoming. It can still
        // count for today, since that query doesn't look at the status.
        upcoming.eq(QStringLiteral("status"), QStringLiteral("PLANNED"))
            .gt(QStringLiteral("starts_at"), SessionTimes::utcText(now));
        QueryBuilder completed = head();
        completed.eq(QStringLiteral("status"), QStringLiteral("COMPLETED"));

        SessionsMetrics metrics;
        metrics.todaySessions = static_cast<int>(co_await countOf(today));
        metrics.activeSessions = static_cast<int>(co_await countOf(active));
        metrics.upcomingSessions = static_cast<int>(co_await countOf(upcoming));
        metrics.completedSessions = static_cast<int>(co_await countOf(completed));
        co_return metrics;
    } catch (const std::exception &e) {
        throw wrapped("Failed to compute sessions metrics: ", e);
    }
}

// Inserts the schedule and then records it. The times are passed on as the text that came in; this
// method doesn't parse or compare them.
QCoro::Task<void> SupabaseSessionsRepository::createSchedule(int dayOfWeek, QString openingTime,
                                                             QString closingTime, bool isActive)
{
    try {
        const QString userId = signedInUserId();
        QueryBuilder insert = m_client->from(schedulesTable);
        insert.insert(QJsonObject{{QStringLiteral("day_of_week"), dayOfWeek},
                                  {QStringLiteral("opening_time"), openingTime},
                                  {QStringLiteral("closing_time"), closingTime},
                                  {QStringLiteral("is_active"), isActive},
                                  {QStringLiteral("created_by_admin_id"), userId}});
        co_await insert.execute();
        // The insert doesn't ask for the new row's id, so the audit row names the day instead:
        // dayOfWeek 3 gives "DAY_3".
        const QString entityId = QStringLiteral("DAY_") + QString::number(dayOfWeek);
        const QJsonObject details = QJsonObject{{QStringLiteral("day_of_week"), dayOfWeek},
                                                {QStringLiteral("opening_time"), openingTime},
                                                {QStringLiteral("closing_time"), closingTime},
                                                {QStringLiteral("is_active"), isActive}};
        co_await audit(userId, "CREATE_SCHEDULE", "OPENING_SCHEDULE", entityId, details);
    } catch (const std::exception &e) {
        throw wrapped("Failed to create opening schedule: ", e);
    }
}

QCoro::Task<void> SupabaseSessionsRepository::updateSchedule(QString id, int dayOfWeek, QString openingTime,
                                                             QString closingTime, bool isActive)
{
    try {
        const QString userId = signedInUserId();
        // The creator is not among the values, so created_by_admin_id keeps the admin who made the
        // schedule, while the audit row names the one who changed it. The same object serves as
        // the audit details, which keeps the two equal.
        const QJsonObject values{{QStringLiteral("day_of_week"), dayOfWeek},
                                 {QStringLiteral("opening_time"), openingTime},
                                 {QStringLiteral("closing_time"), closingTime},
                                 {QStringLiteral("is_active"), isActive}};
        QueryBuilder update = m_client->from(schedulesTable);
        // Asking for the id makes the backend send back the rows it changed. Without the select
        // the reply would hold no rows, and the check below would report each update as not found.
        update.update(values).eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
        const QueryResult result = co_await update.execute();
        // An id that matched no row changed nothing: no audit row claims it did.
        if (result.rows().isEmpty())
            throw pagora::Exception(QStringLiteral("Opening schedule not found."));
        const QString entityId = id;
        const QJsonObject details = values;
        co_await audit(userId, "UPDATE_SCHEDULE", "OPENING_SCHEDULE", entityId, details);
    } catch (const std::exception &e) {
        throw wrapped("Failed to update opening schedule: ", e);
    }
}

QCoro::Task<void> SupabaseSessionsRepository::deleteSchedule(QString id)
{
    try {
        const QString userId = signedInUserId();
        QueryBuilder remove = m_client->from(schedulesTable);
        remove.delete_().eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
        const QueryResult result = co_await remove.execute();
        // Unlike an update, a delete that matches no row ends quietly: deleting the same id twice
        // is no error, and the second call writes no audit row.
        if (result.rows().isEmpty())
            co_return;
        const QString entityId = id;
        const QJsonObject details = QJsonObject{{QStringLiteral("deleted_id"), id}};
        co_await audit(userId, "DELETE_SCHEDULE", "OPENING_SCHEDULE", entityId, details);
    } catch (const std::exception &e) {
        throw wrapped("Failed to delete opening schedule: ", e);
    }
}

// Adds a one-off session, marked as such by is_regular being false, and then records it.
QCoro::Task<void> SupabaseSessionsRepository::createManualSession(QDateTime startsAt, QDateTime endsAt,
                                                                  SessionStatus status)
{
    try {
        const QString userId = signedInUserId();
        // Compares instants, so the two values may be in different time zones. Equal times are
        // refused too: 09:00 to 09:00 raises before any request is sent.
        if (!(endsAt > startsAt))
            throw pagora::Exception(QStringLiteral("Closing/end time must be strictly after starting time"));
        const QString statusText = SessionStatuses::toDbString(status);
        QueryBuilder insert = m_client->from(sessionsTable);
        // The table gets UTC text, while the audit details below hold the same instants as local
        // text; the two can differ by the zone's offset for one session.
        insert.insert(QJsonObject{{QStringLiteral("starts_at"), SessionTimes::utcText(startsAt)},
                                  {QStringLiteral("ends_at"), SessionTimes::utcText(endsAt)},
                                  {QStringLiteral("is_regular"), false},
                                  {QStringLiteral("status"), statusText},
                                  {QStringLiteral("created_by_admin_id"), userId}});
        co_await insert.execute();
        // The new row's id is not fetched, so all manual sessions share this entity id and are
        // told apart by the times in the details.
        const QString entityId = QStringLiteral("MANUAL");
        const QJsonObject details =
            QJsonObject{{QStringLiteral("starts_at"), SessionTimes::localText(startsAt)},
                        {QStringLiteral("ends_at"), SessionTimes::localText(endsAt)},
                        {QStringLiteral("status"), statusText}};
        co_await audit(userId, "CREATE_MANUAL_SESSION", "LIBRARY_SESSION", entityId, details);
    } catch (const std::exception &e) {
        throw wrapped("Failed to create manual session: ", e);
    }
}

// Sets the status without looking at the current one, so this method itself enforces no order of
// states. An id that matches no row raises and leaves no audit row.
QCoro::Task<void> SupabaseSessionsRepository::updateSessionStatus(QString id, SessionStatus status)
{
    try {
        const QString userId = signedInUserId();
        const QString statusText = SessionStatuses::toDbString(status);
        QueryBuilder update = m_client->from(sessionsTable);
        update.update(QJsonObject{{QStringLiteral("status"), statusText}})
            .eq(QStringLiteral("id"), id)
            .select(QStringLiteral("id"));
        const QueryResult result = co_await update.execute();
        if (result.rows().isEmpty())
            throw pagora::Exception(QStringLiteral("Library session not found."));
        const QString entityId = id;
        const QJsonObject details = QJsonObject{{QStringLiteral("new_status"), statusText}};
        co_await audit(userId, "UPDATE_SESSION_STATUS", "LIBRARY_SESSION", entityId, details);
    } catch (const std::exception &e) {
        throw wrapped("Failed to update session status: ", e);
    }
}

QCoro::Task<void> SupabaseSessionsRepository::deleteSession(QString id)
{
    try {
        const QString userId = signedInUserId();
        QueryBuilder remove = m_client->from(sessionsTable);
        // The returned ids are what tells a real deletion from an id that matched nothing.
        remove.delete_().eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
        const QueryResult result = co_await remove.execute();
        if (result.rows().isEmpty())
            co_return;
        const QString entityId = id;
        const QJsonObject details = QJsonObject{{QStringLiteral("deleted_id"), id}};
        co_await audit(userId, "DELETE_SESSION", "LIBRARY_SESSION", entityId, details);
    } catch (const std::exception &e) {
        throw wrapped("Failed to delete session: ", e);
    }
}

// Checks the range and leaves the creation of sessions to a backend procedure, whose reply is not
// read. It neither asks for the signed-in user nor writes an audit row.
QCoro::Task<void> SupabaseSessionsRepository::generateUpcomingSessions(int daysAhead)
{
    try {
        // Both ends are allowed: 1 and 90 pass, 0 and 91 raise without a request.
        if (daysAhead < 1 || daysAhead > 90)
            throw pagora::Exception(QStringLiteral("Days ahead must be between 1 and 90"));
        QueryBuilder call = m_client->rpc(QStringLiteral("generate_upcoming_library_sessions"),
                                          QJsonObject{{QStringLiteral("p_days_ahead"), daysAhead}});
        co_await call.execute();
    } catch (const std::exception &e) {
        throw wrapped("Failed to generate upcoming sessions: ", e);
    }
}

// Starts the backend procedure without parameters and ignores its reply, so callers learn that it
// ran but not how many reservations it changed.
QCoro::Task<void> SupabaseSessionsRepository::expireReservations()
{
    try {
        QueryBuilder call = m_client->rpc(QStringLiteral("expire_reservations"));
        co_await call.execute();
    } catch (const std::exception &e) {
        throw wrapped("Failed to execute reservation expiry: ", e);
    }
}
