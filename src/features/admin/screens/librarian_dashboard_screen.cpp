/*
 * Draws the librarian's dashboard from whatever values the setters last stored, and sends the
 * user's intent out through refreshRequested and navigateRequested. The header is built once per
 * palette and updated in place, while the body below it is thrown away and built anew by rebuild()
 * whenever data, the date, the palette or a width breakpoint changes. Each build method reads the
 * stored members and returns a finished section without a parent, which the layout then adopts.
 * The width available inside the scroll viewport decides the arrangement, and layoutKey()
 * condenses it so that a resize costs a rebuild just when a breakpoint is crossed.
 */
#include "features/admin/screens/librarian_dashboard_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/skeleton_box.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Given to the page builder and subtracted twice in contentWidth(); both must use the same value,
// or the breakpoints are tested against a width the column does not have.
constexpr int pageMargin = 24;

// Labels made here have no parent yet; the layout they are added to takes them over. Wrapping is
// off unless asked for, so a long line without it widens its whole column.
QLabel *text(const QString &t, int size, QFont::Weight weight, const QColor &color, bool wrap = false)
{
    return makeLabel(t, AppTheme::inter(size, weight), color, nullptr, Qt::AlignLeft | Qt::AlignVCenter,
                     wrap);
}

// QColor::name() gives #rrggbb without alpha, so a translucent background would come out opaque
// here.
QLabel *chip(const QString &label, const QColor &fg, const QColor &bg)
{
    QLabel *l = text(label, 11, QFont::Bold, fg);
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 3px 9px;").arg(bg.name()));
    return l;
}

// The switch has no default, which lets the compiler warn when a new status lacks a case. The
// unknown status, and a value outside the enumeration, fall through to the last return.
QString sessionLabel(SessionStatus s)
{
    switch (s) {
    case SessionStatus::planned:
        return QStringLiteral("Planned");
    case SessionStatus::active:
        return QStringLiteral("Active / Open");
    case SessionStatus::completed:
        return QStringLiteral("Completed");
    case SessionStatus::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

// The turnover ring: an arc of `percent` with the figure and "Turnover" inside.
class Ring : public QWidget {
public:
    // The size is fixed because the text offsets in paintEvent() are tuned to it: the inset ring
    // spans 4 to 68 with its centre at 36, so the figure's box runs from 21 to 39 and the
    // caption's from 40 to 52.
    explicit Ring(int percent) : m_percent(percent) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 7 px pen reaches 3.5 px beyond the outline, so an inset of 4 keeps the stroke from
        // being cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
        const DashTones &t = DashTones::of(this);
        p.setPen(QPen(t.track, 7));
        p.drawEllipse(r);
        QPen arc(AppColors::librarianAccent, 7);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The start of 90 * 16 is therefore the top, and the negative span runs clockwise: 25
        // percent gives 25 * 3.6 * 16 = 1440, a quarter turn. The clamp limits the arc alone; the
        // figure below prints m_percent as given.
        p.drawArc(r, 90 * 16, -int(std::clamp(m_percent, 0, 100) * 3.6 * 16));
        p.setPen(t.text);
        p.setFont(AppTheme::inter(15, QFont::Bold));
        p.drawText(QRectF(r.left(), r.center().y() - 15, r.width(), 18), Qt::AlignCenter,
                   QString::number(m_percent) + QLatin1Char('%'));
        p.setPen(t.muted);
        p.setFont(AppTheme::inter(9));
        p.drawText(QRectF(r.left(), r.center().y() + 4, r.width(), 12), Qt::AlignCenter,
                   QStringLiteral("Turnover"));
    }

private:
    int m_percent;
};

// The stacked strip under the bars: each part as wide as its percentage among the others'.
class Strip : public QWidget {
public:
    // The first of each pair is a weight, not a pixel width, and the order of the list is the
    // order from left to right.
    explicit Strip(QList<std::pair<int, QColor>> parts) : m_parts(std::move(parts)) { setFixedHeight(10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The clip is set before anything is filled, so the track and the outer parts share the
        // same rounded ends although each part is a plain rectangle.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        p.setClipPath(clip);
        p.fillRect(rect(), DashTones::of(this).track);
        int total = 0;
        for (const auto &part : m_parts)
            total += part.first;
        // With no parts, or weights that sum to zero, the bare track stays visible and the
        // division below is never reached.
        if (total <= 0)
            return;
        qreal x = 0;
        for (const auto &part : m_parts) {
            // Dividing by the actual total rather than 100 fills the strip even when rounded
            // percentages do not add up: 33, 33 and 33 each take a third. On a strip 160 wide,
            // weights of 50 and 30 take 100 and 60.
            const qreal w = qreal(width()) * part.first / total;
            p.fillRect(QRectF(x, 0, w, height()), part.second);
            x += w;
        }
    }

private:
    QList<std::pair<int, QColor>> m_parts;
};

} // namespace

// The order matters: the page's parts must exist before buildHeader() paints the ground and
// inserts into the column, m_dark must be known before colours are picked, and rebuild() appends
// the body after the header.
LibrarianDashboardScreen::LibrarianDashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LibrarianDashboardScreen"));
    const ScrollingPage page =
        buildScrollingPage(this, QStringLiteral("librarianContent"), pageMargin, 24, [this] {
            // The same guard sits on the Refresh button, so a refresh already running is not
            // requested twice from either place.
            if (!m_refreshing)
                emit refreshRequested();
        });
    m_scroll = page.scroll;
    m_content = page.content;
    m_page = page.column;
    m_dark = markPageDarkness(this);
    buildHeader();
    rebuild();
}

