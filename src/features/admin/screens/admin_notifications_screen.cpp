/*
 * Draws the notifications page: a header with buttons, a row of metric cards, and a filterable,
 * paged feed with a delete confirmation. Data comes in through setMetrics, setFeed, setFilter and
 * setRefreshing, which store what they are given and rebuild or restyle the widgets that show it.
 * User actions go out as signals, and the page, filters and feed stay as they are until the owner
 * answers with another setter call. m_filter and m_feed are shared by the pager and the rows, so a
 * change to either one rebuilds the feed. Resizes of the header and metrics area arrive through an
 * event filter and rearrange them by width.
 */
#include "features/admin/screens/admin_notifications_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/spinner.h"
#include "core/widgets/wrap_layout.h"
#include "features/admin/widgets/elided_label.h"
#include "features/admin/widgets/picker_box.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compared with the header's own width, which is smaller than the window's because of the page
// margins.
constexpr int headerBreakpoint = 800;
// Both card limits are inclusive lower bounds on the metrics area's width: 639 gives one card per
// row, 640 gives two, 959 still two and 960 gives four.
constexpr int cardsTwoPerRow = 640;
constexpr int cardsFourPerRow = 960;
constexpr int metricGap = 14;
constexpr int metricCardHeight = 96;

// A centred turning arc while the feed loads.
class FeedBusyIndicator : public QWidget {
public:
    // The spinner has no place in a layout; paintEvent asks it to draw itself into this widget. It
    // runs from construction, and the indicator lives until the next rebuildFeed clears it away.
    explicit FeedBusyIndicator(QWidget *parent = nullptr) : QWidget(parent), m_spinner(new Spinner(this))
    {
        setFixedHeight(120);
        m_spinner->setRunning(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_spinner->paint(p, QPointF(width() / 2.0, height() / 2.0), 32, AppColors::brandGreen);
    }

private:
    Spinner *m_spinner;
};

// A feed row: a click outside its buttons opens the details without deletion.
class FeedRow : public QWidget {
public:
    // Takes a callback instead of declaring a signal, so this local class needs no Q_OBJECT and no
    // moc output for the source file.
    explicit FeedRow(std::function<void()> onClick) : m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. The rect test therefore lets the user cancel a click by dragging off the row before
        // letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Shows the raw type code of the notification, such as DUE_SOON, not the friendlier label used in
// the type menu.
QLabel *typeBadge(const QString &type)
{
    auto *label = new QLabel(type);
    label->setFont(AppTheme::inter(10, QFont::Bold, 0.3));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 7px;")
            .arg(AppColors::css(AppColors::slateGrey), AppColors::css(AppColors::subtleFill)));
    // Maximum keeps the badge from growing past its text, so spare width in the title row goes to
    // the title.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// Returned without a parent; the toolbar's layout adopts the box when it is added. Entries keep
// the order of the labels, because the handlers and indexOf translate between position and value.
QComboBox *menu(const QStringList &labels)
{
    auto *box = new PickerBox;
    box->addItems(labels);
    box->setFont(AppTheme::inter(13, QFont::Medium));
    box->setMinimumHeight(40);
    box->setMinimumWidth(170);
    return box;
}

// Has no parent yet, so the caller must put it in a layout or call setParent.
RoundedPanel *whitePanel()
{
    auto *panel = new RoundedPanel;
    panel->setRadius(16);
    panel->setFill(Qt::white);
    panel->setBorder(AppColors::hairline, 1);
    return panel;
}

// Empties the layout but keeps the layout object itself, so rebuildFeed can fill it again. Widgets
// are deleted at once, not later, so pointers to them must be dropped together with this call.
void clearLayout(QLayout *layout)
{
    // takeAt removes the item before its widget is deleted, and index 0 is reused because the rest
    // move up. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is the layout object itself, so the recursion above only
        // empties it and this line frees it. Spacers have neither widget nor layout and are freed
        // here too.
        delete item;
    }
}

// The position in this list is also the menu index. The entry without a value means no restriction
// and must stay first, because indexOf falls back to 0.
const QList<std::pair<QString, std::optional<QString>>> roleChoices = {
    {QStringLiteral("All Roles"), std::nullopt},
    {QStringLiteral("Students Only"), QStringLiteral("STUDENT")},
    {QStringLiteral("Faculty Only"), QStringLiteral("FACULTY")},
};

// Three states in an optional bool: no value for both, false for unread, true for read. Compare
// the optional itself; testing it as a condition would only tell whether a choice was made, so
// "Unread Only" would count as set.
const QList<std::pair<QString, std::optional<bool>>> readChoices = {
    {QStringLiteral("Read & Unread"), std::nullopt},
    {QStringLiteral("Unread Only"), false},
    {QStringLiteral("Read Only"), true},
};

// Finds the menu position for a filter value. An empty optional equals only another empty one, so
// false in readChoices gives 1, not 0.
template <class V> int indexOf(const QList<std::pair<QString, V>> &choices, const V &value)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].second == value)
            return i;
    // A value missing from the list also ends here and shows the first entry. For roleChoices,
    // "FACULTY" gives 2, while an unlisted role gives 0.
    return 0;
}

