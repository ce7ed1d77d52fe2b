#include "backend_client/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pagora::backend {

QString jsonDisplay(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

BackendException::BackendException(QString message, int status)
    : m_message(std::move(message)), m_status(status)
{
}

const char *BackendException::what() const noexcept
{
    return m_what.c_str();
}

void BackendException::finish()
{
    m_what = toString().toStdString();
}

PostgrestException::PostgrestException(QString message, QString code, QJsonValue details, QJsonValue hint,
                                       int status)
    : BackendException(std::move(message), status), m_code(std::move(code)), m_details(std::move(details)),
      m_hint(std::move(hint))
{
    finish();
}

QString PostgrestException::details() const
{
    return jsonDisplay(m_details);
}
QString PostgrestException::hint() const
{
    return jsonDisplay(m_hint);
}

QString PostgrestException::toString() const
{
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(message(), m_code.isEmpty() ? QStringLiteral("null") : m_code, details(), hint());
}

AuthException::AuthException(QString message, int status, QString code)
    : BackendException(std::move(message), status), m_code(std::move(code))
{
    finish();
}

QString AuthException::toString() const
{
    return QStringLiteral("AuthException(message: %1, statusCode: %2, code: %3)")
        .arg(message(), status() ? QString::number(status()) : QStringLiteral("null"),
             m_code.isEmpty() ? QStringLiteral("null") : m_code);
}

FunctionException::FunctionException(int status, QJsonValue details, QString reasonPhrase, bool relayError)
    : BackendException(jsonDisplay(details), status), m_details(std::move(details)),
      m_reasonPhrase(std::move(reasonPhrase)), m_relay(relayError)
{
    finish();
}

QString FunctionException::toString() const
{
    return QStringLiteral("FunctionException(status: %1, details: %2, reasonPhrase: %3)")
        .arg(QString::number(status()), jsonDisplay(m_details),
             m_reasonPhrase.isEmpty() ? QStringLiteral("null") : m_reasonPhrase);
}

RealtimeException::RealtimeException(QString message, QString channelStatus)
    : BackendException(std::move(message), 0), m_channelStatus(std::move(channelStatus))
{
    finish();
}

QString RealtimeException::toString() const
{
    return QStringLiteral("RealtimeException(message: %1, status: %2)").arg(message(), m_channelStatus);
}

NetworkException::NetworkException(QString message) : BackendException(std::move(message), 0)
{
    finish();
}

QString NetworkException::toString() const
{
    return QStringLiteral("NetworkException: ") + message();
}

FormatException::FormatException(QString message, int status) : BackendException(std::move(message), status)
{
    finish();
}

QString FormatException::toString() const
{
    return QStringLiteral("FormatException: ") + message();
}

ClientException::ClientException(QString message) : BackendException(std::move(message), 0)
{
    finish();
}

QString ClientException::toString() const
{
    return QStringLiteral("ClientException: ") + message();
}

} // namespace pagora::backend
