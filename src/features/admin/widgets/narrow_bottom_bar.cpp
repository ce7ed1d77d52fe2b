/*
 * Paints a fixed-height bar of two items by hand and turns a mouse release into a route string for
 * onSelect. set() stores the mode and the selected half, then schedules a repaint. A release
 * changes neither, so the highlight moves only once the owner calls set() again.
 */
#include "features/admin/widgets/narrow_bottom_bar.h"

#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

NarrowBottomBar::NarrowBottomBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(68);
}

void NarrowBottomBar::set(AdminWorkspaceMode mode, bool sessionsSelected)
{
    m_mode = mode;
    m_sessions = sessionsSelected;
    update();
}

void NarrowBottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::pageBackground);
    p.fillRect(QRect(0, 0, width(), 1), AppColors::hairline);
    const QColor indicator = AppColors::withOpacity(
        m_mode == AdminWorkspaceMode::librarian ? AppColors::librarianAccent : AppColors::adminAccent, 0.18);
    const struct {
        QString icon, label;
        bool selected;
    } items[] = {
        {QStringLiteral("swap_horiz"), QStringLiteral("Circulation"), !m_sessions},
        {QStringLiteral("schedule"), QStringLiteral("Sessions"), m_sessions},
    };
    // Each item is centred in its half: at width 360 the halves are 180 wide and the centres lie
    // at 90 and 270.
    const qreal half = width() / 2.0;
    for (int i = 0; i < 2; ++i) {
        const qreal cx = half * i + half / 2;
        if (items[i].selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(indicator);
            p.drawRoundedRect(QRectF(cx - 32, 8, 64, 30), 15, 15);
        }
        const QColor c = items[i].selected ? AppColors::ink : AppColors::disabledGrey;
        MaterialIcons::paint(p, QRectF(cx - 12, 11, 24, 24), items[i].icon, c);
        p.setFont(AppTheme::inter(11, QFont::Medium));
        p.setPen(c);
        p.drawText(QRectF(cx - 60, 42, 120, 18), Qt::AlignCenter, items[i].label);
    }
}

// Only x decides, and the exact middle counts as Sessions: at width 360, 179 gives circulation and
// 180 sessions. The check for an empty onSelect matters because calling an empty std::function
// throws.
void NarrowBottomBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (!onSelect)
        return;
    onSelect(e->position().x() < width() / 2.0 ? QStringLiteral("/admin/circulation")
                                               : QStringLiteral("/admin/sessions"));
}
