#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The member portal's own shapes. Lengths are logical pixels from the painted area's top left.
namespace MemberShapes {
// Appends the shorter arc of radius r from the path's current point to `to`, turning clockwise
// or counter-clockwise as seen on the screen.
void arcTo(QPainterPath &path, const QPointF &to, qreal r, bool clockwise);

// The bottom bar's pill whose top edge rises into a round collar (radius 32 about (w/2, 9)).
QPainterPath scoopedPill(const QSizeF &size);
// The tapered joint under the Quick Access card.
QPainterPath curvedPlusConnector(const QSizeF &size);
// The explore rail's strip; its right edge waves 22 px inwards every 140 px.
QPainterPath curvedRail(const QSizeF &size);
// The lower fraction `progress` (clamped to 0..1) of the area.
QRectF bottomUpClip(const QSizeF &size, qreal progress);

// One radial blob of the details background, in fractions of the area.
struct Blob {
    qreal x = 0, y = 0, radius = 0; // centre as fractions of w and h; radius of the shorter side
    QList<QPair<qreal, QColor>> stops;
};
QList<Blob> organicBlobs(qreal progress, const QColor &primary, const QColor &secondary);
} // namespace MemberShapes

// Each painter answers whether a new instance needs a repaint by comparing as values.
struct ScoopedPillPainter {
    QColor fillColor;
    QColor shadowColor;
    void paint(QPainter &p, const QSizeF &size) const; // shadow at elevation 12, then the fill
    bool operator==(const ScoopedPillPainter &) const = default;
};

struct CurvedPlusConnectorPainter {
    QColor color;
    void paint(QPainter &p, const QSizeF &size) const;
    bool operator==(const CurvedPlusConnectorPainter &) const = default;
};

struct CurvedRailBackgroundPainter {
    QColor fillColor;
    QColor shadowColor;
    void paint(QPainter &p, const QSizeF &size) const; // shadow at elevation 6, then the fill
    bool operator==(const CurvedRailBackgroundPainter &) const = default;
};

struct MixedOrganicGradientPainter {
    qreal progress = 0;
    QColor primaryColor;
    QColor secondaryColor;
    void paint(QPainter &p, const QSizeF &size) const;
    bool operator==(const MixedOrganicGradientPainter &) const = default;
};

// Draws an image scaled over the area with its colours replaced by `color`, keeping its opacity.
struct RawImagePainter {
    QImage image;
    QColor color;
    void paint(QPainter &p, const QSizeF &size) const;
    // The tinted picture at the area's size.
    QImage tinted(const QSize &size) const;
    bool operator==(const RawImagePainter &o) const
    {
        return image.cacheKey() == o.image.cacheKey() && color == o.color;
    }
};
