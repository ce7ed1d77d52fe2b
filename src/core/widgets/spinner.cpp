/*
 * Advances an angle on a timer and repaints the host, whose own painting is expected to call
 * paint() with the place and colour.
 */
#include "core/widgets/spinner.h"

#include "core/config/motion.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QWidget>

Spinner::Spinner(QWidget *host) : QObject(host), m_host(host), m_timer(new QTimer(this))
{
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 45 steps of 8 degrees make a full turn, about 720 ms.
        m_angle = (m_angle + 8) % 360;
        m_host->update();
    });
}

void Spinner::setRunning(bool running)
{
    m_running = running;
    // With reduced motion the arc stands still.
    running && !Motion::reduceMotion() ? m_timer->start() : m_timer->stop();
    m_host->update();
}

bool Spinner::isRunning() const
{
    return m_running;
}

void Spinner::paint(QPainter &p, const QPointF &centre, qreal diameter, const QColor &color) const
{
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal r = diameter / 2;
    // QPainter counts sixteenths of a degree anticlockwise, so the negated angle turns the arc
    // clockwise.
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, diameter, diameter), -m_angle * 16, 270 * 16);
}
