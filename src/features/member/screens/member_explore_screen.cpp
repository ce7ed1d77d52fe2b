/*
 * Shows the catalogue as a vertical category rail beside a scrolling list of book cards. Wheel,
 * keys and drags move the rail's offset; the rail reports each change to the screen, which turns
 * it into an entry index and emits a selection when that index changes. Categories, filter and
 * books come back in through setters that redraw the rail or the list, while fetching is left to
 * whoever handles the signals. The list asks for further pages as its scroll bar nears the end.
 * Rail offsets are pixels, with whole multiples of CategoryRail::itemExtent as resting places.
 */
#include "features/member/screens/member_explore_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/category_book_cover.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/skeleton_box.h"
#include "features/member/widgets/member_painters.h"
#include "features/member/widgets/member_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace {

// Decodes UTF-8, which the bullet and dash literals further down need, as they lie outside
// Latin-1.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

constexpr double topInset = 14;
// Space above the first entry. Together with the inset of 14 and the 60 added in paintEvent(),
// entry 0 is centred 314 px from the top at offset 0.
constexpr double leadPadding = 240;

// A frame that acts like a button. It takes a callback because, without Q_OBJECT, it cannot
// declare a signal of its own.
class Tappable : public QFrame {
public:
    explicit Tappable(std::function<void()> onTap) : m_tap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The tap counts on release and only inside the frame, so sliding off before letting go
        // cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

} // namespace

// ---- rail

CategoryRailWidget::CategoryRailWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(S("category_rail_list"));
    setFixedWidth(84);
    // Lets the rail take focus by click or Tab; without focus the arrow keys would not reach it.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // About 60 steps a second. The timer runs only during an animation: animateTo() starts it, and
    // step() or a mouse press stops it.
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &CategoryRailWidget::step);
}

// Having items ends the loading and failed looks. A shorter list can leave the offset past its
// end; pulling it back goes through setOffset(), so the screen hears of the move and may select
// another category.
void CategoryRailWidget::setItems(QList<CategoryRailItem> items)
{
    m_items = std::move(items);
    m_loading = m_failed = false;
    if (m_offset > maxOffset())
        setOffset(maxOffset());
    update();
}

// Items from before stay stored but are not painted while either flag is set.
void CategoryRailWidget::setPhase(bool loading, bool failed)
{
    m_loading = loading;
    m_failed = failed;
    update();
}

// The last entry rests at count - 1 steps, so 5 entries give 4 * itemExtent. An empty list gives 0
// rather than a negative number, since std::clamp needs an upper bound that is not below the lower
// one.
double CategoryRailWidget::maxOffset() const
{
    return std::max<qsizetype>(0, m_items.size() - 1) * CategoryRail::itemExtent;
}

// Drags, the spring and setItems() move the rail through here. Clamping comes before the
// comparison, so pushing against an end neither repaints nor emits.
void CategoryRailWidget::setOffset(double offset)
{
    const double clamped = std::clamp(offset, 0.0, maxOffset());
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    update();
    emit offsetChanged(m_offset);
}

// Picks the resting place after a drag; positive velocity raises the offset. At an end, with no
// velocity pointing back inside, the rail settles there and the speed is dropped. Elsewhere
// CategoryRail::targetPage() chooses the entry and the speed carries on into the spring.
void CategoryRailWidget::snapFrom(double velocity)
{
    if ((velocity <= 0 && m_offset <= 0) || (velocity >= 0 && m_offset >= maxOffset())) {
        animateTo(std::clamp(m_offset, 0.0, maxOffset()), 0);
        return;
    }
    const double target = CategoryRail::targetPage(m_offset, velocity) * CategoryRail::itemExtent;
    if (target == m_offset)
        return;
    animateTo(target, velocity);
}

// Starts the spring or, if it is running, gives it a new target. Restarting the clock keeps the
// idle time since the last animation out of the first step.
void CategoryRailWidget::animateTo(double target, double velocity)
{
    m_target = std::clamp(target, 0.0, maxOffset());
    m_velocity = velocity;
    m_clock.start();
    if (!m_timer.isActive())
        m_timer.start();
}