template <class V> QStringList labelsOf(const QList<std::pair<QString, V>> &choices)
{
    QStringList out;
    for (const auto &c : choices)
        out << c.first;
    return out;
}

} // namespace

// Builds a fresh list on each call, so callers that need it later keep a copy. The order sets the
// menu indexes, and the unrestricted entry has to stay first for the fallback in indexOf.
QList<std::pair<QString, std::optional<QString>>> AdminNotificationsScreen::typeChoices()
{
    return {
        {QStringLiteral("All Types"), std::nullopt},
        {QStringLiteral("Announcements"), QStringLiteral("ANNOUNCEMENT")},
        {QStringLiteral("Reservation Ready"), QStringLiteral("RESERVATION_READY")},
        {QStringLiteral("Reservation In Queue"), QStringLiteral("RESERVATION_PENDING")},
        {QStringLiteral("Reservation Cancelled"), QStringLiteral("RESERVATION_CANCELLED")},
        {QStringLiteral("Due Soon Reminders"), QStringLiteral("DUE_SOON")},
        {QStringLiteral("Overdue Alerts"), QStringLiteral("OVERDUE")},
        {QStringLiteral("Loan Renewals"), QStringLiteral("LOAN_RENEWED")},
        {QStringLiteral("Charges Added/Settled"), QStringLiteral("CHARGE_ADDED")},
        {QStringLiteral("Clearance Decisions"), QStringLiteral("CLEARANCE_APPROVED")},
    };
}

