/*
 * Builds an admin page that shows library sessions as four summary cards above two tabs, one for
 * dated sessions and one for weekly opening schedules. State comes in through the setters, which
 * store it and rebuild the affected area from the stored copy. User actions go out as signals, so
 * the page itself loads, saves and deletes nothing. The constructor creates the widgets first and
 * arranges them afterwards. From then on an event filter watches the resizable areas and picks a
 * wide or narrow arrangement by each area's own width. Deleting goes through a confirmation
 * overlay before its signal is emitted.
 */
#include "features/admin/screens/admin_sessions_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"
#include "core/widgets/wrap_layout.h"
#include "features/admin/widgets/elided_label.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each breakpoint is compared with the width of the widget being arranged, not with the window.
// The page margin of 24 and the tab margin of 20 on both sides come off first, so the session
// table needs a viewport of 850 + 40 + 48 = 938 before it replaces the cards. A width equal to the
// breakpoint already counts as the wider arrangement.
constexpr int headerBreakpoint = 800;
constexpr int cardsTwoPerRow = 640;
constexpr int cardsFourPerRow = 960;
constexpr int toolbarBreakpoint = 750;
constexpr int sessionsTableBreakpoint = 850;
constexpr int schedulesTableBreakpoint = 750;
constexpr int metricGap = 12;
// Cards are placed by hand, so this height also feeds the sum that gives the metrics area its
// total height. A card whose content needs more than this is not given more room.
constexpr int metricCardHeight = 100;

// Dates and times keep English names and AM/PM whatever the system locale is. The object is built
// on the first call and shared by the later ones.
const QLocale &usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// An invalid date-time gives an empty string here, so the row still appears but with a blank date.
// The value is formatted in the time zone it already carries, without conversion.
QString dateText(const QDateTime &t)
{
    return usLocale().toString(t, QStringLiteral("ddd, MMM d, yyyy"));
}

// Gives text such as "9:00 AM – 5:30 PM". Only clock times are written, so a session that ends on
// another day looks no different from one that ends on the same day.
QString periodText(const LibrarySessionItem &s)
{
    return usLocale().toString(s.startsAt, QStringLiteral("h:mm AP")) + QStringLiteral(" \u2013 ") +
           usLocale().toString(s.endsAt, QStringLiteral("h:mm AP"));
}

// Empties a layout and destroys what it held, but keeps the layout itself so that the caller can
// fill it again. Nested layouts are emptied by recursion.
void clearLayout(QLayout *layout)
{
    // takeAt removes the item from the layout and hands its ownership to this loop. Taking
    // position 0 until nothing is left avoids skipping entries while the positions shift down.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is the layout object itself, so this line also frees the
        // inner layout emptied just above. For a widget it frees only the wrapper, since the
        // widget has already been deleted.
        delete item;
    }
}

// Returns a label without a parent; the layout it is added to gives it one. The text is stored in
// capitals, so textsIn reports "PLANNED" and not "Planned". The Maximum width policy keeps the
// pill from stretching across its row.
QLabel *badge(const QString &text, const QColor &fg, const QColor &bg)
{
    auto *label = new QLabel(text.toUpper());
    label->setFont(AppTheme::inter(11, QFont::Bold, 0.4));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 9px;")
                             .arg(AppColors::css(fg), AppColors::css(bg)));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// The switch has no default, which lets a compiler warn when a status value is added and not
// handled. The unknown status leaves the switch and gets the neutral badge at the end. Note that
// setFilter treats the same status differently and selects "Planned".
QLabel *statusBadge(SessionStatus status)
{
    switch (status) {
    case SessionStatus::planned:
        return badge(QStringLiteral("Planned"), AppColors::adminAccent, AppColors::plannedTint);
    case SessionStatus::active:
        return badge(QStringLiteral("Active / Open"), AppColors::brandGreen, AppColors::mint);
    case SessionStatus::completed:
        return badge(QStringLiteral("Completed"), AppColors::slateGrey, AppColors::subtleFill);
    case SessionStatus::unknown:
        break;
    }
    return badge(QStringLiteral("Unknown"), AppColors::slateGrey, AppColors::subtleFill);
}

QLabel *typeBadge(bool regular)
{
    return regular ? badge(QStringLiteral("Regular"), AppColors::brandGreen, AppColors::regularTint)
                   : badge(QStringLiteral("Special"), AppColors::specialViolet, AppColors::specialTint);
}

QLabel *scheduleBadge(bool active)
{
    return active ? badge(QStringLiteral("Active"), AppColors::activeGreen, AppColors::activeTint)
                  : badge(QStringLiteral("Inactive"), AppColors::errorBorder, AppColors::errorFill);
}

// Makes a flat button whose frame appears only under the pointer. The icon is its only content, so
// the tooltip is the only wording it offers; the narrow cards pass an empty string and get no
// tooltip.
QToolButton *iconButton(const QString &icon, const QColor &color, const QString &tooltip)
{
    auto *b = new QToolButton;
    b->setAutoRaise(true);
    b->setIcon(QIcon(MaterialIcons::pixmap(icon, 20, color, 2.0)));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

RoundedPanel *whitePanel(qreal radius = 14)
{
    auto *panel = new RoundedPanel;
    panel->setRadius(radius);
    panel->setFill(Qt::white);
    panel->setBorder(AppColors::hairline, 1);
    return panel;
}

// A cell widget is stretched to fill its cell, so the content is put in a host with a stretch
// after it, which leaves it at its natural width on the left. The margin of 12 matches the
// header's padding-left, so values line up under their headings.
QWidget *cell(QWidget *content, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *host = new QWidget;
    auto *l = new QHBoxLayout(host);
    l->setContentsMargins(12, 0, 12, 0);
    l->setSpacing(8);
    l->addWidget(content, 0, align);
    l->addStretch();
    return host;
}

// Creates the frame shared by both tables: headings, row height and a read-only look. Cells are
// filled by the caller with setCellWidget, and no table items are created. The caller must pass
// the same rowHeight to fitTableHeight, or rows are cut off or leave a gap.
QTableWidget *table(const QStringList &headings, int rows, int rowHeight)
{
    auto *t = new QTableWidget(rows, static_cast<int>(headings.size()));
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The table does not scroll vertically on its own. fitTableHeight makes it as tall as its rows
    // and the page's scroll area does the scrolling.
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->setShowGrid(false);
    t->setFrameShape(QFrame::NoFrame);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->horizontalHeader()->setFont(AppTheme::inter(11, QFont::Bold, 0.6));
    t->horizontalHeader()->setFixedHeight(44);
    t->horizontalHeader()->setHighlightSections(false);
    // The first colour is used twice, for the line under each row and the line under the header,
    // so the two stay equal.
    t->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"
                                    "QTableWidget::item { border-bottom: 1px solid %1; }"
                                    "QHeaderView::section { background: %2; color: %3; border: none;"
                                    " border-bottom: 1px solid %1; padding-left: 12px; }")
                         .arg(AppColors::css(AppColors::hairline), AppColors::css(AppColors::fieldFill),
                              AppColors::css(AppColors::slateGrey)));
    return t;
}

