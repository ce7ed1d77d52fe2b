#include "backend_client/functions.h"

#include "backend_client/client.h"
#include "backend_client/errors.h"
#include "json_decode.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace pagora::backend {

QCoro::Task<FunctionResponse> FunctionsClient::invoke(QString name, QJsonValue body, InvokeOptions options)
{
    HttpRequest req;
    req.method = options.method.isEmpty() ? QByteArray("POST") : options.method.toUpper();
    req.url = m_client->endpoint(QStringLiteral("/functions/v1/") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(name)));
    for (const auto &h : options.headers)
        req.headers.append(h);
    if (body.isObject())
        req.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        req.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (body.isString())
        req.body = body.toString().toUtf8();
    if (req.body)
        req.headers.append({QByteArray("Content-Type"),
                            body.isString() ? QByteArray("text/plain") : QByteArray("application/json")});

    HttpResponse resp;
    try {
        const QByteArray bearer = co_await m_client->bearer();
        // Keys of the newer "sb_" form are not tokens: functions refuse them as a bearer.
        if (!bearer.startsWith("sb_"))
            req.headers.append({QByteArray("Authorization"), "Bearer " + bearer});
        resp = co_await m_client->send(std::move(req));
    } catch (const NetworkException &e) {
        throw FunctionException(0, e.message(), QString());
    }

    FunctionResponse out;
    out.status = resp.status;
    out.raw = resp.body;
    out.contentType = QString::fromLatin1(resp.header("content-type"));
    const detail::DecodedJson decoded = co_await QtConcurrent::run(&detail::decodeJson, resp.body);
    const bool json = out.contentType.contains(QLatin1String("json"), Qt::CaseInsensitive);
    if (json && decoded.ok)
        out.data = decoded.value;
    else if (resp.body.isEmpty())
        out.data = QJsonValue::Null;
    else
        out.data = QString::fromUtf8(resp.body);

    const bool relay = resp.header("x-relay-error").trimmed().compare("true", Qt::CaseInsensitive) == 0;
    if (relay || resp.status < 200 || resp.status >= 300)
        throw FunctionException(resp.status, out.data, resp.reasonPhrase, relay);
    co_return out;
}

} // namespace pagora::backend
