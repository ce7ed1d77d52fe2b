// The two chart controls drawn offscreen: bar heights and places, segment weights, widths,
// tooltips and legend texts.
#include "features/admin/widgets/segment_distribution_bar.h"
#include "features/admin/widgets/simple_bar_chart.h"

#include "qt_print.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Turns plain numbers into bars, using each number as its own label; the colour plays no part in
// the checks.
QList<SimpleBarData> bars(const QList<double> &values)
{
    QList<SimpleBarData> out;
    for (double v : values)
        out << SimpleBarData{QString::number(v), v, Qt::red};
    return out;
}

TEST(SimpleBarChart, BarHeights)
{
    struct Case {
        const char *label;
        QList<double> values;
        QList<qreal> heights;
    };
    // The largest value gets 132 and the others their share of it, but not less than 4. For 2, 5
    // and 0 this gives 2 / 5 * 132 = 52.8, then 132, then the floor. A value of 0.01 against 100
    // would be 0.0132 high and is lifted to 4.
    const Case cases[] = {
        {"scaled to the largest, floor 4", {2, 5, 0}, {52.8, 132, 4}},
        {"all zero", {0, 0}, {4, 4}},
        {"negative held at the floor", {-3, 6}, {4, 132}},
        {"tiny share keeps the floor", {0.01, 100}, {4, 132}},
    };
    for (const Case &c : cases) {
        SimpleBarChart chart;
        chart.resize(300, SimpleBarChart::chartHeight);
        chart.setBars(bars(c.values));
        const QList<QRectF> rects = chart.barRects();
        ASSERT_EQ(rects.size(), c.heights.size()) << c.label;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            EXPECT_NEAR(rects[i].height(), c.heights[i], 1e-9) << c.label << " bar " << i;
            EXPECT_DOUBLE_EQ(rects[i].bottom(), rects[0].bottom()) << c.label; // bottom-aligned
            // Each bar has an equal slot less 8 of spacing: three bars in 300 are 92 wide, two are
            // 142.
            EXPECT_DOUBLE_EQ(rects[i].width(), 300.0 / c.values.size() - 8) << c.label;
        }
    }
    // With no values the maximum is 1 and not 0, so it can still serve as a divisor.
    EXPECT_EQ(SimpleBarChart::scaleMaximum({}), 1);
}

TEST(SimpleBarChart, FixedHeightAndEmptyList)
{
    SimpleBarChart chart;
    chart.resize(300, 400);
    // The resize asked for a height of 400, yet the chart keeps its own.
    EXPECT_EQ(chart.height(), SimpleBarChart::chartHeight);
    EXPECT_TRUE(chart.barRects().isEmpty());
}

TEST(SegmentDistributionBar, WeightsWidthsAndLegend)
{
    SegmentDistributionBar bar;
    bar.resize(400, 80);
    bar.setSegments({{QStringLiteral("Available"), 3, Qt::green},
                     {QStringLiteral("Issued"), 0, Qt::blue},
                     {QStringLiteral("Lost"), 1, Qt::red}});
    bar.show();
    // Lets the layout settle, because the expectations below are computed from the real width of
    // the bar widget.
    QApplication::processEvents();
    // Weights are parts of 1000: 3 of 4 gives 750 and 1 of 4 gives 250. The zero segment is
    // dropped, so the one after it moves up to index 1 in the rectangles too.
    EXPECT_EQ(SegmentDistributionBar::weights({{"a", 3, Qt::green}, {"b", 0, Qt::blue}, {"c", 1, Qt::red}}),
              QList<int>({750, 250}));
    const QList<QRectF> rects = bar.segmentRects();
    ASSERT_EQ(rects.size(), 2);
    const qreal width = bar.barWidget()->width();
    EXPECT_NEAR(rects[0].width(), width * 0.75, 1e-9);
    EXPECT_NEAR(rects[1].left(), width * 0.75, 1e-9);
    EXPECT_EQ(bar.barWidget()->height(), SegmentDistributionBar::barHeight);
    EXPECT_EQ(bar.toolTipAt(1), QStringLiteral("Available: 3"));
    // One pixel inside the right edge, so the position still falls in the last segment.
    EXPECT_EQ(bar.toolTipAt(width - 1), QStringLiteral("Lost: 1"));
    EXPECT_EQ(bar.legendTexts(), QStringList({"Available: 3 (75.0%)", "Lost: 1 (25.0%)"}));
}

TEST(SegmentDistributionBar, SliversAndEmptyTotals)
{
    // The big share is 999.99 and comes out as 999; the tiny one is about 0.01 and is raised to 1,
    // so it does not vanish.
    EXPECT_EQ(SegmentDistributionBar::weights({{"big", 100000, Qt::green}, {"tiny", 1, Qt::red}}),
              QList<int>({999, 1}));
    EXPECT_EQ(SegmentDistributionBar::weights({{"big", 2.9, Qt::green}}), QList<int>({1000}));
    // An empty list and a list of zeros both have a total of 0, and both must give no segments
    // instead of dividing by it.
    for (const QList<SegmentData> &segments :
         {QList<SegmentData>{}, QList<SegmentData>{{"a", 0, Qt::green}, {"b", 0, Qt::red}}}) {
        SegmentDistributionBar bar;
        bar.resize(400, 80);
        bar.setSegments(segments);
        EXPECT_TRUE(SegmentDistributionBar::weights(segments).isEmpty());
        EXPECT_TRUE(bar.segmentRects().isEmpty());
        EXPECT_TRUE(bar.legendTexts().isEmpty());
    }
}

} // namespace
