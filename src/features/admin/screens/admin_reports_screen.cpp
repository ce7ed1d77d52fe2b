/*
 * Draws the library reports page: a header with refresh and period buttons, a block of summary
 * figures, and a card with four tabs. It loads nothing itself: setters hand it data, an error or a
 * loading state, and clicks leave as signals. Data and filter setters store their argument and
 * call rebuild(), which discards the body and makes a new one from the stored members. The header
 * sits outside the body, is updated in place and is remade only when the palette flips between
 * light and dark. Widgets inside the body therefore live only until the next rebuild, except the
 * tab bar, which moves from the old card to the new one.
 */
#include "features/admin/screens/admin_reports_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/skeleton_box.h"
#include "core/widgets/wrap_layout.h"
#include "features/admin/widgets/dashboard_tones.h"
#include "features/admin/widgets/segment_distribution_bar.h"
#include "features/admin/widgets/simple_bar_chart.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Space on each side of the content in pixels. contentWidth() takes it off twice, so the width
// tests there depend on it.
constexpr int pageMargin = 24;

// Shared label maker for the page. The label has no parent until a layout adopts it. Wrapping is
// off by default; banner() and titleRow() turn it on, as their texts can be longer than the room
// they get.
QLabel *text(const QString &t, int size, QFont::Weight weight, const QColor &color, bool wrap = false)
{
    return makeLabel(t, AppTheme::inter(size, weight), color, nullptr, Qt::AlignLeft | Qt::AlignVCenter,
                     wrap);
}

// Stands in for a whole section when its area holds an error. The icon is pinned to the top so
// that it stays beside the first line when a long message wraps.
QWidget *banner(const DashTones &t, const QString &message)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("reportError"));
    // The #reportError selector keeps the fill and border on the frame itself; without it the
    // label and icon inside would inherit them. QColor::name() gives #rrggbb, so an alpha value in
    // a tone would not reach the style sheet.
    w->setStyleSheet(
        QStringLiteral("#reportError { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(t.errorFill.name(), t.errorBorder.name()));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(new IconView(QStringLiteral("error_outline"), 20, t.errorText), 0, Qt::AlignTop);
    row->addWidget(text(message, 13, QFont::Normal, t.errorText, true), 1);
    return w;
}

// One placeholder serves all four tabs: buildTab() returns it while an area has neither data nor
// an error.
QWidget *loadingSection(const DashTones &t)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    for (int i = 0; i < 3; ++i)
        col->addWidget(dashboardSkeleton(t, std::nullopt, 50, 10));
    return w;
}

// One figure under its caption, used in rows of four at the top of the borrowing, inventory and
// charges tabs. As in banner(), the object name confines the border to the card.
QWidget *smallCard(const DashTones &t, const QString &label, const QString &value, const QColor &color)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("smallCard"));
    w->setStyleSheet(
        QStringLiteral("#smallCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(t.inset.name(), t.hairline.name()));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    col->addWidget(text(label, 12, QFont::Normal, t.muted));
    col->addWidget(text(value, 20, QFont::Bold, t.onSurface(color)));
    return w;
}

// Lays the widgets side by side and takes them over as children. Each gets stretch 1, so spare
// width is shared evenly whatever their texts.
QWidget *row(const QList<QWidget *> &items, int spacing = 12)
{
    auto *w = new QWidget;
    auto *r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    for (QWidget *i : items)
        r->addWidget(i, 1);
    return w;
}

// A one-pixel line. Its style sheet needs no selector because the widget has no children to
// inherit it.
QWidget *divider(const DashTones &t)
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name()));
    return line;
}

// A table of text cells: a grey header line, then one line per row.
QWidget *table(const DashTones &t, const QStringList &header,
               const QList<QList<QPair<QString, QColor>>> &rows)
{
    auto *w = new QWidget;
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(10);
    // The header also sets the column widths: stretch 3 for the first column and 2 for each other
    // one, so four columns share the space 3:2:2:2. A row needs as many cells as the header, or
    // its extra cells land in columns without a stretch.
    for (int c = 0; c < header.size(); ++c) {
        g->addWidget(text(header[c], 11, QFont::Bold, t.muted), 0, c);
        g->setColumnStretch(c, c == 0 ? 3 : 2);
    }
    // Grid row 0 holds the header, so data row r goes to r + 1. An empty list leaves just the
    // header line.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g->addWidget(text(rows[r][c].first, 13, QFont::Normal, rows[r][c].second), r + 1, c);
    return w;
}

