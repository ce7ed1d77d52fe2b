#pragma once

#include "async/exception.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Strict readers of backend rows: a value of the wrong type raises pagora::Exception.
namespace json_row {

inline QString requiredText(const QJsonObject &row, const QString &key)
{
    const QJsonValue v = row.value(key);
    if (!v.isString())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is missing or not text").arg(key));
    return v.toString();
}

inline std::optional<QString> optionalText(const QJsonObject &row, const QString &key)
{
    const QJsonValue v = row.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is not text").arg(key));
    return v.toString();
}

// The embedded object, or none when the key is absent, null or not an object.
inline std::optional<QJsonObject> embedded(const QJsonObject &row, const QString &key)
{
    const QJsonValue v = row.value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

// An ISO-8601 instant in local time.
inline QDateTime parseInstant(const QString &text, const QString &key)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw pagora::Exception(QStringLiteral("Column \"%1\" is not an ISO-8601 time: %2").arg(key, text));
    return parsed.toLocalTime();
}

inline QDateTime requiredInstant(const QJsonObject &row, const QString &key)
{
    return parseInstant(requiredText(row, key), key);
}

inline std::optional<QDateTime> optionalInstant(const QJsonObject &row, const QString &key)
{
    const std::optional<QString> text = optionalText(row, key);
    if (!text)
        return std::nullopt;
    return parseInstant(*text, key);
}

// A number, or text parsed as one; 0 otherwise.
inline double amount(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    QString text;
    if (v.isString())
        text = v.toString();
    else if (v.isBool())
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    return ok ? parsed : 0.0;
}

} // namespace json_row
