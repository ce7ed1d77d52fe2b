/*
 * Paints shadows, then one rounded rectangle for fill and border, from fields whose setters
 * schedule the repaint.
 */
#include "core/widgets/rounded_panel.h"

#include <QPainter>

RoundedPanel::RoundedPanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face =
        QRectF(rect()).adjusted(m_shadowMargin, m_shadowMargin, -m_shadowMargin, -m_shadowMargin);
    paintShadows(p, face, m_radius, m_shadows);
    if (m_borderWidth > 0 && m_border.alpha() > 0)
        p.setPen(QPen(m_border, m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    // A pen straddles its path, so the path moves in by half the width: a 1 px border moves it
    // 0.5.
    const qreal inset = m_borderWidth / 2;
    p.drawRoundedRect(face.adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
}
