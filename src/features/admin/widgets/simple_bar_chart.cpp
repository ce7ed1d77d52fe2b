/*
 * Draws labelled bars scaled against the largest value in the list. setBars() stores a copy and
 * requests a repaint; paintEvent() then takes its geometry from barRects(), which combines
 * scaleMaximum() and barHeight() with the current width. Nothing is cached, so a resize or new
 * data needs no extra step.
 */
#include "features/admin/widgets/simple_bar_chart.h"

#include "core/theme/app_theme.h"
#include "features/admin/widgets/dashboard_tones.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal columnPadding = 4;
constexpr qreal textGap = 4;

QFont valueFont()
{
    return AppTheme::inter(11, QFont::Bold);
}

QFont labelFont()
{
    return AppTheme::inter(11);
}

// Cuts the fraction off towards zero instead of rounding, so 12.9 shows as "12". NaN and infinity
// show as "0", since converting them to an integer is undefined.
QString whole(double v)
{
    return std::isfinite(v) ? QString::number(static_cast<qint64>(std::trunc(v))) : QStringLiteral("0");
}

} // namespace

SimpleBarChart::SimpleBarChart(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SimpleBarChart::setBars(const QList<SimpleBarData> &bars)
{
    m_bars = bars;
    update();
}

// Starting at 0 means negative values never set the scale, and NaN is passed over because its
// comparison is false. The fallback of 1 keeps the later division valid for a list of zeros.
double SimpleBarChart::scaleMaximum(const QList<SimpleBarData> &bars)
{
    double max = 0;
    for (const SimpleBarData &b : bars) {
        if (b.value > max)
            max = b.value;
    }
    return max > 0 ? max : 1;
}

// With a maximum of 200, a value of 50 gives 132 × 0.25 = 33 px, while 1 gives 0.66 px and is
// raised to 4 px so that the bar stays visible. Negative values also end at 4 px.
qreal SimpleBarChart::barHeight(double value, double maximum)
{
    double fraction = maximum > 0 ? value / maximum : 0;
    // NaN has to go before the clamp, which cannot bring it into range.
    if (!std::isfinite(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return std::clamp(maxBarHeight * fraction, minBarHeight, maxBarHeight);
}

QList<QRectF> SimpleBarChart::barRects() const
{
    QList<QRectF> rects;
    // Also prevents a division by zero when the column width is worked out.
    if (m_bars.isEmpty())
        return rects;
    const double max = scaleMaximum(m_bars);
    const qreal column = qreal(width()) / m_bars.size();
    // Leaves room under the bars for one label line and its gap, so it must use the same font as
    // the painted labels.
    const qreal bottom = height() - QFontMetricsF(labelFont()).height() - textGap;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const qreal h = barHeight(m_bars[i].value, max);
        // Five bars at a width of 320 get 64 px columns, and each bar is 56 px wide after 4 px of
        // padding on both sides. In very narrow columns the width is held at 1 px.
        rects << QRectF(i * column + columnPadding, bottom - h,
                        std::max<qreal>(column - 2 * columnPadding, 1), h);
    }
    return rects;
}

void SimpleBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DashTones &t = DashTones::of(this);
    if (m_bars.isEmpty()) {
        p.setFont(AppTheme::inter(13));
        p.setPen(t.muted);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No data recorded for the selected period."));
        return;
    }
    const QList<QRectF> rects = barRects();
    const QFontMetricsF valueMetrics(valueFont());
    const QFontMetricsF labelMetrics(labelFont());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF bar = rects[i];
        // Limited to half the shorter side so the corners cannot overlap: a 4 px high bar gets a
        // radius of 2.
        const qreal radius = std::min<qreal>(6, std::min(bar.width(), bar.height()) / 2);
        QPainterPath path;
        // Goes clockwise from the bottom left; the top corners are curved and the bottom ones stay
        // square on the base line.
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + radius);
        path.quadTo(bar.topLeft(), QPointF(bar.left() + radius, bar.top()));
        path.lineTo(bar.right() - radius, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + radius));
        path.lineTo(bar.bottomRight());
        path.closeSubpath();
        p.fillPath(path, t.dark ? AppColors::leafGreen : AppColors::brandGreen);

        // Undoes the padding from barRects(), giving the value and label the whole column instead
        // of the bar's width.
        const QRectF column(bar.left() - columnPadding, 0, bar.width() + 2 * columnPadding, height());
        p.setFont(valueFont());
        p.setPen(t.muted);
        p.drawText(QRectF(column.left(), bar.top() - textGap - valueMetrics.height(), column.width(),
                          valueMetrics.height()),
                   Qt::AlignHCenter | Qt::AlignBottom, whole(m_bars[i].value));
        p.setFont(labelFont());
        const QString label = labelMetrics.elidedText(m_bars[i].label, Qt::ElideRight, column.width());
        p.drawText(QRectF(column.left(), bar.bottom() + textGap, column.width(), labelMetrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
}
