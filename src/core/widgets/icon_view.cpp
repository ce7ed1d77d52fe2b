/*
 * Paints a Material icon centred in a fixed box, over an optional rounded backdrop. Without a
 * backdrop the box is as large as the icon; setBackdrop() enlarges the box but leaves the icon's
 * size alone.
 */
#include "core/widgets/icon_view.h"

#include "core/theme/app_theme.h"

#include <QPainter>

IconView::IconView(const QString &name, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color)
{
    setFixedSize(size, size);
}

void IconView::setBackdrop(const QColor &c, qreal radius, int boxSize)
{
    m_backdrop = c;
    m_backdropRadius = radius;
    setFixedSize(boxSize, boxSize);
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The initial backdrop is transparent, which skips this step.
    if (m_backdrop.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_backdrop);
        p.drawRoundedRect(QRectF(rect()), m_backdropRadius, m_backdropRadius);
    }
    const QRectF r((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    MaterialIcons::paint(p, r, m_name, m_color);
}