// Colours are written into fonts, icons and style sheets when the widgets are built, so a change
// between light and dark needs both header and body built again. Other change events stop at the
// early return.
void LibrarianDashboardScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!darkPaletteFlipped(this, event, m_dark))
        return;
    buildHeader();
    rebuild();
}

// Can run repeatedly: the previous header is dropped first and the new one goes in at index 0,
// above a body that may already be there. All the m_header pointers are replaced here, so nothing
// should hold on to the old ones across a palette change.
void LibrarianDashboardScreen::buildHeader()
{
    const DashTones &t = DashTones::of(m_dark);
    setPageGround(m_content, t);
    dropFromColumn(m_page, m_header);
    m_header = new QWidget;
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(12);
    m_headerTitles = new QWidget;
    auto *titleRow = new QHBoxLayout(m_headerTitles);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("local_library"), 24, t.brandText);
    icon->setBackdrop(t.greenTint, 12, 44);
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = text(QStringLiteral("Library Dashboard"), 26, QFont::Bold, t.text);
    titles->addWidget(m_title);
    m_subtitle =
        text(QStringLiteral("Your daily library operations at a glance."), 13, QFont::Normal, t.muted, true);
    titles->addWidget(m_subtitle);
    titleRow->addLayout(titles, 1);
    m_headerControls = new QWidget;
    auto *controls = new QHBoxLayout(m_headerControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    m_dateChip = chip(QString(), t.brandText, t.liveTint);
    controls->addWidget(m_dateChip, 0, Qt::AlignVCenter);
    m_refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    m_refresh->setIconName(QStringLiteral("refresh"));
    // Measured on the short caption and widened by 40, which leaves room for the longer
    // "Refreshing..." that updateHeader() swaps in.
    m_refresh->setMinimumWidth(m_refresh->sizeHint().width() + 40);
    m_refresh->setColors(Qt::transparent, t.brandText);
    connect(m_refresh, &AppButton::clicked, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });
    controls->addWidget(m_refresh, 0, Qt::AlignVCenter);
    m_page->insertWidget(0, m_header);
    // updateHeader() restores the date and the refreshing state on the new widgets, but arranges
    // the row just when the arrangement has to change. The explicit arrangeHeader() after it is
    // what puts the titles and controls into the new row, and gives them their parent, in the
    // other case.
    updateHeader();
    arrangeHeader(m_headerInOneRow);
}

// The least content width at which titles and controls fit side by side. It depends on fonts and
// on the date's text, so it is computed on demand instead of being a fixed breakpoint.
int LibrarianDashboardScreen::headerRowWidth() const
{
    // The title block unwrapped beside the controls.
    const int subtitle = m_subtitle->fontMetrics().horizontalAdvance(m_subtitle->text());
    // 44 is the icon's backdrop and 12 the gap in the title row, so both must follow
    // buildHeader(). The subtitle is measured with font metrics because a wrapping label's size
    // hint may be narrower than its text on one line. With a title of 260, a subtitle of 290 and
    // controls of 400, the result is 56 + 290 + 12 + 400 = 758.
    const int titles = 44 + 12 + std::max(m_title->sizeHint().width(), subtitle);
    return titles + m_headerRow->spacing() + m_headerControls->sizeHint().width();
}