QString AdminNotificationsScreen::timeText(const QDateTime &t)
{
    // Fixed to US English so that month names and AM/PM don't change with the system language. The
    // AP marker turns hh into a 12-hour clock: 14:07 on 5 March 2024 reads "05 Mar 2024, 02:07
    // PM".
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(t, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QStringList AdminNotificationsScreen::textsIn(const QWidget *area)
{
    QStringList out;
    // findChildren searches the whole subtree, not just direct children, and includes hidden
    // labels. Text drawn by widgets that are not QLabels, such as buttons, is not collected.
    for (const QLabel *label : area->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            out << label->text();
    return out;
}

// Builds the fixed frame once; the metric cards and feed rows are created by the rebuild calls at
// the end and replaced later. Those calls must stay last, since they use the areas, the feed
// layout and the pager created before them.
AdminNotificationsScreen::AdminNotificationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminNotificationsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::pageBackground);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("notificationsPageScroll"));
    // The content follows the viewport's width. With the horizontal scroll bar off, this is what
    // makes a narrower window reach the header and cards so that they can rearrange.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(pal);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addWidget(buildHeader());
    m_metricsArea = new QWidget;
    m_metricsArea->setObjectName(QStringLiteral("notificationsMetrics"));
    // The metrics area has no layout. Its cards are placed by hand in layoutMetrics, and the
    // filter is how that code learns of a new width.
    m_metricsArea->installEventFilter(this);
    column->addWidget(m_metricsArea);

    auto *panel = whitePanel();
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    panelColumn->addWidget(buildToolbar());
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::hairline)));
    panelColumn->addWidget(rule);
    m_feedArea = new QWidget;
    m_feedArea->setObjectName(QStringLiteral("notificationsFeed"));
    m_feedLayout = new QVBoxLayout(m_feedArea);
    m_feedLayout->setContentsMargins(0, 0, 0, 0);
    m_feedLayout->setSpacing(0);
    panelColumn->addWidget(m_feedArea);

    m_pager = new QWidget;
    auto *pagerRow = new QHBoxLayout(m_pager);
    pagerRow->setContentsMargins(20, 12, 20, 14);
    pagerRow->setSpacing(10);
    m_pageLabel =
        makeLabel(QStringLiteral("Page 1"), AppTheme::inter(13, QFont::DemiBold), AppColors::slateGrey);
    pagerRow->addWidget(m_pageLabel);
    pagerRow->addStretch();
    m_previous = new AppButton(QStringLiteral("Previous"), AppButton::Variant::outlined);
    m_next = new AppButton(QStringLiteral("Next"), AppButton::Variant::outlined);
    for (AppButton *b : {m_previous, m_next}) {
        b->setColors(Qt::transparent, AppColors::brandGreen);
        b->setRadius(10);
        pagerRow->addWidget(b);
    }
    // Pages count from zero. The request leaves m_filter untouched; the page changes when the
    // owner calls setFilter. rebuildFeed disables Previous on page 0, so a negative page is not
    // asked for.
    connect(m_previous, &AppButton::clicked, this, [this] { emit pageRequested(m_filter.page - 1); });
    connect(m_next, &AppButton::clicked, this, [this] { emit pageRequested(m_filter.page + 1); });
    panelColumn->addWidget(m_pager);
    column->addWidget(panel);
    column->addStretch();
    // Done after the content has its layout, as QScrollArea expects. The scroll area owns the
    // content from here on.
    scroll->setWidget(content);

    // F5 stands for the pull-down refresh.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // setRefreshing disables the header button but not this shortcut, so the flag has to be
    // checked here to keep a second request from starting during a refresh.
    connect(f5, &QShortcut::activated, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });

    // The first call arranges the header whatever its width, because it has no layout yet. The two
    // rebuilds then show the starting states of the metrics and the feed.
    layoutHeader();
    rebuildMetrics();
    rebuildFeed();
}

