/*
 * Converts a profile to and from a JSON row. The optional readers treat a missing key and a null
 * alike and throw on a wrong type, so a malformed text or boolean column stops the conversion,
 * while an absent one gets the default chosen in fromJson().
 */
#include "features/auth/models/profile.h"

#include "async/exception.h"

#include <QJsonValue>

namespace {

std::optional<QString> optionalText(const QJsonObject &row, const char *key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw pagora::Exception(QStringLiteral("Profile column \"%1\" is not text").arg(QLatin1String(key)));
    return v.toString();
}

std::optional<bool> optionalBool(const QJsonObject &row, const char *key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw pagora::Exception(
            QStringLiteral("Profile column \"%1\" is not a boolean").arg(QLatin1String(key)));
    return v.toBool();
}

QJsonValue textOrNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The row's own requires_password_change wins over the argument, which in turn wins over false. A
// row without is_active gives an inactive profile.
Profile Profile::fromJson(const QJsonObject &row, std::optional<bool> requiresPasswordChange)
{
    Profile p;
    p.id = optionalText(row, "id").value_or(QString());
    p.libraryId = optionalText(row, "library_id").value_or(QString());
    p.fullName = optionalText(row, "full_name").value_or(QString());
    p.role = UserRoles::fromString(optionalText(row, "role").value_or(QString()));
    p.department = optionalText(row, "department");
    p.batchYear = optionalText(row, "batch_year");
    p.isActive = optionalBool(row, "is_active").value_or(false);
    p.requiresPasswordChange =
        optionalBool(row, "requires_password_change").value_or(requiresPasswordChange.value_or(false));
    // The first key with a value decides, even if that value does not parse: with "abc" in
    // created_at, a valid date_joined is never looked at.
    for (const char *key : {"created_at", "registered_at", "registration_date", "date_joined"}) {
        const QJsonValue v = row.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        // Values that are not text are turned into a string here, so an odd date leaves createdAt
        // untouched where other columns would throw.
        const QString text = v.isString() ? v.toString() : v.toVariant().toString();
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            p.createdAt = parsed.toLocalTime();
        break;
    }
    return p;
}

// An absent department or batch is written as null, but an unset date is left out. The date goes
// under created_at, whichever key it was read from.
QJsonObject Profile::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("library_id"), libraryId},
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("role"), UserRoles::toString(role)},
        {QStringLiteral("department"), textOrNull(department)},
        {QStringLiteral("batch_year"), textOrNull(batchYear)},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("requires_password_change"), requiresPasswordChange},
    };
    if (createdAt)
        o.insert(QStringLiteral("created_at"), createdAt->toString(Qt::ISODateWithMs));
    return o;
}
