/*
 * Draws the home tab from two inputs, a state and the member's full name, and builds the whole
 * column again whenever either is set. rebuild() empties m_content and refills it: the header
 * first, then a skeleton, an error card, or the status card, day strip and two book rows. Nothing
 * is fetched or selected here; clicks and F5 go out as signals, and the page changes when the
 * owner sets a new state or name. The builders share m_state and now(), and the strip's scroll
 * offset is the one piece of view state carried from one build to the next.
 */
#include "features/member/screens/member_home_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/category_book_cover.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/skeleton_box.h"
#include "features/member/widgets/member_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Literals are decoded as UTF-8 because some contain characters outside ASCII, such as the status
// dot and the heart in the footer.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// A horizontal row that scrolls with the wheel.
class HorizontalRow : public QScrollArea {
public:
    // The height is fixed because vertical scrolling is off and taller content would be cut. The
    // layout margins take 8 px of it: the day strip asks for 88, which leaves exactly 80 for its
    // chips.
    explicit HorizontalRow(int height)
    {
        setFrameShape(QFrame::NoFrame);
        setFixedHeight(height);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A hidden scroll bar still keeps its range and value, which wheelEvent and the strip's
        // offset restore depend on.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setStyleSheet(S("QScrollArea{background:transparent;}"));
        auto *content = new QWidget;
        // The named selector confines the transparent background to this widget; a bare rule would
        // cascade to the cards inside the row.
        content->setObjectName(S("rowContent"));
        content->setStyleSheet(S("QWidget#rowContent{background:transparent;}"));
        m_layout = new QHBoxLayout(content);
        m_layout->setContentsMargins(0, 2, 0, 6);
        setWidget(content);
        viewport()->setAutoFillBackground(false);
    }
    // Callers add their cards here and finish with a stretch, which keeps a short row packed to
    // the left when the content is widened to the viewport.
    QHBoxLayout *row() const { return m_layout; }

protected:
    // Turns a vertical wheel movement into a horizontal one and uses the horizontal delta only
    // when there is no vertical one. The scroll bar does the clamping: at 300 of 360, a notch down
    // (-120) asks for 420 and lands on 360, so the event is accepted.
    void wheelEvent(QWheelEvent *e) override
    {
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        QScrollBar *bar = horizontalScrollBar();
        const int before = bar->value();
        bar->setValue(before - delta);
        // An unchanged value means the row is at its end or has nothing to scroll. Ignoring the
        // event then passes it to the parent, so the pointer resting on a row does not block the
        // page.
        if (bar->value() == before)
            e->ignore(); // the page scrolls instead
        else
            e->accept();
    }

private:
    QHBoxLayout *m_layout;
};

// A clickable frame.
class Tappable : public QFrame {
public:
    // The callback must not be empty, since it is called without a check. The class has no
    // Q_OBJECT, so style sheets have to address it as QFrame plus an object name.
    explicit Tappable(std::function<void()> onTap) : m_tap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and only inside the frame, so a press can be abandoned by dragging off
    // before letting go.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

AppButton *link(const QString &text)
{
    auto *b = new AppButton(text, AppButton::Variant::text);
    b->setColors(Qt::transparent, AppColors::brandGreen);
    return b;
}

} // namespace

// m_clock has to be set and scrollColumn() has to fill m_content before the closing rebuild(),
// which uses both. That first build shows the initial state, so the page has content before
// setState() is called.
MemberHomeScreen::MemberHomeScreen(Clock clock, QWidget *parent) : QWidget(parent), m_clock(std::move(clock))
{
    setObjectName(S("MemberHomeScreen"));
    // Lets the screen itself hold keyboard focus, which it needs to receive F5.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::cream);
    setPalette(pal);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = MemberUi::scrollColumn(&m_content);
    m_content->setContentsMargins(18, 18, 18, 100);
    m_content->setSpacing(18);
    root->addWidget(scroll);
    // The interval is in milliseconds, so this is one minute. The timer runs from construction on,
    // and its timeout only forwards a signal; the card's text changes when a new state comes back
    // through setState().
    m_tick.setInterval(60000);
    connect(&m_tick, &QTimer::timeout, this, &MemberHomeScreen::liveStatusTick);
    m_tick.start();
    rebuild();
}