// Gives each value the normal text colour. A caller that wants one cell to stand out changes that
// cell's colour afterwards, as chargesTab() does for the status.
QList<QPair<QString, QColor>> cells(const DashTones &t, const QStringList &values)
{
    QList<QPair<QString, QColor>> out;
    for (const QString &v : values)
        out.append({v, t.text});
    return out;
}

// The title takes the spare width and wraps, so a long one grows downwards instead of pushing the
// action out. A null action gives a title alone.
QWidget *titleRow(const DashTones &t, const QString &title, QWidget *action)
{
    auto *w = new QWidget;
    auto *r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(text(title, 16, QFont::Bold, t.text, true), 1);
    if (action)
        r->addWidget(action, 0, Qt::AlignVCenter);
    return w;
}

// A heading over caption and value lines. The caption has the stretch, which pushes the values to
// the right edge.
QWidget *overviewSection(const DashTones &t, const QString &title,
                         const QList<QPair<QString, QString>> &lines)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(text(title, 14, QFont::Bold, t.text));
    for (const auto &[label, value] : lines) {
        auto *r = new QHBoxLayout;
        r->addWidget(text(label, 13, QFont::Normal, t.muted), 1);
        r->addWidget(text(value, 13, QFont::DemiBold, t.text));
        col->addLayout(r);
    }
    return w;
}

} // namespace

// The order matters: styleTabs() and rebuild() both use m_tabs, and rebuild() also needs the
// scroll area and column taken from the page. The areas still have their initial state here, so
// this first body is built before any setter has run.
AdminReportsScreen::AdminReportsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminReportsScreen"));
    // The callback makes the same m_refreshing check as the Refresh button, so neither route asks
    // again while a refresh is running.
    const ScrollingPage page =
        buildScrollingPage(this, QStringLiteral("reportsContent"), pageMargin, 20, [this] {
            if (!m_refreshing)
                emit refreshRequested();
        });
    m_scroll = page.scroll;
    m_content = page.content;
    m_page = page.column;
    m_dark = markPageDarkness(this);
    buildHeader();

    m_tabs = new QTabBar;
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // In a tab label a single & marks a shortcut letter, so && is what shows one ampersand. The
    // order of the labels must match the case numbers in buildTab().
    for (const char *t :
         {"Executive Overview", "Borrowing Activity", "Inventory Insights", "Charges && Clearance"})
        m_tabs->addTab(QString::fromLatin1(t));
    styleTabs();
    // Connected after the tabs are added, since adding the first tab makes it current and emits
    // currentChanged, which would run rebuild() too early.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { rebuild(); });
    updateHeader();
    rebuild();
}