// Fixes the table to the height of its header and rows, plus 2 as slack. With no horizontal bar
// showing, three rows of 60 give 44 + 180 + 2 = 226. The height is not updated later, so a change
// in the number of rows needs a new call; here the whole table is rebuilt instead.
void fitTableHeight(QTableWidget *t, int rowHeight)
{
    const int scroll = t->horizontalScrollBar()->isVisible() ? t->horizontalScrollBar()->height() : 0;
    t->setFixedHeight(t->horizontalHeader()->height() + t->rowCount() * rowHeight + scroll + 2);
}

// Builds a drop-down from pairs of text and colour. The order of the pairs matters: the handlers
// and setFilter translate between positions and filter values, so a new entry must be added in all
// of those places.
QComboBox *picker(const QList<std::pair<QString, QColor>> &items)
{
    auto *box = new QComboBox;
    for (const auto &[text, color] : items) {
        box->addItem(text);
        // A default-constructed QColor is invalid and means "no colour of its own", so that entry
        // keeps the normal text colour. The row just added is the last one, hence count() - 1.
        if (color.isValid())
            box->setItemData(box->count() - 1, color, Qt::ForegroundRole);
    }
    box->setFont(AppTheme::inter(13, QFont::Medium));
    box->setMinimumHeight(40);
    return box;
}

// Puts a caption above a field and returns both as one box. The box becomes the field's parent, so
// the toolbar can move caption and field together between its two arrangements.
QWidget *labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(makeLabel(label, AppTheme::inter(12, QFont::DemiBold), AppColors::slateGrey));
    l->addWidget(field);
    return box;
}

} // namespace

// The order matters: all areas are created first, then m_layoutsReady is set, then each area is
// arranged and filled for the first time. The layout and rebuild methods use the member widgets
// without checking them, so they must not run before the build methods have finished.
AdminSessionsScreen::AdminSessionsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminSessionsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sessionsPageScroll"));
    // The content follows the viewport's width, which is what sends resize events to the watched
    // areas. With the horizontal bar switched off, anything wider than the viewport would be cut
    // off and not scrollable, so the areas have to adapt by changing their arrangement.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    // The content widget covers the whole viewport and fills its own background, so it is given
    // the same page colour as the screen.
    content->setPalette(pal);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addWidget(buildCanvasHeader());
    m_metricsArea = new QWidget;
    m_metricsArea->setObjectName(QStringLiteral("sessionsMetrics"));
    // Resize events of this area reach eventFilter, which places the cards again. The area has no
    // layout, so nothing else would move them.
    m_metricsArea->installEventFilter(this);
    column->addWidget(m_metricsArea);
    column->addWidget(buildTabPanel());
    column->addStretch();
    scroll->setWidget(content);

    // F5 works while the window holding this page is active, wherever the focus is inside it. It
    // bypasses the button, so it has to test m_refreshing itself; disabling the button alone would
    // not stop it.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });

    // Up to here eventFilter ignores resizes, because they could arrive while some widgets do not
    // exist yet. The calls below make the first arrangement with whatever width the widgets have
    // now, and later resizes correct it.
    m_layoutsReady = true;
    layoutHeader();
    layoutToolbar();
    rebuildMetrics();
    rebuildSessions();
    rebuildSchedules();
}

// Creates the title block and the button group but does not arrange them; layoutHeader does that.
// Both are children of m_header from the start, so they survive each time the header's layout is
// thrown away.
QWidget *AdminSessionsScreen::buildCanvasHeader()
{
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("sessionsHeader"));
    m_header->installEventFilter(this);

    m_titleBlock = new QWidget(m_header);
    auto *title = new QHBoxLayout(m_titleBlock);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(14);
    auto *icon = new IconView(QStringLiteral("schedule"), 26, AppColors::brandGreen, m_titleBlock);
    icon->setBackdrop(AppColors::mint, 12, 48);
    title->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *heading = new ElidedLabel(QStringLiteral("Library Sessions Management"),
                                    AppTheme::inter(22, QFont::Bold), AppColors::ink);
    // Width 0 together with the Ignored policy lets the heading shrink below its text width.
    // Otherwise a long title would set a minimum width for the header and, through it, for the
    // whole page.
    heading->setMinimumWidth(0);
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(heading);
    texts->addWidget(makeLabel(QStringLiteral("Manage regular opening hours and special library sessions."),
                               AppTheme::inter(13), AppColors::slateGrey, nullptr,
                               Qt::AlignLeft | Qt::AlignVCenter, true));
    title->addLayout(texts, 1);

    m_buttons = new QWidget(m_header);
    auto *buttons = new WrapLayout(m_buttons, 10);
    m_refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setColors(Qt::transparent, AppColors::brandGreen);
    connect(m_refresh, &AppButton::clicked, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });
    m_expiry = new AppButton(QStringLiteral("Process Expiry"), AppButton::Variant::outlined);
    m_expiry->setIconName(QStringLiteral("timer_off"));
    m_expiry->setColors(AppColors::expiryTint, AppColors::expiryText);
    // Connected signal to signal: the click is passed on as it is, with no check and no state
    // change here. The generate button works the same way.
    connect(m_expiry, &AppButton::clicked, this, &AdminSessionsScreen::expiryRequested);
    m_generate = new AppButton(QStringLiteral("Generate Sessions"), AppButton::Variant::outlined);
    m_generate->setIconName(QStringLiteral("auto_mode"));
    m_generate->setColors(Qt::transparent, AppColors::brandGreen);
    connect(m_generate, &AppButton::clicked, this, &AdminSessionsScreen::generateRequested);
    for (AppButton *b : {m_refresh, m_expiry, m_generate}) {
        b->setFont(AppTheme::inter(13, QFont::DemiBold));
        b->setRadius(10);
        buttons->addWidget(b);
    }
    return m_header;
}