void LibrarianDashboardScreen::arrangeHeader(bool oneRow)
{
    m_headerInOneRow = oneRow;
    // Deleting a layout item leaves its widget alive, so the same two blocks can be added again in
    // the other direction. Without emptying the row first they would be listed in it twice.
    while (QLayoutItem *item = m_headerRow->takeAt(0))
        delete item;
    m_headerRow->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_headerRow->addWidget(m_headerTitles, oneRow ? 1 : 0);
    m_headerRow->addWidget(m_headerControls, 0, oneRow ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft);
}

// Changes the existing header widgets in place, so it is cheap enough to call for each change of
// date or refresh state.
void LibrarianDashboardScreen::updateHeader()
{
    m_dateChip->setText(QStringLiteral("● Desk Active • ") +
                        QLocale(QLocale::English).toString(m_today, QStringLiteral("dddd, MMMM d, yyyy")));
    // Tested after the date is set, since a longer weekday or month widens the controls and can
    // push the header from one row to two.
    if (m_headerRow && m_headerInOneRow != (contentWidth() >= headerRowWidth()))
        arrangeHeader(!m_headerInOneRow);
    m_refresh->setText(m_refreshing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    m_refresh->setEnabled(!m_refreshing);
    m_refresh->setIconTurning(m_refreshing);
}

void LibrarianDashboardScreen::setSummary(const DashboardArea<CirculationSummary> &summary)
{
    m_summary = summary;
    rebuild();
}

// An empty optional means the reservations are not known; the Pending Holds card then shows a dash
// while the other cards keep their own numbers.
void LibrarianDashboardScreen::setReservations(const std::optional<ReservationsResult> &reservations)
{
    m_reservations = reservations;
    rebuild();
}

void LibrarianDashboardScreen::setSessions(const DashboardArea<QList<LibrarySessionItem>> &sessions)
{
    m_sessions = sessions;
    rebuild();
}

// Touches the header alone: the body keeps its widgets and its present figures while a refresh
// runs.
void LibrarianDashboardScreen::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    updateHeader();
}

// The date appears in the header chip and also decides which session counts as today's, hence both
// updates.
void LibrarianDashboardScreen::setToday(QDate today)
{
    m_today = today;
    updateHeader();
    rebuild();
}

// Unknown reservations and a count of zero give the same dash, so the card cannot tell them apart.
// The loop adds the comparison's result, 1 for each pending reservation and 0 for the others.
QString LibrarianDashboardScreen::pendingHolds(const std::optional<ReservationsResult> &reservations)
{
    if (!reservations)
        return QStringLiteral("—");
    int pending = 0;
    for (const Reservation &r : reservations->reservations)
        pending += r.status == ReservationStatus::pending;
    return pending > 0 ? QString::number(pending) : QStringLiteral("—");
}

// Adds the plural "s" from 2 upwards. It would read "0 Reservation" for zero, but rebuild() shows
// the banner just from 1.
QString LibrarianDashboardScreen::bannerText(int ready)
{
    return QString::number(ready) + QStringLiteral(" Reservation") +
           (ready >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" Ready for Member Collection");
}

// The first match in list order wins if several sessions start today. The start is converted to
// local time before its date is taken: a session at 23:30 UTC belongs to the next day on a desk
// two hours ahead. One that began yesterday and runs past midnight does not match.
std::optional<LibrarySessionItem>
LibrarianDashboardScreen::todaysSession(const QList<LibrarySessionItem> &sessions, QDate today)
{
    for (const LibrarySessionItem &s : sessions) {
        if (s.startsAt.toLocalTime().date() == today)
            return s;
    }
    return std::nullopt;
}

// Uses the viewport rather than this widget, so a scroll bar that takes up space is already
// accounted for. The floor of 0 covers a viewport narrower than its margins, as before the first
// layout.
int LibrarianDashboardScreen::contentWidth() const
{
    return std::max(0, m_scroll->viewport()->width() - 2 * pageMargin);
}