// Makes the header from nothing, both at start and after a palette flip, because its labels and
// icon get their colours when created. It ends in updateHeader(), which brings the new buttons in
// line with the current filter and refresh state.
void AdminReportsScreen::buildHeader()
{
    const DashTones &t = DashTones::of(m_dark);
    setPageGround(m_content, t);
    dropFromColumn(m_page, m_header);
    // These pointers belong to the header just dropped. Left in the list, they would be recoloured
    // by updateHeader() after their deletion and would shift the new chips away from their
    // presets.
    m_chips.clear();
    auto *header = new QWidget;
    m_header = header;
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(12);
    auto *titles = new QWidget;
    m_headerTitles = titles;
    auto *titleCol = new QVBoxLayout(titles);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(4);
    auto *titleRowLayout = new QHBoxLayout;
    titleRowLayout->setSpacing(8);
    titleRowLayout->addWidget(new IconView(QStringLiteral("insights"), 24, t.brandText));
    titleRowLayout->addWidget(text(QStringLiteral("Reports & Analytics Dashboard"), 24, QFont::Bold, t.text));
    titleCol->addLayout(titleRowLayout);
    titleCol->addWidget(
        text(QStringLiteral("Understand library usage, circulation, and collection performance."), 13,
             QFont::Normal, t.muted));
    auto *controls = new QWidget;
    m_headerControls = controls;
    auto *controlRow = new WrapLayout(controls, 8);
    m_refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    m_refresh->setIconName(QStringLiteral("refresh"));
    // Measured with the short label plus 40 pixels, which leaves some room when updateHeader()
    // swaps in the longer "Refreshing...".
    m_refresh->setMinimumWidth(m_refresh->sizeHint().width() + 40);
    connect(m_refresh, &AppButton::clicked, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });
    controlRow->addWidget(m_refresh);
    // Chips are matched to presets by position, so this order must stay equal to the array in
    // updateHeader(). A chip added here alone would read past the end of that array.
    for (ReportTimePreset p : {ReportTimePreset::today, ReportTimePreset::last7Days,
                               ReportTimePreset::last30Days, ReportTimePreset::thisMonth}) {
        auto *chip = new AppButton(ReportTimePresets::chipLabel(p), AppButton::Variant::filled);
        chip->setFont(AppTheme::inter(13, QFont::DemiBold));
        connect(chip, &AppButton::clicked, this, [this, p] { emit presetChosen(p); });
        m_chips << chip;
        controlRow->addWidget(chip);
    }
    m_custom = new AppButton(QStringLiteral("Custom"), AppButton::Variant::outlined);
    m_custom->setIconName(QStringLiteral("date_range"));
    m_custom->setFont(AppTheme::inter(13, QFont::DemiBold));
    connect(m_custom, &AppButton::clicked, this, &AdminReportsScreen::customRangeRequested);
    controlRow->addWidget(m_custom);
    // The titles and controls are not in any layout yet; this call places them, in the arrangement
    // the previous header had.
    arrangeHeader(m_headerInOneRow);
    // Index 0 puts a remade header back above the body, which is already in the column after a
    // palette flip.
    m_page->insertWidget(0, header);
    updateHeader();
}

// Colours are written into the style sheet as text, so this has to run again after each palette
// flip. The tab bar itself is kept.
void AdminReportsScreen::styleTabs()
{
    const DashTones &t = DashTones::of(m_dark);
    // Plain tabs over the divider: no face or frame of the style, the selected one underlined.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px 16px; color: %1; font-weight: 600;"
                                         " background: transparent; border: none; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
                              .arg(t.muted.name(), t.brandText.name()));
}

// Colours are fixed when widgets are made, so a flip between light and dark remakes the header and
// body and restyles the tabs. Filter, data and selected tab survive, as they live in members and
// in the kept tab bar.
void AdminReportsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!darkPaletteFlipped(this, event, m_dark))
        return;
    buildHeader();
    styleTabs();
    rebuild();
}

// Amount in whole rupees, with halves rounded away from zero: 1234.5 becomes 1235, shown as ₹1,235
// where the default locale groups by thousands with commas.
QString AdminReportsScreen::rupees(double amount)
{
    return QStringLiteral("₹") + QLocale().toString(std::round(amount), 'f', 0);
}

// Applies the refresh state and filter to the existing header buttons without remaking them, so it
// is cheap to call after either changes. It needs the buttons from buildHeader().
void AdminReportsScreen::updateHeader()
{
    const DashTones &t = DashTones::of(m_dark);
    m_refresh->setText(m_refreshing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    m_refresh->setEnabled(!m_refreshing);
    m_refresh->setIconTurning(m_refreshing);
    // Entry i describes m_chips[i], in the order buildHeader() created them.
    const ReportTimePreset presets[] = {ReportTimePreset::today, ReportTimePreset::last7Days,
                                        ReportTimePreset::last30Days, ReportTimePreset::thisMonth};
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool selected = presets[i] == m_filter.preset;
        m_chips[i]->setColors(selected ? AppColors::brandGreen : t.track,
                              selected ? QColor(Qt::white) : t.muted);
    }
    // The custom preset is not in the array above, so with it no chip is highlighted; this button
    // takes the brand colour instead and shows the chosen range in place of "Custom".
    const bool custom = m_filter.preset == ReportTimePreset::custom;
    m_custom->setText(custom ? m_filter.rangeText() : QStringLiteral("Custom"));
    m_custom->setColors(Qt::transparent, custom ? t.brandText : t.muted);
    m_refresh->setColors(Qt::transparent, t.brandText);
}

