/*
 * Draws the user directory page: summary cards, a filter bar and a selectable list of users, shown
 * as a table or as cards. The owner pushes state in through setFilter, setSummary, setDirectory
 * and setGeneratingBulk. What the user asks for goes out as signals, so a new page or filter takes
 * effect only when the owner pushes it back. Selection is the state kept here: m_selected holds
 * the ids and m_lastListed the profiles behind them, so both outlive page changes.
 * rebuildDirectory recreates the list widgets and ends in refreshSelection, which paints the
 * selection onto them.
 */
#include "features/admin/screens/admin_users_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/make_label.h"
#include "core/widgets/skeleton_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using pagora::state::AsyncValue;

namespace {

// Left and right padding of the scrolled column. contentWidth subtracts it twice, so the column
// margins and the width thresholds in applyWidth have to use the same constant.
constexpr int kMargin = 24;

// The #name selector limits the border and fill to the frame itself; without it, labels inside
// would inherit both. The frame's objectName must therefore equal the name passed here. The
// chained arg calls fill the lowest placeholder still open, so their order has to follow %3, %4,
// %5.
QString frameStyle(const QString &name, const QColor &fill, const QColor &border, qreal borderWidth = 1,
                   int radius = 14)
{
    return QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: %5px; }")
        .arg(name, AppColors::css(fill))
        .arg(borderWidth)
        .arg(AppColors::css(border))
        .arg(radius);
}

// Sets the object name before the style that selects on it. The frame has no parent yet; adding it
// to a layout or calling setParent hands over ownership.
QFrame *panel(const QString &name, const QColor &fill, const QColor &border, qreal borderWidth = 1)
{
    auto *f = new QFrame;
    f->setObjectName(name);
    f->setStyleSheet(frameStyle(name, fill, border, borderWidth));
    return f;
}

// With no border colour given, the border takes the fill colour. It can't be seen then but still
// takes up its pixel, so pills with and without an outline come out the same height.
QLabel *pill(const QString &text, const QColor &fg, const QColor &bg, const QColor &border = QColor())
{
    QFont font = AppTheme::inter(11, QFont::Bold);
    QLabel *l = makeLabel(text, font, fg);
    l->setObjectName(QStringLiteral("pill"));
    l->setStyleSheet(
        QStringLiteral("QLabel#pill { background: %1; border: 1px solid %2; border-radius: 10px; "
                       "padding: 2px 10px; }")
            .arg(AppColors::css(bg), AppColors::css(border.isValid() ? border : bg)));
    // Maximum lets the pill shrink but never grow past its text, so a wide cell doesn't stretch
    // the background.
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QLabel *roleBadge(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return pill(QStringLiteral("ADMIN"), AppColors::forestGreen, AppColors::adminPill);
    case UserRole::student:
        return pill(QStringLiteral("STUDENT"), AppColors::brandGreen, AppColors::studentPill);
    case UserRole::faculty:
        return pill(QStringLiteral("FACULTY"), AppColors::adminAccent, AppColors::facultyPill);
    case UserRole::unknown:
        break;
    }
    // Reached for UserRole::unknown and for a number cast to UserRole that matches none of the
    // cases, so each user gets some badge.
    return pill(QStringLiteral("UNKNOWN"), AppColors::slateGrey, AppColors::subtleFill);
}

QLabel *statusBadge(bool active)
{
    return active ? pill(QStringLiteral("Active"), AppColors::activeGreen, AppColors::activeFill,
                         AppColors::activeBorder)
                  : pill(QStringLiteral("Inactive"), AppColors::errorBorder, AppColors::errorFill,
                         AppColors::inactiveBorder);
}

// Upper-cases the id for display only; the profile keeps its own spelling.
QLabel *idChip(const QString &libraryId)
{
    QLabel *l = makeLabel(libraryId.toUpper(), AppTheme::inter(12, QFont::Bold), AppColors::ink);
    l->setObjectName(QStringLiteral("idChip"));
    l->setStyleSheet(QStringLiteral("QLabel#idChip { background: %1; border-radius: 6px; padding: 3px 8px; }")
                         .arg(AppColors::css(AppColors::subtleFill)));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

// " ana" gives "A"; an empty or blank name gives "U", so the avatar is never without a letter.
QString initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("U") : trimmed.left(1).toUpper();
}

QLabel *avatar(const QString &name)
{
    QLabel *l = makeLabel(initialOf(name), AppTheme::inter(13, QFont::Bold), AppColors::brandGreen, nullptr,
                          Qt::AlignCenter);
    // The 16px radius in the style is half of this side, which makes the square a circle. Change
    // the two together.
    l->setFixedSize(32, 32);
    l->setObjectName(QStringLiteral("avatar"));
    l->setStyleSheet(QStringLiteral("QLabel#avatar { background: %1; border-radius: 16px; }")
                         .arg(AppColors::css(AppColors::mint)));
    return l;
}

AppButton *iconButton(const QString &icon, const QString &tip)
{
    auto *b = new AppButton(QString(), AppButton::Variant::text);
    b->setIconName(icon);
    b->setToolTip(tip);
    return b;
}

// A missing value and an empty string look the same to the user: both become a dash, so the table
// cell is never blank.
QString dash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

// Input of one summaryCard. isPrimary switches the card to white on green, in which case color is
// not used.
struct UserMetric {
    QString label;
    int value;
    QString subtitle;
    QString icon;
    QColor color;
    bool isPrimary;
};

