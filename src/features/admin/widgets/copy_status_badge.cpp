/*
 * Turns a copy status into a text and fill colour pair and shows it as a styled label. The
 * constructor sets font, alignment and size policy once and leaves the rest to setStatus, which
 * can run again at a status change and rewrites text and style sheet together.
 */
#include "features/admin/widgets/copy_status_badge.h"

#include "core/theme/app_theme.h"

CopyStatusColors copyStatusColors(CopyStatus status)
{
    switch (status) {
    case CopyStatus::available:
        return {AppColors::statusAvailable, AppColors::statusAvailableFill};
    case CopyStatus::issued:
        return {AppColors::statusIssued, AppColors::statusIssuedFill};
    case CopyStatus::reserved:
        return {AppColors::statusReserved, AppColors::statusReservedFill};
    case CopyStatus::lost:
        return {AppColors::statusLost, AppColors::statusLostFill};
    case CopyStatus::damaged:
        return {AppColors::statusDamaged, AppColors::statusDamagedFill};
    case CopyStatus::unknown:
        // Leaves the switch for the return below it, so a value outside the enumerators ends in
        // the unknown colours as well.
        break;
    }
    return {AppColors::statusUnknown, AppColors::statusUnknownFill};
}

CopyStatusBadge::CopyStatusBadge(CopyStatus status, QWidget *parent) : QLabel(parent)
{
    setFont(AppTheme::inter(12, QFont::Bold));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(status);
}

void CopyStatusBadge::setStatus(CopyStatus status)
{
    m_status = status;
    const CopyStatusColors c = copyStatusColors(status);
    setText(CopyStatuses::label(status));
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 12px;"
                       " padding: 4px 10px; }")
            .arg(AppColors::css(c.text), AppColors::css(c.fill),
                 AppColors::css(AppColors::withOpacity(c.text, 0.3))));
}