QWidget *AdminNotificationsScreen::buildHeader()
{
    // The title block and the buttons are made children of the header directly, without a header
    // layout. layoutHeader adds that layout and swaps it later, so both blocks must outlive any
    // one layout.
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("notificationsHeader"));
    m_header->installEventFilter(this);

    m_titleBlock = new QWidget(m_header);
    auto *title = new QHBoxLayout(m_titleBlock);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(14);
    auto *icon = new IconView(QStringLiteral("notifications"), 26, AppColors::brandGreen, m_titleBlock);
    icon->setBackdrop(AppColors::mint, 12, 48);
    title->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *heading = new ElidedLabel(QStringLiteral("Notifications Management"),
                                    AppTheme::inter(22, QFont::Bold), AppColors::ink);
    heading->setMinimumWidth(0);
    // Ignored together with a minimum width of 0 lets the heading shrink below its text, so a long
    // title can't set the minimum width of the page.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(heading);
    texts->addWidget(makeLabel(
        QStringLiteral("Manage library announcements and monitor notification delivery."),
        AppTheme::inter(13), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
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
    m_compose = new AppButton(QStringLiteral("Compose Announcement"), AppButton::Variant::filled);
    m_compose->setIconName(QStringLiteral("campaign"));
    m_compose->setColors(AppColors::brandGreen, Qt::white);
    connect(m_compose, &AppButton::clicked, this, &AdminNotificationsScreen::composeRequested);
    for (AppButton *b : {m_refresh, m_compose}) {
        b->setFont(AppTheme::inter(13, QFont::DemiBold));
        b->setRadius(10);
        buttons->addWidget(b);
    }
    return m_header;
}

// Creates the search field, the feed refresh button and the three filter menus in a wrapping flow.
// The controls report choices through signals; setFilter later brings them in line with the filter
// the owner has accepted.
QWidget *AdminNotificationsScreen::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("notificationsToolbar"));
    auto *flow = new WrapLayout(bar, 10);
    bar->setContentsMargins(16, 14, 16, 14);

    auto *searchBox = new QWidget;
    searchBox->setMinimumWidth(360);
    searchBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(4);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(
        QStringLiteral("Search by title, message, recipient name, or Library ID..."));
    m_search->setFont(AppTheme::inter(13));
    m_search->setMinimumHeight(40);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), AppColors::slateGrey, 18),
                        QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_clearSearch = new QToolButton;
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setIcon(MaterialIcons::icon(QStringLiteral("close"), AppColors::slateGrey, 18));
    m_clearSearch->setToolTip(QStringLiteral("Clear search"));
    m_clearSearch->hide();
    searchRow->addWidget(m_clearSearch);
    // textChanged fires for typing and for setText alike. The clear button must follow both, but
    // the signal goes out only for the user's edits; otherwise setFilter would send its own text
    // back as a new search.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        if (!m_settingFilter)
            emit searchChanged(text);
    });
    // Clearing goes through textChanged, so this also hides the button and emits searchChanged
    // with an empty text.
    connect(m_clearSearch, &QToolButton::clicked, this, [this] { m_search->clear(); });
    flow->addWidget(searchBox);

    auto *refreshFeed = new QToolButton;
    refreshFeed->setAutoRaise(true);
    refreshFeed->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), AppColors::brandGreen, 20));
    refreshFeed->setIconSize(QSize(20, 20));
    refreshFeed->setMinimumSize(40, 40);
    refreshFeed->setToolTip(QStringLiteral("Refresh Feed"));
    // This button stays enabled during a refresh, so the flag is what holds back repeated
    // requests.
    connect(refreshFeed, &QToolButton::clicked, this, [this] {
        if (!m_refreshing)
            emit refreshRequested();
    });
    flow->addWidget(refreshFeed);

    const auto types = typeChoices();
    m_type = menu(labelsOf(types));
    m_role = menu(labelsOf(roleChoices));
    m_read = menu(labelsOf(readChoices));
    // activated fires for a user's choice but not for setCurrentIndex, so setFilter can move the
    // menus without causing signals. The list is captured by value because the local copy is gone
    // when the handler runs; the role and read lists are file constants and need no capture.
    connect(m_type, &QComboBox::activated, this, [this, types](int i) {
        if (i >= 0 && i < types.size())
            emit typeChosen(types[i].second);
    });
    connect(m_role, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < roleChoices.size())
            emit roleChosen(roleChoices[i].second);
    });
    connect(m_read, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < readChoices.size())
            emit readFilterChosen(readChoices[i].second);
    });
    for (QComboBox *box : {m_type, m_role, m_read})
        flow->addWidget(box);
    return bar;
}

