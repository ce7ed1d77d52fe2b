/*
 * Draws a proportional bar with a matching legend from labelled values. setSegments() keeps the
 * positive segments and their whole-number weights in two lists of equal order and length.
 * Painting and tooltips both take their geometry from segmentRects(), so the part under the mouse
 * is the part that was drawn. The inner bar widget holds no data and asks its owner each time,
 * while the legend entries are rebuilt with every new list and merely recoloured when the palette
 * changes.
 */
#include "features/admin/widgets/segment_distribution_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"
#include "core/widgets/wrap_layout.h"
#include "features/admin/widgets/dashboard_tones.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Cuts toward zero, so 12.9 reads "12". Infinity and NaN are caught first because converting them
// to an integer is undefined.
QString whole(double v)
{
    return std::isfinite(v) ? QString::number(static_cast<qint64>(std::trunc(v))) : QStringLiteral("0");
}

class Dot : public QWidget {
public:
    explicit Dot(const QColor &color) : m_color(color) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

// Being nested, it may read the owner's private m_shown. The owner's layout makes it a child of
// the owner, so the back pointer stays valid for its lifetime.
class SegmentDistributionBar::Bar : public QWidget {
public:
    explicit Bar(SegmentDistributionBar *owner) : m_owner(owner)
    {
        setFixedHeight(barHeight);
        setMouseTracking(true);
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            const QString tip = m_owner->toolTipAt(help->pos().x());
            // An empty tip has to hide the previous one, or it would linger after the mouse has
            // left its part. Returning true ends the handling here.
            tip.isEmpty() ? QToolTip::hideText() : QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), barHeight / 2.0, barHeight / 2.0);
        // The parts are painted as plain rectangles; the clip with its radius of 7 rounds just the
        // two outer ends of the bar.
        p.setClipPath(clip);
        const QList<QRectF> rects = m_owner->segmentRects();
        if (rects.isEmpty()) {
            p.fillRect(rect(), DashTones::of(this).hairline);
            return;
        }
        // The same index fits both lists because setSegments() filters them with the same test.
        for (qsizetype i = 0; i < rects.size(); ++i)
            p.fillRect(rects[i], m_owner->m_shown[i].color);
    }

private:
    SegmentDistributionBar *m_owner;
};

SegmentDistributionBar::SegmentDistributionBar(QWidget *parent) : QWidget(parent), m_bar(new Bar(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_bar);
    m_legend = new QWidget;
    m_legendLayout = new WrapLayout(m_legend, 12);
    m_legendLayout->setRowSpacing(6);
    layout->addWidget(m_legend);
    m_legend->hide();
}

// Scales to about 1000 and lifts tiny shares to 1 so they stay visible. Values 1, 0 and 4999 give
// 0.2, raised to 1, and 999.8, cut to 999, with the zero skipped. The weights need not add up to
// 1000.
QList<int> SegmentDistributionBar::weights(const QList<SegmentData> &segments)
{
    double total = 0;
    for (const SegmentData &s : segments)
        total += s.value;
    QList<int> out;
    // Written as a negation so that a NaN total is caught as well, which a test for "<= 0" would
    // let through.
    if (!(total > 0))
        return out;
    for (const SegmentData &s : segments) {
        if (s.value > 0)
            out << std::max(1, static_cast<int>(s.value / total * 1000));
    }
    return out;
}

void SegmentDistributionBar::setSegments(const QList<SegmentData> &segments)
{
    m_weights = weights(segments);
    m_shown.clear();
    double total = 0;
    for (const SegmentData &s : segments)
        total += s.value;
    if (!m_weights.isEmpty()) {
        for (const SegmentData &s : segments)
            if (s.value > 0)
                m_shown << s;
    }
    // takeAt() hands over the item but leaves its widget alive, so both are deleted by hand; the
    // dot and the label go with their entry.
    while (QLayoutItem *item = m_legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SegmentData &s : m_shown) {
        auto *entry = new QWidget;
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new Dot(s.color), 0, Qt::AlignVCenter);
        // The share comes from the exact values, not from the rounded weights: 1 out of 3 reads "1
        // (33.3%)". The loop has no entries unless the total is above 0, so the division never
        // meets a zero.
        const QString text = s.label + QStringLiteral(": ") + whole(s.value) + QStringLiteral(" (") +
                             QString::number(s.value / total * 100, 'f', 1) + QStringLiteral("%)");
        row->addWidget(makeLabel(text, AppTheme::inter(12), DashTones::of(this).muted));
        m_legendLayout->addWidget(entry);
    }
    m_legend->setVisible(!m_shown.isEmpty());
    m_bar->update();
}

void SegmentDistributionBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new parent can bring another palette, so it is treated like a palette change.
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ParentChange)
        return;
    const QColor muted = DashTones::of(this).muted;
    for (QLabel *label : m_legend->findChildren<QLabel *>())
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(muted)));
}

// Divides by the real sum of the weights, so the parts together fill the bar: at a width of 200,
// weights 250 and 750 give parts 50 and 150 wide.
QList<QRectF> SegmentDistributionBar::segmentRects() const
{
    QList<QRectF> rects;
    qint64 sum = 0;
    for (int w : m_weights)
        sum += w;
    if (sum == 0)
        return rects;
    const qreal width = m_bar->width();
    qreal x = 0;
    for (int w : m_weights) {
        const qreal part = width * w / sum;
        rects << QRectF(x, 0, part, barHeight);
        x += part;
    }
    return rects;
}

QString SegmentDistributionBar::toolTipAt(qreal x) const
{
    const QList<QRectF> rects = segmentRects();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // The right edge is excluded, so a border shared by two parts belongs to the right-hand
        // one alone.
        if (x >= rects[i].left() && x < rects[i].right())
            return m_shown[i].label + QStringLiteral(": ") + whole(m_shown[i].value);
    }
    return {};
}

QStringList SegmentDistributionBar::legendTexts() const
{
    QStringList out;
    for (QLabel *label : m_legend->findChildren<QLabel *>())
        out << label->text();
    return out;
}

QWidget *SegmentDistributionBar::barWidget() const
{
    return m_bar;
}