void MemberHomeScreen::setState(const MemberHomeState &state)
{
    m_state = state;
    rebuild();
}

void MemberHomeScreen::setFullName(const std::optional<QString> &fullName)
{
    m_fullName = fullName;
    rebuild();
}

// F5 stops here, while every other key goes to the base class so that parents can still handle it.
void MemberHomeScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The order of checks sets the priority: loading hides everything but the header, even if an error
// is also present. An error without calendar days stands alone, and one with calendar days sits
// above the content already held.
void MemberHomeScreen::rebuild()
{
    // Read before the old row is torn down; with no strip on the page the offset counts as 0.
    const int stripOffset = m_strip ? m_strip->horizontalScrollBar()->value() : 0;
    while (QLayoutItem *item = m_content->takeAt(0)) {
        if (item->widget()) {
            // A rebuild can start inside a click on one of these widgets, for example a day chip
            // whose signal leads to setState(). deleteLater() keeps the sender and its callback
            // alive until that handler returns, and hide() keeps the old widgets from showing
            // beside the new ones meanwhile.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete its widget.
        // Stretches have no widget and end here.
        delete item;
    }
    m_content->addWidget(header());
    if (m_state.isLoading) {
        m_content->addWidget(skeleton());
        m_content->addStretch(1);
        return;
    }
    if (m_state.errorMessage) {
        m_content->addWidget(errorCard());
        if (m_state.calendarDays.isEmpty()) {
            m_content->addStretch(1);
            return;
        }
    }
    m_content->addWidget(statusCard());
    m_content->addWidget(strip());
    if (stripOffset > 0) {
        QPointer<QScrollArea> strip = m_strip;
        // The new row has not been laid out yet, so its scroll bar has no range and would clamp
        // the offset to 0. The zero timer waits for the event loop, and the QPointer copy covers
        // another rebuild deleting this row first.
        QTimer::singleShot(0, this, [strip, stripOffset] {
            if (strip)
                strip->horizontalScrollBar()->setValue(stripOffset);
        });
    }
    m_content->addWidget(bookSection(S("New Arrivals"), m_state.newArrivals,
                                     S("No books currently listed in this category.")));
    m_content->addWidget(
        bookSection(S("Most Borrowed"), m_state.mostBorrowed,
                    S("No borrowing records recorded yet. Once members borrow books, top titles "
                      "will appear here.")));
    QLabel *footer = MemberUi::text(S("Built with \U0001F499 for Orvianta Campus"), 12, QFont::Medium,
                                    AppColors::greyText);
    footer->setAlignment(Qt::AlignCenter);
    m_content->addWidget(footer);
    m_content->addStretch(1);
}

QWidget *MemberHomeScreen::header()
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // A missing and an empty name both give the initials of "Member"; the greeting gets the
    // optional as it is.
    const QString shown = m_fullName && !m_fullName->isEmpty() ? *m_fullName : S("Member");
    QLabel *avatar = MemberUi::text(MemberHome::initials(shown), 16, QFont::Bold, AppColors::forestGreen);
    avatar->setObjectName(S("homeAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    // The 23 px radius in the style is half of this size, which makes the square a circle. The
    // round buttons do the same with 42 and 21.
    avatar->setFixedSize(46, 46);
    avatar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    avatar->setStyleSheet(S("QLabel#homeAvatar{background:#D9EFE4;border-radius:23px;color:#013B2A;}"));
    l->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *greeting = MemberUi::text(MemberHome::greeting(m_fullName), 19, QFont::Bold, AppColors::ink);
    greeting->setObjectName(S("homeGreeting"));
    texts->addWidget(greeting);
    // Fixed to English whatever the system locale, for example "Monday, Jan 5". It is worked out
    // at build time, so it moves to a new day with the next rebuild.
    texts->addWidget(MemberUi::text(QLocale(QLocale::English).toString(now().date(), S("dddd, MMM d")), 13,
                                    QFont::Medium, AppColors::greyText));
    l->addLayout(texts, 1);
    auto round = [](const QString &icon, const QString &tip) {
        auto *b = new QToolButton;
        b->setIcon(MaterialIcons::icon(icon, AppColors::forestGreen, 22));
        b->setIconSize(QSize(22, 22));
        b->setFixedSize(42, 42);
        b->setToolTip(tip);
        // The buttons show only an icon, so the tooltip text also serves as their name for screen
        // readers.
        b->setAccessibleName(tip);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(S("QToolButton{background:white;border:1px solid #E5E7EB;border-radius:21px;}"));
        return b;
    };
    QToolButton *refresh = round(S("refresh"), S("Refresh (F5)"));
    connect(refresh, &QToolButton::clicked, this, &MemberHomeScreen::refreshRequested);
    QToolButton *search = round(S("search"), S("Search the catalogue"));
    search->setObjectName(S("homeSearch"));
    connect(search, &QToolButton::clicked, this, &MemberHomeScreen::searchRequested);
    l->addWidget(refresh);
    l->addWidget(search);
    return w;
}

QWidget *MemberHomeScreen::statusCard()
{
    const LibraryLiveStatus &s = m_state.liveStatus;
    QFrame *card = MemberUi::card(nullptr, AppColors::forestGreen, AppColors::forestGreen);
    card->setObjectName(S("memberCard"));
    // Relies on MemberUi::card() installing a QVBoxLayout; the cast is unchecked, here and in
    // skeleton() and errorCard().
    auto *l = static_cast<QVBoxLayout *>(card->layout());
    l->setContentsMargins(20, 18, 20, 20);
    auto *top = new QHBoxLayout;
    top->addWidget(s.isOpen ? MemberUi::chip(S("\u25CF OPEN NOW"), AppColors::brandGreen, AppColors::mint, 11)
                            : MemberUi::chip(S("\u25CF CURRENTLY CLOSED"), AppColors::memberDarkRed,
                                             AppColors::redTint, 11));
    top->addStretch(1);
    top->addWidget(new IconView(S("schedule"), 26, AppColors::mint));
    l->addLayout(top);
    QLabel *headline = MemberUi::text(s.headline, 22, QFont::Bold, Qt::white, true);
    headline->setObjectName(S("homeStatusHeadline"));
    l->addWidget(headline);
    QLabel *detail = MemberUi::text(s.detail, 14, QFont::Medium, AppColors::mint, true);
    detail->setObjectName(S("homeStatusDetail"));
    l->addWidget(detail);
    return card;
}

QWidget *MemberHomeScreen::strip()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto *title = new QHBoxLayout;
    title->addWidget(MemberUi::text(S("Library Timetable"), 17, QFont::Bold, AppColors::ink), 1);
    AppButton *all = link(S("View all"));
    all->setObjectName(S("homeViewAll"));
    // The selected date is read when the link is clicked, not when it is built.
    connect(all, &AppButton::clicked, this, [this] { emit calendarRequested(m_state.selectedDate); });
    title->addWidget(all);
    l->addLayout(title);
    auto *row = new HorizontalRow(88);
    row->row()->setSpacing(8);
    const QDate today = now().date();
    const QLocale english(QLocale::English);
    for (const CalendarDayItem &day : m_state.calendarDays) {
        const bool selected = day.isSameDay(m_state.selectedDate);
        const bool isToday = day.date.date() == today;
        // Copied for the callback, because day refers into m_state.calendarDays and the next
        // setState() replaces that list.
        const QDateTime date = day.date;
        auto *chip = new Tappable([this, date] { emit dateSelected(date); });
        chip->setObjectName(S("dayChip"));
        chip->setFixedSize(58, 80);
        QString fill = S("white"), border = S("1px solid #E5E7EB"), fg = S("#242C28");
        // Selection wins over today, so a selected today gets the dark fill and not the outlined
        // one.
        if (selected) {
            fill = S("#013B2A");
            border = S("1px solid #013B2A");
            fg = S("white");
        } else if (isToday) {
            fill = S("#D9EFE4");
            border = S("1.5px solid #015B3D");
        }
        chip->setStyleSheet(
            QStringLiteral("QFrame#dayChip{background:%1;border:%2;border-radius:14px;}").arg(fill, border));
        auto *cl = new QVBoxLayout(chip);
        cl->setContentsMargins(2, 8, 2, 8);
        cl->setSpacing(2);
        const QColor text(fg);
        QLabel *wd =
            MemberUi::text(english.toString(day.date.date(), S("ddd")).toUpper(), 11, QFont::DemiBold, text);
        wd->setAlignment(Qt::AlignCenter);
        QLabel *num = MemberUi::text(QString::number(day.date.date().day()), 18, QFont::Bold, text);
        num->setAlignment(Qt::AlignCenter);
        cl->addWidget(wd);
        cl->addWidget(num);
        QLabel *tag =
            day.hasSession
                ? MemberUi::chip(S("Open"), selected ? AppColors::forestGreen : AppColors::brandGreen,
                                 selected ? AppColors::mint : AppColors::mint, 9)
                : MemberUi::text(S("Closed"), 10, QFont::Medium,
                                 selected ? QColor(Qt::white) : AppColors::greyText);
        tag->setAlignment(Qt::AlignCenter);
        cl->addWidget(tag, 0, Qt::AlignHCenter);
        row->row()->addWidget(chip);
    }
    row->row()->addStretch(1);
    l->addWidget(row);
    // Remembered so that the next rebuild can read where this row was scrolled to.
    m_strip = row;
    return w;
}

// Builds one titled row of book cards, or a card with emptyText when there are no titles. Both
// sections send the same exploreRequested, which does not tell which one was clicked.
QWidget *MemberHomeScreen::bookSection(const QString &name, const QList<BookTitle> &titles,
                                       const QString &emptyText)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto *title = new QHBoxLayout;
    title->addWidget(MemberUi::text(name, 17, QFont::Bold, AppColors::ink), 1);
    AppButton *all = link(S("See all"));
    connect(all, &AppButton::clicked, this, &MemberHomeScreen::exploreRequested);
    title->addWidget(all);
    l->addLayout(title);
    if (titles.isEmpty()) {
        QFrame *box = MemberUi::card();
        QLabel *t = MemberUi::text(emptyText, 13, QFont::Medium, AppColors::greyText, true);
        t->setAlignment(Qt::AlignCenter);
        box->layout()->addWidget(t);
        l->addWidget(box);
        return w;
    }
    auto *row = new HorizontalRow(236);
    row->row()->setSpacing(14);
    for (const BookTitle &book : titles) {
        auto *card = new Tappable([this, book] { emit titleRequested(book); });
        card->setObjectName(S("homeBookCard"));
        card->setFixedWidth(130);
        card->setStyleSheet(
            S("QFrame#homeBookCard{background:white;border:1px solid #E5E7EB;border-radius:14px;}"));
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(0, 0, 0, 10);
        cl->setSpacing(4);
        CategoryBookCover::Options o;
        o.imageUrl = book.imageUrl;
        // The category record is optional, while the category id below is passed on either way.
        if (book.category) {
            o.categoryCode = book.category->code;
            o.categoryName = book.category->name;
        }
        o.categoryId = book.categoryId;
        o.width = 130;
        o.height = 135;
        o.radius = CornerRadii{14, 14, 0, 0};
        cl->addWidget(new CategoryBookCover(o));
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(10, 4, 10, 0);
        texts->setSpacing(2);
        texts->addWidget(MemberUi::text(book.title, 13, QFont::Bold, AppColors::ink));
        texts->addWidget(MemberUi::text(book.author, 12, QFont::Normal, AppColors::greyText));
        texts->addWidget(book.availableCopies > 0
                             ? MemberUi::chip(MemberHome::availabilityTag(book), AppColors::brandGreen,
                                              AppColors::mint, 10)
                             : MemberUi::chip(MemberHome::availabilityTag(book), AppColors::memberDarkRed,
                                              AppColors::redTint, 10));
        cl->addLayout(texts);
        row->row()->addWidget(card);
    }
    row->row()->addStretch(1);
    l->addWidget(row);
    return w;
}