// Puts title and buttons side by side in a wide header and stacks them in a narrow one: 800 gives
// a row, 799 a column.
void AdminNotificationsScreen::layoutHeader()
{
    const bool wide = m_header->width() >= headerBreakpoint;
    // Resize events come in quick succession, so the layout is rebuilt only when the width crosses
    // the limit. The check for an existing layout lets the first call through, when m_headerWide
    // does not yet describe anything.
    if (m_header->layout() && wide == m_headerWide)
        return;
    m_headerWide = wide;
    // A widget accepts a new layout only after the old one is gone. Deleting the layout leaves the
    // title block and buttons alive, as they are children of the header.
    delete m_header->layout();
    if (wide) {
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(m_titleBlock, 1, Qt::AlignVCenter);
        row->addWidget(m_buttons, 0, Qt::AlignVCenter);
    } else {
        auto *stack = new QVBoxLayout(m_header);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        stack->addWidget(m_titleBlock);
        stack->addWidget(m_buttons);
    }
}

bool AdminNotificationsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The widget already has its new size when the event is sent, so width() is current in both
    // layout methods. The event is passed on afterwards, so the widget still handles its own
    // resize.
    if (event->type() == QEvent::Resize) {
        if (watched == m_header)
            layoutHeader();
        else if (watched == m_metricsArea)
            layoutMetrics();
    }
    return QWidget::eventFilter(watched, event);
}

// The flag covers the three ways to refresh: this button, the toolbar button and F5. The owner
// must call it with false when the load ends, also after a failure, or refreshing stays blocked.
void AdminNotificationsScreen::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_refresh->setText(refreshing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    m_refresh->setIconTurning(refreshing);
    m_refresh->setEnabled(!refreshing);
}

void AdminNotificationsScreen::setMetrics(const NotificationsAreaState<AdminNotificationMetrics> &state)
{
    m_metrics = state;
    rebuildMetrics();
}

// Throws away the old cards and creates those for the current state: one blank panel while
// loading, one message box on error, four cards with data. layoutMetrics must follow in each case,
// as new cards have no geometry.
void AdminNotificationsScreen::rebuildMetrics()
{
    qDeleteAll(m_metricCards);
    m_metricCards.clear();
    // Stays 0 while loading or on error; layoutMetrics sets the real number of columns once there
    // is data.
    m_metricColumns = 0;
    using Kind = NotificationsAreaState<AdminNotificationMetrics>::Kind;
    if (m_metrics.kind == Kind::loading) {
        auto *placeholder = whitePanel();
        placeholder->setParent(m_metricsArea);
        // A child added to a parent that is already visible stays hidden until shown, and there is
        // no layout here to do it. The error box and the data cards need the same call.
        placeholder->show();
        m_metricCards << placeholder;
        layoutMetrics();
        return;
    }
    if (m_metrics.kind == Kind::error) {
        auto *box = new RoundedPanel(m_metricsArea);
        box->setRadius(12);
        box->setFill(AppColors::errorFill);
        box->setBorder(AppColors::errorBorder, 1);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(16, 12, 16, 12);
        l->addWidget(makeLabel(QStringLiteral("Error loading metrics: ") + m_metrics.error,
                               AppTheme::inter(13), AppColors::errorRed, box,
                               Qt::AlignLeft | Qt::AlignVCenter, true));
        box->show();
        m_metricCards << box;
        layoutMetrics();
        return;
    }
    struct Card {
        QString label;
        int value;
        QString icon;
        QColor accent;
        bool highlighted;
    };
    const AdminNotificationMetrics &m = m_metrics.value;
    const Card cards[] = {
        {QStringLiteral("Total Notifications"), m.totalNotifications, QStringLiteral("notifications"),
         AppColors::brandGreen, true},
        {QStringLiteral("Generated Today"), m.todayNotifications, QStringLiteral("today"),
         AppColors::adminAccent, false},
        {QStringLiteral("Unread by Members"), m.unreadNotifications, QStringLiteral("mark_email_unread"),
         AppColors::expiryOrange, false},
        {QStringLiteral("Announcements Sent"), m.totalAnnouncements, QStringLiteral("campaign"),
         AppColors::activeGreen, false},
    };
    // The order of the array is the order on screen, since layoutMetrics derives row and column
    // from the position in m_metricCards.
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
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeLabel(QString::number(c.value), AppTheme::inter(26, QFont::Bold),
                                   c.highlighted ? QColor(Qt::white) : AppColors::ink, panel));
        auto *label = new ElidedLabel(c.label, AppTheme::inter(12, QFont::DemiBold),
                                      c.highlighted ? AppColors::mint : AppColors::slateGrey, panel);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
        row->addLayout(texts, 1);
        panel->show();
        m_metricCards << panel;
    }
    layoutMetrics();
}

