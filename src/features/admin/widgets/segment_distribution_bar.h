#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

class QLabel;
class WrapLayout;

struct SegmentData {
    QString label;
    double value = 0;
    QColor color;
};

// One 14 px bar split into coloured segments by weight (value ÷ total × 1000, whole, at least 1)
// with a wrapping legend below: dot, "label: value (share%)". Segments of 0 or less are left out;
// with a total of 0 only an empty grey bar shows.
class SegmentDistributionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 14;

    explicit SegmentDistributionBar(QWidget *parent = nullptr);
    void setSegments(const QList<SegmentData> &segments);

    // The weights of the segments above 0, in list order; empty when the total is not above 0.
    static QList<int> weights(const QList<SegmentData> &segments);
    // The painted parts of the bar at its current width.
    QList<QRectF> segmentRects() const;
    // The tooltip of the part at x in the bar, "" outside every part.
    QString toolTipAt(qreal x) const;
    QStringList legendTexts() const;
    QWidget *barWidget() const;

protected:
    // The legend's text follows the palette's brightness.
    void changeEvent(QEvent *event) override;

private:
    class Bar;
    QList<SegmentData> m_shown; // the segments above 0
    QList<int> m_weights;
    Bar *m_bar;
    QWidget *m_legend;
    WrapLayout *m_legendLayout;
};
