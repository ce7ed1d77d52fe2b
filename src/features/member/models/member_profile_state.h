#pragma once

#include "features/admin/models/charge_models.h"
#include "features/admin/models/clearance_models.h"

#include <QList>
#include <optional>

// The member's account summary: charges (newest first) and the clearance check.
struct MemberProfileState {
    bool isLoading = true;
    std::optional<QString> errorMessage;
    QList<ChargeItem> charges;
    std::optional<ClearanceEligibility> clearanceEligibility;
    // A charges read has succeeded for this member (an empty list is then a real "none").
    bool chargesLoaded = false;

    // Unpaid charges only; paid and unknown ones count for nothing.
    double totalUnpaidChargesAmount() const;
    // The error that stands in for the charges summary while they were never read.
    std::optional<QString> chargesUnavailable() const;
    // The same for the clearance check.
    std::optional<QString> clearanceUnavailable() const;
    // The latest record's status; notInitiated without eligibility or record.
    ClearanceStatus clearanceStatus() const;
};