void AdminNotificationsScreen::layoutMetrics()
{
    // Places the cards by hand from the area's current width. It runs after each rebuild and on
    // each resize; setting the height may cause another resize, but the same width gives the same
    // height, so it settles.
    const int w = m_metricsArea->width();
    using Kind = NotificationsAreaState<AdminNotificationMetrics>::Kind;
    // A resize can arrive before the constructor has built the first cards.
    if (m_metricCards.isEmpty())
        return;
    if (m_metrics.kind != Kind::data) {
        QWidget *only = m_metricCards.first();
        // The error text wraps, so its height depends on the width. heightForWidth gives -1 when a
        // widget has no such dependency, and the lower bound of 48 covers that as well as short
        // messages.
        const int h = m_metrics.kind == Kind::loading ? 80 : qMax(48, only->heightForWidth(w));
        only->setGeometry(0, 0, w, h);
        m_metricsArea->setFixedHeight(h);
        return;
    }
    const int perRow = w < cardsTwoPerRow ? 1 : (w < cardsFourPerRow ? 2 : 4);
    m_metricColumns = perRow;
    // Shares out what is left after the gaps, rounding down. A width of 1000 gives four columns of
    // (1000 - 42) / 4 = 239, with 2 pixels unused at the right; qMax keeps a tiny area from
    // yielding a negative width.
    m_metricCardWidth = qMax(0, (w - (perRow - 1) * metricGap) / perRow);
    // Division rounded up, so a partly filled last row still counts. Four cards at two per row
    // give (4 + 1) / 2 = 2 rows.
    const int rows = (static_cast<int>(m_metricCards.size()) + perRow - 1) / perRow;
    for (int i = 0; i < m_metricCards.size(); ++i) {
        const int r = i / perRow;
        const int c = i % perRow;
        // At a width of 700 the cards are 343 wide, so the fourth (row 1, column 1) starts at x =
        // 357, y = 110.
        m_metricCards[i]->setGeometry(c * (m_metricCardWidth + metricGap), r * (metricCardHeight + metricGap),
                                      m_metricCardWidth, metricCardHeight);
    }
    // Without a layout the area reports no useful height, so the page column needs it fixed here.
    // Two rows take 2 * 96 + 14 = 206, a single row 96.
    m_metricsArea->setFixedHeight(rows * metricCardHeight + (rows - 1) * metricGap);
}

// Brings the controls in line with the given filter without emitting any request. The filter is
// stored first because rebuildFeed reads the page number from it.
void AdminNotificationsScreen::setFilter(const AdminNotificationFilter &filter)
{
    m_filter = filter;
    m_settingFilter = true;
    // setText moves the cursor to the end and drops the selection. Skipping it for equal text lets
    // the user go on typing when the owner hands back the search just entered.
    if (m_search->text() != filter.searchQuery)
        m_search->setText(filter.searchQuery);
    m_type->setCurrentIndex(indexOf(typeChoices(), filter.typeFilter));
    m_role->setCurrentIndex(indexOf(roleChoices, filter.roleFilter));
    m_read->setCurrentIndex(indexOf(readChoices, filter.isReadFilter));
    m_settingFilter = false;
    // The page label and the Previous button depend on m_filter.page, so the feed is rebuilt even
    // though its items have not changed.
    rebuildFeed();
}

void AdminNotificationsScreen::setFeed(const NotificationsAreaState<QList<AdminNotificationFeedItem>> &state)
{
    m_feed = state;
    rebuildFeed();
}