// Packs four yes-or-no answers about the width into one number, so equal keys mean the same
// arrangement. The last bit asks whether the left column, less its card's padding, has room for
// circles beside bars. A width of 979 gives 2 + 8 = 10. At 980 the left column shrinks to 956 * 7
// / 12 = 557 and the key is 2 + 4 = 6; at 1000 it is 569 wide and the key is 15. A breakpoint
// added to the body needs a bit here, or resizing across it changes nothing.
int LibrarianDashboardScreen::layoutKey(int width) const
{
    const int left = width >= 980 ? (width - 24) * 7 / 12 : width;
    return (width >= 1000) | (width >= 640) << 1 | (width >= 980) << 2 | (left - 40 >= 520) << 3;
}

bool LibrarianDashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's width decides the arrangement; it is known once the viewport itself resized.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        (layoutKey(contentWidth()) != m_key || (contentWidth() >= headerRowWidth()) != m_headerInOneRow))
        runAfterLayoutPass(this, m_rebuildQueued, [this] {
            // Both questions are asked again because the width may have moved on between the
            // resize and this deferred call. Header and body switch independently, so crossing one
            // limit leaves the other part untouched.
            const bool oneRow = contentWidth() >= headerRowWidth();
            if (oneRow != m_headerInOneRow)
                arrangeHeader(oneRow);
            if (layoutKey(contentWidth()) != m_key)
                rebuild();
        });
    // The event is observed, not consumed; the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Replaces the whole body from the stored members, so the setters may be called in any order.
// Widget pointers into the old body must not be kept across a call.
void LibrarianDashboardScreen::rebuild()
{
    const int width = contentWidth();
    // Recorded together with the width used below, so the event filter compares later resizes with
    // what is really on screen.
    m_key = layoutKey(width);
    m_twoColumns = width >= 980;
    // Out of the page at once; deleted later, as its button may be the one reporting.
    dropFromColumn(m_page, m_body);
    m_body = new QWidget;
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(24);
    body->addWidget(buildMetrics(width));
    m_bannerShown = m_summary.hasData() && m_summary.value.readyReservations >= 1;
    if (m_bannerShown)
        body->addWidget(buildBanner(m_summary.value.readyReservations));

    // Must match the formula in layoutKey() and the 7 to 5 stretch of the row below, with 24 as
    // the gap between the columns. At a width of 1100 this gives 1076 * 7 / 12 = 627. It is
    // calculated because the new column has not been laid out and has no width of its own to ask
    // for.
    const int leftWidth = m_twoColumns ? (width - 24) * 7 / 12 : width;
    auto *left = new QWidget;
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    leftCol->setSpacing(24);
    // Reset first, since buildDistribution() sets it and is skipped when there is no summary;
    // otherwise the value of an earlier build would linger.
    m_circlesBeside = false;
    if (m_summary.hasData())
        leftCol->addWidget(buildDistribution(m_summary.value, leftWidth));
    leftCol->addWidget(buildSession());
    leftCol->addStretch(1);
    QWidget *right = buildGauge();
    if (m_twoColumns) {
        auto *lower = new QWidget;
        auto *row = new QHBoxLayout(lower);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        row->addWidget(left, 7);
        // Aligned to the top so that the gauge keeps its natural height next to a taller left
        // column.
        row->addWidget(right, 5, Qt::AlignTop);
        body->addWidget(lower);
    } else {
        body->addWidget(left);
        body->addWidget(right);
    }
    body->addStretch(1);
    m_page->addWidget(m_body, 1);
}

