/*
 * Paints one frame of a moving line pattern for a given phase and size. The phase becomes an angle
 * that turns the conical colour sweep in each outline's pen, so the shapes stay put and only their
 * colours travel. Background, outlines and glow are laid over each other in that order.
 */
#include "features/auth/screens/geometric_line_wave_painter.h"

#include "core/theme/app_theme.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// A growing turnRadians moves the colours clockwise, since the sign is flipped: pi/2 becomes -90
// degrees. The first and last stops are equal, which leaves no seam where the sweep closes.
QConicalGradient sweep(const QPointF &centre, qreal turnRadians, qreal opacity)
{
    // Qt's conical gradient starts at an angle in degrees, counter-clockwise.
    QConicalGradient g(centre, -qRadiansToDegrees(turnRadians));
    auto tone = [opacity](QColor c, qreal k) {
        c.setAlphaF(float(qBound<qreal>(0, opacity * k, 1)));
        return c;
    };
    g.setColorAt(0.0, tone(AppColors::mint, 0.9));
    g.setColorAt(0.25, tone(AppColors::leafGreen, 0.8));
    g.setColorAt(0.5, tone(AppColors::brandGreen, 0.35));
    g.setColorAt(0.75, tone(AppColors::leafGreen, 0.7));
    g.setColorAt(1.0, tone(AppColors::mint, 0.9));
    return g;
}

} // namespace

// Linear in i: outline 5 gets 0.22 + 0.58 * 5 / 10 = 0.51.
qreal GeometricLineWavePainter::strokeOpacity(int i)
{
    return 0.22 + (0.80 - 0.22) * i / 10.0;
}

void GeometricLineWavePainter::paint(QPainter &p, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal a = 2 * M_PI * m_phase;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, AppColors::deepForest);
    bg.setColorAt(0.55, AppColors::forestGreen);
    bg.setColorAt(1, AppColors::brandGreen);
    p.fillRect(QRectF(0, 0, w, h), bg);
    p.setBrush(Qt::NoBrush);

    const QPointF c1(0.46 * w, -18);
    for (int i = 0; i <= 10; ++i) {
        p.setPen(QPen(QBrush(sweep(c1, 0.22 * i + a, strokeOpacity(i))), 2));
        const qreal r = 50 + 8.5 * i;
        p.drawEllipse(c1, r, r);
    }
    const QPointF c2(-14, h + 18);
    for (int i = 0; i <= 10; ++i) {
        p.setPen(QPen(QBrush(sweep(c2, -a - 0.18 * i, strokeOpacity(i))), 2.2));
        const qreal r = 65 + 8.5 * i;
        p.drawEllipse(c2, r, r);
    }
    for (int i = 0; i <= 10; ++i) {
        // Both sides move inwards by 8.5 per step, so the width is 0.36 w + 50 - 17 i. At w = 300
        // the last outline would be 158 - 170 = -12 wide and is skipped.
        const QRectF r(QPointF(0.64 * w + 8.5 * i, 8 + 8.5 * i), QPointF(w + 50 - 8.5 * i, h + 70));
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        p.setPen(QPen(QBrush(sweep(r.center(), 0.2 * i + 1.2 * a, strokeOpacity(i))), 2.2));
        p.drawRoundedRect(r, 34, 34);
    }

    QRadialGradient glow(QPointF(0.5 * w, 0.45 * h), qMax(w, h) * 0.6);
    QColor g0 = AppColors::leafGreen;
    g0.setAlphaF(0.16f);
    QColor g1 = AppColors::leafGreen;
    g1.setAlphaF(0.0f);
    glow.setColorAt(0, g0);
    glow.setColorAt(1, g1);
    p.fillRect(QRectF(0, 0, w, h), glow);
    p.restore();
}