QWidget *summaryCard(const UserMetric &m)
{
    QFrame *card = m.isPrimary ? panel(QStringLiteral("metric"), AppColors::brandGreen, AppColors::brandGreen)
                               : panel(QStringLiteral("metric"), AppColors::surface, AppColors::hairline);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *tile = new QLabel;
    tile->setFixedSize(30, 30);
    tile->setAlignment(Qt::AlignCenter);
    // The icon is painted at full strength, and the tile behind it uses the same colour at low
    // opacity (0.18 on the green card, 0.12 on the others), so one colour per metric is enough.
    tile->setPixmap(MaterialIcons::pixmap(m.icon, 18, m.isPrimary ? QColor(Qt::white) : m.color));
    tile->setObjectName(QStringLiteral("tile"));
    tile->setStyleSheet(QStringLiteral("QLabel#tile { background: %1; border-radius: 8px; }")
                            .arg(AppColors::css(AppColors::withOpacity(
                                m.isPrimary ? QColor(Qt::white) : m.color, m.isPrimary ? 0.18 : 0.12))));
    top->addWidget(tile);
    const QColor soft = m.isPrimary ? AppColors::paleGreenText : AppColors::greyText;
    top->addWidget(makeLabel(m.label, AppTheme::font(TextRole::labelLarge), soft), 1);
    if (m.isPrimary) {
        auto *mark = new QLabel;
        mark->setPixmap(MaterialIcons::pixmap(QStringLiteral("north_east"), 16, Qt::white));
        top->addWidget(mark);
    }
    v->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    QLabel *value = makeLabel(QString::number(m.value), AppTheme::inter(28, QFont::ExtraBold),
                              m.isPrimary ? QColor(Qt::white) : AppColors::ink);
    value->setObjectName(QStringLiteral("metricValue"));
    // Baseline alignment puts the small subtitle on the same text line as the large number.
    bottom->addWidget(value, 0, Qt::AlignBaseline);
    bottom->addWidget(makeLabel(m.subtitle, AppTheme::font(TextRole::bodySmall), soft), 1, Qt::AlignBaseline);
    v->addLayout(bottom);
    return card;
}

// Repeats the margins, spacing and 30px tile of summaryCard with skeleton boxes in place of icon,
// label, number and subtitle. Keep the two in step when the card changes.
QWidget *summaryPlaceholder()
{
    QFrame *card = panel(QStringLiteral("metric"), AppColors::surface, AppColors::hairline);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->addWidget(new SkeletonBox(30, 30, 8));
    top->addWidget(new SkeletonBox(100, 12, 6));
    top->addStretch();
    v->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new SkeletonBox(60, 26, 6));
    bottom->addWidget(new SkeletonBox(90, 10, 5));
    bottom->addStretch();
    v->addLayout(bottom);
    return card;
}

} // namespace

// The build order matters: contentWidth reads m_scroll and layoutSummary sizes m_summaryArea, so
// both must exist before the rebuild calls at the end. Both values start as loading, so skeletons
// show until the owner delivers data.
AdminUsersScreen::AdminUsersScreen(QWidget *parent) : QWidget(parent)
{
    // Lets the screen itself take keyboard focus, by click or Tab, so that keyPressEvent sees F5
    // even when no input field is active.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A permanent scroll bar keeps the viewport width independent of the content height. If it
    // came and went, switching between table and cards could change the width and trigger the
    // opposite switch.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);

    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(kMargin, kMargin, kMargin, 32);
    v->setSpacing(0);
    v->addWidget(buildHeader());
    v->addSpacing(24);
    m_summaryArea = new QWidget;
    v->addWidget(m_summaryArea);
    v->addSpacing(24);
    v->addWidget(buildFilterBar());
    v->addSpacing(16);
    auto *directory = new QWidget;
    m_directoryBox = new QVBoxLayout(directory);
    m_directoryBox->setContentsMargins(0, 0, 0, 0);
    v->addWidget(directory);
    v->addStretch(1);
    m_scroll->setWidget(column);

    m_directory = AsyncValue<UserDirectoryResult>::loading();
    m_summary = AsyncValue<UserSummaryCounts>::loading();
    rebuildSummary();
    rebuildDirectory();
}

QWidget *AdminUsersScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(makeLabel(QStringLiteral("User Management"), AppTheme::font(TextRole::headlineSmall),
                                AppColors::ink));
    titles->addWidget(makeLabel(QStringLiteral("Manage library members and staff accounts."),
                                AppTheme::font(TextRole::bodyMedium), AppColors::greyText));
    h->addLayout(titles, 1);
    auto *add = new AppButton(QStringLiteral("Register User"));
    add->setIconName(QStringLiteral("person_add"));
    connect(add, &AppButton::clicked, this, &AdminUsersScreen::registerRequested);
    h->addWidget(add, 0, Qt::AlignBottom);
    return header;
}

