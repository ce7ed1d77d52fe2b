/*
 * Converts the dashboard figures to and from their cached JSON form, and audit rows to activity
 * items. Both readers take absent or null values as defaults and throw for a value of the wrong
 * kind, so a malformed entry is not mistaken for zeros or blanks. Dates are more lenient: text
 * that does not parse becomes the current time.
 */
#include "features/admin/models/admin_dashboard_models.h"

#include "async/exception.h"

namespace {

// Absent or null counts as 0. A number must have no fraction: 3.0 gives 3, while 3.5 and the text
// "3" throw.
int integer(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    // A value that is not a number yields 0 here, which would pass the fraction test; the isDouble
    // check is what rejects it.
    const double d = v.toDouble();
    if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)))
        throw pagora::Exception(QStringLiteral("Metric \"%1\" is not an integer").arg(QLatin1String(key)));
    return static_cast<int>(d);
}

} // namespace

// The refresh time is written to the millisecond without a zone offset, and fromJson reads such
// text back as local time.
QJsonObject DashboardMetrics::toJson() const
{
    return {
        {QStringLiteral("totalTitles"), totalTitles},
        {QStringLiteral("totalCopies"), totalCopies},
        {QStringLiteral("availableCopies"), availableCopies},
        {QStringLiteral("activeLoans"), activeLoans},
        {QStringLiteral("pendingReservations"), pendingReservations},
        {QStringLiteral("readyReservations"), readyReservations},
        {QStringLiteral("unpaidChargesCount"), unpaidChargesCount},
        {QStringLiteral("unpaidChargesAmount"), unpaidChargesAmount},
        {QStringLiteral("activeUsers"), activeUsers},
        {QStringLiteral("lastRefreshed"), lastRefreshed.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
}

DashboardMetrics DashboardMetrics::fromJson(const QJsonObject &json)
{
    DashboardMetrics m;
    m.totalTitles = integer(json, "totalTitles");
    m.totalCopies = integer(json, "totalCopies");
    m.availableCopies = integer(json, "availableCopies");
    m.activeLoans = integer(json, "activeLoans");
    m.pendingReservations = integer(json, "pendingReservations");
    m.readyReservations = integer(json, "readyReservations");
    m.unpaidChargesCount = integer(json, "unpaidChargesCount");
    m.activeUsers = integer(json, "activeUsers");
    const QJsonValue amount = json.value(QStringLiteral("unpaidChargesAmount"));
    if (!amount.isUndefined() && !amount.isNull() && !amount.isDouble())
        throw pagora::Exception(QStringLiteral("Metric \"unpaidChargesAmount\" is not a number"));
    // Absent and null pass the check above and give 0 here.
    m.unpaidChargesAmount = amount.toDouble();
    const QJsonValue refreshed = json.value(QStringLiteral("lastRefreshed"));
    if (!refreshed.isUndefined() && !refreshed.isNull() && !refreshed.isString())
        throw pagora::Exception(QStringLiteral("Metric \"lastRefreshed\" is not text"));
    const QDateTime parsed = QDateTime::fromString(refreshed.toString(), Qt::ISODateWithMs);
    // Text with an offset, such as a trailing "Z", is converted to local time; text without one is
    // already local.
    m.lastRefreshed = parsed.isValid() ? parsed.toLocalTime() : QDateTime::currentDateTime();
    return m;
}

namespace {

// Text or null; absent or null gives "".
QString auditText(const QJsonObject &row, const char *key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw pagora::Exception(QStringLiteral("Audit column \"%1\" is not text").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

RecentActivityItem RecentActivityItem::fromJson(const QJsonObject &row)
{
    // The results of these two reads are dropped. They are called for their type check, so a row
    // with a numeric "id" throws.
    auditText(row, "id");
    auditText(row, "admin_id");
    RecentActivityItem item;
    item.action = auditText(row, "action");
    item.entityType = auditText(row, "entity_type");
    item.entityId = auditText(row, "entity_id");
    const QString stamp = auditText(row, "timestamp");
    const QDateTime parsed = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    // The parsed time keeps the zone its text gave; it is not converted to local time here.
    item.timestamp = parsed.isValid() ? parsed : QDateTime::currentDateTime();
    // toObject gives an empty object for any other kind of value, so this column never throws.
    item.details = row.value(QStringLiteral("details")).toObject();
    return item;
}
