/*
 * Computes the portal's outlines and moving colour blobs as plain geometry, and paints them
 * through small value structs. MemberShapes turns a size, or a progress and two colours, into
 * paths, a clip or blobs without touching a painter; most paint() methods fetch that result and
 * fill it. Where a shape has a shadow, it is drawn before the fill so that the fill covers its
 * inner part. RawImagePainter works on pixels instead, recolouring a scaled copy of its image.
 */
#include "features/member/widgets/member_painters.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

QColor lerp(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Replaces the colour's alpha outright; an alpha it had before isn't multiplied in.
QColor at(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

void MemberShapes::arcTo(QPainterPath &path, const QPointF &to, qreal r, bool clockwise)
{
    const QPointF from = path.currentPosition();
    const QPointF d = to - from;
    const qreal chord = std::hypot(d.x(), d.y());
    if (chord <= 0 || r <= 0) {
        path.lineTo(to);
        return;
    }
    // A radius too short to span the chord is raised to half of it: chord 10 with r = 3 gives
    // radius 5, h = 0 and a half circle.
    const qreal radius = std::max(r, chord / 2);
    const qreal h = std::sqrt(std::max<qreal>(0, radius * radius - chord * chord / 4));
    // Screen right of the travel direction (y grows downwards).
    const QPointF right(-d.y() / chord, d.x() / chord);
    const QPointF mid = (from + to) / 2;
    // A clockwise turn has its centre on the right of the travel direction, a counter-clockwise
    // one on the left.
    const QPointF centre = clockwise ? mid + right * h : mid - right * h;
    // Qt counts arc angles counter-clockwise with y pointing up, hence the negated y here and the
    // negative sweep for clockwise.
    const qreal start = qRadiansToDegrees(std::atan2(-(from.y() - centre.y()), from.x() - centre.x()));
    const qreal sweep = qRadiansToDegrees(2 * std::asin(std::min<qreal>(1, chord / (2 * radius))));
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start,
               clockwise ? -sweep : sweep);
}

QPainterPath MemberShapes::scoopedPill(const QSizeF &size)
{
    const qreal w = size.width(), h = size.height();
    const qreal r = h / 2, cx = w / 2;
    // Sine of the angle at which the collar meets its 14 px fillets. The circles touch, so their
    // centres lie 32 + 14 = 46 apart; the collar's is at y = 9 and a fillet's at y = -14, so 23 /
    // 46 = 0.5. Changing 9, 14 or 32 means deriving it again. The collar peaks at 9 - 32 = -23,
    // above the given area.
    const qreal s = 0.5;
    const qreal c = std::sqrt(1 - s * s);
    QPainterPath p;
    p.moveTo(r, h);
    p.lineTo(w - r, h);
    arcTo(p, {w, r}, r, false);
    arcTo(p, {w - r, 0}, r, false);
    p.lineTo(cx + 46 * c, 0);
    arcTo(p, {cx + 32 * c, 9 - 32 * s}, 14, true);
    arcTo(p, {cx - 32 * c, 9 - 32 * s}, 32, false);
    arcTo(p, {cx - 46 * c, 0}, 14, true);
    p.lineTo(r, 0);
    arcTo(p, {0, r}, r, false);
    arcTo(p, {r, h}, r, false);
    p.closeSubpath();
    return p;
}

QPainterPath MemberShapes::curvedPlusConnector(const QSizeF &size)
{
    const qreal w = size.width(), h = size.height();
    // k is the inset of the bottom edge: w = 100 narrows from 0..100 at the top to 28..72 at the
    // bottom. The second curve mirrors the first, with its control points in reverse order.
    const qreal a = 0.12 * w, b = 0.15 * h, k = 0.28 * w, d = 0.85 * k, e = 0.65 * h;
    QPainterPath p;
    p.moveTo(0, 0);
    p.cubicTo(a, b, d, e, k, h);
    p.lineTo(w - k, h);
    p.cubicTo(w - d, e, w - a, b, w, 0);
    p.closeSubpath();
    return p;
}

QPainterPath MemberShapes::curvedRail(const QSizeF &size)
{
    const qreal w = size.width(), h = size.height();
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(w, 0);
    // Waves are added whole, so with h = 300 the third starts at 280 and runs to 420, past the
    // strip's end.
    for (qreal y = 0; y < h; y += 140) {
        p.cubicTo(w, y + 33, w - 22, y + 37, w - 22, y + 70);
        p.cubicTo(w - 22, y + 103, w, y + 107, w, y + 140);
    }
    p.lineTo(0, h);
    p.lineTo(0, 0);
    p.closeSubpath();
    return p;
}

QRectF MemberShapes::bottomUpClip(const QSizeF &size, qreal progress)
{
    const qreal p = std::clamp<qreal>(progress, 0, 1);
    // With progress 0.25 and height 200 the clip starts at y = 150.
    return QRectF(QPointF(0, (1 - p) * size.height()), QPointF(size.width(), size.height()));
}

QList<MemberShapes::Blob> MemberShapes::organicBlobs(qreal progress, const QColor &primary,
                                                     const QColor &secondary)
{
    const QColor mid = lerp(primary, secondary, 0.55);
    const QColor light = lerp(secondary, Qt::white, 0.12);
    const QColor dark = lerp(primary, Qt::black, 0.25);
    const QColor clear = Qt::transparent;
    // One run of progress takes t through a full turn. At progress 0 the first blob has x = 0.35 +
    // 0.12 = 0.47, y = 0.30 + 0.25 = 0.55 and radius 0.65.
    const qreal t = progress * 2 * M_PI;
    using std::cos;
    using std::sin;
    return {
        {0.35 + 0.32 * sin(t) + 0.12 * cos(2.3 * t),
         0.30 + 0.25 * cos(1.2 * t) + 0.10 * sin(3.1 * t),
         0.65 + 0.15 * sin(1.7 * t),
         {{0, at(secondary, 0.82)}, {0.55, at(secondary, 0.45)}, {1, clear}}},
        {0.68 - 0.30 * cos(0.9 * t) + 0.14 * sin(2.7 * t),
         0.65 + 0.22 * sin(1.5 * t) - 0.12 * cos(2.1 * t),
         0.75 + 0.18 * cos(1.3 * t),
         {{0, at(light, 0.7)}, {0.5, at(mid, 0.35)}, {1, clear}}},
        {0.50 + 0.28 * sin(1.4 * t) - 0.15 * cos(3.3 * t),
         0.15 + 0.20 * cos(2.2 * t) + 0.10 * sin(4.1 * t),
         0.55 + 0.12 * sin(2.5 * t),
         {{0, at(mid, 0.65)}, {0.6, at(secondary, 0.25)}, {1, clear}}},
        {0.25 + 0.25 * cos(1.8 * t) + 0.10 * sin(2.9 * t),
         0.80 - 0.18 * sin(1.1 * t) + 0.08 * cos(3.7 * t),
         0.60 + 0.14 * cos(1.9 * t),
         {{0, at(dark, 0.55)}, {1, clear}}},
    };
}

void ScoopedPillPainter::paint(QPainter &p, const QSizeF &size) const
{
    const QPainterPath path = MemberShapes::scoopedPill(size);
    paintShadow(p, path, elevationShadow(shadowColor, 12));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, fillColor);
    p.restore();
}

