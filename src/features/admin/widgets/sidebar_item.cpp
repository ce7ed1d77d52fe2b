/*
 * Paints one clickable navigation row and animates its change between unselected and selected.
 * setSelected() moves the logical state at once, while the animation moves m_t between 0 and 1 and
 * asks for a repaint at each step. paintEvent() draws from m_t and the hover state, not from
 * m_selected. A click is reported through onTap and leaves the selection to the owner.
 */
#include "features/admin/widgets/sidebar_item.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

// m_t starts at its end value, so a row created as selected appears that way without animating.
SidebarItem::SidebarItem(const AdminDestination &d, bool selected, QWidget *parent)
    : QWidget(parent), m_dest(d), m_selected(selected), m_t(selected ? 1 : 0),
      m_anim(new QVariantAnimation(this))
{
    setFixedHeight(42);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(d.label);
    m_anim->setDuration(140);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        update();
    });
}

void SidebarItem::setSelected(bool s)
{
    if (s == m_selected)
        return;
    m_selected = s;
    m_anim->stop();
    // Starting from the current m_t avoids a jump when the selection flips midway: a row at 0.4
    // that is deselected runs from 0.4 back to 0.
    m_anim->setStartValue(m_t);
    m_anim->setEndValue(s ? 1.0 : 0.0);
    Motion::start(m_anim);
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline inside the widget and centred on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_t > 0) {
        p.setOpacity(m_t);
        p.setPen(QPen(AppColors::withOpacity(AppColors::mint, 0.35), 1));
        p.setBrush(AppColors::brandGreen);
        p.drawRoundedRect(r, 12, 12);
        // Restored so that the accent, icon and text below are drawn at full strength while the
        // face fades.
        p.setOpacity(1);
    } else if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(Qt::white, 0.06));
        p.drawRoundedRect(r, 12, 12);
    }
    // Colours and font weight switch at the halfway point instead of blending.
    const QColor accent = m_t > 0.5 ? AppColors::mint : QColor(Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(8, (height() - 18) / 2.0, 3.5, 18), 1.75, 1.75);
    const QColor iconColor = m_t > 0.5 ? AppColors::mint : AppColors::withOpacity(Qt::white, 0.8);
    MaterialIcons::paint(p, QRectF(22, (height() - 20) / 2.0, 20, 20), m_dest.icon, iconColor);
    p.setFont(AppTheme::inter(13.5, m_t > 0.5 ? QFont::Bold : QFont::Medium));
    p.setPen(m_t > 0.5 ? QColor(Qt::white) : AppColors::withOpacity(Qt::white, 0.8));
    p.drawText(QRectF(54, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, m_dest.label);
}

void SidebarItem::mouseReleaseEvent(QMouseEvent *e)
{
    // The position test drops a press that was dragged off the row before release. The call comes
    // last, as the handler may rebuild the sidebar that holds this row.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
        onTap(m_dest);
}

void SidebarItem::enterEvent(QEnterEvent *)
{
    // The hover face depends on underMouse() at paint time, so entering and leaving must each
    // request a repaint.
    update();
}

void SidebarItem::leaveEvent(QEvent *)
{
    update();
}