// Puts title and buttons side by side from 800 upwards and stacks them below that. It is called on
// each resize of the header, so it returns early unless the width has crossed the breakpoint. The
// test for an existing layout makes the first call go through even if m_headerWide already has the
// matching value.
void AdminSessionsScreen::layoutHeader()
{
    const bool wide = m_header->width() >= headerBreakpoint;
    if (m_header->layout() && wide == m_headerWide)
        return;
    m_headerWide = wide;
    // A widget accepts a new layout only after the old one is gone. Deleting a layout does not
    // delete the widgets it arranged; they belong to m_header and are added again below. On the
    // first call the pointer is null and the delete does nothing.
    delete m_header->layout();
    if (wide) {
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(m_titleBlock, 1, Qt::AlignBottom);
        row->addWidget(m_buttons, 0, Qt::AlignBottom);
    } else {
        auto *stack = new QVBoxLayout(m_header);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        stack->addWidget(m_titleBlock);
        stack->addWidget(m_buttons);
    }
}

// Sets the flag that both F5 and the button's handler check, and shows it on the button. This
// screen does not end the refreshing state by itself, so the owner has to call this again with
// false, also after a failed refresh.
void AdminSessionsScreen::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_refresh->setText(refreshing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    m_refresh->setIconName(refreshing ? QStringLiteral("sync") : QStringLiteral("refresh"));
    m_refresh->setEnabled(!refreshing);
}

void AdminSessionsScreen::setMetrics(const SessionsAreaState<SessionsMetrics> &state)
{
    m_metrics = state;
    rebuildMetrics();
}

// Throws away the old cards and builds new ones for the stored state: nothing on error, four
// placeholders while loading, else four figures. The widgets are only created here; layoutMetrics
// gives them their position and size.
void AdminSessionsScreen::rebuildMetrics()
{
    // qDeleteAll frees the cards but leaves their pointers in the list, so the list must be
    // cleared right after it. Otherwise the next resize would make layoutMetrics move deleted
    // widgets.
    qDeleteAll(m_metricCards);
    m_metricCards.clear();
    // Stays 0 while loading and after an error, since layoutMetrics sets it only when real cards
    // are placed.
    m_metricColumns = 0;
    using Kind = SessionsAreaState<SessionsMetrics>::Kind;
    // On error the whole area disappears and the page closes the gap; no message or retry button
    // is shown for the figures. The card list is empty at this point, so a later layoutMetrics
    // call returns without doing anything.
    if (m_metrics.kind == Kind::error) {
        m_metricsArea->hide();
        return;
    }
    // Undoes the hide() of an earlier error, so the cards come back with the next loading or
    // loaded state.
    m_metricsArea->show();
    if (m_metrics.kind == Kind::loading) {
        for (int i = 0; i < 4; ++i) {
            auto *box = new SkeletonBox(std::nullopt, 80, 14, m_metricsArea);
            // A child added to a parent that is already on screen stays hidden until it is shown
            // explicitly. The real cards below need the same call.
            box->show();
            m_metricCards << box;
        }
        layoutMetrics();
        return;
    }
    struct Card {
        QString label;
        int value;
        QString subtitle;
        QString icon;
        QColor accent;
        bool highlighted;
    };
    const SessionsMetrics &m = m_metrics.value;
    // The order here is the order on screen, from left to right and then downwards. Only the first
    // card is highlighted, which gives it a green fill, white or mint text and no border. The
    // subtitle of the second card depends on the figure: 0 gives "No active sessions", anything
    // above it says the library is open.
    const Card cards[] = {
        {QStringLiteral("Today's Sessions"), m.todaySessions, QStringLiteral("Sessions scheduled for today"),
         QStringLiteral("today"), AppColors::brandGreen, true},
        {QStringLiteral("Active Sessions"), m.activeSessions,
         m.activeSessions == 0 ? QStringLiteral("No active sessions")
                               : QStringLiteral("Library is currently Open"),
         QStringLiteral("door_front"), AppColors::activeGreen, false},
        {QStringLiteral("Upcoming Planned"), m.upcomingSessions, QStringLiteral("Future dated sessions"),
         QStringLiteral("upcoming"), AppColors::specialViolet, false},
        {QStringLiteral("Completed"), m.completedSessions, QStringLiteral("Closed historical sessions"),
         QStringLiteral("task_alt"), AppColors::slateGrey, false},
    };
    for (const Card &c : cards) {
        auto *panel = new RoundedPanel(m_metricsArea);
        panel->setRadius(16);
        panel->setFill(c.highlighted ? AppColors::brandGreen : QColor(Qt::white));
        if (!c.highlighted)
            panel->setBorder(AppColors::hairline, 1);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        auto *icon = new IconView(c.icon, 22, c.highlighted ? QColor(Qt::white) : c.accent, panel);
        icon->setBackdrop(c.highlighted ? AppColors::withOpacity(Qt::white, 0.16)
                                        : AppColors::withOpacity(c.accent, 0.12),
                          12, 44);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QColor soft = c.highlighted ? AppColors::mint : AppColors::slateGrey;
        texts->addWidget(makeLabel(c.label, AppTheme::inter(12, QFont::DemiBold), soft, panel));
        texts->addWidget(makeLabel(QString::number(c.value), AppTheme::inter(26, QFont::Bold),
                                   c.highlighted ? QColor(Qt::white) : AppColors::ink, panel));
        auto *subtitle = new ElidedLabel(c.subtitle, AppTheme::inter(11), soft, panel);
        subtitle->setMinimumWidth(0);
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        panel->show();
        m_metricCards << panel;
    }
    layoutMetrics();
}

