#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <optional>
#include <utility>

namespace pagora::backend {

class SupabaseClient;

enum class Count { none, exact, planned, estimated };

struct SelectOptions {
    Count count = Count::none;
    bool head = false; // count only: HEAD, no rows
};

struct OrderOptions {
    bool ascending = true;
    std::optional<bool> nullsFirst{}; // unset: the database's default
    QString referencedTable{};        // order inside an embed
};

struct UpsertOptions {
    QString onConflict{}; // comma list of columns; empty: primary key
    bool ignoreDuplicates = false;
};

struct RpcOptions {
    Count count = Count::none;
    bool head = false;
    bool get = false; // GET with parameters in the query (read-only procedures only)
};

// Answer of a table or procedure request. data: array of rows, an object (single,
// maybeSingle, scalar-returning procedure), a bare scalar, or null (no body, no row).
// data sorts object keys; body keeps the server's text as sent (its key order too): read it
// with parseOrderedJson (backend_client/ordered_json.h) where that order matters.
struct QueryResult {
    QJsonValue data;
    QByteArray body;             // the answer's body as sent (before single/maybeSingle unwrap)
    std::optional<qint64> count; // from Content-Range when a count was asked for
    int status = 0;

    QJsonArray rows() const { return data.toArray(); }
    QJsonObject object() const { return data.toObject(); }
    bool isNull() const { return data.isNull() || data.isUndefined(); }
};

// Everything needed to send one request; built by QueryBuilder, inspectable by tests.
struct RequestSpec {
    QByteArray method = "GET";
    QString path;                                 // "/rest/v1/<table>" or "/rest/v1/rpc/<fn>"
    QList<QPair<QString, QString>> query;         // decoded key/value pairs, in order
    QList<QPair<QByteArray, QByteArray>> headers; // request-specific (not apikey/authorization)
    std::optional<QByteArray> body;
    bool maybeSingle = false; // client-side "at most one row"
    bool single = false;
    bool countRequested = false;

    // Percent-encoded query string (every key and value encoded; unreserved kept).
    QByteArray encodedQuery() const;
    QByteArray header(const QByteArray &name) const;
};

// Fluent request builder for tables and procedures:
//   co_await client.from("book_copies").select("*, book_titles!inner(*)")
//       .ilike("book_titles.title", "%x%").order("accession_number", {.ascending = false})
//       .range(0, 19).execute();
//   co_await client.rpc("issue_book", {{"p_accession_number", n}, {"p_target_user_id", id}}).execute();
// Methods return *this; a builder can be copied and executed more than once.
class QueryBuilder {
public:
    QueryBuilder(SupabaseClient *client, QString table);

    // Reading; on a write, asks for the written rows back (return=representation).
    QueryBuilder &select(const QString &columns = QStringLiteral("*"), SelectOptions options = {});

    // Writes. A JSON object or an array of objects.
    QueryBuilder &insert(const QJsonValue &values);
    QueryBuilder &update(const QJsonObject &values);
    QueryBuilder &upsert(const QJsonValue &values, UpsertOptions options = {});
    QueryBuilder &delete_();

    // Filters (ANDed). `column` may name an embed's column ("book_titles.category_id").
    QueryBuilder &eq(const QString &column, const QVariant &value);
    QueryBuilder &neq(const QString &column, const QVariant &value);
    QueryBuilder &gt(const QString &column, const QVariant &value);
    QueryBuilder &gte(const QString &column, const QVariant &value);
    QueryBuilder &lt(const QString &column, const QVariant &value);
    QueryBuilder &lte(const QString &column, const QVariant &value);
    QueryBuilder &like(const QString &column, const QString &pattern);
    QueryBuilder &ilike(const QString &column, const QString &pattern);
    // value: null, true, false or unknown.
    QueryBuilder &is(const QString &column, const QVariant &value);
    QueryBuilder &in(const QString &column, const QVariantList &values);
    QueryBuilder &in(const QString &column, const QStringList &values);
    // `filters` is written as is: quote typed text with quoteFilterValue().
    //   .or_(QStringLiteral("library_id.ilike.%1,full_name.ilike.%1").arg(quoteFilterValue("%" + t + "%")))
    QueryBuilder &or_(const QString &filters, const QString &referencedTable = {});
    // column=not.<op>.<value>; `value` is written as given (an in-list must bring its parentheses).
    QueryBuilder &not_(const QString &column, const QString &op, const QVariant &value);
    // Any filter in wire form: column=<op>.<value>.
    QueryBuilder &filter(const QString &column, const QString &op, const QVariant &value);
    QueryBuilder &match(const QVariantMap &columnsToValues); // eq for each

    // Shaping.
    QueryBuilder &order(const QString &column, OrderOptions options = {});
    QueryBuilder &limit(qint64 count, const QString &referencedTable = {});
    QueryBuilder &range(qint64 from, qint64 to, const QString &referencedTable = {});
    QueryBuilder &count(Count mode = Count::exact); // rows with their total
    QueryBuilder &single();                         // exactly one row as an object, else PGRST116
    QueryBuilder &maybeSingle();                    // null, the row, or an error for several rows

    // The request as it will be sent.
    RequestSpec spec() const;

    // Sends the request. The builder may be destroyed while the task runs.
    QCoro::Task<QueryResult> execute() const;

    // Turns one answer into the result or the error it stands for (pure; used by execute()).
    static QueryResult interpret(const RequestSpec &spec, int status, const QByteArray &contentRange,
                                 const QJsonValue &body, bool bodyIsJson, const QByteArray &rawBody);

private:
    friend class SupabaseClient;
    static QCoro::Task<QueryResult> run(SupabaseClient *client, RequestSpec spec);
    enum class Op { select, insert, update, upsert, delete_, rpc };
    QueryBuilder &addFilter(const QString &column, const QString &expr);
    void setParam(const QString &key, const QString &value); // replaces an earlier value

    SupabaseClient *m_client;
    QString m_table;
    Op m_op = Op::select;
    QString m_columns;
    bool m_returnRows = false;
    bool m_head = false;
    Count m_count = Count::none;
    QJsonValue m_body;
    UpsertOptions m_upsert;
    QList<QPair<QString, QString>> m_params; // filters and shaping, in call order
    bool m_single = false;
    bool m_maybeSingle = false;
    bool m_rpcGet = false;
};

} // namespace pagora::backend