// The step length is measured rather than assumed, and capped at 50 ms so that a stalled event
// loop cannot throw the rail far past its target.
void CategoryRailWidget::step()
{
    // A damped spring (stiffness 100, ratio 1.1) stepped at the frame's time.
    const double dt = std::min(0.05, m_clock.restart() / 1000.0);
    // Damping comes to 2 * 1.1 * 10 = 22, above the critical value of 20, so the rail does not
    // swing back and forth around the target.
    const double stiffness = 100, damping = 2 * 1.1 * std::sqrt(stiffness);
    // From rest, 100 px short of the target and with dt 0.016, the force is 10000, the velocity
    // becomes 160 px/s and the rail moves 2.56 px.
    const double force = -stiffness * (m_offset - m_target) - damping * m_velocity;
    m_velocity += force * dt;
    const double next = m_offset + m_velocity * dt;
    // Both limits are needed, as distance alone would stop a fast rail while it crosses the
    // target. The timer stops before setOffset() emits, so an animation started by a handler is
    // not cut off.
    if (std::abs(next - m_target) < 0.5 && std::abs(m_velocity) < 5) {
        m_timer.stop();
        setOffset(m_target);
        return;
    }
    setOffset(next);
}

// A wheel notch is 120 units: a delta of -240 gives step 2, further down the rail. A finer delta
// such as -30 divides to 0 notches and still counts as one step, by its sign.
void CategoryRailWidget::wheelEvent(QWheelEvent *e)
{
    const int notches = e->angleDelta().y() / 120;
    const int step = notches != 0 ? -notches
                                  : (e->angleDelta().y() < 0   ? 1
                                     : e->angleDelta().y() > 0 ? -1
                                                               : 0);
    if (step == 0)
        return;
    // While the spring runs, steps count from its target and not from the moving offset, so three
    // quick notches advance three entries. Rounding brings a base that lies between entries back
    // to the grid.
    const double base = m_timer.isActive() ? m_target : m_offset;
    animateTo(std::round(base / CategoryRail::itemExtent + step) * CategoryRail::itemExtent);
    e->accept();
}

void CategoryRailWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Catches a moving rail; with the timer left running, the spring would pull against the drag.
    m_timer.stop();
    m_dragging = true;
    m_lastY = e->position().y();
    m_dragVelocity = 0;
    m_dragClock.start();
    setFocus();
}

void CategoryRailWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging)
        return;
    const double dy = e->position().y() - m_lastY;
    // At least 1 ms, so two moves within the same millisecond do not divide by zero.
    const double dt = std::max<qint64>(1, m_dragClock.restart()) / 1000.0;
    m_lastY = e->position().y();
    // Smoothed speed in px/s, opposite in sign to the pointer because dragging up raises the
    // offset. Moving up 8 px in 16 ms is 500 px/s, which after a fresh press is recorded as 0.7 *
    // 500 = 350.
    m_dragVelocity = 0.7 * (-dy / dt) + 0.3 * m_dragVelocity;
    setOffset(m_offset - dy);
}

void CategoryRailWidget::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // A pause before the release is no fling.
    const double velocity = m_dragClock.elapsed() > 80 ? 0 : m_dragVelocity;
    // The drag clock was last restarted by the latest move, so holding still for more than 80 ms
    // passes 0 here and the rail only snaps to an entry.
    snapFrom(velocity);
}

// Steps from the spring's target while it runs, as the wheel does. Other keys go to the base
// class, which ignores them, so they travel on to the parent; that is how F5 pressed on the rail
// reaches the screen.
void CategoryRailWidget::keyPressEvent(QKeyEvent *e)
{
    const double base = m_timer.isActive() ? m_target : m_offset;
    if (e->key() == Qt::Key_Down)
        animateTo(std::round(base / CategoryRail::itemExtent + 1) * CategoryRail::itemExtent);
    else if (e->key() == Qt::Key_Up)
        animateTo(std::round(base / CategoryRail::itemExtent - 1) * CategoryRail::itemExtent);
    else
        QWidget::keyPressEvent(e);
}

void CategoryRailWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setClipRect(rect());
    CurvedRailBackgroundPainter{AppColors::brandGreen, QColor(0, 0, 0, 56)}.paint(p, QSizeF(size()));
    p.setRenderHint(QPainter::Antialiasing);
    if (m_loading) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        const double x = width() / 2.0 - 5;
        // Three bars of 48 and one of 64, each with 24 above and below, make 4 * 48 + 16 + 8 * 24
        // = 400, so the group starts 200 above the middle.
        double y = height() / 2.0 - (4 * 48 + 16 + 8 * 24) / 2.0;
        for (int i = 0; i < 4; ++i) {
            const double w = i == 1 ? 16 : 12, h = i == 1 ? 64 : 48;
            y += 24;
            p.drawRoundedRect(QRectF(x - w / 2, y, w, h), 6, 6);
            y += h + 24;
        }
        return;
    }
    if (m_failed) {
        MaterialIcons::paint(p, QRectF(width() / 2.0 - 17, height() / 2.0 - 12, 24, 24), S("error_outline"),
                             QColor(255, 255, 255, 200));
        return;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        // Entries move up as the offset grows. A label reaches at most 60 px to either side of its
        // centre, so the 80 px margin below skips only entries that are wholly out of view.
        const double centre = topInset + leadPadding + i * CategoryRail::itemExtent + 60 - m_offset;
        if (centre < -80 || centre > height() + 80)
            continue;
        const CategoryRailItem &item = m_items[i];
        p.save();
        p.translate(width() / 2.0 - 5, centre);
        // After the turn the x axis points up the screen, so the 120 px wide text box runs along
        // the rail and labels read from bottom to top.
        p.rotate(-90);
        const QFont f = item.isSelected ? AppTheme::inter(15, QFont::Black, 1.0)
                                        : AppTheme::inter(12, QFont::Medium, 0.6);
        p.setFont(f);
        p.setPen(item.isSelected ? AppColors::mint : QColor(255, 255, 255, 107));
        const QString label = item.categoryId ? item.name : S("ALL");
        p.drawText(QRectF(-60, -12, 120, 24), Qt::AlignCenter,
                   QFontMetrics(f).elidedText(label, Qt::ElideRight, 118));
        p.restore();
    }
}

// ---- screen