// Computes the geometry of the cards from the area's current width. It changes sizes and positions
// only and creates nothing, so it is cheap enough to run on each resize.
void AdminSessionsScreen::layoutMetrics()
{
    const int w = m_metricsArea->width();
    if (m_metrics.kind == SessionsAreaState<SessionsMetrics>::Kind::loading) {
        // Placeholders stay four in a row at any width, with gaps of 10. A width of 830 gives (830
        // - 30) / 4 = 200 for each box, at 0, 210, 420 and 630. Below 30 the difference turns
        // negative, and qMax holds the box width at 0.
        const int boxWidth = qMax(0, (w - 3 * 10) / 4);
        for (int i = 0; i < m_metricCards.size(); ++i)
            m_metricCards[i]->setGeometry(i * (boxWidth + 10), 0, boxWidth, 80);
        m_metricsArea->setFixedHeight(80);
        return;
    }
    if (m_metricCards.isEmpty())
        return;
    // Widths below 640 give one column, 640 to 959 two, and 960 or more four. Three is left out
    // because four cards would leave one alone on the second row.
    const int perRow = w < cardsTwoPerRow ? 1 : (w < cardsFourPerRow ? 2 : 4);
    m_metricColumns = perRow;
    // The gaps lie only between cards, so there is one fewer than there are columns. At 800 wide
    // this gives (800 - 12) / 2 = 394, at 972 it gives (972 - 36) / 4 = 234. Pixels lost in the
    // division remain at the right edge.
    m_metricCardWidth = qMax(0, (w - (perRow - 1) * metricGap) / perRow);
    // Rounds up, so a row that is only partly filled still counts. Four cards in two columns give
    // (4 + 1) / 2 = 2 rows.
    const int rows = (static_cast<int>(m_metricCards.size()) + perRow - 1) / perRow;
    for (int i = 0; i < m_metricCards.size(); ++i) {
        const int r = i / perRow;
        const int c = i % perRow;
        m_metricCards[i]->setGeometry(c * (m_metricCardWidth + metricGap), r * (metricCardHeight + metricGap),
                                      m_metricCardWidth, metricCardHeight);
    }
    // The area has no layout to report a height, so it must be set here or the page would not
    // reserve the space. Two rows need 2 * 100 + 12 = 212. Setting it can cause another resize
    // event, but the height depends only on the width, so the next pass finds the same value and
    // the sequence ends.
    m_metricsArea->setFixedHeight(rows * metricCardHeight + (rows - 1) * metricGap);
}

// Joins a tab bar and a stack of pages that know nothing of each other. Their link is the index,
// so tabs and pages must be added in the same order.
QWidget *AdminSessionsScreen::buildTabPanel()
{
    auto *panel = whitePanel(16);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    m_tabs = new QTabBar(panel);
    m_tabs->setObjectName(QStringLiteral("sessionsTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(
        QIcon(MaterialIcons::pixmap(QStringLiteral("calendar_month"), 18, AppColors::slateGrey, 2.0)),
        QStringLiteral("Dated Library Sessions"));
    m_tabs->addTab(QIcon(MaterialIcons::pixmap(QStringLiteral("schedule"), 18, AppColors::slateGrey, 2.0)),
                   QStringLiteral("Weekly Opening Schedules"));
    m_tabs->setFont(AppTheme::inter(13, QFont::DemiBold));
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 12px 16px; color: %1; border: none;"
                       " border-bottom: 3px solid transparent; background: transparent; }"
                       "QTabBar::tab:selected { color: %2; border-bottom: 3px solid %2; }")
            .arg(AppColors::css(AppColors::slateGrey), AppColors::css(AppColors::brandGreen)));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(12, 0, 12, 0);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch();
    column->addLayout(tabRow);
    auto *divider = new QWidget(panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::hairline)));
    column->addWidget(divider);
    m_tabBodies = new QStackedWidget(panel);
    m_tabBodies->addWidget(buildSessionsTab());
    m_tabBodies->addWidget(buildSchedulesTab());
    column->addWidget(m_tabBodies);
    // The panel is as tall as the shown tab, not the taller of the two.
    auto showTab = [this](int index) {
        // A page with the Ignored policy adds nothing to the size the stack asks for. The policies
        // are set for both pages on each switch, because the page that was shown before has to
        // give up its claim as well.
        for (int i = 0; i < m_tabBodies->count(); ++i)
            m_tabBodies->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                                  i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        m_tabBodies->setCurrentIndex(index);
        m_tabBodies->adjustSize();
    };
    connect(m_tabs, &QTabBar::currentChanged, this, showTab);
    // The tab bar made its first tab current when it was added, before the connection existed.
    // Without this call the size policies would remain unset until the user changes tabs.
    showTab(0);
    return panel;
}

int AdminSessionsScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

