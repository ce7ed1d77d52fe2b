/*
 * Reads a whole query page by page, overlapping requests while returning rows in page order.
 * fetchAllRows queues tasks from fetchPage and always awaits the oldest, so a later page that
 * answers first waits its turn. An error or a short page stops new requests but not the draining
 * of those already sent.
 */
#include "core/services/all_rows.h"

#include <deque>
#include <exception>

namespace {

QCoro::Task<QJsonArray> fetchPage(pagora::backend::QueryBuilder query, qint64 from, qint64 size)
{
    // Both ends are included: from 1000 with size 1000 asks for rows 1000 to 1999.
    query.range(from, from + size - 1);
    const pagora::backend::QueryResult result = co_await query.execute();
    co_return result.rows();
}

} // namespace

QCoro::Task<QJsonArray> fetchAllRows(pagora::backend::QueryBuilder query, qint64 pageSize, int inFlight)
{
    if (pageSize < 1)
        pageSize = 1000;
    if (inFlight < 1)
        inFlight = 1;
    std::deque<QCoro::Task<QJsonArray>> pending;
    qint64 next = 0;
    auto ask = [&pending, &next, &query, pageSize] {
        pending.push_back(fetchPage(query, next, pageSize));
        next += pageSize;
    };
    QJsonArray rows;
    std::exception_ptr error;
    bool finished = false;
    ask();
    while (!pending.empty()) {
        QCoro::Task<QJsonArray> task = std::move(pending.front());
        pending.pop_front();
        QJsonArray part;
        try {
            part = co_await std::move(task);
        } catch (...) {
            if (!error)
                error = std::current_exception();
            finished = true;
        }
        if (finished)
            continue; // drain what is still on its way
        for (const QJsonValue &row : part)
            rows.append(row);
        // With 2,500 rows and the defaults, rows 0 to 999 come alone, then four pages are asked
        // for. The third page brings 500 rows, so the three pages still pending are drained and
        // ignored.
        if (part.size() < pageSize) {
            finished = true;
            continue;
        }
        while (pending.size() < static_cast<size_t>(inFlight))
            ask();
    }
    if (error)
        std::rethrow_exception(error);
    co_return rows;
}
