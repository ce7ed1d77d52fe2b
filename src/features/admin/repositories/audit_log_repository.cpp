/*
 * Queries the audit trail for the paged list, the export, the filter pick lists and the summary
 * figures. List, export and matching count all pass through applyFilters(), so one filter means
 * the same rows in each. Row bodies go as raw bytes to decodeEntries(), which parses them on a
 * worker thread and turns a reported error back into an exception. The pick lists and the
 * remaining summary queries read the table without the filter.
 */
#include "features/admin/repositories/audit_log_repository.h"

#include "async/exception.h"
#include "backend_client/supabase.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

using pagora::backend::Count;
using pagora::backend::OrderedJson;
using pagora::backend::QueryBuilder;
using pagora::backend::QueryResult;

namespace {

const QString kTable = QStringLiteral("audit_logs");

// Carries the worker's outcome back as plain data. When error is set, entries is empty, so a
// partly decoded list is not handed on.
struct DecodedRows {
    QList<AuditLogEntry> entries;
    std::optional<QString> error;
};

DecodedRows decodeRows(const QByteArray &body)
{
    DecodedRows out;
    const std::optional<OrderedJson> rows = pagora::backend::parseOrderedJson(body);
    if (!rows) {
        // A blank body is taken as no rows, without an error; any other text that does not parse
        // is reported.
        if (!body.trimmed().isEmpty())
            out.error = QStringLiteral("The backend's answer is not JSON");
        return out;
    }
    if (!rows->is_array()) {
        out.error = QStringLiteral("The backend's answer is not a list of rows");
        return out;
    }
    // One row that cannot be decoded fails the whole body: if the third of ten rows throws, the
    // two already read are dropped and only the error text remains.
    try {
        out.entries.reserve(qsizetype(rows->size()));
        for (const OrderedJson &row : *rows)
            out.entries.append(AuditLogEntry::fromJson(row));
    } catch (const std::exception &e) {
        out.entries.clear();
        out.error = pagora::errorText(e);
    }
    return out;
}

int countOf(const QueryResult &r)
{
    return int(r.count.value_or(0));
}

} // namespace

SupabaseAuditLogRepository::SupabaseAuditLogRepository(pagora::backend::SupabaseClient *client,
                                                       std::function<QDateTime()> clock)
    : m_client(client), m_clock(std::move(clock))
{
}

// Adds conditions to the given builder and returns the same one. Absent or empty fields add
// nothing, so a blank filter leaves the query unrestricted.
QueryBuilder &SupabaseAuditLogRepository::applyFilters(QueryBuilder &query, const AuditLogFilter &filter)
{
    // QDateTime values are written as UTC with milliseconds and "Z", so the server reads the
    // workstation's instants whatever its own zone is.
    if (filter.dateFilter.customStart)
        query.gte(QStringLiteral("timestamp"), *filter.dateFilter.customStart);
    if (filter.dateFilter.customEnd)
        query.lte(QStringLiteral("timestamp"), *filter.dateFilter.customEnd);
    if (filter.action && !filter.action->isEmpty())
        query.eq(QStringLiteral("action"), *filter.action);
    if (filter.adminId && !filter.adminId->isEmpty())
        query.eq(QStringLiteral("admin_id"), *filter.adminId);
    const QString search = filter.searchQuery.trimmed();
    if (!search.isEmpty()) {
        // Searching for loan gives the pattern %loan%, matched without regard to case in three
        // columns. Quoting keeps commas and parentheses in the text from being read as or-group
        // syntax.
        const QString pattern =
            pagora::backend::quoteFilterValue(QLatin1Char('%') + search + QLatin1Char('%'));
        // A single arg() call fills all three places in one pass, so a "%1" typed by the user is
        // not expanded again.
        query.or_(QStringLiteral("action.ilike.%1,entity_type.ilike.%1,entity_id.ilike.%1").arg(pattern));
    }
    return query;
}

QCoro::Task<QList<AuditLogEntry>> SupabaseAuditLogRepository::decodeEntries(QByteArray body)
{
    // The lambda captures nothing and receives the bytes as an argument, so the worker touches no
    // repository state. Its error arrives as text and is raised only after the await.
    DecodedRows decoded = co_await QtConcurrent::run([](const QByteArray &b) { return decodeRows(b); }, body);
    if (decoded.error)
        throw pagora::Exception(*decoded.error);
    QList<AuditLogEntry> entries = std::move(decoded.entries);
    co_return entries;
}

QCoro::Task<int> SupabaseAuditLogRepository::countMatching(AuditLogFilter filter)
{
    QueryBuilder count = m_client->from(kTable);
    count.select(QStringLiteral("id"), {Count::exact, true});
    applyFilters(count, filter);
    const QueryResult r = co_await count.execute();
    co_return countOf(r);
}