// The body is rebuilt too because the borrowing and charges titles name the period. The stored
// figures are not cleared: they stay on the page until the next data setter replaces them.
void AdminReportsScreen::setFilter(const ReportDateFilter &filter)
{
    m_filter = filter;
    updateHeader();
    rebuild();
}

// Feeds two places at once, the summary cards above the tabs and the first tab, so an error here
// shows in both.
void AdminReportsScreen::setOverview(const DashboardArea<ReportsOverviewMetrics> &overview)
{
    m_overview = overview;
    rebuild();
}

// Rebuilds the body even when another tab is in front. The same holds for the inventory and
// charges setters.
void AdminReportsScreen::setBorrowing(const DashboardArea<BorrowingActivityMetrics> &borrowing)
{
    m_borrowing = borrowing;
    rebuild();
}

void AdminReportsScreen::setInventory(const DashboardArea<InventoryReportsMetrics> &inventory)
{
    m_inventory = inventory;
    rebuild();
}

void AdminReportsScreen::setCharges(const DashboardArea<ChargesClearanceReportsMetrics> &charges)
{
    m_charges = charges;
    rebuild();
}

// Touches the header alone. The body, with whatever figures it shows, stays as it is during a
// refresh.
void AdminReportsScreen::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    updateHeader();
}

// The flag is kept even when no export button exists, since exportButtonFor() reads it for the
// next button it makes. Switching tabs during an export therefore still gives a button in its
// loading state.
void AdminReportsScreen::setExporting(bool exporting)
{
    m_exporting = exporting;
    // Null while the overview, a placeholder or an error is in front, as these have no export
    // button.
    if (m_export)
        m_export->setLoading(exporting);
}

int AdminReportsScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

// A change of index makes the tab bar emit currentChanged, which rebuilds the body. The current
// index again, or one out of range, changes nothing.
void AdminReportsScreen::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// Room between the page margins, never below zero. A viewport of 900 gives 852, enough for the
// one-row header at 850; a viewport of 890 gives 842 and the stacked one.
int AdminReportsScreen::contentWidth() const
{
    return std::max(0, m_scroll->viewport()->width() - 2 * pageMargin);
}

bool AdminReportsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The width decides the header's rows and the tabs' arrangement; as on the dashboards, both
    // change after the scroll area's own layout pass, which would not measure a new page.
    const auto cls = [](int x) { return (x >= 640) + (x >= 700) + (x > 700) + (x >= 960); };
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        ((contentWidth() >= 850) != m_headerInOneRow || cls(contentWidth()) != cls(m_width)))
        runAfterLayoutPass(this, m_rebuildQueued, [this, cls] {
            // Measured again, as the width may have changed between the resize event and this
            // call. Both tests are repeated with the new value, so a width that has gone back to
            // its earlier range costs nothing.
            const int w = contentWidth();
            if ((w >= 850) != m_headerInOneRow)
                arrangeHeader(w >= 850);
            if (cls(w) != cls(m_width))
                rebuild();
        });
    // The resize is only observed; passing it on lets the viewport handle it as usual.
    return QWidget::eventFilter(watched, event);
}

// Places the two header parts side by side or one above the other. It serves a new header, whose
// layout is still empty, as well as an existing one after a resize.
void AdminReportsScreen::arrangeHeader(bool oneRow)
{
    m_headerInOneRow = oneRow;
    // Deletes the layout items, not the widgets in them: titles and controls remain children of
    // the header and are added again below.
    while (QLayoutItem *item = m_headerRow->takeAt(0))
        delete item;
    m_headerRow->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // In one row the titles take the spare width and the controls keep to the right. Stacked, the
    // controls have no alignment and so get the full width, over which their wrap layout can
    // spread the buttons.
    m_headerRow->addWidget(m_headerTitles, oneRow ? 1 : 0);
    m_headerRow->addWidget(m_headerControls, 0, oneRow ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment());
}