// Creates the four controls once; layoutFilterBar only moves them, so text and choices survive a
// change of width. The signals used, textEdited and activated, fire on user action alone, which
// lets setFilter write to the controls without sending the change back out.
QWidget *AdminUsersScreen::buildFilterBar()
{
    m_filterBar = new QWidget;
    m_filterGrid = new QGridLayout(m_filterBar);
    m_filterGrid->setContentsMargins(0, 0, 0, 0);
    auto *search = new AppTextField(QStringLiteral("Search by Library ID or full name..."));
    search->setLeadingIcon(QStringLiteral("search"));
    m_search = search;
    connect(m_search, &QLineEdit::textEdited, this, &AdminUsersScreen::searchChanged);
    m_role = new QComboBox;
    m_role->setAccessibleName(QStringLiteral("Role"));
    // The "All" entry carries no data. Its itemData is an invalid QVariant, which the handler
    // below turns into nullopt, meaning no filter.
    m_role->addItem(QStringLiteral("All Roles"));
    m_role->addItem(QStringLiteral("Students"), int(UserRole::student));
    m_role->addItem(QStringLiteral("Faculty"), int(UserRole::faculty));
    connect(m_role, &QComboBox::activated, this, [this](int i) {
        const QVariant d = m_role->itemData(i);
        emit roleChosen(d.isValid() ? std::optional(UserRole(d.toInt())) : std::nullopt);
    });
    m_status = new QComboBox;
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->addItem(QStringLiteral("All Status"));
    m_status->addItem(QStringLiteral("Active Only"), true);
    m_status->addItem(QStringLiteral("Inactive Only"), false);
    connect(m_status, &QComboBox::activated, this, [this](int i) {
        const QVariant d = m_status->itemData(i);
        emit statusChosen(d.isValid() ? std::optional(d.toBool()) : std::nullopt);
    });
    m_refresh = new AppButton(QString(), AppButton::Variant::outlined);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh directory"));
    connect(m_refresh, &AppButton::clicked, this, &AdminUsersScreen::refreshRequested);
    // Has to come after all four controls are created, because it places each of them in the grid.
    layoutFilterBar();
    return m_filterBar;
}

// Width left for content inside the column margins, never negative: a 900px viewport gives 852, a
// 40px one gives 0.
int AdminUsersScreen::contentWidth() const
{
    return std::max(0, m_scroll->viewport()->width() - 2 * kMargin);
}

// Takes the controls out of the grid before placing them again, since a grid would otherwise hold
// two entries for the same widget. On the first call nothing is in the grid yet and the removal
// does nothing.
void AdminUsersScreen::layoutFilterBar()
{
    for (QWidget *w : {static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_role),
                       static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_refresh)})
        m_filterGrid->removeWidget(w);
    // A grid remembers its stretch factors. Without this reset, going from one row to two would
    // leave column 2 with its old factor of 2, and the refresh button's column would widen.
    for (int c = 0; c < 4; ++c)
        m_filterGrid->setColumnStretch(c, 0);
    if (m_filterOneRow) {
        m_filterGrid->setHorizontalSpacing(12);
        m_filterGrid->setVerticalSpacing(0);
        m_filterGrid->addWidget(m_search, 0, 0);
        m_filterGrid->addWidget(m_role, 0, 1);
        m_filterGrid->addWidget(m_status, 0, 2);
        m_filterGrid->addWidget(m_refresh, 0, 3);
        m_filterGrid->setColumnStretch(0, 3);
        m_filterGrid->setColumnStretch(1, 2);
        m_filterGrid->setColumnStretch(2, 2);
    } else {
        m_filterGrid->setHorizontalSpacing(8);
        m_filterGrid->setVerticalSpacing(10);
        // Search spans all three columns of the first row; role and status share the second row
        // equally, with refresh at its natural width.
        m_filterGrid->addWidget(m_search, 0, 0, 1, 3);
        m_filterGrid->addWidget(m_role, 1, 0);
        m_filterGrid->addWidget(m_status, 1, 1);
        m_filterGrid->addWidget(m_refresh, 1, 2);
        m_filterGrid->setColumnStretch(0, 1);
        m_filterGrid->setColumnStretch(1, 1);
    }
}

void AdminUsersScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyWidth();
}

// Picks the layouts for the current width. At a content width of 852 the filter bar is one row,
// the cards form 2 columns and the directory is a table; at 800 the directory turns into cards.
// The filter bar and directory are touched only when a threshold is crossed, so repeated calls
// during a drag stay cheap. It runs from both resizeEvent and the viewport's event filter.
void AdminUsersScreen::applyWidth()
{
    const int w = contentWidth();
    const bool oneRow = w >= 750;
    if (oneRow != m_filterOneRow) {
        m_filterOneRow = oneRow;
        layoutFilterBar();
    }
    const int columns = w >= 1000 ? 4 : 2;
    if (columns != m_summaryColumns) {
        m_summaryColumns = columns;
    }
    // Runs on every call, not just when the column count changes, because card widths follow each
    // pixel of the window.
    layoutSummary();
    const bool table = w >= 850;
    if (table != m_tableMode) {
        m_tableMode = table;
        rebuildDirectory();
    }
}

void AdminUsersScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested();
        // Returning without the base call leaves the event accepted, so F5 does not travel on to
        // the parent widget. Other keys go to the base class, which passes them up.
        return;
    }
    QWidget::keyPressEvent(e);
}

// Mirrors the owner's filter in the controls without emitting anything. It may come before or
// after setDirectory: each call rebuilds what depends on it, so the pager ends up with both the
// new page number and the new total.
void AdminUsersScreen::setFilter(const UsersFilter &filter)
{
    m_filter = filter;
    // Compares first because setText moves the cursor to the end. When the owner echoes the text
    // back while the user is typing in the middle of a word, the cursor stays where it is.
    if (m_search->text() != filter.searchQuery)
        m_search->setText(filter.searchQuery);
    const int role = filter.roleFilter && *filter.roleFilter != UserRole::unknown
                         ? m_role->findData(int(*filter.roleFilter))
                         : 0;
    // findData returns -1 for a role the box does not offer, such as admin; max turns that into 0,
    // "All Roles", instead of an empty box.
    m_role->setCurrentIndex(std::max(0, role));
    m_status->setCurrentIndex(filter.isActiveFilter ? m_status->findData(*filter.isActiveFilter) : 0);
    if (m_view == QLatin1String("data"))
        rebuildDirectory(); // the pager reads the page
}

