/*
 * Maps a clearance status to the text and fill colours of its badge.
 */
#include "features/member/widgets/member_clearance_palette.h"

#include "core/theme/member_colors.h"

MemberClearancePalette memberClearanceBadge(ClearanceStatus status)
{
    switch (status) {
    case ClearanceStatus::pending:
        return {AppColors::memberAmberText, AppColors::amberTint};
    case ClearanceStatus::approved:
        return {AppColors::forestGreen, AppColors::mint};
    case ClearanceStatus::rejected:
        return {AppColors::memberRedText, AppColors::redTint};
    // Leaves the switch for the neutral grey pair below, which also serves a value outside the
    // listed cases.
    case ClearanceStatus::notInitiated:
        break;
    }
    return {AppColors::greyText, AppColors::memberGreyFill};
}
