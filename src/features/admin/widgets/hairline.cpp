/*
 * Fills a widget fixed at 1 px high with one colour, edge to edge.
 */
#include "features/admin/widgets/hairline.h"

#include <QPainter>

Hairline::Hairline(const QColor &c, QWidget *parent) : QWidget(parent), m_c(c)
{
    setFixedHeight(1);
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_c);
}