// Replaces everything below the header using the stored areas, filter and current tab. Pointers to
// widgets in the old body must not be used after this call.
void AdminReportsScreen::rebuild()
{
    const DashTones &t = DashTones::of(m_dark);
    const int width = contentWidth();
    // Remembered so that eventFilter() can compare later widths with the one this body was built
    // for.
    m_width = width;
    // Out of the page at once; deleted later, as its button may be the one reporting.
    dropFromColumn(m_page, m_body);
    // The old export button goes with the old body. Cleared before buildTab(), which sets it again
    // if the new tab has one; otherwise setExporting() would reach for a button on its way out.
    m_export = nullptr;
    m_body = new QWidget;
    auto *col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    col->addWidget(buildKpis(width));
    QWidget *card = dashboardCard(t);
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(20, 8, 20, 20);
    cardCol->setSpacing(16);
    // From the second call on, the tab bar is still a child of the old body here. Adding it to
    // this layout moves it to the new card before the deferred deletion runs; deleting the old
    // body at once would destroy the tab bar too, perhaps in the middle of its own signal.
    cardCol->addWidget(m_tabs);
    cardCol->addWidget(divider(t));
    // The 40 is the card's left and right margins, 20 each, so the tab gets the width really left
    // inside the card.
    cardCol->addWidget(buildTab(width - 40));
    col->addWidget(card);
    col->addStretch(1);
    m_page->addWidget(m_body, 1);
}

// Summary block above the tabs: an error banner, four placeholders in one row, or four metric
// cards.
QWidget *AdminReportsScreen::buildKpis(int width)
{
    const DashTones &t = DashTones::of(m_dark);
    // Stored before the early returns, so the column count matches the width even while the area
    // is loading or failed.
    m_kpiColumns = dashboard_math::reportKpiColumns(width);
    if (m_overview.kind == DashboardArea<ReportsOverviewMetrics>::Kind::error)
        return banner(t, QStringLiteral("Failed to load summary KPIs: ") + m_overview.error);
    QList<QWidget *> items;
    // Errors have already returned above, so an area without data is still loading.
    if (!m_overview.hasData()) {
        for (int i = 0; i < 4; ++i)
            items << dashboardSkeleton(t, std::nullopt, 90, 14);
        return row(items);
    }
    const ReportsOverviewMetrics &m = m_overview.value;
    const QList<MetricData> cards = {
        {QStringLiteral("Total Physical Copies"), QString::number(m.totalCopies),
         QString::number(m.totalTitles) + QStringLiteral(" distinct book titles"),
         QStringLiteral("library_books"), AppColors::brandGreen, true},
        {QStringLiteral("Available for Circulation"), QString::number(m.availableCopies),
         QString::number(m.issuedCopies) + QStringLiteral(" currently issued"),
         QStringLiteral("check_circle"), AppColors::activeGreen, false},
        {QStringLiteral("Active Members"), QString::number(m.activeMembers),
         QString::number(m.activeStudents) + QStringLiteral(" Students, ") +
             QString::number(m.activeFaculty) + QStringLiteral(" Faculty"),
         QStringLiteral("groups"), AppColors::adminAccent, false},
        {QStringLiteral("Outstanding Charges"), rupees(m.unpaidAmount),
         QString::number(m.unpaidCount) + QStringLiteral(" pending unpaid fees"), QStringLiteral("payments"),
         AppColors::errorRed, false},
    };
    for (const MetricData &card : cards)
        items << new DashboardMetricCard(card, true, false);
    // Gets the column function rather than the count stored above, so the grid works out its
    // columns by the same rule.
    return cardGrid(items, 12, dashboard_math::reportKpiColumns);
}

// Makes the export button of a tab and records it in m_export for setExporting(). There is one
// such pointer, so a tab can have just one export button: a second call would take the first one's
// place. The kind is sent unchanged with exportRequested and tells the receiver which export is
// wanted.
AppButton *AdminReportsScreen::exportButtonFor(const QString &label, const QString &kind, bool enabled)
{
    auto *b = new AppButton(label);
    b->setIconName(QStringLiteral("download"));
    b->setEnabled(enabled);
    b->setLoading(m_exporting);
    // Checks the flag at the moment of the click, so a button made before an export began cannot
    // start a second one.
    connect(b, &AppButton::clicked, this, [this, kind] {
        if (!m_exporting)
            emit exportRequested(kind);
    });
    m_export = b;
    return b;
}

