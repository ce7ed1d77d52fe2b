/*
 * Supports the user administration screens with filter copies, zeroed summary counts, the reading
 * of a deletion verdict, a check of typed batch years and the tidying of error texts. The deletion
 * verdict is parsed strictly, so a mistyped member throws even when its value is not kept. The
 * batch year check reports a problem as text to show and does not throw.
 */
#include "features/admin/models/user_management_models.h"

#include "async/exception.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>

UsersFilter UsersFilter::copyWith(int newPage) const
{
    // Empty changes keep the search text and both filters, so this form only turns the page.
    return copyWith(newPage, UsersFilterChanges{});
}

UsersFilter UsersFilter::copyWith(int newPage, const UsersFilterChanges &changes) const
{
    UsersFilter next = *this;
    next.page = newPage;
    if (changes.searchQuery)
        next.searchQuery = *changes.searchQuery;
    // An empty optional already means "leave as it is", so removing a filter needs its own flag,
    // and the flag wins over a value given along with it.
    if (changes.clearRole)
        next.roleFilter.reset();
    else if (changes.roleFilter)
        next.roleFilter = changes.roleFilter;
    if (changes.clearActive)
        next.isActiveFilter.reset();
    else if (changes.isActiveFilter)
        next.isActiveFilter = changes.isActiveFilter;
    return next;
}

UserSummaryCounts emptyUserSummary()
{
    return {{QStringLiteral("total"), 0},
            {QStringLiteral("students"), 0},
            {QStringLiteral("faculty"), 0},
            {QStringLiteral("admins"), 0},
            {QStringLiteral("active"), 0}};
}

namespace {

// JSON numbers arrive as doubles, so wholeness is tested by value: 3 and 3.0 pass, 2.5 and the
// text "3" throw. Negative numbers pass too.
void requireWholeNumberOrNull(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && std::floor(d) == d)
            return;
    }
    throw pagora::Exception(
        QStringLiteral("DeletionEligibilityResult: \"%1\" is not a whole number").arg(key));
}

} // namespace

DeletionEligibilityResult DeletionEligibilityResult::fromJson(const QJsonObject &json)
{
    DeletionEligibilityResult result;
    // Absent and null leave the result's default in place; another type such as 1 or "true" throws
    // instead of being converted.
    const QJsonValue can = json.value(QLatin1String("can_delete"));
    if (can.isBool())
        result.canDelete = can.toBool();
    else if (!can.isUndefined() && !can.isNull())
        throw pagora::Exception(QStringLiteral("DeletionEligibilityResult: \"can_delete\" is not a boolean"));
    const QJsonValue reason = json.value(QLatin1String("reason"));
    if (reason.isString())
        result.reason = reason.toString();
    else if (!reason.isUndefined() && !reason.isNull())
        throw pagora::Exception(QStringLiteral("DeletionEligibilityResult: \"reason\" is not text"));
    // These three counts are only checked; the result does not carry them.
    requireWholeNumberOrNull(json, QStringLiteral("active_loans"));
    requireWholeNumberOrNull(json, QStringLiteral("unpaid_charges"));
    requireWholeNumberOrNull(json, QStringLiteral("active_reservations"));
    const QJsonValue history = json.value(QLatin1String("has_history"));
    if (!history.isUndefined() && !history.isNull() && !history.isBool())
        throw pagora::Exception(
            QStringLiteral("DeletionEligibilityResult: \"has_history\" is not a boolean"));
    return result;
}

// None means acceptable, and blank input counts as such, so the year is optional. With 2025 as the
// current year, "2026" is refused as a future year, "1949" as not valid, and "1950" to "2025"
// pass.
std::optional<QString> batchYearError(const QString &text, int currentYear)
{
    const QString year = text.trimmed();
    if (year.isEmpty())
        return std::nullopt;
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(year).hasMatch())
        return QStringLiteral("Must be a 4-digit year (e.g. 2026)");
    // The pattern has ensured exactly four digits, so the conversion can neither fail nor
    // overflow.
    const int value = year.toInt();
    if (value > currentYear)
        return QStringLiteral("Future years not allowed (max %1)").arg(currentYear);
    if (value < 1950)
        return QStringLiteral("Enter a valid year");
    return std::nullopt;
}

// Removes every occurrence, not just a leading one: "Exception: Exception: no rows" becomes "no
// rows". The text is taken by value, so the caller's string stays as it was.
QString withoutExceptionPrefixes(QString text)
{
    // The bare word only: "NetworkException: ..." keeps its name.
    static const QRegularExpression prefix(QStringLiteral("(?<![A-Za-z])Exception: "));
    return text.remove(prefix);
}