// Rebuilds the feed from m_feed and m_filter. The pager is hidden first and shown again only at
// the end, so the early returns for loading, error and an empty list leave it hidden.
void AdminNotificationsScreen::rebuildFeed()
{
    clearLayout(m_feedLayout);
    // The rows have just been deleted with the layout's content, so the pointers must go before
    // anything can use them.
    m_rows.clear();
    using Kind = NotificationsAreaState<QList<AdminNotificationFeedItem>>::Kind;
    m_pager->hide();
    if (m_feed.kind == Kind::loading) {
        m_feedLayout->addWidget(new FeedBusyIndicator);
        return;
    }
    if (m_feed.kind == Kind::error) {
        auto *text =
            makeLabel(m_feed.error, AppTheme::inter(14), AppColors::errorRed, nullptr, Qt::AlignCenter, true);
        text->setContentsMargins(24, 40, 24, 40);
        m_feedLayout->addWidget(text);
        return;
    }
    if (m_feed.value.isEmpty()) {
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(24, 40, 24, 40);
        l->setSpacing(8);
        l->addWidget(new IconView(QStringLiteral("inbox"), 48, AppColors::idleSlate), 0, Qt::AlignHCenter);
        l->addWidget(makeLabel(QStringLiteral("No notifications found"), AppTheme::inter(16, QFont::DemiBold),
                               AppColors::ink, nullptr, Qt::AlignCenter));
        l->addWidget(makeLabel(QStringLiteral("Try adjusting your filters or search terms."),
                               AppTheme::inter(13), AppColors::slateGrey, nullptr, Qt::AlignCenter, true));
        m_feedLayout->addWidget(box);
        return;
    }
    for (int i = 0; i < m_feed.value.size(); ++i) {
        // Lines go between rows, not above the first. Three items add five widgets to the layout,
        // but m_rows holds just the three rows.
        if (i > 0) {
            auto *rule = new QWidget;
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
            m_feedLayout->addWidget(rule);
        }
        QWidget *row = buildRow(m_feed.value[i]);
        m_rows << row;
        m_feedLayout->addWidget(row);
    }
    // The filter counts pages from 0, the label from 1.
    m_pageLabel->setText(QStringLiteral("Page %1").arg(m_filter.page + 1));
    m_previous->setEnabled(m_filter.page >= 1);
    // No total is known here, so the page's length decides: a page shorter than pageSize has no
    // successor, a full one may have.
    m_next->setEnabled(m_feed.value.size() == AdminNotificationFilter::pageSize);
    m_pager->show();
}

