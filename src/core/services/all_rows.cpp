#include "core/services/all_rows.h"

QCoro::Task<QJsonArray> fetchAllRows(pagora::backend::QueryBuilder query, qint64 pageSize)
{
    QJsonArray rows;
    if (pageSize < 1)
        pageSize = 1000;
    for (qint64 from = 0;; from += pageSize) {
        pagora::backend::QueryBuilder page = query;
        page.range(from, from + pageSize - 1);
        const pagora::backend::QueryResult result = co_await page.execute();
        const QJsonArray part = result.rows();
        for (const QJsonValue &row : part)
            rows.append(row);
        if (part.size() < pageSize)
            break;
    }
    co_return rows;
}
