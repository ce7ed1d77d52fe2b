#pragma once

#include <QObject>

class QColor;
class QPainter;
class QPointF;
class QTimer;
class QWidget;

// The turning arc of busy controls: a 270 degree arc that advances 8 degrees every
// 16 ms while running (still with reduced motion) and repaints its host widget on each step.
class Spinner : public QObject {
    Q_OBJECT
public:
    explicit Spinner(QWidget *host);

    void setRunning(bool running);
    bool isRunning() const;
    // Draws the arc, a 2 px round-capped stroke, centred on centre.
    void paint(QPainter &p, const QPointF &centre, qreal diameter, const QColor &color) const;

private:
    QWidget *m_host;
    QTimer *m_timer;
    int m_angle = 0;
    bool m_running = false;
};
