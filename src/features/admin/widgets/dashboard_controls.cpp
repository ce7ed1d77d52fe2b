/*
 * Supplies the parts dashboard pages are built from: number helpers, a wrapping card layout,
 * painted widgets and the scrolling page frame. The layout asks a caller's function for the cards
 * per line and uses one routine for both measuring and placing, so the two agree. The painted
 * widgets keep the data given to their constructor and look up the tones at each paint. Page
 * helpers defer rebuilding and deletion to the event loop, outside the layout pass or handler that
 * asked for them.
 */
#include "features/admin/widgets/dashboard_controls.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

namespace dashboard_math {

double share(double value, double base)
{
    // Written as a negated comparison so that a NaN base gives 0 too, along with zero and negative
    // ones. For a base of 4, a value of 3 gives 0.75 and a value of 5 is held at 1.
    if (!(base > 0))
        return 0;
    return std::clamp(value / base, 0.0, 1.0);
}

int percent(double s)
{
    // 0.125 becomes 12.5 and rounds to 13; a plain cast would cut it to 12.
    return static_cast<int>(std::round(s * 100));
}

double barFill(double fraction)
{
    // The lower bound keeps a sliver visible for zero: on a track 200 pixels wide, 0.04 fills 8
    // pixels.
    return std::clamp(fraction, 0.04, 1.0);
}

int itemWidth(int width, int perLine, int gap)
{
    // The gaps are taken off before dividing. For width 1000, 4 per line and gap 16 that is (1000
    // - 48) / 4 = 238. Integer division drops the remainder, so a few pixels can stay free at the
    // right end.
    return perLine > 0 ? (width - (perLine - 1) * gap) / perLine : width;
}

int adminMetricsPerLine(int width)
{
    return width >= 1000 ? 4 : 2;
}

int quickTilesPerLine(int width)
{
    return width >= 600 ? 3 : 2;
}

int librarianMetricsPerLine(int width)
{
    return width >= 1000 ? 5 : width >= 640 ? 3 : 2;
}

int reportKpiColumns(int width)
{
    return width >= 960 ? 4 : width >= 640 ? 2 : 1;
}

} // namespace dashboard_math

CardGridLayout::CardGridLayout(QWidget *parent, int gap, std::function<int(int)> perLine)
    : QLayout(parent), m_gap(gap), m_perLine(std::move(perLine))
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, not the widgets they wrap; those belong to the parent widget.
CardGridLayout::~CardGridLayout()
{
    qDeleteAll(m_items);
}

void CardGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *CardGridLayout::takeAt(int index)
{
    // A null result for an index out of range is what ends the usual takeAt(0) loops. An item that
    // is returned belongs to the caller.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void CardGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize CardGridLayout::sizeHint() const
{
    return minimumSize();
}

// Covers the tallest card alone, as if all stood on one line. The height of several lines depends
// on the width and comes from heightForWidth.
QSize CardGridLayout::minimumSize() const
{
    // Any width will do: the cards share what there is.
    int height = 0;
    for (const QLayoutItem *item : m_items)
        height = std::max(height, item->minimumSize().height());
    return {0, height};
}

// Walks the cards line by line and returns the total height; cards are moved only when `apply` is
// set. With two per line, gap 16 and heights 100, 116 and 100 from y = 0, the third card lands at
// 116 + 16 = 132 and the result is 232.
int CardGridLayout::arrange(const QRect &rect, bool apply) const
{
    // At least one card per line, or the modulo below would divide by zero. The width is held at 0
    // as well, since the gaps alone can exceed a very narrow row.
    const int perLine = std::max(1, m_perLine(rect.width()));
    const int cardWidth = std::max(0, dashboard_math::itemWidth(rect.width(), perLine, m_gap));
    int y = rect.y();
    int lineHeight = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items[i];
        const int column = i % perLine;
        if (column == 0 && i > 0) {
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        // Cards keep their own height within a line; only the line's advance follows the tallest.
        const int h = item->hasHeightForWidth() ? item->heightForWidth(cardWidth) : item->sizeHint().height();
        lineHeight = std::max(lineHeight, h);
        if (apply)
            item->setGeometry(QRect(rect.x() + column * (cardWidth + m_gap), y, cardWidth, h));
    }
    return m_items.isEmpty() ? 0 : y + lineHeight - rect.y();
}

QWidget *cardGrid(const QList<QWidget *> &items, int gap, std::function<int(int)> perLine)
{
    auto *w = new QWidget;
    auto *layout = new CardGridLayout(w, gap, std::move(perLine));
    for (QWidget *item : items)
        layout->addWidget(item);
    return w;
}

DashboardMetricCard::DashboardMetricCard(const MetricData &data, bool subtitleBelow, bool badge,
                                         QWidget *parent)
    : QWidget(parent), m_data(data), m_subtitleBelow(subtitleBelow), m_badge(badge)
{
    // sizeHint depends on m_subtitleBelow, which the initialiser list has already set, so the
    // minimum is 116 with the subtitle below and 100 otherwise.
    setMinimumHeight(sizeHint().height());
    // The texts are painted rather than held in child labels, so assistive tools need them as a
    // name.
    setAccessibleName(data.label + QStringLiteral(": ") + data.value);
}

void DashboardMetricCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards centres the one-pixel border on whole pixels, keeping it sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hi = m_data.highlighted;
    const DashTones &t = DashTones::of(this);
    p.setPen(hi ? Qt::NoPen : QPen(t.hairline, 1));
    p.setBrush(hi ? AppColors::brandGreen : t.surface);
    p.drawRoundedRect(r, 14, 14);
    const QColor text = hi ? QColor(Qt::white) : t.text;
    const QColor muted = hi ? AppColors::withOpacity(Qt::white, 0.8) : t.muted;
    const QColor accent = t.onSurface(m_data.accent);
    const QRectF icon(16, 16, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(hi ? AppColors::withOpacity(Qt::white, 0.16) : AppColors::withOpacity(accent, 0.12));
    p.drawRoundedRect(icon, 9, 9);
    MaterialIcons::paint(p, icon.adjusted(6, 6, -6, -6), m_data.icon, hi ? QColor(Qt::white) : accent);
    const QFont labelFont = AppTheme::inter(13, QFont::DemiBold);
    const QFontMetricsF lm(labelFont);
    p.setFont(labelFont);
    p.setPen(muted);
    const qreal labelX = icon.right() + 10;
    // Held back from the label's width so that a long label is elided before the badge that
    // follows its text.
    const qreal badgeSpace = m_badge ? 22 : 0;
    const QString label = lm.elidedText(m_data.label, Qt::ElideRight, width() - labelX - 16 - badgeSpace);
    p.drawText(QRectF(labelX, icon.top(), width() - labelX - 16, icon.height()),
               Qt::AlignLeft | Qt::AlignVCenter, label);
    if (m_badge) {
        const QRectF b(labelX + lm.horizontalAdvance(label) + 6, icon.center().y() - 9, 18, 18);
        p.setBrush(AppColors::withOpacity(Qt::white, 0.2));
        p.setPen(Qt::NoPen);
        p.drawEllipse(b);
        MaterialIcons::paint(p, b.adjusted(3, 3, -3, -3), QStringLiteral("north_east"), Qt::white);
    }
    const QFont valueFont = AppTheme::inter(26, QFont::Bold);
    const QFontMetricsF vm(valueFont);
    // drawText with a point places the baseline, not the top edge, so the ascent is added to the
    // 12 pixels below the icon.
    const qreal baseline = icon.bottom() + 12 + vm.ascent();
    p.setFont(valueFont);
    p.setPen(text);
    p.drawText(QPointF(16, baseline), m_data.value);
    const QFont subFont = AppTheme::inter(12);
    const QFontMetricsF sm(subFont);
    p.setFont(subFont);
    p.setPen(muted);
    if (m_subtitleBelow) {
        p.drawText(QPointF(16, baseline + vm.descent() + 4 + sm.ascent()),
                   sm.elidedText(m_data.subtitle, Qt::ElideRight, width() - 32));
    } else {
        // Beside the value, the subtitle shares its baseline and starts after the value's measured
        // width, so a longer value leaves less room before eliding.
        const qreal x = 16 + vm.horizontalAdvance(m_data.value) + 8;
        p.drawText(QPointF(x, baseline), sm.elidedText(m_data.subtitle, Qt::ElideRight, width() - x - 12));
    }
}

QWidget *dashboardSectionTitle(const QString &icon, const QString &text, const DashTones &tones)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconView(icon, 18, tones.brandText));
    row->addWidget(makeLabel(text, AppTheme::inter(16, QFont::Bold), tones.text), 1);
    return w;
}

QWidget *dashboardCard(const DashTones &tones, QWidget *parent)
{
    auto *card = new RoundedPanel(parent);
    card->setFill(tones.surface);
    card->setBorder(tones.hairline, 1);
    card->setRadius(16);
    return card;
}

QWidget *dashboardSkeleton(const DashTones &tones, std::optional<int> width, int height, qreal radius)
{
    auto *box = new SkeletonBox(width, height, radius);
    box->setColor(tones.hairline);
    return box;
}

DashboardBarRow::DashboardBarRow(const QString &icon, const QString &label, const QString &count,
                                 double fraction, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_count(count),
      m_fill(dashboard_math::barFill(fraction)), m_color(color)
{
    setMinimumHeight(44);
}

void DashboardBarRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DashTones &t = DashTones::of(this);
    MaterialIcons::paint(p, QRectF(0, 4, 16, 16), m_icon, t.onSurface(m_color));
    p.setFont(AppTheme::inter(13, QFont::DemiBold));
    p.setPen(t.text);
    p.drawText(QRectF(22, 0, width() - 22, 24), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    p.setFont(AppTheme::inter(12, QFont::DemiBold));
    p.setPen(t.muted);
    p.drawText(QRectF(0, 0, width(), 24), Qt::AlignRight | Qt::AlignVCenter, m_count);
    const QRectF track(0, 30, width(), 8);
    p.setPen(Qt::NoPen);
    p.setBrush(t.track);
    p.drawRoundedRect(track, 4, 4);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_fill, track.height()), 4, 4);
}

