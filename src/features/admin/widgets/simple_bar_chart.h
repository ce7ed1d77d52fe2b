#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

struct SimpleBarData {
    QString label;
    double value = 0;
    QColor color; // not used for the fill: every bar is the same dark green
};

// A row of vertical bars, 180 px high: the value (whole number) above each bar, its label below
// on one line; bar height 132 × value ÷ the largest value, held between 4 and 132 px. With no bars
// the centred text "No data recorded for the selected period.".
class SimpleBarChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 180;
    static constexpr qreal maxBarHeight = 132;
    static constexpr qreal minBarHeight = 4;

    explicit SimpleBarChart(QWidget *parent = nullptr);
    void setBars(const QList<SimpleBarData> &bars);
    const QList<SimpleBarData> &bars() const { return m_bars; }

    // The largest value, or 1 when none is above 0.
    static double scaleMaximum(const QList<SimpleBarData> &bars);
    static qreal barHeight(double value, double maximum);
    // The bars as painted at the current width, in list order.
    QList<QRectF> barRects() const;
    QSize sizeHint() const override { return {320, chartHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<SimpleBarData> m_bars;
};