// Content of the selected tab. Each case tests for an error first, then for data, and otherwise
// shows the placeholder. Errors appear as given, without the prefix buildKpis() adds.
QWidget *AdminReportsScreen::buildTab(int width)
{
    const DashTones &t = DashTones::of(m_dark);
    switch (m_tabs->currentIndex()) {
    case 1:
        if (m_borrowing.kind == DashboardArea<BorrowingActivityMetrics>::Kind::error)
            return banner(t, m_borrowing.error);
        return m_borrowing.hasData() ? borrowingTab(m_borrowing.value) : loadingSection(t);
    case 2:
        if (m_inventory.kind == DashboardArea<InventoryReportsMetrics>::Kind::error)
            return banner(t, m_inventory.error);
        return m_inventory.hasData() ? inventoryTab(m_inventory.value) : loadingSection(t);
    case 3:
        if (m_charges.kind == DashboardArea<ChargesClearanceReportsMetrics>::Kind::error)
            return banner(t, m_charges.error);
        return m_charges.hasData() ? chargesTab(m_charges.value) : loadingSection(t);
    // Covers tab 0, and also -1, which a tab bar reports when it has no current tab.
    default:
        if (m_overview.kind == DashboardArea<ReportsOverviewMetrics>::Kind::error)
            return banner(t, m_overview.error);
        return m_overview.hasData() ? overviewTab(m_overview.value, width) : loadingSection(t);
    }
}

// The width is the room inside the card, not that of the page. It decides whether the two lists
// stand side by side or one below the other.
QWidget *AdminReportsScreen::overviewTab(const ReportsOverviewMetrics &m, int width)
{
    const DashTones &t = DashTones::of(m_dark);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(text(QStringLiteral("Physical Inventory Status Distribution"), 15, QFont::Bold, t.text));
    auto *bar = new SegmentDistributionBar;
    bar->setSegments({{QStringLiteral("Available"), double(m.availableCopies), AppColors::brandGreen},
                      {QStringLiteral("Issued"), double(m.issuedCopies), AppColors::dashTeal},
                      {QStringLiteral("Reserved"), double(m.reservedCopies), AppColors::reportAmber},
                      {QStringLiteral("Lost"), double(m.lostCopies), AppColors::errorBorder},
                      {QStringLiteral("Damaged"), double(m.damagedCopies), AppColors::reportPurple}});
    col->addWidget(bar);
    col->addWidget(divider(t));
    QWidget *circulation = overviewSection(
        t, QStringLiteral("Circulation & Reservations"),
        {{QStringLiteral("Currently Active Loans"), QString::number(m.activeLoans)},
         {QStringLiteral("Total Reservations"), QString::number(m.totalReservations)},
         {QStringLiteral("Pending Queue Reservations"), QString::number(m.pendingReservations)},
         {QStringLiteral("Ready Reservations Awaiting Pickup"), QString::number(m.readyReservations)}});
    QWidget *money = overviewSection(
        t, QStringLiteral("Financials & Clearance"),
        {{QStringLiteral("Total Recorded Inventory Value"), rupees(m.inventoryValue)},
         {QStringLiteral("Unpaid Charges Amount"), rupees(m.unpaidAmount)},
         {QStringLiteral("Paid Charges Settled"), rupees(m.paidAmount)},
         {QStringLiteral("Completed Institutional Clearances"), QString::number(m.approvedClearances)}});
    if (width > 700) {
        col->addWidget(row({circulation, money}, 32));
    } else {
        col->addWidget(circulation);
        col->addWidget(money);
    }
    return w;
}