void AdminUsersScreen::setSummary(const AsyncValue<UserSummaryCounts> &summary)
{
    m_summary = summary;
    rebuildSummary();
}

// Shows skeletons on a first load or a full reload, but keeps the numbers during a refresh. If
// loading failed and an earlier value is still there, that value is shown; with an error and no
// value there are no cards at all and layoutSummary collapses the area.
void AdminUsersScreen::rebuildSummary()
{
    // Immediate deletion works here because the cards hold no buttons, so none of them can be the
    // sender of a running click. The list is cleared right after so that layoutSummary never sees
    // a deleted card.
    qDeleteAll(m_summaryCards);
    m_summaryCards.clear();
    const bool placeholders = !m_summary.hasValue() && !m_summary.hasError();
    if (placeholders || (m_summary.isLoading() && !m_summary.isRefreshing())) {
        for (int i = 0; i < 4; ++i)
            m_summaryCards << summaryPlaceholder();
    } else if (m_summary.hasValue()) {
        const UserSummaryCounts &c = m_summary.value();
        const QList<UserMetric> metrics = {
            {QStringLiteral("Total Users"), c.value(QStringLiteral("total")),
             QStringLiteral("Enrolled members"), QStringLiteral("groups"), AppColors::brandGreen, true},
            {QStringLiteral("Active Members"), c.value(QStringLiteral("active")),
             QStringLiteral("Can borrow books"), QStringLiteral("check_circle"), AppColors::activeGreen,
             false},
            {QStringLiteral("Students"), c.value(QStringLiteral("students")),
             QStringLiteral("Student accounts"), QStringLiteral("school"), AppColors::studentTeal, false},
            {QStringLiteral("Faculty Members"), c.value(QStringLiteral("faculty")),
             QStringLiteral("Teaching staff"), QStringLiteral("badge"), AppColors::adminAccent, false},
        };
        for (const UserMetric &m : metrics)
            m_summaryCards << summaryCard(m);
    }
    for (QWidget *card : m_summaryCards) {
        // setParent hides a widget, so show has to follow it.
        card->setParent(m_summaryArea);
        card->show();
    }
    layoutSummary();
}

// Positions the cards by hand, since m_summaryArea has no layout. With a width of 800 and 2
// columns each card is (800 - 12) / 2 = 394 wide, and card 3 sits in column 1, row 1, at x = 406.
// Integer division may leave a few pixels unused at the right edge.
void AdminUsersScreen::layoutSummary()
{
    const int w = contentWidth();
    const int n = m_summaryColumns;
    const int cardWidth = std::max(0, (w - (n - 1) * 12) / n);
    const bool placeholders = !m_summaryCards.isEmpty() && !m_summary.hasValue();
    // Skeletons get a height in proportion to their width, 394 / 2.2 = 179, while real cards are a
    // fixed 96.
    const int cardHeight = placeholders ? int(cardWidth / 2.2) : 96;
    for (int i = 0; i < m_summaryCards.size(); ++i)
        m_summaryCards[i]->setGeometry((i % n) * (cardWidth + 12), (i / n) * (cardHeight + 12), cardWidth,
                                       cardHeight);
    // Division rounded up: 4 cards in 2 columns make (4 + 1) / 2 = 2 rows, and real cards then
    // need 2 * 96 + 12 = 204px. The height must be set explicitly because the column can't derive
    // it from hand-placed children.
    const int rows = m_summaryCards.isEmpty() ? 0 : (int(m_summaryCards.size()) + n - 1) / n;
    m_summaryArea->setFixedHeight(rows == 0 ? 0 : rows * cardHeight + (rows - 1) * 12);
}

// Takes over the new state and redraws. m_page changes only for a settled or refreshing value;
// during a full reload or an error without a value it keeps the previous page, though the list is
// not shown then.
void AdminUsersScreen::setDirectory(const AsyncValue<UserDirectoryResult> &directory)
{
    m_directory = directory;
    if (directory.hasValue() && !(directory.isLoading() && !directory.isRefreshing())) {
        m_page = directory.value().users;
        // Renews the stored copy of selected users who appear on this page, so an edited name or
        // id reaches the bulk export. Selected users on other pages keep the copy from when they
        // were last listed.
        for (const Profile &p : m_page)
            if (m_selected.contains(p.id))
                m_lastListed.insert(p.id, p);
    }
    rebuildDirectory();
}

// One of "loading", "error", "empty" or "data", set by rebuildDirectory. setFilter compares
// against "data", so the strings must stay in step.
QString AdminUsersScreen::directoryView() const
{
    return m_view;
}