void CurvedPlusConnectorPainter::paint(QPainter &p, const QSizeF &size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(MemberShapes::curvedPlusConnector(size), color);
    p.restore();
}

void CurvedRailBackgroundPainter::paint(QPainter &p, const QSizeF &size) const
{
    const QPainterPath path = MemberShapes::curvedRail(size);
    paintShadow(p, path, elevationShadow(shadowColor, 6));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, fillColor);
    p.restore();
}

void MixedOrganicGradientPainter::paint(QPainter &p, const QSizeF &size) const
{
    const QRectF area(QPointF(0, 0), size);
    p.fillRect(area, primaryColor);
    const qreal shorter = std::min(size.width(), size.height());
    for (const MemberShapes::Blob &blob :
         MemberShapes::organicBlobs(progress, primaryColor, secondaryColor)) {
        // The lower bound of 1 keeps the gradient's radius positive for an empty area. Beyond the
        // radius the last stop, transparent, carries on, so filling the whole area adds nothing
        // there.
        QRadialGradient g(QPointF(blob.x * size.width(), blob.y * size.height()),
                          std::max<qreal>(1, blob.radius * shorter));
        for (const auto &[stop, colour] : blob.stops)
            g.setColorAt(stop, colour);
        p.fillRect(area, g);
    }
}

QImage RawImagePainter::tinted(const QSize &size) const
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (image.isNull() || size.isEmpty())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image, QRectF(image.rect()));
    // SourceIn keeps the alpha already drawn and takes the colour from the fill, so the picture
    // must be drawn first.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

void RawImagePainter::paint(QPainter &p, const QSizeF &size) const
{
    // Tinted at device resolution to stay sharp: 24 x 24 at ratio 2 makes 48 x 48 pixels, and the
    // ratio set below brings it back to 24 logical units.
    const QSize pixels = (size * p.device()->devicePixelRatioF()).toSize();
    QImage picture = tinted(pixels);
    picture.setDevicePixelRatio(p.device()->devicePixelRatioF());
    p.drawImage(QPointF(0, 0), picture);
}