// Pages count from 1. The total comes from its own request before the rows are read and covers
// every page, not just this one.
QCoro::Task<AuditLogQueryResult> SupabaseAuditLogRepository::fetchAuditLogs(AuditLogFilter filter, int page,
                                                                            int pageSize)
{
    const int total = co_await countMatching(filter);
    QueryBuilder rows = m_client->from(kTable);
    rows.select(selectColumns);
    applyFilters(rows, filter);
    // The id settles ties between equal timestamps; without it their order could differ between
    // requests, and a row could show up on two pages or on none.
    rows.order(QStringLiteral("timestamp"), {.ascending = false})
        .order(QStringLiteral("id"), {.ascending = false});
    // With a pageSize of 25, page 3 asks for rows 50 to 74, both ends included.
    const qint64 from = qint64(pageSize) * (page - 1);
    rows.range(from, from + pageSize - 1);
    const QueryResult r = co_await rows.execute();
    AuditLogQueryResult result;
    result.entries = co_await decodeEntries(r.body);
    result.totalCount = total;
    result.page = page;
    result.pageSize = pageSize;
    co_return result;
}

QCoro::Task<QList<AuditLogEntry>> SupabaseAuditLogRepository::fetchAllMatchingLogs(AuditLogFilter filter)
{
    QueryBuilder rows = m_client->from(kTable);
    rows.select(selectColumns);
    applyFilters(rows, filter);
    rows.order(QStringLiteral("timestamp"), {.ascending = false})
        .order(QStringLiteral("id"), {.ascending = false})
        .limit(exportLimit);
    const QueryResult r = co_await rows.execute();
    QList<AuditLogEntry> entries = co_await decodeEntries(r.body);
    co_return entries;
}

QCoro::Task<QList<AuditActor>> SupabaseAuditLogRepository::fetchAvailableAdmins()
{
    // The limit counts log rows and not administrators: 500 rows written by two people give a list
    // of two.
    const QueryResult r = co_await m_client->from(kTable)
                              .select(QStringLiteral("admin_id,profiles:admin_id(full_name,library_id)"))
                              .limit(pickListLimit)
                              .execute();
    QList<AuditActor> actors;
    QSet<QString> seen;
    for (const QJsonValue &v : r.rows()) {
        const QJsonObject row = v.toObject();
        const QString id = row.value(QLatin1String("admin_id")).toString();
        // Rows without an id are skipped, and the first row seen for an administrator supplies the
        // name and library id.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        AuditActor actor;
        actor.id = id;
        const QJsonObject profile = row.value(QLatin1String("profiles")).toObject();
        const QJsonValue name = profile.value(QLatin1String("full_name"));
        if (name.isString())
            actor.name = name.toString();
        actor.libraryId = profile.value(QLatin1String("library_id")).toString();
        actors.append(actor);
    }
    co_return actors;
}

QCoro::Task<QStringList> SupabaseAuditLogRepository::fetchAvailableActions()
{
    const QueryResult r =
        co_await m_client->from(kTable).select(QStringLiteral("action")).limit(pickListLimit).execute();
    // The set removes repeated codes but has no stable order, hence the sort below.
    QSet<QString> codes;
    for (const QJsonValue &v : r.rows()) {
        const QJsonValue code = v.toObject().value(QLatin1String("action"));
        if (code.isString())
            codes.insert(code.toString());
    }
    QStringList sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end()); // code-unit order
    co_return sorted;
}

QCoro::Task<AuditMetricsSummary> SupabaseAuditLogRepository::fetchMetricsSummary(AuditLogFilter filter)
{
    AuditMetricsSummary summary;
    // Only this figure follows the filter; the last-day count and the latest timestamp describe
    // the whole table.
    summary.totalMatching = co_await countMatching(filter);

    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // 86400 seconds are 24 hours, so this is a sliding window and not the calendar day: at 15:00
    // it starts at 15:00 the day before.
    const QueryResult lastDay = co_await m_client->from(kTable)
                                    .select(QStringLiteral("id"), {Count::exact, true})
                                    .gte(QStringLiteral("timestamp"), now.addSecs(-86400))
                                    .execute();
    summary.lastDayCount = countOf(lastDay);

    const QueryResult latest = co_await m_client->from(kTable)
                                   .select(QStringLiteral("timestamp"))
                                   .order(QStringLiteral("timestamp"), {.ascending = false})
                                   .limit(1)
                                   .execute();
    const QJsonArray rows = latest.rows();
    // With an empty table latestTimestamp keeps its initial value.
    if (!rows.isEmpty())
        summary.latestTimestamp =
            audit_texts::parseInstant(rows.at(0).toObject().value(QLatin1String("timestamp")).toString());
    co_return summary;
}