// Replaces the whole list. The branch order sets the priority: a full load hides everything else,
// an error wins over an older value, and only then does the page decide between empty and data. A
// refresh without an error falls through to the last two, so rows stay visible while new ones are
// fetched.
void AdminUsersScreen::rebuildDirectory()
{
    if (m_directoryContent) {
        // Deletion waits for the event loop, so the old content has to be hidden now or it would
        // stand above the new content until then.
        m_directoryContent->hide();
        m_directoryContent->deleteLater(); // may be the sender of the click that got here
    }
    // These all point into the content just scheduled for deletion. Clearing them keeps
    // refreshSelection and the getters from touching dead widgets; in views without a list they
    // stay null, which those methods check for.
    m_rows.clear();
    m_headerBox = m_barBox = nullptr;
    m_selectionLabel = nullptr;
    m_clear = m_bulk = m_previous = m_next = nullptr;
    m_selectionBar = m_pager = nullptr;
    m_pagerLabel = nullptr;

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    const bool loading = m_directory.isLoading() && !m_directory.isRefreshing();
    if (loading || (!m_directory.hasValue() && !m_directory.hasError())) {
        m_view = QStringLiteral("loading");
        for (int i = 0; i < 5; ++i)
            v->addWidget(new SkeletonBox(std::nullopt, 52, 10));
    } else if (m_directory.hasError()) {
        m_view = QStringLiteral("error");
        QFrame *box = panel(QStringLiteral("dirError"), AppColors::errorFill, AppColors::inactiveBorder);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(16, 14, 16, 14);
        auto *icon = new QLabel;
        icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("error_outline"), 22, AppColors::errorRed));
        h->addWidget(icon);
        h->addWidget(makeLabel(QStringLiteral("Failed to load user directory: ") + m_directory.errorText(),
                               AppTheme::font(TextRole::bodyMedium), AppColors::errorRed, nullptr,
                               Qt::AlignLeft | Qt::AlignVCenter, true),
                     1);
        auto *retry = new AppButton(QStringLiteral("Retry"), AppButton::Variant::outlined);
        connect(retry, &AppButton::clicked, this, &AdminUsersScreen::retryRequested);
        h->addWidget(retry);
        v->addWidget(box);
    } else if (m_page.isEmpty()) {
        m_view = QStringLiteral("empty");
        QFrame *box = panel(QStringLiteral("dirEmpty"), AppColors::surface, AppColors::hairline);
        auto *e = new QVBoxLayout(box);
        e->setContentsMargins(24, 32, 24, 32);
        e->setSpacing(8);
        auto *icon = new QLabel;
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("people_outline"), 40, AppColors::disabledGrey));
        e->addWidget(icon);
        e->addWidget(makeLabel(QStringLiteral("No users found"), AppTheme::font(TextRole::titleMedium),
                               AppColors::ink, nullptr, Qt::AlignCenter));
        e->addWidget(makeLabel(QStringLiteral("Try adjusting your search criteria or register a new user."),
                               AppTheme::font(TextRole::bodyMedium), AppColors::greyText, nullptr,
                               Qt::AlignCenter, true));
        auto *clear = new AppButton(QStringLiteral("Clear Filters"), AppButton::Variant::outlined);
        clear->setIconName(QStringLiteral("filter_alt_off"));
        connect(clear, &AppButton::clicked, this, &AdminUsersScreen::clearFiltersRequested);
        e->addWidget(clear, 0, Qt::AlignHCenter);
        v->addWidget(box);
    } else {
        m_view = QStringLiteral("data");
        v->addWidget(buildSelectionBar());
        v->addWidget(m_tableMode ? buildTable(m_page) : buildCards(m_page));
        v->addSpacing(6);
        v->addWidget(buildPager());
    }
    m_directoryContent = content;
    m_directoryBox->addWidget(content);
    // The new boxes start unchecked and the bar has no text yet; this fills them in from
    // m_selected. It must run after the build methods have set m_rows and the bar's pointers.
    refreshSelection();
}

// Builds the bar without its final text, style or button states, which refreshSelection supplies.
QWidget *AdminUsersScreen::buildSelectionBar()
{
    m_selectionBar = new QFrame;
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));
    auto *h = new QHBoxLayout(m_selectionBar);
    h->setContentsMargins(14, 8, 10, 8);
    m_barBox = new QCheckBox;
    // Two states only: a partly selected page shows as unchecked here, while the table's header
    // box has a third state for it.
    m_barBox->setTristate(false);
    connect(m_barBox, &QCheckBox::clicked, this, &AdminUsersScreen::toggleSelectAll);
    h->addWidget(m_barBox);
    m_selectionLabel = makeLabel(QString(), AppTheme::font(TextRole::bodyMedium), AppColors::greyText);
    h->addWidget(m_selectionLabel);
    m_clear = new AppButton(QStringLiteral("Clear"), AppButton::Variant::text);
    connect(m_clear, &AppButton::clicked, this, &AdminUsersScreen::clearSelection);
    h->addWidget(m_clear);
    h->addStretch(1);
    m_bulk = new AppButton(QString());
    m_bulk->setIconName(QStringLiteral("picture_as_pdf"));
    // Collects the profiles at the moment of the click, so the signal carries the current
    // selection and not the one from when the bar was built.
    connect(m_bulk, &AppButton::clicked, this, [this] { emit bulkCardsRequested(selectedProfiles()); });
    h->addWidget(m_bulk);
    return m_selectionBar;
}

