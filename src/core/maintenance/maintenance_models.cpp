/*
 * Converts maintenance data between JSON and typed values and judges a configuration against a
 * given moment. Reading goes through three small helpers that treat an absent member and a JSON
 * null alike and throw on a wrong type, after which the caller fills in the default. Times become
 * local when read and UTC when written. A status comes either from a server reply or from a
 * configuration judged by computeState().
 */
#include "core/maintenance/maintenance_models.h"

#include "async/exception.h"

#include <QJsonValue>

namespace {

std::optional<QString> text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw pagora::Exception(
            QStringLiteral("Maintenance member \"%1\" is not text").arg(QLatin1String(key)));
    return v.toString();
}

std::optional<bool> flag(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw pagora::Exception(
            QStringLiteral("Maintenance member \"%1\" is not a truth value").arg(QLatin1String(key)));
    return v.toBool();
}

// A member that isn't text throws through text(), but text that doesn't parse as an ISO date
// counts as no time at all.
std::optional<QDateTime> instant(const QJsonObject &o, const char *key)
{
    const std::optional<QString> t = text(o, key);
    if (!t)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QJsonValue utcText(const std::optional<QDateTime> &t)
{
    // An unset time is written as an explicit null rather than left out, so that saving can clear
    // a time the row held before.
    return t ? QJsonValue(t->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

} // namespace

namespace MaintenanceStatusStates {

MaintenanceStatusState fromString(const std::optional<QString> &value)
{
    const QString lower = value.value_or(QString()).toLower();
    if (lower == QLatin1String("scheduled"))
        return MaintenanceStatusState::scheduled;
    if (lower == QLatin1String("active"))
        return MaintenanceStatusState::active;
    if (lower == QLatin1String("ended"))
        return MaintenanceStatusState::ended;
    // An absent value arrives here too, as an empty string.
    return MaintenanceStatusState::inactive;
}

} // namespace MaintenanceStatusStates

MaintenanceConfig MaintenanceConfig::fromJson(const QJsonObject &row)
{
    MaintenanceConfig c;
    c.id = text(row, "id").value_or(MaintenanceDefaults::id);
    c.isEnabled = flag(row, "is_enabled").value_or(false);
    c.title = text(row, "title").value_or(MaintenanceDefaults::title);
    c.message = text(row, "message").value_or(MaintenanceDefaults::message);
    c.startTime = instant(row, "start_time");
    c.endTime = instant(row, "end_time");
    c.updatedAt = instant(row, "updated_at");
    c.updatedBy = text(row, "updated_by");
    return c;
}

// The update time comes from `now`, not from the object's own updatedAt, which stays as it was.
// Without an acting user "updated_by" is left out of the row instead of being sent as null.
QJsonObject MaintenanceConfig::toJson(const std::optional<QString> &adminUserId, const QDateTime &now) const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("is_enabled"), isEnabled);
    o.insert(QStringLiteral("title"), title.trimmed());
    o.insert(QStringLiteral("message"), message.trimmed());
    o.insert(QStringLiteral("start_time"), utcText(startTime));
    o.insert(QStringLiteral("end_time"), utcText(endTime));
    o.insert(QStringLiteral("updated_at"), utcText(now));
    if (adminUserId)
        o.insert(QStringLiteral("updated_by"), *adminUserId);
    return o;
}

// The start is inclusive and the end exclusive. Enabled from 10:00 to 12:00, it is scheduled at
// 09:59, active at 10:00 and ended at 12:00. A missing start means already begun, a missing end
// means open-ended. The switch is tested first, so a disabled configuration is inactive whatever
// its times.
MaintenanceStatusState MaintenanceConfig::computeState(const QDateTime &at) const
{
    if (!isEnabled)
        return MaintenanceStatusState::inactive;
    if (startTime && at < *startTime)
        return MaintenanceStatusState::scheduled;
    if (endTime && !(at < *endTime))
        return MaintenanceStatusState::ended;
    return MaintenanceStatusState::active;
}

// The switch, title and message are always overwritten, so a caller must fill them in even when
// they don't change. A time left empty in the changes keeps its old value; removing it takes the
// clear flag, which wins over a time given alongside it.
MaintenanceConfig MaintenanceConfig::copyWith(const Changes &c) const
{
    MaintenanceConfig out = *this;
    out.isEnabled = c.isEnabled;
    out.title = c.title;
    out.message = c.message;
    if (c.clearStartTime)
        out.startTime.reset();
    else if (c.startTime)
        out.startTime = c.startTime;
    if (c.clearEndTime)
        out.endTime.reset();
    else if (c.endTime)
        out.endTime = c.endTime;
    return out;
}

EffectiveMaintenanceStatus EffectiveMaintenanceStatus::fromJson(const QJsonObject &result)
{
    (void)text(result, "state");      // type-checked, not held
    (void)flag(result, "is_enabled"); // type-checked, not held
    EffectiveMaintenanceStatus s;
    s.isMaintenanceActive = flag(result, "is_maintenance_active").value_or(false);
    s.title = text(result, "title").value_or(MaintenanceDefaults::title);
    s.message = text(result, "message").value_or(MaintenanceDefaults::message);
    s.startTime = instant(result, "start_time");
    s.endTime = instant(result, "end_time");
    s.serverTime = instant(result, "server_time");
    return s;
}

EffectiveMaintenanceStatus EffectiveMaintenanceStatus::fromConfig(const MaintenanceConfig &config,
                                                                  const QDateTime &now)
{
    EffectiveMaintenanceStatus s;
    // Scheduled, ended and inactive all collapse to false here.
    s.isMaintenanceActive = config.computeState(now) == MaintenanceStatusState::active;
    s.title = config.title;
    s.message = config.message;
    s.startTime = config.startTime;
    s.endTime = config.endTime;
    // No server is asked on this path, so the caller's clock stands in for the server's.
    s.serverTime = now;
    return s;
}