MemberExploreScreen::MemberExploreScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(S("MemberExploreScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::cream);
    setPalette(pal);
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_rail = new CategoryRailWidget;
    connect(m_rail, &CategoryRailWidget::offsetChanged, this, &MemberExploreScreen::railMoved);
    root->addWidget(m_rail);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(14, 14, 16, 0);
    head->addWidget(MemberUi::text(S("Explore"), 22, QFont::Bold, AppColors::ink), 1);
    auto *refresh = new QToolButton;
    refresh->setIcon(MaterialIcons::icon(S("refresh"), AppColors::forestGreen, 22));
    refresh->setToolTip(S("Refresh (F5)"));
    refresh->setAccessibleName(S("Refresh"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &MemberExploreScreen::refreshRequested);
    head->addWidget(refresh);
    right->addLayout(head);
    // Also fills in m_list, so it has to precede every use of that layout, rebuildList() included.
    m_scroll = MemberUi::scrollColumn(&m_list);
    m_list->setContentsMargins(14, 14, 16, 32);
    m_list->setSpacing(16);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MemberExploreScreen::checkThreshold);
    // A list too short to scroll never changes the bar's value; listening to the range as well
    // lets it ask for more pages.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &MemberExploreScreen::checkThreshold);
    right->addWidget(m_scroll, 1);
    root->addLayout(right, 1);
    rebuildList();
}

void MemberExploreScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Without a value the rail looks failed if there is an error and loading otherwise. Resetting
// m_categories also makes railMoved() ignore offsets until a list arrives.
void MemberExploreScreen::setCategories(const pagora::state::AsyncValue<QList<Category>> &categories)
{
    if (categories.hasValue()) {
        m_categories = categories.value();
        rebuildRail();
    } else {
        m_categories.reset();
        m_rail->setPhase(!categories.hasError(), categories.hasError());
    }
}

// Marks the chosen entry but does not move the rail to it. A filter set before the categories is
// kept and applied once they arrive.
void MemberExploreScreen::setFilter(const MemberExploreFilter &filter)
{
    m_filter = filter;
    if (m_categories)
        rebuildRail();
}

void MemberExploreScreen::setBooks(const MemberExploreBooksState &state)
{
    m_state = state;
    rebuildList();
}

// Needs m_categories to hold a list; both callers see to that.
void MemberExploreScreen::rebuildRail()
{
    m_rail->setItems(CategoryRail::items(*m_categories, m_filter.categoryId));
}

void MemberExploreScreen::railMoved(double offset)
{
    if (!m_categories)
        return;
    // One more than the categories, for the entry at index 0 that stands for all of them. Index 3
    // is therefore element 2 of the list.
    const int entries = static_cast<int>(m_categories->size()) + 1;
    const int index = CategoryRail::indexForOffset(offset, entries);
    if (index == m_selectedRailIndex)
        return;
    // Stored before the emit, because a handler may call setFilter() or setCategories() and come
    // back here through the rail. The comparison above then stops a second signal for the same
    // entry.
    m_selectedRailIndex = index;
    emit categorySelected(index == 0 ? std::nullopt : std::optional<QString>(m_categories->at(index - 1).id));
}

// The order decides: a running load hides an earlier error, and an error goes before hasMore,
// which may still be true after a failed page. The end mark needs at least one book.
QString MemberExploreScreen::footerKind(const MemberExploreBooksState &state)
{
    if (state.isLoadingMore)
        return S("progress");
    if (state.loadMoreError)
        return S("retry");
    if (state.hasMore)
        return S("blank");
    return state.books.isEmpty() ? S("blank") : S("end");
}

// Emits within 250 px of the end: with a maximum of 1000, from 750 on. A list that fits has a
// maximum of 0 and passes at once. The signal can repeat with each scroll step, so its handler has
// to cope with surplus requests.
void MemberExploreScreen::checkThreshold()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!m_state.books.isEmpty() && bar->value() >= bar->maximum() - 250)
        emit nextPageRequested();
}