PercentCircles::PercentCircles(const QList<Circle> &circles, QSize area, QWidget *parent)
    : QWidget(parent), m_circles(circles)
{
    setFixedSize(area);
}

QStringList PercentCircles::texts() const
{
    QStringList out;
    for (const Circle &c : m_circles)
        out << c.text;
    return out;
}

void PercentCircles::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Largest at the top left, the others stepping down and right over it.
    const QList<QPointF> centres = {{0.34, 0.34}, {0.70, 0.42}, {0.40, 0.76}, {0.78, 0.80}};
    // The rims part the circles in the card's own colour.
    const QColor rim = DashTones::of(this).surface;
    // Later circles paint over earlier ones, so list order decides the overlap. Centres are
    // fractions of the widget's size and repeat after four; a fifth circle would sit on the first
    // one's centre.
    for (qsizetype i = 0; i < m_circles.size(); ++i) {
        const Circle &c = m_circles[i];
        const QPointF centre(centres[i % centres.size()].x() * width(),
                             centres[i % centres.size()].y() * height());
        const QRectF box(centre.x() - c.diameter / 2, centre.y() - c.diameter / 2, c.diameter, c.diameter);
        p.setPen(QPen(rim, 3));
        p.setBrush(c.color);
        p.drawEllipse(box);
        p.setPen(Qt::white);
        QFont f = AppTheme::inter(int(std::round(c.diameter * 0.26)), QFont::Bold);
        p.setFont(f);
        if (c.caption.isEmpty()) {
            p.drawText(box, Qt::AlignCenter, c.text);
        } else {
            const QFontMetricsF fm(f);
            // The number's box runs from 0.75 line heights above the centre to 0.25 below it,
            // where the caption begins. At a line height of 40 that is 30 up and 10 down.
            p.drawText(QRectF(box.left(), box.center().y() - fm.height() * 0.75, box.width(), fm.height()),
                       Qt::AlignCenter, c.text);
            p.setFont(AppTheme::inter(int(std::round(c.diameter * 0.12)), QFont::DemiBold));
            p.drawText(
                QRectF(box.left(), box.center().y() + fm.height() * 0.25, box.width(), c.diameter * 0.2),
                Qt::AlignHCenter | Qt::AlignTop, c.caption);
        }
    }
}

// `queued` is captured by reference and must live until the call runs. A member of `owner` fits,
// because Qt drops the queued call when its context object is destroyed.
void runAfterLayoutPass(QObject *owner, bool &queued, std::function<void()> work)
{
    if (queued)
        return;
    queued = true;
    QMetaObject::invokeMethod(
        owner,
        [&queued, work = std::move(work)] {
            // Reset before `work` runs, so that `work` itself can queue another pass.
            queued = false;
            work();
        },
        Qt::QueuedConnection);
}

ScrollingPage buildScrollingPage(QWidget *owner, const QString &contentName, int margin, int spacing,
                                 std::function<void()> refresh)
{
    ScrollingPage page;
    auto *root = new QVBoxLayout(owner);
    root->setContentsMargins(0, 0, 0, 0);
    page.scroll = new QScrollArea;
    // The content follows the viewport's width, which lets the card grids rewrap; no horizontal
    // bar is offered.
    page.scroll->setWidgetResizable(true);
    page.scroll->setFrameShape(QFrame::NoFrame);
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.content = new QWidget;
    page.content->setObjectName(contentName);
    page.column = new QVBoxLayout(page.content);
    page.column->setContentsMargins(margin, margin, margin, margin);
    page.column->setSpacing(spacing);
    page.scroll->setWidget(page.content);
    root->addWidget(page.scroll);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), owner);
    // Limits F5 to focus within `owner` or its children; the default context would react anywhere
    // in the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f5, &QShortcut::activated, owner, std::move(refresh));
    // Last: the owner's filter reads the page through members set from what this returns.
    page.scroll->viewport()->installEventFilter(owner);
    return page;
}

void setPageGround(QWidget *content, const DashTones &tones)
{
    // The selector names the content widget, so the background does not spread to its children. It
    // needs the object name given in buildScrollingPage.
    content->setStyleSheet(
        QStringLiteral("#%1 { background: %2; }").arg(content->objectName(), tones.page.name()));
}

void dropFromColumn(QVBoxLayout *column, QWidget *widget)
{
    if (!widget)
        return;
    // Hidden before it loses its parent, since a parentless widget counts as a window. Deferred
    // deletion lets a widget be dropped from a handler of its own signal.
    column->removeWidget(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