// Goes through the tab bar, whose currentChanged signal then switches the page. Changing the stack
// directly would leave the wrong tab marked. The tab bar ignores an index that is out of range.
void AdminSessionsScreen::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// Creates the filter toolbar and an empty list area. layoutToolbar arranges the former and
// rebuildSessions fills the latter, both called at the end of the constructor.
QWidget *AdminSessionsScreen::buildSessionsTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    m_toolbar = new QWidget(tab);
    m_toolbar->setObjectName(QStringLiteral("sessionsToolbar"));
    m_toolbar->installEventFilter(this);
    m_statusPicker = picker({{QStringLiteral("All Statuses"), QColor()},
                             {QStringLiteral("Planned"), AppColors::adminAccent},
                             {QStringLiteral("Active / In Session"), AppColors::activeGreen},
                             {QStringLiteral("Completed"), AppColors::slateGrey}});
    m_statusPicker->setObjectName(QStringLiteral("sessionStatusPicker"));
    // The activated signal comes only from a choice made by the user, not from setCurrentIndex.
    // That is why setFilter can move the picker without sending the filter back out as a new
    // request.
    connect(m_statusPicker, &QComboBox::activated, this, [this](int index) {
        // Positions match the entries of the picker above: 0 has no value and means all statuses,
        // 2 means active. Choosing an entry only reports the wish; the list changes when
        // setSessions is called.
        static const std::optional<SessionStatus> values[] = {
            std::nullopt, SessionStatus::planned, SessionStatus::active, SessionStatus::completed};
        if (index >= 0 && index < 4)
            emit statusFilterChosen(values[index]);
    });
    m_typePicker = picker({{QStringLiteral("All Types"), QColor()},
                           {QStringLiteral("Regular (Generated)"), QColor()},
                           {QStringLiteral("Manual / Special"), AppColors::specialViolet}});
    m_typePicker->setObjectName(QStringLiteral("sessionTypePicker"));
    connect(m_typePicker, &QComboBox::activated, this, [this](int index) {
        // Here an empty optional means both types, true means regular and false means manual.
        // False is thus a real filter value and must not be confused with "no filter".
        static const std::optional<bool> values[] = {std::nullopt, true, false};
        if (index >= 0 && index < 3)
            emit typeFilterChosen(values[index]);
    });
    m_statusBox = labelled(QStringLiteral("Session Status"), m_statusPicker);
    // The toolbar has no layout yet, so the parent is set by hand. It also keeps the box alive
    // when layoutToolbar deletes one layout and creates the other.
    m_statusBox->setParent(m_toolbar);
    m_typeBox = labelled(QStringLiteral("Session Type"), m_typePicker);
    m_typeBox->setParent(m_toolbar);
    m_addSession = new AppButton(QStringLiteral("Add Manual Session"), AppButton::Variant::filled, m_toolbar);
    m_addSession->setIconName(QStringLiteral("add"));
    m_addSession->setColors(AppColors::brandGreen, Qt::white);
    m_addSession->setRadius(10);
    m_addSession->setFont(AppTheme::inter(13, QFont::DemiBold));
    connect(m_addSession, &AppButton::clicked, this, &AdminSessionsScreen::addSessionRequested);
    column->addWidget(m_toolbar);

    m_sessionsArea = new QWidget(tab);
    m_sessionsArea->setObjectName(QStringLiteral("sessionsList"));
    m_sessionsArea->installEventFilter(this);
    // This layout stays for the life of the area. rebuildSessions fetches it with layout() and
    // exchanges only its contents.
    auto *list = new QVBoxLayout(m_sessionsArea);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    column->addWidget(m_sessionsArea);
    column->addStretch();
    return tab;
}

// Works like layoutHeader: it does nothing until the width crosses 750 and then replaces the
// layout around the same three widgets. In the narrow form the two pickers share a row and the
// button goes below them.
void AdminSessionsScreen::layoutToolbar()
{
    const bool wide = m_toolbar->width() >= toolbarBreakpoint;
    if (m_toolbar->layout() && wide == m_toolbarWide)
        return;
    m_toolbarWide = wide;
    delete m_toolbar->layout();
    if (wide) {
        auto *row = new QHBoxLayout(m_toolbar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(m_statusBox, 1);
        row->addSpacing(12);
        row->addWidget(m_typeBox, 1);
        row->addSpacing(14);
        // The boxes are taller than the button because of their captions. Aligning to the bottom
        // puts the button level with the drop-downs.
        row->addWidget(m_addSession, 0, Qt::AlignBottom);
    } else {
        auto *stack = new QVBoxLayout(m_toolbar);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(12);
        auto *pickers = new QHBoxLayout;
        pickers->setSpacing(10);
        pickers->addWidget(m_statusBox, 1);
        pickers->addWidget(m_typeBox, 1);
        stack->addLayout(pickers);
        stack->addWidget(m_addSession);
    }
}

// Moves the two pickers to match a filter that is already in force. It neither emits a signal nor
// rebuilds the list, so new sessions have to be supplied separately through setSessions.
void AdminSessionsScreen::setFilter(const SessionFilter &filter)
{
    int status = 0;
    if (filter.status) {
        switch (*filter.status) {
        case SessionStatus::planned:
            status = 1;
            break;
        case SessionStatus::active:
            status = 2;
            break;
        case SessionStatus::completed:
            status = 3;
            break;
        case SessionStatus::unknown:
            status = 1; // filtered as planned
            break;
        }
    }
    m_statusPicker->setCurrentIndex(status);
    // The first test asks whether the optional holds a value at all, and only then is the bool
    // inside it read. No value gives 0, true gives 1 and false gives 2.
    m_typePicker->setCurrentIndex(!filter.isRegular ? 0 : (*filter.isRegular ? 1 : 2));
}

void AdminSessionsScreen::setSessions(const SessionsAreaState<QList<LibrarySessionItem>> &state)
{
    m_sessions = state;
    rebuildSessions();
}

// Replaces the list area's contents with the one view that fits the stored state. Loading and
// error are tested first, so the session list is read only when neither applies. It runs both when
// new data is set and when a resize crosses the table breakpoint.
void AdminSessionsScreen::rebuildSessions()
{
    QLayout *list = m_sessionsArea->layout();
    clearLayout(list);
    using Kind = SessionsAreaState<QList<LibrarySessionItem>>::Kind;
    // Records the choice even when a placeholder or error card is shown. eventFilter compares the
    // current width with this flag, so leaving it stale would trigger a rebuild on each further
    // resize.
    m_sessionsTable = m_sessionsArea->width() >= sessionsTableBreakpoint;
    if (m_sessions.kind == Kind::loading) {
        list->addWidget(buildLoadingList());
    } else if (m_sessions.kind == Kind::error) {
        list->addWidget(buildErrorCard(QStringLiteral("Failed to load library sessions: ") + m_sessions.error,
                                       &AdminSessionsScreen::retrySessionsRequested));
    } else if (m_sessions.value.isEmpty()) {
        list->addWidget(buildEmptyState(
            QStringLiteral("No library sessions found"),
            QStringLiteral("No sessions match the current filter. Use \"Generate Sessions\" or \"Add Manual "
                           "Session\" above to create dated sessions.")));
    } else if (m_sessionsTable) {
        list->addWidget(buildSessionsTable(m_sessions.value));
    } else {
        for (const LibrarySessionItem &s : m_sessions.value)
            list->addWidget(buildSessionCard(s));
    }
}

// The wide view, with one row per session in the order of the list. All five columns hold widgets,
// so the table's own read-only setting does not affect the buttons in the last one.
QWidget *AdminSessionsScreen::buildSessionsTable(const QList<LibrarySessionItem> &sessions)
{
    auto *card = whitePanel();
    card->setObjectName(QStringLiteral("sessionsTable"));
    auto *l = new QVBoxLayout(card);
    // A margin of 1 keeps the table off the panel's border line, which it would otherwise cover.
    l->setContentsMargins(1, 1, 1, 1);
    constexpr int rowHeight = 60;
    QTableWidget *t = table({QStringLiteral("DATE"), QStringLiteral("TIME PERIOD"), QStringLiteral("TYPE"),
                             QStringLiteral("STATUS"), QStringLiteral("ACTIONS")},
                            static_cast<int>(sessions.size()), rowHeight);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The widths add up to 840. At the breakpoint of 850 the panel's margins leave 848, so the
    // columns fit, and the last one stretches over whatever remains.
    const int widths[] = {230, 210, 130, 160, 110};
    for (int c = 0; c < 5; ++c)
        t->setColumnWidth(c, widths[c]);
    t->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < sessions.size(); ++r) {
        const LibrarySessionItem &s = sessions[r];
        // Today's session is marked by a green icon and a bold date only; it is neither moved to
        // the top nor treated differently by the buttons.
        const bool today = s.isToday();
        auto *date = new QWidget;
        auto *dl = new QHBoxLayout(date);
        dl->setContentsMargins(12, 0, 12, 0);
        dl->setSpacing(8);
        dl->addWidget(new IconView(QStringLiteral("calendar_today"), 16,
                                   today ? AppColors::brandGreen : AppColors::idleSlate));
        dl->addWidget(makeLabel(dateText(s.startsAt),
                                AppTheme::inter(13, today ? QFont::Bold : QFont::Normal), AppColors::ink));
        dl->addStretch();
        t->setCellWidget(r, 0, date);
        t->setCellWidget(r, 1, cell(makeLabel(periodText(s), AppTheme::inter(13), AppColors::ink)));
        t->setCellWidget(r, 2, cell(typeBadge(s.isRegular)));
        t->setCellWidget(r, 3, cell(statusBadge(s.status)));
        auto *actions = new QWidget;
        auto *al = new QHBoxLayout(actions);
        al->setContentsMargins(8, 0, 8, 0);
        al->setSpacing(2);
        QToolButton *edit =
            iconButton(QStringLiteral("edit"), AppColors::slateGrey, QStringLiteral("Edit Session Status"));
        QToolButton *remove = iconButton(QStringLiteral("delete_outline"), AppColors::errorBorder,
                                         QStringLiteral("Delete Session"));
        // The session is captured by value. The reference s points into a list that can be
        // replaced by the next setSessions, while the button needs its own row's data whenever it
        // is clicked.
        connect(edit, &QToolButton::clicked, this, [this, s] { emit editSessionRequested(s); });
        // Deleting asks first, whereas editing is reported at once, since it is only a request to
        // open something.
        connect(remove, &QToolButton::clicked, this, [this, s] { confirmDeleteSession(s); });
        al->addWidget(edit);
        al->addWidget(remove);
        al->addStretch();
        t->setCellWidget(r, 4, actions);
    }
    l->addWidget(t);
    // Must come after the row count and header height are set, as both go into the sum.
    fitTableHeight(t, rowHeight);
    return card;
}

