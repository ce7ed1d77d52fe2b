#include "backend_client/query.h"

#include "backend_client/client.h"
#include "backend_client/errors.h"
#include "backend_client/filter.h"
#include "json_decode.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace pagora::backend {

namespace {
QString countName(Count c)
{
    switch (c) {
    case Count::exact:
        return QStringLiteral("exact");
    case Count::planned:
        return QStringLiteral("planned");
    case Count::estimated:
        return QStringLiteral("estimated");
    case Count::none:
        break;
    }
    return {};
}

QString prefixed(const QString &referencedTable, const QString &key)
{
    return referencedTable.isEmpty() ? key : referencedTable + QLatin1Char('.') + key;
}

// "0-24/3573458", "*/0", "*/*": the number after the slash.
std::optional<qint64> totalFromContentRange(const QByteArray &contentRange)
{
    const int slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

PostgrestException notSingle(qint64 rows)
{
    return PostgrestException(QStringLiteral("Cannot coerce the result to a single JSON object"),
                              QStringLiteral("PGRST116"),
                              QStringLiteral("The result contains %1 rows").arg(rows), QJsonValue::Null, 406);
}
} // namespace

QByteArray RequestSpec::encodedQuery() const
{
    QByteArray out;
    for (const auto &kv : query) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(kv.first);
        out += '=';
        out += QUrl::toPercentEncoding(kv.second);
    }
    return out;
}

QByteArray RequestSpec::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QueryBuilder::QueryBuilder(SupabaseClient *client, QString table)
    : m_client(client), m_table(std::move(table))
{
}

QueryBuilder &QueryBuilder::select(const QString &columns, SelectOptions options)
{
    m_columns = cleanSelectList(columns.isEmpty() ? QStringLiteral("*") : columns);
    if (m_op == Op::select || m_op == Op::rpc) {
        if (options.count != Count::none)
            m_count = options.count;
        m_head = m_head || options.head;
    } else {
        m_returnRows = true;
    }
    return *this;
}

QueryBuilder &QueryBuilder::insert(const QJsonValue &values)
{
    m_op = Op::insert;
    m_body = values;
    return *this;
}

QueryBuilder &QueryBuilder::update(const QJsonObject &values)
{
    m_op = Op::update;
    m_body = values;
    return *this;
}

QueryBuilder &QueryBuilder::upsert(const QJsonValue &values, UpsertOptions options)
{
    m_op = Op::upsert;
    m_body = values;
    m_upsert = std::move(options);
    return *this;
}

QueryBuilder &QueryBuilder::delete_()
{
    m_op = Op::delete_;
    m_body = QJsonValue();
    return *this;
}

QueryBuilder &QueryBuilder::addFilter(const QString &column, const QString &expr)
{
    m_params.append({column, expr});
    return *this;
}

