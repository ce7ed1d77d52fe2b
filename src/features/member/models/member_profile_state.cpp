/*
 * Derives the total, error texts and status of the account summary from the state's fields and
 * stores nothing.
 */
#include "features/member/models/member_profile_state.h"

double MemberProfileState::totalUnpaidChargesAmount() const
{
    double total = 0.0;
    for (const ChargeItem &c : charges)
        if (c.status == ChargeStatus::unpaid)
            total += c.amount;
    return total;
}

std::optional<QString> MemberProfileState::chargesUnavailable() const
{
    // An error after a successful read is not reported here, since the charges already read still
    // stand.
    if (isLoading || chargesLoaded || !errorMessage)
        return std::nullopt;
    return errorMessage;
}

std::optional<QString> MemberProfileState::clearanceUnavailable() const
{
    if (isLoading || clearanceEligibility || !errorMessage)
        return std::nullopt;
    return errorMessage;
}

ClearanceStatus MemberProfileState::clearanceStatus() const
{
    // The second optional lives inside the first, so the order of the tests matters.
    if (!clearanceEligibility || !clearanceEligibility->latestClearance)
        return ClearanceStatus::notInitiated;
    return clearanceEligibility->latestClearance->status;
}