// The narrow view of one session. It offers the same two actions as a table row and emits the same
// signals, so the owner need not know which view is in use.
QWidget *AdminSessionsScreen::buildSessionCard(const LibrarySessionItem &s)
{
    auto *card = whitePanel(12);
    card->setObjectName(QStringLiteral("sessionCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(dateText(s.startsAt), AppTheme::inter(14, QFont::Bold), AppColors::ink), 1);
    top->addWidget(statusBadge(s.status));
    column->addLayout(top);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(new IconView(QStringLiteral("schedule"), 16, AppColors::slateGrey));
    middle->addWidget(makeLabel(periodText(s), AppTheme::inter(13), AppColors::ink), 1);
    middle->addWidget(
        makeLabel(s.isRegular ? QStringLiteral("Regular (Generated)") : QStringLiteral("Special Session"),
                  AppTheme::inter(12, QFont::DemiBold),
                  s.isRegular ? AppColors::brandGreen : AppColors::specialViolet));
    column->addLayout(middle);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *edit = new AppButton(QStringLiteral("Edit Status"), AppButton::Variant::text);
    edit->setIconName(QStringLiteral("edit"));
    edit->setColors(Qt::transparent, AppColors::brandGreen);
    edit->setFont(AppTheme::inter(13, QFont::DemiBold));
    connect(edit, &AppButton::clicked, this, [this, s] { emit editSessionRequested(s); });
    QToolButton *remove = iconButton(QStringLiteral("delete_outline"), AppColors::errorBorder, QString());
    connect(remove, &QToolButton::clicked, this, [this, s] { confirmDeleteSession(s); });
    bottom->addWidget(edit);
    bottom->addWidget(remove);
    column->addLayout(bottom);
    return card;
}

// Builds the second tab in the same pattern as the first: fixed controls on top and an empty list
// area that rebuildSchedules fills. There is no filter here, so the heading row keeps one
// arrangement at any width.
QWidget *AdminSessionsScreen::buildSchedulesTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *heading = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makeLabel(QStringLiteral("Weekly Operating Hours"), AppTheme::inter(16, QFont::Bold),
                               AppColors::ink));
    texts->addWidget(makeLabel(
        QStringLiteral("Base schedules used by the generation engine for upcoming sessions"),
        AppTheme::inter(12), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    heading->addLayout(texts, 1);
    auto *add = new AppButton(QStringLiteral("Add Schedule"), AppButton::Variant::filled);
    add->setObjectName(QStringLiteral("addSchedule"));
    add->setIconName(QStringLiteral("add"));
    add->setColors(AppColors::brandGreen, Qt::white);
    add->setRadius(10);
    add->setFont(AppTheme::inter(13, QFont::DemiBold));
    connect(add, &AppButton::clicked, this, &AdminSessionsScreen::addScheduleRequested);
    heading->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    m_schedulesArea = new QWidget(tab);
    m_schedulesArea->setObjectName(QStringLiteral("schedulesList"));
    m_schedulesArea->installEventFilter(this);
    auto *list = new QVBoxLayout(m_schedulesArea);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    column->addWidget(m_schedulesArea);
    column->addStretch();
    return tab;
}

void AdminSessionsScreen::setSchedules(const SessionsAreaState<QList<LibraryOpeningSchedule>> &state)
{
    m_schedules = state;
    rebuildSchedules();
}

// Follows rebuildSessions step by step, but with its own state, flag and breakpoint of 750. The
// two lists are independent: one can show an error while the other shows data.
void AdminSessionsScreen::rebuildSchedules()
{
    QLayout *list = m_schedulesArea->layout();
    clearLayout(list);
    using Kind = SessionsAreaState<QList<LibraryOpeningSchedule>>::Kind;
    m_schedulesTable = m_schedulesArea->width() >= schedulesTableBreakpoint;
    if (m_schedules.kind == Kind::loading) {
        list->addWidget(buildLoadingList());
    } else if (m_schedules.kind == Kind::error) {
        list->addWidget(
            buildErrorCard(QStringLiteral("Failed to load opening schedules: ") + m_schedules.error,
                           &AdminSessionsScreen::retrySchedulesRequested));
    } else if (m_schedules.value.isEmpty()) {
        list->addWidget(
            buildEmptyState(QStringLiteral("No opening schedules configured"),
                            QStringLiteral("Configure the regular weekly operating hours so that the "
                                           "system can automatically generate upcoming library "
                                           "sessions.")));
    } else if (m_schedulesTable) {
        list->addWidget(buildSchedulesTable(m_schedules.value));
    } else {
        for (const LibraryOpeningSchedule &s : m_schedules.value)
            list->addWidget(buildScheduleCard(s));
    }
}

QWidget *AdminSessionsScreen::buildSchedulesTable(const QList<LibraryOpeningSchedule> &schedules)
{
    auto *card = whitePanel();
    card->setObjectName(QStringLiteral("schedulesTable"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(1, 1, 1, 1);
    constexpr int rowHeight = 56;
    QTableWidget *t =
        table({QStringLiteral("DAY OF THE WEEK"), QStringLiteral("OPENING TIME"),
               QStringLiteral("CLOSING TIME"), QStringLiteral("STATUS"), QStringLiteral("ACTIONS")},
              static_cast<int>(schedules.size()), rowHeight);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All columns share the width equally, so the table is as wide as its panel and needs no
    // horizontal bar. The session table uses fixed widths instead.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < schedules.size(); ++r) {
        const LibraryOpeningSchedule &s = schedules[r];
        auto *day = new QWidget;
        auto *dl = new QHBoxLayout(day);
        dl->setContentsMargins(12, 0, 12, 0);
        dl->setSpacing(10);
        // A square tile with the short day name, green for an active schedule and grey for an
        // inactive one. The full name follows beside it, so the tile is only a visual aid.
        auto *tile = new QLabel(s.shortDayName());
        tile->setAlignment(Qt::AlignCenter);
        tile->setFixedSize(34, 34);
        tile->setFont(AppTheme::inter(11, QFont::Bold));
        tile->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 8px;")
                .arg(AppColors::css(s.isActive ? AppColors::brandGreen : AppColors::slateGrey),
                     AppColors::css(s.isActive ? AppColors::mint : AppColors::subtleFill)));
        dl->addWidget(tile);
        dl->addWidget(makeLabel(s.dayName(), AppTheme::inter(13, QFont::DemiBold), AppColors::ink));
        dl->addStretch();
        t->setCellWidget(r, 0, day);
        // Opening and closing times are shown as the text they arrive in. They do not pass through
        // usLocale, unlike the session times, so their format is decided by whoever supplies the
        // schedule.
        t->setCellWidget(r, 1, cell(makeLabel(s.openingTime, AppTheme::inter(13), AppColors::ink)));
        t->setCellWidget(r, 2, cell(makeLabel(s.closingTime, AppTheme::inter(13), AppColors::ink)));
        t->setCellWidget(r, 3, cell(scheduleBadge(s.isActive)));
        auto *actions = new QWidget;
        auto *al = new QHBoxLayout(actions);
        al->setContentsMargins(8, 0, 8, 0);
        al->setSpacing(2);
        QToolButton *edit =
            iconButton(QStringLiteral("edit"), AppColors::slateGrey, QStringLiteral("Edit Schedule"));
        QToolButton *remove = iconButton(QStringLiteral("delete_outline"), AppColors::errorBorder,
                                         QStringLiteral("Delete Schedule"));
        connect(edit, &QToolButton::clicked, this, [this, s] { emit editScheduleRequested(s); });
        connect(remove, &QToolButton::clicked, this, [this, s] { confirmDeleteSchedule(s); });
        al->addWidget(edit);
        al->addWidget(remove);
        al->addStretch();
        t->setCellWidget(r, 4, actions);
    }
    l->addWidget(t);
    fitTableHeight(t, rowHeight);
    return card;
}

// The narrow view of one schedule, with the same signals as the table row. Both times are joined
// into one line here, where the table gives each its own column.
QWidget *AdminSessionsScreen::buildScheduleCard(const LibraryOpeningSchedule &s)
{
    auto *card = whitePanel(12);
    card->setObjectName(QStringLiteral("scheduleCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(s.dayName(), AppTheme::inter(14, QFont::Bold), AppColors::ink), 1);
    top->addWidget(scheduleBadge(s.isActive));
    column->addLayout(top);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(new IconView(QStringLiteral("schedule"), 16, AppColors::slateGrey));
    middle->addWidget(makeLabel(s.openingTime + QStringLiteral(" \u2013 ") + s.closingTime,
                                AppTheme::inter(13), AppColors::ink),
                      1);
    column->addLayout(middle);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *edit = new AppButton(QStringLiteral("Edit"), AppButton::Variant::text);
    edit->setIconName(QStringLiteral("edit"));
    edit->setColors(Qt::transparent, AppColors::brandGreen);
    edit->setFont(AppTheme::inter(13, QFont::DemiBold));
    connect(edit, &AppButton::clicked, this, [this, s] { emit editScheduleRequested(s); });
    QToolButton *remove = iconButton(QStringLiteral("delete_outline"), AppColors::errorBorder, QString());
    connect(remove, &QToolButton::clicked, this, [this, s] { confirmDeleteSchedule(s); });
    bottom->addWidget(edit);
    bottom->addWidget(remove);
    column->addLayout(bottom);
    return card;
}

QWidget *AdminSessionsScreen::buildEmptyState(const QString &title, const QString &message)
{
    auto *panel = whitePanel();
    panel->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(10);
    auto *icon = new IconView(QStringLiteral("event_busy"), 30, AppColors::slateGrey);
    icon->setBackdrop(AppColors::subtleFill, 32, 64);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(
        makeLabel(title, AppTheme::inter(16, QFont::Bold), AppColors::ink, nullptr, Qt::AlignCenter));
    column->addWidget(
        makeLabel(message, AppTheme::inter(13), AppColors::slateGrey, nullptr, Qt::AlignCenter, true));
    return panel;
}

// Shows a message with a Retry button. The retry parameter is a pointer to one of this class's
// signals, which lets both lists share the card while each asks for its own data again. The signal
// must take no arguments and return nothing, as the type requires.
QWidget *AdminSessionsScreen::buildErrorCard(const QString &message, void (AdminSessionsScreen::*retry)())
{
    auto *panel = new RoundedPanel;
    panel->setObjectName(QStringLiteral("errorCard"));
    panel->setRadius(12);
    panel->setFill(AppColors::bannerErrorFill);
    panel->setBorder(AppColors::bannerErrorBorder, 1);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconView(QStringLiteral("error_outline"), 22, AppColors::bannerErrorText), 0,
                   Qt::AlignTop);
    row->addWidget(makeLabel(message, AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText, nullptr,
                             Qt::AlignLeft | Qt::AlignVCenter, true),
                   1);
    column->addLayout(row);
    auto *button = new AppButton(QStringLiteral("Retry"), AppButton::Variant::filled);
    button->setColors(AppColors::brandGreen, Qt::white);
    button->setRadius(10);
    button->setFont(AppTheme::inter(13, QFont::DemiBold));
    // The button is a new object for each card, so this connection ends when the card is removed
    // and does not pile up over repeated errors.
    connect(button, &AppButton::clicked, this, retry);
    column->addWidget(button, 0, Qt::AlignLeft);
    return panel;
}

// Stands in for either list while it loads. Three boxes of 56 with 6 above and below each make 3 *
// 68 = 204 in height, whatever the number of rows that follows.
QWidget *AdminSessionsScreen::buildLoadingList()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("loadingList"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        column->addSpacing(6);
        column->addWidget(new SkeletonBox(std::nullopt, 56, 12));
        column->addSpacing(6);
    }
    return host;
}

// Asks before something is deleted and runs onYes only on confirmation. Cancelling calls nothing
// here. It returns at once after opening the overlay, so callers must put the follow-up work in
// the callback and not after the call.
void AdminSessionsScreen::openConfirmationOverlay(const QString &title, const QString &text,
                                                  std::function<void()> onYes)
{
    // One question at a time: while m_confirmation is set, a further request is dropped and not
    // queued, so its callback never runs.
    if (m_confirmation)
        return;
    auto *overlay =
        new ConfirmOverlay(this, title, text, QStringLiteral("Cancel"), QStringLiteral("Delete"), true);
    m_confirmation = overlay;
    // The callback is moved into the connection, which keeps it alive after this method has
    // returned.
    connect(overlay, &ConfirmOverlay::confirmed, this, [onYes = std::move(onYes)] { onYes(); });
    overlay->open();
}

// The session is copied into the callback, because the list may be rebuilt while the question is
// open. Confirming only emits the signal; the row stays until the owner supplies a new list
// through setSessions.
void AdminSessionsScreen::confirmDeleteSession(const LibrarySessionItem &session)
{
    openConfirmationOverlay(QStringLiteral("Delete Session"),
                            QStringLiteral("Are you sure you want to remove the session on ") +
                                usLocale().toString(session.startsAt, QStringLiteral("MMM d, yyyy")) +
                                QStringLiteral("?"),
                            [this, session] { emit deleteSessionConfirmed(session); });
}

// Names the day and both times, since the day alone need not tell two schedules apart. As with
// sessions, the callback keeps its own copy and the list is left unchanged.
void AdminSessionsScreen::confirmDeleteSchedule(const LibraryOpeningSchedule &schedule)
{
    openConfirmationOverlay(QStringLiteral("Delete Opening Schedule"),
                            QStringLiteral("Are you sure you want to delete the schedule for ") +
                                schedule.dayName() + QStringLiteral(" (") + schedule.openingTime +
                                QStringLiteral(" - ") + schedule.closingTime + QStringLiteral(")?"),
                            [this, schedule] { emit deleteScheduleConfirmed(schedule); });
}

// The single place where width changes are turned into new arrangements. By the time a resize
// event arrives the widget already has its new size, so width() can be used directly. The header,
// cards and toolbar are handed each resize, while the two lists are rebuilt only when they must
// switch between table and cards.
bool AdminSessionsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Rebuilding a list destroys and recreates all its widgets, hence the comparison with the
    // stored flag. Going from 849 to 850 rebuilds the sessions, going from 850 to 900 does not. A
    // rebuild also changes the list's height and causes another resize, which finds the flag
    // already updated and stops there.
    if (event->type() == QEvent::Resize && m_layoutsReady) {
        if (watched == m_header)
            layoutHeader();
        else if (watched == m_metricsArea)
            layoutMetrics();
        else if (watched == m_toolbar)
            layoutToolbar();
        else if (watched == m_sessionsArea &&
                 (m_sessionsArea->width() >= sessionsTableBreakpoint) != m_sessionsTable)
            rebuildSessions();
        else if (watched == m_schedulesArea &&
                 (m_schedulesArea->width() >= schedulesTableBreakpoint) != m_schedulesTable)
            rebuildSchedules();
    }
    // The event is only observed and not consumed, so the watched widget still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

// Collects the texts below a widget at any depth, including labels inside table cells. Visibility
// is not checked, so texts on the tab that is not shown count too. Table headings, picker entries
// and icon buttons are left out, as they are neither QLabel nor AppButton. Empty labels are
// skipped, while a button's text is added even if it is empty.
QStringList AdminSessionsScreen::textsIn(const QWidget *area)
{
    QStringList texts;
    for (const QObject *child : area->findChildren<QObject *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(child)) {
            if (!label->text().isEmpty())
                texts << label->text();
        } else if (const auto *button = qobject_cast<const AppButton *>(child)) {
            texts << button->text();
        }
    }
    return texts;
}