// An error is checked before missing data, so a failed load shows its message instead of
// placeholders. The count per line is stored ahead of these early returns and so follows the width
// in each state.
QWidget *LibrarianDashboardScreen::buildMetrics(int width)
{
    const DashTones &t = DashTones::of(m_dark);
    m_metricsPerLine = dashboard_math::librarianMetricsPerLine(width);
    if (m_summary.kind == DashboardArea<CirculationSummary>::Kind::error) {
        QLabel *l = text(QStringLiteral("Failed to load circulation metrics: ") + m_summary.error, 13,
                         QFont::Normal, t.errorText, true);
        l->setStyleSheet(
            QStringLiteral(
                "color: %1; background: %2; border: 1px solid %3; border-radius: 12px; padding: 14px;")
                .arg(t.errorText.name(), t.errorFill.name(), t.errorBorder.name()));
        return l;
    }
    if (!m_summary.hasData()) {
        auto *w = new QWidget;
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        for (int i = 0; i < 4; ++i)
            row->addWidget(dashboardSkeleton(t, std::nullopt, 90, 14), 1);
        return w;
    }
    const CirculationSummary &s = m_summary.value;
    // Four figures come from the summary, but Pending Holds is counted from m_reservations, which
    // arrives through its own setter and may still be absent.
    const QList<MetricData> cards = {
        {QStringLiteral("Active Loans"), QString::number(s.activeLoans),
         QStringLiteral("Currently borrowed assets"), QStringLiteral("swap_horiz"), AppColors::brandGreen,
         true},
        {QStringLiteral("Available Copies"), QString::number(s.availableCopies),
         QStringLiteral("Ready on shelves for issue"), QStringLiteral("check_circle"), AppColors::activeGreen,
         false},
        {QStringLiteral("Today's Returns"), QString::number(s.todaysReturns),
         QStringLiteral("Returned to circulation desk"), QStringLiteral("assignment_return"),
         AppColors::adminAccent, false},
        {QStringLiteral("Ready for Collection"), QString::number(s.readyReservations),
         QStringLiteral("Awaiting student/faculty pickup"), QStringLiteral("inventory"),
         AppColors::specialViolet, false},
        {QStringLiteral("Pending Holds"), pendingHolds(m_reservations),
         QStringLiteral("Reservation queue awaiting copy"), QStringLiteral("pending_actions"),
         AppColors::expiryOrange, false},
    };
    QList<QWidget *> items;
    for (const MetricData &d : cards)
        items << new DashboardMetricCard(d, true, false);
    return cardGrid(items, 12, dashboard_math::librarianMetricsPerLine);
}