// Builds the wide layout and adds one entry per user to m_rows. Head and rows are separate
// layouts, so columns line up only because both use the same margins, spacing, minimum widths and
// a single stretching column, the name.
QWidget *AdminUsersScreen::buildTable(const QList<Profile> &users)
{
    QFrame *table = panel(QStringLiteral("dirTable"), AppColors::surface, AppColors::hairline);
    auto *v = new QVBoxLayout(table);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(0);
    // Entry 0 stands for the checkbox column, so heading i uses widths[i + 1]. The other seven add
    // up to 720; with seven gaps of 24 and margins of 40 the table needs at least 928px plus the
    // checkbox. Just above the 850 threshold it therefore scrolls sideways.
    const QList<int> widths = {24, 100, 140, 90, 110, 90, 80, 110};
    auto rowLayout = [&](QWidget *row) {
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(20, 0, 20, 0);
        h->setSpacing(24);
        return h;
    };
    auto *head = new QWidget;
    head->setFixedHeight(44);
    auto *hh = rowLayout(head);
    m_headerBox = new QCheckBox;
    // Clicking a tristate box steps it through its own cycle. That state is ignored:
    // toggleSelectAll decides from m_selected and refreshSelection then sets the box to match.
    m_headerBox->setTristate(true);
    connect(m_headerBox, &QCheckBox::clicked, this, &AdminUsersScreen::toggleSelectAll);
    hh->addWidget(m_headerBox);
    const QStringList headings = {QStringLiteral("LIBRARY ID"),   QStringLiteral("FULL NAME"),
                                  QStringLiteral("ROLE"),         QStringLiteral("DEPARTMENT"),
                                  QStringLiteral("BATCH / YEAR"), QStringLiteral("STATUS"),
                                  QStringLiteral("ACTIONS")};
    for (int i = 0; i < headings.size(); ++i) {
        QLabel *l = makeLabel(headings[i], AppTheme::inter(11, QFont::Bold, 0.5), AppColors::slateGrey);
        l->setMinimumWidth(widths[i + 1]);
        hh->addWidget(l, i == 1 ? 1 : 0);
    }
    v->addWidget(head);
    for (const Profile &p : users) {
        auto *line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
        v->addWidget(line);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("userRow"));
        row->setMaximumHeight(56);
        row->setMinimumHeight(52);
        row->setCursor(Qt::PointingHandCursor);
        // The filter and the userId property belong together: eventFilter toggles a row only if it
        // finds that id on the watched widget. Labels ignore mouse events, so clicks on text reach
        // the row, while buttons and the checkbox handle their own.
        row->installEventFilter(this);
        row->setProperty("userId", p.id);
        auto *h = rowLayout(row);
        auto *box = new QCheckBox;
        // Copied so that the click handler stays valid after m_page is replaced. The button
        // handlers below capture the whole profile by value for the same reason.
        const QString id = p.id;
        connect(box, &QCheckBox::clicked, this, [this, id] { toggleUserSelection(id); });
        h->addWidget(box);
        auto *idCell = new QWidget;
        idCell->setMinimumWidth(widths[1]);
        auto *ih = new QHBoxLayout(idCell);
        ih->setContentsMargins(0, 0, 0, 0);
        ih->addWidget(idChip(p.libraryId));
        ih->addStretch();
        h->addWidget(idCell);
        auto *nameCell = new QWidget;
        nameCell->setMinimumWidth(widths[2]);
        auto *nh = new QHBoxLayout(nameCell);
        nh->setContentsMargins(0, 0, 0, 0);
        nh->setSpacing(10);
        nh->addWidget(avatar(p.fullName));
        nh->addWidget(makeLabel(p.fullName, AppTheme::font(TextRole::bodyMedium), AppColors::ink), 1);
        h->addWidget(nameCell, 1);
        auto cell = [&](QWidget *w, int width) {
            auto *c = new QWidget;
            c->setMinimumWidth(width);
            auto *ch = new QHBoxLayout(c);
            ch->setContentsMargins(0, 0, 0, 0);
            ch->addWidget(w);
            ch->addStretch();
            h->addWidget(c);
        };
        cell(roleBadge(p.role), widths[3]);
        cell(makeLabel(dash(p.department), AppTheme::font(TextRole::bodyMedium), AppColors::ink), widths[4]);
        cell(makeLabel(dash(p.batchYear), AppTheme::font(TextRole::bodyMedium), AppColors::ink), widths[5]);
        cell(statusBadge(p.isActive), widths[6]);
        auto *actions = new QWidget;
        actions->setMinimumWidth(widths[7]);
        auto *ah = new QHBoxLayout(actions);
        ah->setContentsMargins(0, 0, 0, 0);
        ah->setSpacing(2);
        AppButton *card =
            iconButton(QStringLiteral("credit_card"), QStringLiteral("ID Card (Preview & Download)"));
        AppButton *view = iconButton(QStringLiteral("visibility"), QStringLiteral("View Profile"));
        AppButton *edit = iconButton(QStringLiteral("edit"), QStringLiteral("Edit Profile"));
        connect(card, &AppButton::clicked, this, [this, p] { emit idCardRequested(p); });
        connect(view, &AppButton::clicked, this, [this, p] { emit detailsRequested(p); });
        connect(edit, &AppButton::clicked, this, [this, p] { emit editRequested(p); });
        ah->addWidget(card);
        ah->addWidget(view);
        ah->addWidget(edit);
        h->addWidget(actions);
        v->addWidget(row);
        // Gives refreshSelection the box and frame for this id. The pointers hold until the next
        // rebuildDirectory, which clears the list.
        m_rows.append({p.id, box, row});
    }
    // At least as wide as the area; wider scrolls sideways.
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(table);
    // The vertical bar is off, so the scroller must be tall enough for the whole table; the extra
    // 16px leave room for the horizontal bar. Vertical scrolling is left to the page.
    scroller->setMinimumHeight(table->sizeHint().height() + 16);
    return scroller;
}