// The title names the period of the current filter, while the figures come from the last
// setBorrowing() call. The export button depends on the loans list, not on the titles table, so it
// can be enabled when the table is empty.
QWidget *AdminReportsScreen::borrowingTab(const BorrowingActivityMetrics &m)
{
    const DashTones &t = DashTones::of(m_dark);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(titleRow(t,
                            QStringLiteral("Activity Summary (") +
                                ReportTimePresets::periodName(m_filter.preset) + QLatin1Char(')'),
                            exportButtonFor(QStringLiteral("Export CSV"),
                                            QStringLiteral("borrowing_activity"), !m.loans.isEmpty())));
    col->addWidget(row({smallCard(t, QStringLiteral("Issues in Period"), QString::number(m.totalIssues),
                                  AppColors::brandGreen),
                        smallCard(t, QStringLiteral("Returns in Period"), QString::number(m.totalReturns),
                                  AppColors::dashTeal),
                        smallCard(t, QStringLiteral("Student Loans"), QString::number(m.studentIssues),
                                  AppColors::adminAccent),
                        smallCard(t, QStringLiteral("Faculty Loans"), QString::number(m.facultyIssues),
                                  AppColors::reportPurple)}));
    col->addWidget(text(QStringLiteral("Circulation Activity Timeline"), 14, QFont::Bold, t.text));
    // One bar per entry, in the order given, with issues as its height; days without an entry get
    // no bar. Labels are day/month without leading zeros, so 5 March reads 5/3.
    QList<SimpleBarData> bars;
    for (const DailyLoanActivityItem &d : m.dailyActivity)
        bars << SimpleBarData{QStringLiteral("%1/%2").arg(d.date.date().day()).arg(d.date.date().month()),
                              double(d.issues), AppColors::brandGreen};
    auto *chart = new SimpleBarChart;
    chart->setBars(bars);
    col->addWidget(chart);
    col->addWidget(divider(t));
    col->addWidget(text(QStringLiteral("Most Borrowed Book Titles"), 14, QFont::Bold, t.text));
    if (m.topTitles.isEmpty()) {
        col->addWidget(text(QStringLiteral("No borrowing records found in this time period."), 13,
                            QFont::Normal, t.muted));
    } else {
        QList<QList<QPair<QString, QColor>>> rows;
        // A title without a category is listed as "General". That covers a missing value only; an
        // empty string would stay an empty cell.
        for (const MostBorrowedTitleItem &top : m.topTitles)
            rows << cells(t, {top.title, top.author, top.category.value_or(QStringLiteral("General")),
                              QString::number(top.count)});
        col->addWidget(table(t,
                             {QStringLiteral("TITLE"), QStringLiteral("AUTHOR"), QStringLiteral("CATEGORY"),
                              QStringLiteral("TIMES ISSUED")},
                             rows));
    }
    return w;
}

// No period in the title here, unlike the borrowing and charges tabs. The export button follows
// the titles list, whereas the table is filled from the categories.
QWidget *AdminReportsScreen::inventoryTab(const InventoryReportsMetrics &m)
{
    const DashTones &t = DashTones::of(m_dark);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(titleRow(t, QStringLiteral("Physical Copies Breakdown by Category"),
                            exportButtonFor(QStringLiteral("Export Inventory CSV"),
                                            QStringLiteral("inventory_catalogue"), !m.titles.isEmpty())));
    // The last card adds two counts: 3 lost and 2 damaged copies show as 5.
    col->addWidget(row(
        {smallCard(t, QStringLiteral("Total Inventory Value"), rupees(m.totalValue), AppColors::brandGreen),
         smallCard(t, QStringLiteral("Titles w/ Multiple Copies"),
                   QString::number(m.titlesWithMultipleCopies), AppColors::dashTeal),
         smallCard(t, QStringLiteral("Titles w/ 0 Copies"), QString::number(m.titlesWithoutCopies),
                   AppColors::reportAmber),
         smallCard(t, QStringLiteral("Lost & Damaged Copies"),
                   QString::number(m.lostCopies + m.damagedCopies), AppColors::errorBorder)}));
    // There is no separate text for an empty list: without categories the table shows its header
    // alone.
    QList<QList<QPair<QString, QColor>>> rows;
    for (const CategoryInventoryItem &c : m.categories)
        rows << cells(
            t, {c.code, c.name, QString::number(c.titles), QString::number(c.copies), rupees(c.value)});
    col->addWidget(table(t,
                         {QStringLiteral("CODE"), QStringLiteral("CATEGORY NAME"), QStringLiteral("TITLES"),
                          QStringLiteral("PHYSICAL COPIES"), QStringLiteral("RECORDED VALUE")},
                         rows));
    return w;
}