QWidget *MemberHomeScreen::skeleton()
{
    auto *w = new QWidget;
    w->setObjectName(S("homeSkeleton"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    QFrame *status = MemberUi::card();
    auto *sl = static_cast<QVBoxLayout *>(status->layout());
    auto *top = new QHBoxLayout;
    top->addWidget(new SkeletonBox(110, 22, 11));
    top->addStretch(1);
    top->addWidget(new SkeletonBox(28, 28, 8));
    sl->addLayout(top);
    sl->addWidget(new SkeletonBox(200, 26, 6));
    sl->addWidget(new SkeletonBox(240, 16, 6));
    l->addWidget(status);
    auto *title = new QHBoxLayout;
    title->addWidget(new SkeletonBox(140, 18, 6));
    title->addStretch(1);
    title->addWidget(new SkeletonBox(56, 14, 6));
    l->addLayout(title);
    // Rows wider than the page are cut at its edge.
    auto clipped = [](QLayout *row) {
        auto *holder = new QWidget;
        // An ignored width keeps the row's own width, 4 x 130 + 3 x 14 = 562 px for the cards,
        // from forcing the page wider.
        holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->setContentsMargins(0, 0, 0, 0);
        holder->setLayout(row);
        // The height comes from the row's size hint, so the row must already hold its boxes and
        // have its margins cleared when it is passed in.
        holder->setFixedHeight(row->sizeHint().height());
        return holder;
    };
    auto *chips = new QHBoxLayout;
    for (int i = 0; i < 6; ++i)
        chips->addWidget(new SkeletonBox(58, 80, 14));
    chips->addStretch(1);
    l->addWidget(clipped(chips));
    for (int width : {110, 120}) {
        auto *head = new QHBoxLayout;
        head->addWidget(new SkeletonBox(width, 18, 6));
        head->addStretch(1);
        head->addWidget(new SkeletonBox(48, 14, 6));
        l->addLayout(head);
        auto *cards = new QHBoxLayout;
        cards->setSpacing(14);
        for (int i = 0; i < 4; ++i) {
            auto *column = new QWidget;
            column->setFixedWidth(130);
            auto *c = new QVBoxLayout(column);
            c->setContentsMargins(0, 0, 0, 0);
            // Same size as the cover in bookSection(), as the 58 x 80 boxes above match the day
            // chips, so little shifts when the content arrives.
            c->addWidget(new SkeletonBox(130, 135, 14));
            c->addWidget(new SkeletonBox(110, 14, 5));
            c->addWidget(new SkeletonBox(80, 12, 5));
            c->addWidget(new SkeletonBox(70, 16, 8));
            cards->addWidget(column);
        }
        cards->addStretch(1);
        l->addWidget(clipped(cards));
    }
    return w;
}

// Must be called only while errorMessage is set, since it is dereferenced below; rebuild() checks
// it first.
QWidget *MemberHomeScreen::errorCard()
{
    QFrame *card = MemberUi::card(nullptr, AppColors::redTint, AppColors::bannerErrorBorder);
    card->setObjectName(S("memberCard"));
    auto *l = static_cast<QVBoxLayout *>(card->layout());
    l->addWidget(new IconView(S("error_outline"), 32, AppColors::memberDarkRed), 0, Qt::AlignHCenter);
    QLabel *text = MemberUi::text(*m_state.errorMessage, 14, QFont::Medium, AppColors::memberDarkRed, true);
    text->setObjectName(S("homeError"));
    text->setAlignment(Qt::AlignCenter);
    l->addWidget(text);
    auto *retry = new AppButton(S("Retry"), AppButton::Variant::outlined);
    retry->setColors(Qt::white, AppColors::memberDarkRed);
    connect(retry, &AppButton::clicked, this, &MemberHomeScreen::retryRequested);
    l->addWidget(retry, 0, Qt::AlignHCenter);
    return card;
}