// Skeletons, the full-page error and the empty message appear only when there are no books, so a
// reload or a failure does not blank a list already on screen.
void MemberExploreScreen::rebuildList()
{
    // This can run inside a click on one of these very widgets, so they are deleted only when
    // control is back in the event loop, and hidden until then. The layout item belongs to the
    // caller after takeAt() and can go at once.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    if (m_state.isInitialLoading && m_state.books.isEmpty()) {
        for (int i = 0; i < 4; ++i) {
            QFrame *card = MemberUi::card();
            card->setObjectName(S("memberCard"));
            auto *row = new QHBoxLayout;
            row->addWidget(new SkeletonBox(78, 112, 12));
            auto *bars = new QVBoxLayout;
            bars->addWidget(new SkeletonBox(72, 20, 8));
            bars->addWidget(new SkeletonBox(std::nullopt, 16, 6));
            bars->addWidget(new SkeletonBox(130, 16, 6));
            bars->addWidget(new SkeletonBox(100, 13, 6));
            auto *last = new QHBoxLayout;
            last->addWidget(new SkeletonBox(8, 8, 4));
            last->addWidget(new SkeletonBox(110, 12, 6));
            last->addStretch(1);
            bars->addLayout(last);
            row->addLayout(bars, 1);
            static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
            m_list->addWidget(card);
        }
        m_list->addStretch(1);
        return;
    }
    if (m_state.errorMessage && m_state.books.isEmpty()) {
        auto *view =
            MemberUi::messageView(S("cloud_off"), S("Could not load catalogue"), *m_state.errorMessage);
        auto *retry = new AppButton(S("Retry"));
        retry->setColors(AppColors::forestGreen, Qt::white);
        connect(retry, &AppButton::clicked, this, &MemberExploreScreen::retryRequested);
        // The cast is unchecked and relies on messageView() giving its widget a QVBoxLayout. Retry
        // goes in ahead of that layout's last item.
        static_cast<QVBoxLayout *>(view->layout())
            ->insertWidget(view->layout()->count() - 1, retry, 0, Qt::AlignHCenter);
        m_list->addWidget(view, 1);
        return;
    }
    if (m_state.books.isEmpty()) {
        m_list->addWidget(MemberUi::messageView(S("menu_book"), S("No Books Found"),
                                                S("No book titles in this category yet.")),
                          1);
        return;
    }
    for (const BookTitle &book : m_state.books) {
        // The lambda holds its own copy of the book, so it does not depend on m_state, which
        // setBooks() may replace.
        auto *card = new Tappable([this, book] { emit titleRequested(book); });
        card->setObjectName(S("exploreCard"));
        card->setStyleSheet(
            S("QFrame#exploreCard{background:white;border:1px solid #E5E7EB;border-radius:16px;}"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(14);
        CategoryBookCover::Options o;
        o.imageUrl = book.imageUrl;
        // A book may come without its category; the cover then gets just the id, and the chip
        // below is left out.
        if (book.category) {
            o.categoryCode = book.category->code;
            o.categoryName = book.category->name;
        }
        o.categoryId = book.categoryId;
        o.width = 78;
        o.height = 112;
        o.radius = CornerRadii::all(12);
        row->addWidget(new CategoryBookCover(o));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        if (book.category)
            texts->addWidget(MemberUi::chip(book.category->name, AppColors::brandGreen, AppColors::mint, 10));
        texts->addWidget(MemberUi::text(book.title, 15, QFont::Bold, AppColors::ink, true));
        texts->addWidget(MemberUi::text(book.author, 12, QFont::Normal, AppColors::greyText));
        const bool available = book.availableCopies > 0;
        texts->addWidget(MemberUi::text(S("\u25CF ") + CategoryRail::availabilityText(book.availableCopies),
                                        12, QFont::DemiBold,
                                        available ? AppColors::brandGreen : AppColors::errorRed));
        texts->addStretch(1);
        row->addLayout(texts, 1);
        row->addWidget(new IconView(S("arrow_forward_ios"), 16, AppColors::greyText));
        m_list->addWidget(card);
    }
    const QString kind = footerKind(m_state);
    QWidget *footer = nullptr;
    if (kind == S("progress")) {
        footer = MemberUi::progress(20, AppColors::brandGreen);
    } else if (kind == S("retry")) {
        // The retry kind is returned only when loadMoreError is set, so the dereference holds.
        // Pressing asks for the next page again, whereas retryRequested belongs to the full-page
        // error above.
        auto *retry = new AppButton(*m_state.loadMoreError, AppButton::Variant::text);
        retry->setIconName(S("refresh"));
        retry->setColors(Qt::transparent, AppColors::errorRed);
        connect(retry, &AppButton::clicked, this, &MemberExploreScreen::nextPageRequested);
        footer = retry;
    } else if (kind == S("end")) {
        footer = MemberUi::text(S("\u2014\u2014  End of Catalogue  \u2014\u2014"), 12, QFont::Medium,
                                AppColors::greyText);
        // Relies on MemberUi::text() returning a QLabel.
        static_cast<QLabel *>(footer)->setAlignment(Qt::AlignCenter);
    } else {
        footer = new QWidget;
        footer->setFixedHeight(16);
    }
    // Keeps a name the footer already has and gives it the common one otherwise.
    footer->setObjectName(footer->objectName().isEmpty() ? S("exploreFooter") : footer->objectName());
    m_list->addSpacing(-4);
    m_list->addWidget(footer, 0, Qt::AlignHCenter);
    m_list->addStretch(1);
}