// The narrow counterpart of buildTable, filling m_rows in the same way. The cards install no event
// filter and carry no userId, so here only the checkbox toggles the selection.
QWidget *AdminUsersScreen::buildCards(const QList<Profile> &users)
{
    auto *list = new QWidget;
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    for (const Profile &p : users) {
        // refreshSelection tells cards from table rows by this object name and also uses it as the
        // style selector, so renaming it means changing both places.
        QFrame *card = panel(QStringLiteral("userCard"), AppColors::surface, AppColors::hairline);
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(14, 12, 14, 10);
        c->setSpacing(8);
        auto *first = new QHBoxLayout;
        auto *box = new QCheckBox;
        const QString id = p.id;
        connect(box, &QCheckBox::clicked, this, [this, id] { toggleUserSelection(id); });
        first->addWidget(box);
        first->addWidget(idChip(p.libraryId));
        first->addStretch();
        first->addWidget(statusBadge(p.isActive));
        c->addLayout(first);
        auto *name = new QHBoxLayout;
        name->addWidget(avatar(p.fullName));
        name->addWidget(makeLabel(p.fullName, AppTheme::font(TextRole::titleSmall), AppColors::ink), 1);
        c->addLayout(name);
        auto *meta = new QHBoxLayout;
        meta->addWidget(roleBadge(p.role));
        // Leaves the label out altogether when there is no department, where the table shows a
        // dash to keep its column filled.
        if (p.department && !p.department->isEmpty())
            meta->addWidget(
                makeLabel(*p.department, AppTheme::font(TextRole::bodySmall), AppColors::greyText));
        meta->addStretch();
        c->addLayout(meta);
        auto *line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
        c->addWidget(line);
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        AppButton *idCard =
            iconButton(QStringLiteral("credit_card"), QStringLiteral("ID Card (Preview & Download)"));
        auto *view = new AppButton(QStringLiteral("View Profile"), AppButton::Variant::outlined);
        view->setIconName(QStringLiteral("visibility"));
        connect(idCard, &AppButton::clicked, this, [this, p] { emit idCardRequested(p); });
        connect(view, &AppButton::clicked, this, [this, p] { emit detailsRequested(p); });
        actions->addWidget(idCard);
        actions->addWidget(view);
        c->addLayout(actions);
        card->setMinimumHeight(card->sizeHint().height()); // never squeezed: the page scrolls
        v->addWidget(card);
        m_rows.append({p.id, box, card});
    }
    return list;
}

// Works from the filter's page number, which counts from 0, and the directory's total. With 45
// users, a page size of 20 and page 2, it reads "Showing page 3 of 3 (45 users)", with back
// enabled and forward disabled.
QWidget *AdminUsersScreen::buildPager()
{
    const int total = m_directory.hasValue() ? m_directory.value().total : 0;
    // Rounds up so that a partly filled last page counts: 45 / 20 = 2.25 becomes 3. A page size of
    // 0 gives 0 pages instead of a division by zero, and the pager stays hidden.
    const int pages = m_filter.pageSize > 0 ? int(std::ceil(double(total) / m_filter.pageSize)) : 0;
    m_pager = new QWidget;
    auto *h = new QHBoxLayout(m_pager);
    h->setContentsMargins(0, 0, 0, 0);
    m_pagerLabel = makeLabel(
        QStringLiteral("Showing page %1 of %2 (%3 users)").arg(m_filter.page + 1).arg(pages).arg(total),
        AppTheme::font(TextRole::bodyMedium), AppColors::greyText);
    h->addWidget(m_pagerLabel, 1);
    m_previous = new AppButton(QString(), AppButton::Variant::outlined);
    m_previous->setIconName(QStringLiteral("chevron_left"));
    m_previous->setEnabled(m_filter.page >= 1);
    m_next = new AppButton(QString(), AppButton::Variant::outlined);
    m_next->setIconName(QStringLiteral("chevron_right"));
    m_next->setEnabled(m_filter.page + 1 < pages);
    // The handlers keep the page number this pager was built for. setFilter rebuilds the data
    // view, so a new page number always comes with new handlers.
    const int page = m_filter.page;
    connect(m_previous, &AppButton::clicked, this, [this, page] { emit pageRequested(page - 1); });
    connect(m_next, &AppButton::clicked, this, [this, page] { emit pageRequested(page + 1); });
    h->addWidget(m_previous);
    h->addWidget(m_next);
    m_pager->setVisible(pages > 1);
    return m_pager;
}