// Totals and clearance counts come first and are shown even if the period has no charges; only the
// table at the end gives way to a short text.
QWidget *AdminReportsScreen::chargesTab(const ChargesClearanceReportsMetrics &m)
{
    const DashTones &t = DashTones::of(m_dark);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(titleRow(t,
                            QStringLiteral("Financial Accounting & Clearance Audits (") +
                                ReportTimePresets::periodName(m_filter.preset) + QLatin1Char(')'),
                            exportButtonFor(QStringLiteral("Export Charges CSV"),
                                            QStringLiteral("charges_ledger"), !m.charges.isEmpty())));
    // Damage and other fees are added before rounding: 120.4 and 80.3 show as ₹201, though rounded
    // separately they would come to 200.
    col->addWidget(
        row({smallCard(t, QStringLiteral("Unpaid Charges"), rupees(m.unpaidAmount), AppColors::errorBorder),
             smallCard(t, QStringLiteral("Paid / Settled"), rupees(m.paidAmount), AppColors::activeGreen),
             smallCard(t, QStringLiteral("Lost Book Fees"), rupees(m.lostFeesAmount), AppColors::reportAmber),
             smallCard(t, QStringLiteral("Damage & Manual Fees"),
                       rupees(m.damageFeesAmount + m.otherFeesAmount), AppColors::reportPurple)}));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("clearanceBox"));
    box->setStyleSheet(
        QStringLiteral("#clearanceBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(t.inset.name(), t.hairline.name()));
    auto *boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(14, 12, 14, 12);
    boxCol->addWidget(text(QStringLiteral("Institutional Clearance Review Status"), 14, QFont::Bold, t.text));
    auto *counts = new QWidget;
    // A wrapping layout, so the four counts move to further lines when the card is narrow instead
    // of forcing it wider.
    auto *countRow = new WrapLayout(counts, 20);
    countRow->addWidget(text(QStringLiteral("Approved Clearances: ") + QString::number(m.approvedClearances),
                             13, QFont::DemiBold, AppColors::activeGreen));
    countRow->addWidget(text(QStringLiteral("Pending Review: ") + QString::number(m.pendingClearances), 13,
                             QFont::DemiBold, AppColors::reportAmber));
    countRow->addWidget(text(QStringLiteral("Blocked / Rejected: ") + QString::number(m.rejectedClearances),
                             13, QFont::DemiBold, AppColors::errorBorder));
    countRow->addWidget(text(QStringLiteral("Members with Dues: ") + QString::number(m.membersWithDues), 13,
                             QFont::DemiBold, t.text));
    boxCol->addWidget(counts);
    col->addWidget(box);
    col->addWidget(divider(t));
    col->addWidget(text(QStringLiteral("Recent Ledger Charges in Period"), 14, QFont::Bold, t.text));
    if (m.charges.isEmpty()) {
        col->addWidget(
            text(QStringLiteral("No charges recorded for the selected period."), 13, QFont::Normal, t.muted));
        return w;
    }
    QList<QList<QPair<QString, QColor>>> rows;
    const QLocale en(QLocale::English);
    // Shows at most the first 15 charges in the order received. Nothing is sorted here, so which
    // charges count as recent is settled by whoever fills the list.
    for (qsizetype i = 0; i < m.charges.size() && i < 15; ++i) {
        const ChargeReportRecord &c = m.charges[i];
        // The date is turned into local time before its day is taken: 23:30 UTC on 4 March reads
        // "Mar 5" at UTC+5:30. Month names stay English whatever the system language, while the
        // amount follows the default locale.
        auto line = cells(t, {c.fullName, c.libraryId.toUpper(), c.reason, rupees(c.amount), c.status,
                              en.toString(c.date.toLocalTime(), QStringLiteral("MMM d"))});
        // Index 4 is the status in the list just above and must move with it if columns change.
        // The comparison is exact, so any status other than "PAID" in capitals gets the unpaid
        // colour.
        line[4].second = c.status == QLatin1String("PAID") ? AppColors::activeGreen : AppColors::errorBorder;
        rows << line;
    }
    col->addWidget(table(t,
                         {QStringLiteral("BORROWER"), QStringLiteral("LIBRARY ID"), QStringLiteral("REASON"),
                          QStringLiteral("AMOUNT"), QStringLiteral("STATUS"), QStringLiteral("DATE")},
                         rows));
    return w;
}

// Collects the visible texts from all levels below the page. A metric card is written as
// label=value|subtitle, for example "Total Physical Copies=120|80 distinct book titles".
QStringList AdminReportsScreen::texts() const
{
    QStringList out;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *card = dynamic_cast<DashboardMetricCard *>(w))
            out << card->data().label + QLatin1Char('=') + card->data().value + QLatin1Char('|') +
                       card->data().subtitle;
    }
    return out;
}
