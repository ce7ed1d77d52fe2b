/*
 * Maps clearance rows and status texts to values and works out the verdict on a member from
 * figures already gathered in ClearanceEligibility. Status text comes in through fromString, goes
 * back out through storedText and is shown through label. The verdict has two sides that read the
 * same counts: canBeApproved gives yes or no, blockingReasons gives the sentences to show, so a
 * new condition usually belongs in both.
 */
#include "features/admin/models/clearance_models.h"

#include "features/admin/utils/json_row.h"

using namespace json_row;

ClearanceStatus ClearanceStatuses::fromString(const std::optional<QString> &text)
{
    const QString upper = text.value_or(QString()).toUpper();
    if (upper == QLatin1String("PENDING"))
        return ClearanceStatus::pending;
    if (upper == QLatin1String("APPROVED"))
        return ClearanceStatus::approved;
    if (upper == QLatin1String("REJECTED"))
        return ClearanceStatus::rejected;
    // The text is upper-cased but not trimmed, so "approved" matches while "approved " falls
    // through to here.
    return ClearanceStatus::notInitiated;
}

std::optional<QString> ClearanceStatuses::storedText(ClearanceStatus status)
{
    switch (status) {
    case ClearanceStatus::pending:
        return QStringLiteral("PENDING");
    case ClearanceStatus::approved:
        return QStringLiteral("APPROVED");
    case ClearanceStatus::rejected:
        return QStringLiteral("REJECTED");
    case ClearanceStatus::notInitiated:
        break;
    }
    return std::nullopt;
}

QString ClearanceStatuses::label(ClearanceStatus status)
{
    switch (status) {
    case ClearanceStatus::pending:
        return QStringLiteral("Pending Review");
    case ClearanceStatus::approved:
        return QStringLiteral("Approved & Cleared");
    case ClearanceStatus::rejected:
        return QStringLiteral("Rejected / Blocked");
    case ClearanceStatus::notInitiated:
        break;
    }
    return QStringLiteral("Not Initiated");
}

ClearanceRecord ClearanceRecord::fromJson(const QJsonObject &row)
{
    ClearanceRecord r;
    r.id = requiredText(row, QStringLiteral("id"));
    // The result is dropped: the call only checks the member, and the record keeps no user id.
    requiredText(row, QStringLiteral("user_id"));
    r.startedAt = requiredInstant(row, QStringLiteral("started_at"));
    r.completedAt = optionalInstant(row, QStringLiteral("completed_at"));
    r.status = ClearanceStatuses::fromString(optionalText(row, QStringLiteral("status")));
    optionalText(row, QStringLiteral("approved_by_admin_id"));
    r.notes = optionalText(row, QStringLiteral("notes"));
    // Without an embedded member the five user fields stay none and the record is still returned.
    if (const auto member = embedded(row, QStringLiteral("profiles"))) {
        r.userFullName = optionalText(*member, QStringLiteral("full_name"));
        r.userLibraryId = optionalText(*member, QStringLiteral("library_id"));
        r.userRole = optionalText(*member, QStringLiteral("role"));
        r.userDepartment = optionalText(*member, QStringLiteral("department"));
        r.userBatchYear = optionalText(*member, QStringLiteral("batch_year"));
    }
    if (const auto approver = embedded(row, QStringLiteral("approver")))
        r.approvedByName = optionalText(*approver, QStringLiteral("full_name"));
    return r;
}

// An earlier pending or rejected clearance does not stand in the way; only an approved one does.
// In that case the answer is false while blockingReasons can be empty.
bool ClearanceEligibility::canBeApproved() const
{
    return activeLoanCount == 0 && unpaidChargeCount == 0 && profile.isActive &&
           (!latestClearance || latestClearance->status != ClearanceStatus::approved);
}

QStringList ClearanceEligibility::blockingReasons() const
{
    QStringList reasons;
    if (activeLoanCount > 0)
        reasons << QString::number(activeLoanCount) + QStringLiteral(" active loan") +
                       (activeLoanCount >= 2 ? QStringLiteral("s") : QString()) +
                       QStringLiteral(" must be returned.");
    // The count decides, not the amount: one charge with a sum of 0 still yields "₹0.00 in
    // outstanding charges must be settled."
    if (unpaidChargeCount > 0)
        reasons << formatRupees(unpaidAmount) + QStringLiteral(" in outstanding charges must be settled.");
    if (!profile.isActive)
        reasons << QStringLiteral("Borrower account is inactive in the system.");
    return reasons;
}

QString formatRupees(double amount)
{
    // The number is written without digit grouping: 1234.5 gives "₹1234.50".
    return QStringLiteral("\u20B9") + QString::number(amount, 'f', 2);
}