// Serves two kinds of watched object: the scroll viewport, whose resize updates the layouts, and
// the table rows, where a left click toggles the user. Only the row click is consumed; everything
// else goes on to its target.
bool AdminUsersScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyWidth();
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant id = watched->property("userId");
        if (id.isValid() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            toggleUserSelection(id.toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Adds or removes one id and keeps m_lastListed in step. An id that is not on the current page is
// selected without a profile; setDirectory stores the profile once a page lists it.
void AdminUsersScreen::toggleUserSelection(const QString &id)
{
    if (m_selected.contains(id)) {
        m_selected.removeAll(id);
        m_lastListed.remove(id);
    } else {
        m_selected.append(id);
        for (const Profile &p : m_page)
            if (p.id == id)
                m_lastListed.insert(id, p);
    }
    refreshSelection();
}

// Acts on the current page only. If 3 of 20 users are selected, the first click adds the other 17
// and the next one removes all 20; selections on other pages stay as they are.
void AdminUsersScreen::toggleSelectAll()
{
    // all_of is true for an empty range, so the check for an empty page is needed for "all" to
    // mean that there are users and each one is selected.
    const bool all = !m_page.isEmpty() && std::all_of(m_page.begin(), m_page.end(), [this](const Profile &p) {
        return m_selected.contains(p.id);
    });
    for (const Profile &p : m_page) {
        if (all) {
            m_selected.removeAll(p.id);
            m_lastListed.remove(p.id);
        } else if (!m_selected.contains(p.id)) {
            m_selected.append(p.id);
            m_lastListed.insert(p.id, p);
        }
    }
    refreshSelection();
}

// Drops the selection on every page, not just the visible one.
void AdminUsersScreen::clearSelection()
{
    m_selected.clear();
    m_lastListed.clear();
    refreshSelection();
}

// Returns the stored profiles of the selection across pages, ordered by library id regardless of
// case. Ids without a stored profile are skipped, so the list can be shorter than m_selected. The
// order is by text, not by number: "A10" comes before "A2".
QList<Profile> AdminUsersScreen::selectedProfiles() const
{
    QList<Profile> out;
    for (const QString &id : m_selected)
        if (m_lastListed.contains(id))
            out.append(m_lastListed.value(id));
    std::sort(out.begin(), out.end(), [](const Profile &a, const Profile &b) {
        return a.libraryId.toLower() < b.libraryId.toLower();
    });
    return out;
}

// The flag is stored as well as shown because rebuildDirectory creates a new bulk button;
// refreshSelection then puts the busy state back on it.
void AdminUsersScreen::setGeneratingBulk(bool generating)
{
    m_generatingBulk = generating;
    refreshSelection();
}

// The header box exists only in the table, so the card layout and the views without rows report
// Unchecked.
Qt::CheckState AdminUsersScreen::headerCheckState() const
{
    return m_headerBox ? m_headerBox->checkState() : Qt::Unchecked;
}

bool AdminUsersScreen::selectionBarChecked() const
{
    return m_barBox && m_barBox->isChecked();
}

bool AdminUsersScreen::pagerShown() const
{
    // isHidden reports the pager's own flag. isVisible would also be false whenever a parent
    // widget is not on screen.
    return m_pager && !m_pager->isHidden();
}

QString AdminUsersScreen::pagerText() const
{
    return m_pagerLabel ? m_pagerLabel->text() : QString();
}

QString AdminUsersScreen::selectionText() const
{
    return m_selectionLabel ? m_selectionLabel->text() : QString();
}

// The one place where selection becomes visible; each method that changes the selection or the
// busy flag ends here. It sets the boxes with setChecked and setCheckState, which do not emit
// clicked, so the toggle handlers are not called again.
void AdminUsersScreen::refreshSelection()
{
    int onPage = 0;
    for (const Row &r : m_rows) {
        const bool selected = m_selected.contains(r.id);
        onPage += selected ? 1 : 0;
        r.box->setChecked(selected);
        const QString name = r.frame->objectName();
        // A card needs its full frame style in both states, since an empty style would remove its
        // border. A table row has no style of its own, so an empty string is enough to deselect
        // it.
        if (name == QLatin1String("userCard"))
            r.frame->setStyleSheet(selected
                                       ? frameStyle(name, AppColors::withOpacity(AppColors::brandGreen, 0.05),
                                                    AppColors::brandGreen, 1.5)
                                       : frameStyle(name, AppColors::surface, AppColors::hairline));
        else
            r.frame->setStyleSheet(
                selected ? QStringLiteral("QFrame#userRow { background: %1; }")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::brandGreen, 0.08)))
                         : QString());
    }
    // The two checkboxes reflect this page, while n counts the selection on all pages. With 20
    // rows, 2 of them selected and 3 more users selected elsewhere, the header box is partly
    // checked and the label reads "5 members selected".
    const bool all = !m_rows.isEmpty() && onPage == m_rows.size();
    if (m_headerBox)
        m_headerBox->setCheckState(all ? Qt::Checked : onPage > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
    if (m_barBox)
        m_barBox->setChecked(all);
    const int n = int(m_selected.size());
    if (m_selectionLabel) {
        m_selectionLabel->setText(n == 0
                                      ? QStringLiteral("Select members for bulk operations")
                                      : QStringLiteral("%1 member%2 selected").arg(n).arg(n == 1 ? "" : "s"));
        QFont f = AppTheme::font(TextRole::bodyMedium);
        f.setBold(n > 0);
        m_selectionLabel->setFont(f);
        m_selectionLabel->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(AppColors::css(n > 0 ? AppColors::forestGreen : AppColors::greyText)));
    }
    if (m_clear)
        m_clear->setVisible(n > 0);
    if (m_bulk) {
        m_bulk->setLoading(m_generatingBulk);
        m_bulk->setText(m_generatingBulk ? QStringLiteral("Generating Bulk PDF...")
                                         : QStringLiteral("Bulk ID Cards (%1)").arg(n));
        // Disabled while a PDF is being made, which prevents a second request, and when nothing is
        // selected, so a click always has at least one id behind it.
        m_bulk->setEnabled(!m_generatingBulk && n > 0);
    }
    if (m_selectionBar)
        m_selectionBar->setStyleSheet(
            n > 0 ? frameStyle(QStringLiteral("selectionBar"),
                               AppColors::withOpacity(AppColors::brandGreen, 0.08),
                               AppColors::withOpacity(AppColors::brandGreen, 0.3))
                  : frameStyle(QStringLiteral("selectionBar"), AppColors::surface, AppColors::hairline));
}