// Builds one row whose handlers hold their own copy of the item, so they don't depend on m_feed,
// which setFeed may replace. A click on the row sends detailsRequested with false, the View
// Details button sends it with true.
QWidget *AdminNotificationsScreen::buildRow(const AdminNotificationFeedItem &item)
{
    auto *row = new FeedRow([this, item] { emit detailsRequested(item, false); });
    row->setObjectName(QStringLiteral("notificationRow"));
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(20, 14, 16, 14);
    l->setSpacing(14);
    const bool announcement = item.isAnnouncement();
    auto *tile = new IconView(announcement ? QStringLiteral("campaign") : QStringLiteral("notifications"), 20,
                              announcement ? AppColors::activeGreen : AppColors::adminAccent);
    tile->setBackdrop(announcement ? AppColors::activeTint : AppColors::adminAccentTint, 10, 40);
    tile->setObjectName(announcement ? QStringLiteral("announcementTile")
                                     : QStringLiteral("notificationTile"));
    l->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = new ElidedLabel(item.title, AppTheme::inter(14, QFont::DemiBold), AppColors::ink);
    title->setMinimumWidth(0);
    // Lets a long title give way to the badge and the unread dot instead of pushing them out of
    // the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(typeBadge(item.type));
    if (!item.isRead) {
        auto *dot = new QWidget;
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                               .arg(AppColors::css(AppColors::adminAccent)));
        dot->setToolTip(QStringLiteral("Unread"));
        titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(0);
    texts->addLayout(titleRow);
    auto *message = makeLabel(item.message, AppTheme::inter(13), AppColors::greyText, nullptr,
                              Qt::AlignLeft | Qt::AlignTop, true);
    // Measured from the label's own font, so the limit follows a change of font size. With a line
    // spacing of 16 the label may be 34 pixels high; further text is cut off.
    const QFontMetrics fm(message->font());
    message->setMaximumHeight(fm.lineSpacing() * 2 + 2); // at most two lines
    texts->addWidget(message);
    // Passing the four texts in one arg call replaces the markers in a single pass. With chained
    // calls, a recipient name containing "%2" would itself be filled in by the next one.
    texts->addWidget(makeLabel(
        QStringLiteral("Recipient: %1 (%2) \u2022 Role: %3 \u2022 %4")
            .arg(item.recipientName, item.recipientLibraryId, item.recipientRole, timeText(item.createdAt)),
        AppTheme::inter(12), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    l->addLayout(texts, 1);

    auto *view = new AppButton(QStringLiteral("View Details"), AppButton::Variant::text);
    view->setColors(Qt::transparent, AppColors::brandGreen);
    connect(view, &AppButton::clicked, this, [this, item] { emit detailsRequested(item, true); });
    l->addWidget(view, 0, Qt::AlignVCenter);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("deleteNotificationButton"));
    remove->setAutoRaise(true);
    remove->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), AppColors::errorRed, 20));
    remove->setIconSize(QSize(20, 20));
    remove->setToolTip(QStringLiteral("Delete notification"));
    remove->setCursor(Qt::PointingHandCursor);
    // The tool button takes the mouse press itself, so the release doesn't reach the row and the
    // details don't open as well.
    connect(remove, &QToolButton::clicked, this, [this, item] { confirmDelete(item); });
    l->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

// Asks before deleting and shows which notification is meant. Nothing is removed here:
// deleteConfirmed passes the item to the owner, and the row stays until the next setFeed.
void AdminNotificationsScreen::confirmDelete(const AdminNotificationFeedItem &item)
{
    // While a confirmation is still set, a further request is dropped, so dialogs don't pile up
    // over the page.
    if (m_confirmation)
        return;
    auto *dialog = new ConfirmOverlay(
        this, QStringLiteral("Delete Notification"),
        QStringLiteral(
            "Are you sure you want to permanently delete this notification? This action cannot be undone."),
        QStringLiteral("Cancel"), QStringLiteral("Delete Permanently"), true,
        ConfirmOverlay::OutsideClick::ignored);
    auto *box = new RoundedPanel;
    box->setRadius(10);
    box->setFill(AppColors::fieldFill);
    box->setBorder(AppColors::hairline, 1);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconView(QStringLiteral("delete_outline"), 18, AppColors::errorRed), 0, Qt::AlignTop);
    head->addWidget(makeLabel(item.title, AppTheme::inter(14, QFont::DemiBold), AppColors::ink, nullptr,
                              Qt::AlignLeft | Qt::AlignVCenter, true),
                    1);
    l->addLayout(head);
    l->addWidget(makeLabel(
        QStringLiteral("Recipient: %1 (%2)").arg(item.recipientName, item.recipientLibraryId),
        AppTheme::inter(12), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    l->addWidget(makeLabel(QStringLiteral("Type: %1 \u2022 %2").arg(item.type, timeText(item.createdAt)),
                           AppTheme::inter(12), AppColors::slateGrey, nullptr,
                           Qt::AlignLeft | Qt::AlignVCenter, true));
    dialog->setDetail(box);
    m_confirmation = dialog;
    // The item is captured by value because the feed may be rebuilt while the dialog is open,
    // which would delete the row that asked.
    connect(dialog, &ConfirmOverlay::confirmed, this, [this, item] { emit deleteConfirmed(item); });
    dialog->open();
}