QWidget *LibrarianDashboardScreen::buildBanner(int ready)
{
    const DashTones &t = DashTones::of(m_dark);
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("readyBanner"));
    // The id selector confines border and background to the banner itself; a bare rule would be
    // inherited by the labels and icon inside it.
    banner->setStyleSheet(
        QStringLiteral("#readyBanner { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(t.violetTint.name(), t.violetBorder.name()));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *bell = new IconView(QStringLiteral("notifications_active"), 20, t.violetText);
    bell->setBackdrop(t.violetIcon, 10, 38);
    row->addWidget(bell, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text(bannerText(ready), 14, QFont::Bold, t.violetText, true));
    texts->addWidget(
        text(QStringLiteral("Assigned copy is staged at the circulation desk. Verify student or faculty "
                            "ID during handoff."),
             12, QFont::Normal, t.muted, true));
    row->addLayout(texts, 1);
    auto *open = new AppButton(QStringLiteral("Open Collection Queue"));
    open->setColors(AppColors::specialViolet, Qt::white);
    // The screen does not navigate by itself: it names the route and leaves the move to whoever is
    // connected.
    connect(open, &AppButton::clicked, this,
            [this] { emit navigateRequested(QStringLiteral("/admin/reservations")); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    return banner;
}

// Shows the same three shares as circles, bars and strip. The width is passed in because the
// section is not laid out yet and must choose now between circles beside or above the bars.
QWidget *LibrarianDashboardScreen::buildDistribution(const CirculationSummary &s, int width)
{
    const DashTones &t = DashTones::of(m_dark);
    using namespace dashboard_math;
    const int sum = s.availableCopies + s.activeLoans + s.readyReservations;
    // An empty collection uses 1 as its base, so the shares are never taken of zero. With 60
    // available, 30 on loan and 10 ready, the base is 100.
    const double base = sum < 1 ? 1 : sum;
    const double available = share(s.availableCopies, base);
    const double issued = share(s.activeLoans, base);
    const double ready = share(s.readyReservations, base);
    auto *section = new QWidget;
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(dashboardSectionTitle(QStringLiteral("inventory_2"),
                                           QStringLiteral("Collection & Physical Stock Status"), t));
    QWidget *card = dashboardCard(t);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(16);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        text(QStringLiteral("Collection Availability & Stack Density"), 15, QFont::Bold, t.text));
    titles->addWidget(text(QStringLiteral("Real-time physical copy distribution across circulation states."),
                           12, QFont::Normal, t.muted, true));
    head->addLayout(titles, 1);
    head->addWidget(chip(QStringLiteral("Live Metrics"), t.brandText, t.greenTint), 0, Qt::AlignTop);
    col->addLayout(head);
    auto pct = [](double v) { return QString::number(dashboard_math::percent(v)) + QLatin1Char('%'); };
    auto *circles =
        new PercentCircles({{92, pct(available), QStringLiteral("Available"), AppColors::activeGreen},
                            {80, pct(issued), QStringLiteral("Issued"), AppColors::adminAccent},
                            {60, pct(ready), QStringLiteral("Ready"), AppColors::specialViolet}},
                           QSize(175, 155));
    auto *bars = new QWidget;
    auto *barCol = new QVBoxLayout(bars);
    barCol->setContentsMargins(0, 0, 0, 0);
    barCol->setSpacing(10);
    barCol->addWidget(new DashboardBarRow(QStringLiteral("menu_book"), QStringLiteral("Available on Shelf"),
                                          QString::number(s.availableCopies) + QStringLiteral(" Copies"),
                                          available, AppColors::activeGreen));
    barCol->addWidget(new DashboardBarRow(
        QStringLiteral("swap_horiz"), QStringLiteral("Issued to Active Loans"),
        QString::number(s.activeLoans) + QStringLiteral(" Copies"), issued, AppColors::adminAccent));
    barCol->addWidget(new DashboardBarRow(
        QStringLiteral("inventory"), QStringLiteral("Ready for Member Handoff"),
        QString::number(s.readyReservations) + QStringLiteral(" Copies"), ready, AppColors::specialViolet));
    // Zero shares are left out, which does not change the others because Strip scales by the sum
    // of what it gets. If all are zero the list is empty and just the track is drawn.
    QList<std::pair<int, QColor>> parts;
    if (available > 0)
        parts.append({percent(available), AppColors::activeGreen});
    if (issued > 0)
        parts.append({percent(issued), AppColors::adminAccent});
    if (ready > 0)
        parts.append({percent(ready), AppColors::specialViolet});
    barCol->addWidget(new Strip(parts));
    // 40 is the card's padding of 20 on both sides. The test repeats the last bit of layoutKey()
    // and must stay equal to it: a column of 560 puts the circles beside the bars, one of 559 puts
    // them on top.
    m_circlesBeside = width - 40 >= 520;
    if (m_circlesBeside) {
        auto *row = new QHBoxLayout;
        row->setSpacing(20);
        row->addWidget(circles, 0, Qt::AlignVCenter);
        row->addWidget(bars, 1);
        col->addLayout(row);
    } else {
        col->addWidget(circles, 0, Qt::AlignHCenter);
        col->addWidget(bars);
    }
    outer->addWidget(card);
    return section;
}

// Has four outcomes: the title alone after an error, a placeholder card while there is no data,
// today's session, or a note that none was logged. The error text itself is not shown here.
QWidget *LibrarianDashboardScreen::buildSession()
{
    const DashTones &t = DashTones::of(m_dark);
    auto *section = new QWidget;
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(
        dashboardSectionTitle(QStringLiteral("event"), QStringLiteral("Library Session Schedule"), t));
    if (m_sessions.kind == DashboardArea<QList<LibrarySessionItem>>::Kind::error)
        return section;
    QWidget *card = dashboardCard(t);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(8);
    if (!m_sessions.hasData()) {
        card->setFixedHeight(80);
        col->addWidget(dashboardSkeleton(t, 200, 30, 8));
        outer->addWidget(card);
        return section;
    }
    const std::optional<LibrarySessionItem> today = todaysSession(m_sessions.value, m_today);
    auto *head = new QHBoxLayout;
    head->addWidget(text(QStringLiteral("Today's Desk Session"), 15, QFont::Bold, t.text), 1);
    if (today) {
        // Only an active session gets the green chip; planned, completed and unknown ones share
        // the muted tones and differ by their label.
        const bool active = today->status == SessionStatus::active;
        head->addWidget(chip(sessionLabel(today->status).toUpper(), active ? AppColors::activeGreen : t.muted,
                             active ? t.liveTint : t.track));
        col->addLayout(head);
        // English is fixed so the clock reads the same under any system locale, with 13:30 shown
        // as "01:30 PM". The times are converted to local time just as todaysSession() does, so
        // window and chosen day agree.
        const QLocale en(QLocale::English);
        col->addWidget(text(QStringLiteral("Operating Window: ") +
                                en.toString(today->startsAt.toLocalTime(), QStringLiteral("hh:mm AP")) +
                                QStringLiteral(" – ") +
                                en.toString(today->endsAt.toLocalTime(), QStringLiteral("hh:mm AP")),
                            13, QFont::DemiBold, t.text));
        col->addWidget(
            text(QStringLiteral(
                     "Reservation hold expiry and circulation limits synchronize with active sessions."),
                 12, QFont::Normal, t.muted, true));
    } else {
        head->addWidget(chip(QStringLiteral("NO SESSION LOGGED"), t.muted, t.track));
        col->addLayout(head);
        col->addWidget(
            text(QStringLiteral(
                     "No custom session created for today. Default regular operating schedule applies."),
                 12, QFont::Normal, t.muted, true));
    }
    outer->addWidget(card);
    return section;
}

// Unlike the distribution section this one is built in every state, and falls back to a default
// summary when none is loaded.
QWidget *LibrarianDashboardScreen::buildGauge()
{
    const DashTones &t = DashTones::of(m_dark);
    using namespace dashboard_math;
    const CirculationSummary s = m_summary.hasData() ? m_summary.value : CirculationSummary{};
    const int sum = s.activeLoans + s.availableCopies + s.readyReservations;
    const double base = sum > 0 ? sum : 1;
    // The base is a double, so the division keeps its fraction until rounding: 1 loan among 3
    // copies gives 33. Ready copies count in the base but have no bar here, so the two percentages
    // need not reach 100: 30 loans, 60 available and 10 ready give 30 and 60.
    const int turnover = static_cast<int>(std::round(s.activeLoans / base * 100));
    const int availability = static_cast<int>(std::round(s.availableCopies / base * 100));
    auto *section = new QWidget;
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(
        dashboardSectionTitle(QStringLiteral("speed"), QStringLiteral("Circulation Health & Velocity"), t));
    QWidget *card = dashboardCard(t);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("speed"), 18, t.brandText));
    head->addWidget(text(QStringLiteral("Circulation Health & Velocity"), 15, QFont::Bold, t.text), 1);
    head->addWidget(chip(QStringLiteral("Active Flow"), t.brandText, t.greenTint));
    col->addLayout(head);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new Ring(turnover), 0, Qt::AlignVCenter);
    auto *bars = new QVBoxLayout;
    bars->setSpacing(8);
    // The bar is fed the rounded percentage divided by 100, not the raw quotient, so its length
    // agrees with the printed figure and with the ring.
    bars->addWidget(new DashboardBarRow(
        QStringLiteral("trending_up"), QStringLiteral("Active Loan Utilization"),
        QString::number(turnover) + QLatin1Char('%'), turnover / 100.0, AppColors::activeGreen));
    bars->addWidget(new DashboardBarRow(
        QStringLiteral("menu_book"), QStringLiteral("Shelf Copy Availability"),
        QString::number(availability) + QLatin1Char('%'), availability / 100.0, AppColors::adminAccent));
    row->addLayout(bars, 1);
    col->addLayout(row);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name()));
    col->addWidget(line);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (const auto &[label, value] : {std::pair{QStringLiteral("Today's Returns"), s.todaysReturns},
                                       std::pair{QStringLiteral("Ready Pickup"), s.readyReservations}}) {
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("gaugeTile"));
        tile->setStyleSheet(
            QStringLiteral("#gaugeTile { background: %1; border-radius: 10px; }").arg(t.track.name()));
        auto *tc = new QVBoxLayout(tile);
        tc->setContentsMargins(12, 10, 12, 10);
        tc->addWidget(text(label, 12, QFont::Normal, t.muted));
        tc->addWidget(text(QString::number(value), 18, QFont::Bold, t.text));
        tiles->addWidget(tile, 1);
    }
    col->addLayout(tiles);
    outer->addWidget(card);
    return section;
}

// Collects what is written on the screen from all nested children. The cards, bars and circles are
// asked for their content through their own accessors, as "label=value" or joined by spaces. The
// ring's painted figure is not included, since Ring matches none of these types.
QStringList LibrarianDashboardScreen::texts() const
{
    QStringList out;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *card = dynamic_cast<DashboardMetricCard *>(w))
            out << card->data().label + QLatin1Char('=') + card->data().value;
        else if (auto *bar = dynamic_cast<DashboardBarRow *>(w))
            out << bar->label() + QLatin1Char('=') + bar->count();
        else if (auto *circles = dynamic_cast<PercentCircles *>(w))
            out << circles->texts().join(QLatin1Char(' '));
    }
    return out;
}
