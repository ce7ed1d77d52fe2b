#pragma once

#include "features/auth/models/profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

enum class ClearanceStatus { pending, approved, rejected, notInitiated };

namespace ClearanceStatuses {
// Upper-cases the text: "PENDING", "APPROVED", "REJECTED"; anything else (and none) is notInitiated.
ClearanceStatus fromString(const std::optional<QString> &text);
// "PENDING", "APPROVED", "REJECTED"; none for notInitiated.
std::optional<QString> storedText(ClearanceStatus status);
// "Pending Review", "Approved & Cleared", "Rejected / Blocked", "Not Initiated".
QString label(ClearanceStatus status);
} // namespace ClearanceStatuses

// One row of "clearances" with the embedded member and the deciding staff member.
struct ClearanceRecord {
    QString id;
    std::optional<QString> userFullName;
    std::optional<QString> userLibraryId; // as stored (lower case)
    std::optional<QString> userRole;
    std::optional<QString> userDepartment;
    std::optional<QString> userBatchYear;
    ClearanceStatus status = ClearanceStatus::notInitiated;
    QDateTime startedAt; // local time
    std::optional<QDateTime> completedAt;
    std::optional<QString> approvedByName;
    std::optional<QString> notes;

    // Raises pagora::Exception for a row of the wrong shape.
    static ClearanceRecord fromJson(const QJsonObject &row);
};

// The verdict on one member.
struct ClearanceEligibility {
    Profile profile;
    int activeLoanCount = 0;
    int unpaidChargeCount = 0;
    double unpaidAmount = 0;
    std::optional<ClearanceRecord> latestClearance;

    bool canBeApproved() const;
    // At most three, in order: loans, charges, an inactive account.
    QStringList blockingReasons() const;
};

// "₹" and the amount with two decimals.
QString formatRupees(double amount);