void QueryBuilder::setParam(const QString &key, const QString &value)
{
    for (auto &kv : m_params) {
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

QueryBuilder &QueryBuilder::eq(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("eq.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::neq(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("neq.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::gt(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("gt.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::gte(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("gte.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::lt(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("lt.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::lte(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("lte.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::like(const QString &c, const QString &p)
{
    return addFilter(c, QStringLiteral("like.") + p);
}
QueryBuilder &QueryBuilder::ilike(const QString &c, const QString &p)
{
    return addFilter(c, QStringLiteral("ilike.") + p);
}
QueryBuilder &QueryBuilder::is(const QString &c, const QVariant &v)
{
    return addFilter(c, QStringLiteral("is.") + filterValueText(v));
}
QueryBuilder &QueryBuilder::in(const QString &c, const QVariantList &v)
{
    return addFilter(c, QStringLiteral("in.") + inListText(v));
}
QueryBuilder &QueryBuilder::in(const QString &c, const QStringList &v)
{
    return addFilter(c, QStringLiteral("in.") + inListText(v));
}

QueryBuilder &QueryBuilder::or_(const QString &filters, const QString &referencedTable)
{
    return addFilter(prefixed(referencedTable, QStringLiteral("or")),
                     QLatin1Char('(') + filters + QLatin1Char(')'));
}

QueryBuilder &QueryBuilder::not_(const QString &column, const QString &op, const QVariant &value)
{
    return addFilter(column, QStringLiteral("not.") + op + QLatin1Char('.') + filterValueText(value));
}

QueryBuilder &QueryBuilder::filter(const QString &column, const QString &op, const QVariant &value)
{
    return addFilter(column, op + QLatin1Char('.') + filterValueText(value));
}

QueryBuilder &QueryBuilder::match(const QVariantMap &columnsToValues)
{
    for (auto it = columnsToValues.cbegin(); it != columnsToValues.cend(); ++it)
        eq(it.key(), it.value());
    return *this;
}

QueryBuilder &QueryBuilder::order(const QString &column, OrderOptions options)
{
    QString term = column + (options.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (options.nullsFirst)
        term += *options.nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    const QString key = prefixed(options.referencedTable, QStringLiteral("order"));
    for (auto &kv : m_params) {
        if (kv.first == key) {
            kv.second += QLatin1Char(',') + term;
            return *this;
        }
    }
    m_params.append({key, term});
    return *this;
}

QueryBuilder &QueryBuilder::limit(qint64 count, const QString &referencedTable)
{
    setParam(prefixed(referencedTable, QStringLiteral("limit")), QString::number(count));
    return *this;
}

QueryBuilder &QueryBuilder::range(qint64 from, qint64 to, const QString &referencedTable)
{
    setParam(prefixed(referencedTable, QStringLiteral("offset")), QString::number(from));
    setParam(prefixed(referencedTable, QStringLiteral("limit")), QString::number(to - from + 1));
    return *this;
}

QueryBuilder &QueryBuilder::count(Count mode)
{
    m_count = mode;
    return *this;
}

QueryBuilder &QueryBuilder::single()
{
    m_single = true;
    m_maybeSingle = false;
    return *this;
}

QueryBuilder &QueryBuilder::maybeSingle()
{
    m_maybeSingle = true;
    m_single = false;
    return *this;
}

RequestSpec QueryBuilder::spec() const
{
    RequestSpec s;
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(m_table));
    s.path = m_op == Op::rpc ? QStringLiteral("/rest/v1/rpc/") + name : QStringLiteral("/rest/v1/") + name;
    s.single = m_single;
    s.maybeSingle = m_maybeSingle;
    s.countRequested = m_count != Count::none;

    QStringList prefer;
    switch (m_op) {
    case Op::select:
        s.method = m_head ? "HEAD" : "GET";
        s.query.append({QStringLiteral("select"), m_columns.isEmpty() ? QStringLiteral("*") : m_columns});
        break;
    case Op::insert:
    case Op::upsert:
    case Op::update:
    case Op::delete_:
        s.method = m_op == Op::update ? "PATCH" : m_op == Op::delete_ ? "DELETE" : "POST";
        if (m_returnRows)
            s.query.append({QStringLiteral("select"), m_columns});
        if (m_op == Op::upsert) {
            prefer << (m_upsert.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                                 : QStringLiteral("resolution=merge-duplicates"));
            if (!m_upsert.onConflict.isEmpty())
                s.query.append({QStringLiteral("on_conflict"), cleanSelectList(m_upsert.onConflict)});
        }
        prefer << (m_returnRows ? QStringLiteral("return=representation") : QStringLiteral("return=minimal"));
        if (m_op != Op::delete_)
            s.body = m_body.isArray() ? QJsonDocument(m_body.toArray()).toJson(QJsonDocument::Compact)
                                      : QJsonDocument(m_body.toObject()).toJson(QJsonDocument::Compact);
        break;
    case Op::rpc: {
        const QJsonObject params = m_body.toObject();
        if (m_head || m_rpcGet) {
            s.method = m_head ? "HEAD" : "GET";
            for (auto it = params.begin(); it != params.end(); ++it)
                s.query.append({it.key(), jsonDisplay(it.value())});
        } else {
            s.method = "POST";
            s.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
        }
        if (!m_columns.isEmpty())
            s.query.append({QStringLiteral("select"), m_columns});
        break;
    }
    }
    s.query.append(m_params);

    if (m_count != Count::none)
        prefer << QStringLiteral("count=") + countName(m_count);
    if (!prefer.isEmpty())
        s.headers.append({QByteArray("Prefer"), prefer.join(QLatin1Char(',')).toLatin1()});
    s.headers.append({"Accept", m_single ? QByteArray("application/vnd.pgrst.object+json")
                                         : QByteArray("application/json")});
    if (s.body)
        s.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    return s;
}

QCoro::Task<QueryResult> QueryBuilder::execute() const
{
    return run(m_client, spec());
}

QCoro::Task<QueryResult> QueryBuilder::run(SupabaseClient *client, RequestSpec spec)
{
    HttpRequest req;
    req.method = spec.method;
    req.url = client->endpoint(spec.path, spec.encodedQuery());
    req.headers = spec.headers;
    const QByteArray bearer = co_await client->bearer();
    req.headers.append({QByteArray("Authorization"), "Bearer " + bearer});
    req.body = spec.body;
    const HttpResponse resp = co_await client->send(std::move(req));
    const detail::DecodedJson decoded = co_await QtConcurrent::run(&detail::decodeJson, resp.body);
    co_return interpret(spec, resp.status, resp.header("content-range"), decoded.value, decoded.ok,
                        resp.body);
}

QueryResult QueryBuilder::interpret(const RequestSpec &spec, int status, const QByteArray &contentRange,
                                    const QJsonValue &body, bool bodyIsJson, const QByteArray &rawBody)
{
    QueryResult r;
    r.status = status;
    r.body = rawBody;
    const bool empty = rawBody.trimmed().isEmpty();

    // A page past the last row: no rows, and the total the server reported.
    if (status == 416) {
        if (auto total = totalFromContentRange(contentRange)) {
            r.data = QJsonArray();
            r.body = QByteArrayLiteral("[]");
            if (spec.countRequested)
                r.count = total;
            return r;
        }
    }
    if (status < 200 || status >= 300) {
        if (bodyIsJson && body.isObject()) {
            const QJsonObject o = body.toObject();
            QString message = o.value(QLatin1String("message")).toString();
            if (message.isEmpty())
                message = o.value(QLatin1String("msg")).toString();
            if (message.isEmpty())
                message = o.value(QLatin1String("error")).toString();
            if (message.isEmpty())
                message = QStringLiteral("Request failed with status %1").arg(status);
            const QJsonValue code = o.value(QLatin1String("code"));
            throw PostgrestException(
                message,
                code.isString()   ? code.toString()
                : code.isDouble() ? QString::number(code.toInt())
                                  : QString(),
                o.value(QLatin1String("details")).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                                : o.value(QLatin1String("details")),
                o.value(QLatin1String("hint")).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                             : o.value(QLatin1String("hint")),
                status);
        }
        const QString text = QString::fromUtf8(rawBody).trimmed();
        throw PostgrestException(text.isEmpty() ? QStringLiteral("Request failed with status %1").arg(status)
                                                : text,
                                 QString(), QJsonValue::Null, QJsonValue::Null, status);
    }

    if (spec.countRequested)
        r.count = totalFromContentRange(contentRange);
    if (spec.method == "HEAD" || empty) {
        r.data = QJsonValue::Null;
        if (spec.single)
            throw notSingle(0);
        return r;
    }
    if (!bodyIsJson)
        throw FormatException(QStringLiteral("The backend's answer is not JSON: ") +
                                  QString::fromUtf8(rawBody.left(200)),
                              status);

    r.data = body;
    if (spec.maybeSingle || spec.single) {
        if (body.isArray()) {
            const QJsonArray rows = body.toArray();
            if (rows.size() == 1)
                r.data = rows.at(0);
            else if (rows.isEmpty() && spec.maybeSingle)
                r.data = QJsonValue::Null;
            else
                throw notSingle(rows.size());
        }
    }
    return r;
}

} // namespace pagora::backend
