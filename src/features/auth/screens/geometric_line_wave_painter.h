#pragma once

#include <QSizeF>

class QPainter;

// The login header's background for an animation phase 0..1: a diagonal green
// gradient, three families of eleven turning outlines and a faint glow.
class GeometricLineWavePainter {
public:
    explicit GeometricLineWavePainter(qreal phase) : m_phase(phase) {}
    void paint(QPainter &p, const QSizeF &size) const;
    // Stroke opacity of outline i (0..10).
    static qreal strokeOpacity(int i);

private:
    qreal m_phase;
};
