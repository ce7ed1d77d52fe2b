/*
 * Builds the circulation desk page once, then reshapes it in place as its width, summary or
 * selected tab changes. The constructor makes the widgets and wiring and calls arrangeHeader,
 * rebuildCards and updateTabs for the first look. Later, resize events reach eventFilter, which
 * re-runs the first two when a width threshold is crossed, while setSummary re-runs the last two.
 * Loans and reservations go straight to the two tab widgets, whose requests come back as signals
 * of this screen or, for expiry and cancelling, pass through a confirmation dialog first.
 */
#include "features/admin/screens/admin_circulation_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"
#include "features/admin/widgets/circulation_desk_parts.h"
#include "features/admin/widgets/circulation_loans_tab.h"
#include "features/admin/widgets/circulation_reservations_tab.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using pagora::state::AsyncValue;

namespace {

// Runs `action` when the watched widget is clicked.
class ClickFilter : public QObject {
public:
    // The filter is a child of the widget it watches, so it is destroyed with it and callers can
    // drop the pointer returned by new.
    ClickFilter(QWidget *target, std::function<void()> action) : QObject(target), m_action(std::move(action))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Acts on release of the left button; other buttons and the press itself are ignored.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_action();
        // Returning false lets the widget still receive the event for its own handling.
        return false;
    }

private:
    std::function<void()> m_action;
};

// Places its items in rows, breaking when the next one does not fit; rows aligned right or left.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(bool alignRight, QWidget *parent = nullptr) : QLayout(parent), m_right(alignRight)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(10);
    }
    // QLayout leaves its items to the subclass, so they are deleted here. The loop ends because
    // takeAt returns null once the list is empty. Deleting a widget's item does not delete the
    // widget.
    ~WrapLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    // QList::value gives null for an index out of range, which is how Qt's layout code detects the
    // end of the items.
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    // The bounds check is needed because QList::takeAt requires a valid index, while callers loop
    // until they get null.
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same row breaking that setGeometry uses, so the height reserved for a width
    // matches what is then placed.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        // The base class records the rectangle, which geometry() reports; place then moves the
        // items.
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    // The preferred size is one unbroken row: all widths plus the gaps between them, and the
    // tallest item. The loop adds a gap after each item, so one is taken off again, and qMax keeps
    // an empty layout from going negative.
    QSize sizeHint() const override
    {
        int w = 0, h = 0;
        for (QLayoutItem *item : m_items) {
            w += item->sizeHint().width() + spacing();
            h = qMax(h, item->sizeHint().height());
        }
        return {qMax(0, w - spacing()), h};
    }
    // The largest single item is enough, since the rows can break down to one item apiece.
    QSize minimumSize() const override
    {
        QSize s;
        for (QLayoutItem *item : m_items)
            s = s.expandedTo(item->minimumSize());
        return s;
    }

private:
    // Breaks the items into rows, then walks the rows to compute positions, moving items when
    // apply is set. Returns the total height used. Both passes take sizes from sizeHint, so items
    // are not stretched to fill a row.
    int place(const QRect &rect, bool apply) const
    {
        QList<QList<QLayoutItem *>> rows{{}};
        int used = 0;
        for (QLayoutItem *item : m_items) {
            const int w = item->sizeHint().width();
            // A row that is still empty takes its item whatever the width, so an item wider than
            // the rectangle gets a row to itself rather than leaving an empty one behind. With
            // spacing 10 and width 300, items of 120, 140 and 100 give 120, then 270, then 380, so
            // the third starts a new row.
            if (!rows.last().isEmpty() && used + spacing() + w > rect.width()) {
                rows.append(QList<QLayoutItem *>());
                used = 0;
            }
            used += (rows.last().isEmpty() ? 0 : spacing()) + w;
            rows.last().append(item);
        }
        int y = rect.y();
        for (const QList<QLayoutItem *> &row : rows) {
            int width = 0, height = 0;
            for (QLayoutItem *item : row) {
                width += item->sizeHint().width();
                height = qMax(height, item->sizeHint().height());
            }
            width += spacing() * qMax(0, static_cast<int>(row.size()) - 1);
            // QRect::right() is x + width - 1, hence the + 1. In a rectangle at x 0 and 500 wide,
            // a row of 460 starts at 499 + 1 - 460 = 40, ending flush with the edge.
            int x = m_right ? rect.right() + 1 - width : rect.x();
            for (QLayoutItem *item : row) {
                if (apply)
                    item->setGeometry(QRect(QPoint(x, y), item->sizeHint()));
                x += item->sizeHint().width() + spacing();
            }
            y += height + spacing();
        }
        // Each row added a gap below it, so the last one is removed: two rows 40 high with spacing
        // 10 give 100 - 10 = 90. With no items the single empty row adds just the gap, and the
        // result is 0.
        return y - rect.y() - spacing();
    }

    QList<QLayoutItem *> m_items;
    bool m_right;
};

// Returns a RoundedPanel under the plain QWidget type; updateTabs relies on that when it casts
// back. The panel takes both labels as children through its layout.
QWidget *tabButton(QLabel *text, QLabel *badge)
{
    auto *panel = new RoundedPanel;
    panel->setRadius(10);
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(8);
    h->addWidget(text);
    h->addWidget(badge);
    return panel;
}

} // namespace

// Lower bounds are inclusive: 649 is stacked, 650 to 1299 wrap, and 1300 upwards inline. The width
// is the content width without the page padding.
AdminCirculationScreen::HeaderLayout AdminCirculationScreen::headerLayoutFor(int width)
{
    if (width < headerWrapWidth)
        return HeaderLayout::stacked;
    return width < headerInlineWidth ? HeaderLayout::wrap : HeaderLayout::inline_;
}

AdminCirculationScreen::AdminCirculationScreen(int initialTabIndex, QWidget *parent)
    : QWidget(parent), m_summary(AsyncValue<CirculationSummary>::loading()), m_tab(initialTabIndex)
{
    // Without a focus policy the screen could not take keyboard focus itself, and keyPressEvent
    // would see just the keys its children pass on.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page reflows to the viewport instead of scrolling sideways. Keeping the vertical bar on
    // means that a change in content height does not change the width, which could otherwise flip
    // the width-driven arrangement back and forth.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    m_content = new QWidget;
    // Layout choices depend on the width of the scrolled content, not of this widget, so its
    // resize events are the ones watched.
    m_content->installEventFilter(this);
    scroll->setWidget(m_content);
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    page->setSpacing(20);

    // Header.
    auto *header = new RoundedPanel;
    header->setFill(AppColors::surface);
    header->setBorder(AppColors::hairline, 1);
    m_header = header;
    m_title =
        makeLabel(QStringLiteral("Circulation Desk"), AppTheme::inter(22, QFont::Bold), AppColors::darkSlate);
    m_subtitle = makeLabel(
        QStringLiteral(
            "Issue and return processing, active loans tracking, renewals, and reservation queues."),
        AppTheme::inter(13), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true);
    struct Action {
        const char *label;
        const char *icon;
        bool filled;
        QColor accent;
    };
    // The order matters: the connections below and the stacked grid in arrangeHeader address the
    // buttons by index, so moving an entry means changing both.
    const Action actions[] = {
        {"Process Return", "assignment_return", false, AppColors::librarianAccent},
        {"Issue Book", "outbox", true, AppColors::adminAccent},
        {"New Reservation", "bookmark_add", true, AppColors::deskSky},
        {"Process Expiry", "timer", false, AppColors::deskAmber},
        {"Report Incident", "report_problem", false, AppColors::errorRed},
    };
    for (const Action &a : actions) {
        auto *b = new AppButton(QString::fromUtf8(a.label),
                                a.filled ? AppButton::Variant::filled : AppButton::Variant::outlined);
        b->setIconName(QString::fromUtf8(a.icon));
        // A filled button gets its accent as the first colour with white as the second; an
        // outlined one gets transparent first and the accent second.
        b->setColors(a.filled ? a.accent : QColor(Qt::transparent), a.filled ? QColor(Qt::white) : a.accent);
        m_actions.append(b);
    }
    // The header button has no loan to offer, so it sends nullopt; the same signal carries a loan
    // when it comes from a row of the loans tab.
    connect(m_actions[0], &AppButton::clicked, this, [this] { emit returnRequested(std::nullopt); });
    connect(m_actions[1], &AppButton::clicked, this, &AdminCirculationScreen::issueRequested);
    connect(m_actions[2], &AppButton::clicked, this, &AdminCirculationScreen::reservationRequested);
    connect(m_actions[3], &AppButton::clicked, this, [this] { openExpiryConfirmation(); });
    connect(m_actions[4], &AppButton::clicked, this, [this] { emit incidentRequested(std::nullopt); });
    page->addWidget(header);

    // Summary cards.
    m_cards = new QWidget;
    m_cardsLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    page->addWidget(m_cards);

    // Tab selector: scrolls sideways when the page is narrower than both tabs.
    auto *stripHolder = new QWidget;
    auto *strip = new QHBoxLayout(stripHolder);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(8);
    // The texts, fonts and badge values given here are starting values; updateTabs at the end of
    // the constructor sets the badges and the selected look.
    m_tabLoansText = DeskLists::text(QStringLiteral("Active Loans"), 14, QFont::Bold, AppColors::darkSlate);
    m_loansBadge = DeskLists::chip(QStringLiteral("0"), Qt::white, AppColors::adminAccent);
    m_tabReservationsText =
        DeskLists::text(QStringLiteral("Reservations Queue"), 14, QFont::Normal, AppColors::slateGrey);
    m_readyBadge = DeskLists::chip(QString(), Qt::white, AppColors::librarianAccent);
    m_tabLoans = tabButton(m_tabLoansText, m_loansBadge);
    m_tabReservations = tabButton(m_tabReservationsText, m_readyBadge);
    new ClickFilter(m_tabLoans, [this] { selectTab(0); });
    new ClickFilter(m_tabReservations, [this] { selectTab(1); });
    strip->addWidget(m_tabLoans);
    strip->addWidget(m_tabReservations);
    strip->addStretch();
    auto *stripScroll = new QScrollArea;
    stripScroll->setObjectName(QStringLiteral("circulation_tab_strip"));
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    stripScroll->setWidget(stripHolder);
    // Measured after both tabs are in the strip, since the size hint comes from them. The height
    // has to cover a whole tab because vertical scrolling is switched off here.
    stripScroll->setFixedHeight(stripHolder->sizeHint().height() + 10);
    page->addWidget(stripScroll);

    m_loansTab = new CirculationLoansTab;
    m_reservationsTab = new CirculationReservationsTab;
    page->addWidget(m_loansTab);
    page->addWidget(m_reservationsTab);
    // Both tabs sit in the same column and updateTabs hides one of them; the stretch takes up
    // spare height below the visible one.
    page->addStretch();
    connect(m_loansTab, &CirculationLoansTab::returnRequested, this,
            [this](const Loan &l) { emit returnRequested(l); });
    connect(m_loansTab, &CirculationLoansTab::incidentRequested, this,
            [this](const Loan &l) { emit incidentRequested(l); });
    connect(m_loansTab, &CirculationLoansTab::renewRequested, this, &AdminCirculationScreen::renewRequested);
    connect(m_reservationsTab, &CirculationReservationsTab::expiryRequested, this,
            [this] { openExpiryConfirmation(); });
    connect(m_reservationsTab, &CirculationReservationsTab::cancelRequested, this,
            [this](const Reservation &r) { openCancelConfirmation(r); });

    // This call cannot be left to eventFilter, which acts on a change of layout: m_headerLayout
    // already starts as stacked, so a page opened narrow would get no header layout at all.
    arrangeHeader(HeaderLayout::stacked);
    rebuildCards();
    updateTabs();
}

// Compares against the exact button text, case included, and returns null when nothing matches.
AppButton *AdminCirculationScreen::actionButton(const QString &label) const
{
    for (AppButton *b : m_actions)
        if (b->text() == label)
            return b;
    return nullptr;
}

// Rebuilds the header's layout tree around the same title, subtitle and buttons, so their
// connections survive. It does not check whether the layout differs from the current one; the
// caller does that.
void AdminCirculationScreen::arrangeHeader(HeaderLayout layout)
{
    m_headerLayout = layout;
    m_headerArranged = true;
    // The old layout must go first, as a widget that already has a layout does not accept another.
    // On the first call there is none.
    if (QLayout *old = m_header->layout()) {
        // Keep the children; drop only the nested layouts.
        std::function<void(QLayout *)> release = [&](QLayout *l) {
            while (QLayoutItem *item = l->takeAt(0)) {
                // A nested layout is its own item, so it is emptied before the delete below
                // destroys it.
                if (QLayout *inner = item->layout())
                    release(inner);
                delete item; // a widget's item only; the widget stays
            }
        };
        release(old);
        delete old;
    }
    const bool narrow = layout == HeaderLayout::stacked;
    m_title->setFont(AppTheme::inter(narrow ? 20 : 22, QFont::Bold));
    m_subtitle->setFont(AppTheme::inter(narrow ? 12.5 : 13));
    auto *v = new QVBoxLayout(m_header);
    v->setContentsMargins(20, 18, 20, 18);
    v->setSpacing(14);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    if (narrow) {
        v->addLayout(titles);
        auto *grid = new QGridLayout;
        grid->setSpacing(10);
        grid->addWidget(m_actions[0], 0, 0);
        grid->addWidget(m_actions[1], 0, 1);
        grid->addWidget(m_actions[2], 1, 0);
        grid->addWidget(m_actions[3], 1, 1);
        // The fifth button spans both columns of the last row.
        grid->addWidget(m_actions[4], 2, 0, 1, 2);
        for (AppButton *b : m_actions)
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        v->addLayout(grid);
        return;
    }
    // Puts back the fixed width policy, which a previous stacked arrangement would have left as
    // Ignored.
    for (AppButton *b : m_actions)
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Rows align right when the buttons share a line with the titles, and left when they sit below
    // them.
    auto *wrap = new WrapLayout(layout == HeaderLayout::inline_);
    for (AppButton *b : m_actions)
        wrap->addWidget(b);
    if (layout == HeaderLayout::wrap) {
        v->addLayout(titles);
        v->addLayout(wrap);
    } else {
        auto *line = new QHBoxLayout;
        line->setSpacing(16);
        // The stretch factor gives spare width to the titles, leaving the buttons near their
        // preferred width.
        line->addLayout(titles, 1);
        line->addLayout(wrap);
        v->addLayout(line);
    }
}

bool AdminCirculationScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        // Both paddings are removed before comparing: a content width of 797 gives 749 and a
        // column of cards, 798 gives 750 and a row.
        const int width = m_content->width() - 2 * pagePadding;
        const HeaderLayout header = headerLayoutFor(width);
        // Work is done on crossing a threshold, not on each resize step, because both rebuilds
        // discard and recreate objects.
        if (header != m_headerLayout)
            arrangeHeader(header);
        const bool row = width >= cardsRowWidth;
        if (row != m_cardsInRow) {
            m_cardsInRow = row;
            rebuildCards();
        }
    }
    // The resize is observed, not consumed, so the content widget still handles it.
    return QWidget::eventFilter(watched, event);
}

void AdminCirculationScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        emit refreshAllRequested();
        // Returning without the base call leaves the event accepted, so F5 does not travel on to
        // the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdminCirculationScreen::setSummary(const AsyncValue<CirculationSummary> &summary)
{
    // The comparison needs the previous summary, so it comes before the assignment. The new value
    // is stored even when nothing is redrawn, since a later resize rebuilds the cards from
    // m_summary.
    const bool redraw = DeskLists::changesDrawn(m_summary, summary);
    m_summary = summary;
    if (!redraw)
        return;
    rebuildCards();
    updateTabs();
}

void AdminCirculationScreen::setLoanFilter(const LoanFilter &filter)
{
    m_loansTab->setFilter(filter);
}

void AdminCirculationScreen::setLoans(const AsyncValue<LoansResult> &loans)
{
    m_loansTab->setLoans(loans);
}

void AdminCirculationScreen::setReservationFilter(const ReservationFilter &filter)
{
    m_reservationsTab->setFilter(filter);
}

void AdminCirculationScreen::setReservations(const AsyncValue<ReservationsResult> &reservations)
{
    m_reservationsTab->setReservations(reservations);
}

// Index 0 shows the loans; any other value shows the reservations. The index is stored as given,
// without a range check, and no signal is emitted.
void AdminCirculationScreen::selectTab(int index)
{
    m_tab = index;
    updateTabs();
}

QString AdminCirculationScreen::loansBadge() const
{
    return m_loansBadge->text();
}

QString AdminCirculationScreen::readyBadge() const
{
    // isHidden reports the badge's own hidden flag. isVisible would also be false while the screen
    // itself is not shown, making the badge look empty.
    return m_readyBadge->isHidden() ? QString() : m_readyBadge->text();
}

void AdminCirculationScreen::updateTabs()
{
    // While there is no value, the badges use the counts of a default-constructed summary.
    const CirculationSummary counts = m_summary.hasValue() ? m_summary.value() : CirculationSummary();
    m_loansBadge->setText(QString::number(counts.activeLoans));
    m_readyBadge->setText(QString::number(counts.readyReservations) + QStringLiteral(" Ready"));
    // The ready badge appears from one reservation upwards; its text is still set when hidden,
    // which is why readyBadge checks the flag.
    m_readyBadge->setVisible(counts.readyReservations >= 1);
    const bool loans = m_tab == 0;
    auto style = [](QWidget *tab, QLabel *text, bool selected) {
        // Valid because both tabs come from tabButton, which creates a RoundedPanel.
        auto *panel = static_cast<RoundedPanel *>(tab);
        panel->setFill(selected ? AppColors::surface : QColor(Qt::transparent));
        // The unselected tab keeps a border of the same width in a transparent colour, so just the
        // colour changes with selection.
        panel->setBorder(selected ? AppColors::hairline : QColor(Qt::transparent), 1);
        text->setFont(AppTheme::inter(14, selected ? QFont::Bold : QFont::Normal));
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, selected ? AppColors::darkSlate : AppColors::slateGrey);
        text->setPalette(p);
    };
    style(m_tabLoans, m_tabLoansText, loans);
    style(m_tabReservations, m_tabReservationsText, !loans);
    m_loansTab->setVisible(loans);
    m_reservationsTab->setVisible(!loans);
}

void AdminCirculationScreen::rebuildCards()
{
    // takeAt hands over the item but not its widget, so both are deleted: the widget first, while
    // the item can still name it.
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Cleared before the state is known, so loading and error leave the list empty; the data
    // branch alone refills it.
    m_cardTexts.clear();
    m_summary.when(
        [&](const CirculationSummary &s) {
            m_summaryState = QStringLiteral("data");
            // Needed after an error, which hides the whole card area.
            m_cards->show();
            m_cardsLayout->setDirection(m_cardsInRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
            struct Card {
                const char *label;
                int value;
                const char *icon;
                QColor accent;
            };
            const Card cards[] = {
                {"Active Loans", s.activeLoans, "menu_book", AppColors::adminAccent},
                {"Available Copies", s.availableCopies, "library_books", AppColors::librarianAccent},
                {"Today's Returns", s.todaysReturns, "assignment_return", AppColors::deskTeal},
                {"Ready Reservations", s.readyReservations, "bookmark_added", AppColors::deskViolet},
            };
            for (const Card &c : cards) {
                auto *panel = new RoundedPanel;
                panel->setFill(AppColors::surface);
                panel->setBorder(AppColors::hairline, 1);
                auto *h = new QHBoxLayout(panel);
                h->setContentsMargins(16, 14, 16, 14);
                h->setSpacing(12);
                auto *icon = new IconView(QString::fromUtf8(c.icon), 22, c.accent);
                icon->setBackdrop(AppColors::withOpacity(c.accent, 0.12), 10, 44);
                h->addWidget(icon, 0, Qt::AlignVCenter);
                auto *v = new QVBoxLayout;
                v->setSpacing(2);
                v->addWidget(
                    DeskLists::text(QString::number(c.value), 24, QFont::Bold, AppColors::darkSlate));
                auto *label =
                    DeskLists::text(QString::fromUtf8(c.label), 13, QFont::Normal, AppColors::slateGrey);
                label->setMinimumWidth(0);
                v->addWidget(label);
                h->addLayout(v, 1);
                // Equal stretch factors give the cards equal shares of spare space along the
                // current direction.
                m_cardsLayout->addWidget(panel, 1);
                m_cardTexts.append({QString::fromUtf8(c.label), c.value});
            }
        },
        [&](const QString &, std::exception_ptr) {
            m_summaryState = QStringLiteral("error");
            m_cards->hide();
        },
        [&] {
            m_summaryState = QStringLiteral("loading");
            m_cards->show();
            m_cardsLayout->setDirection(QBoxLayout::LeftToRight);
            // Four placeholders match the four cards. They are laid side by side whatever
            // m_cardsInRow says; the data branch applies the direction again.
            for (int i = 0; i < 4; ++i)
                m_cardsLayout->addWidget(new SkeletonBox(std::nullopt, 78, 14), 1);
        });
}

// Reached from the header button and from the reservations tab. Confirming emits expiryConfirmed
// and changes nothing here; the dialog is already open when it is returned.
ConfirmOverlay *AdminCirculationScreen::openExpiryConfirmation()
{
    auto *dialog =
        new ConfirmOverlay(this, QStringLiteral("Clear Overdue Reservations"), DeskTexts::expiryText(),
                           QStringLiteral("Cancel"), QStringLiteral("Process Expiry Now"));
    dialog->setTitleIcon(QStringLiteral("timer"), AppColors::deskAmber);
    dialog->confirmButton()->setColors(AppColors::deskAmber, Qt::white);
    connect(dialog, &ConfirmOverlay::confirmed, this, &AdminCirculationScreen::expiryConfirmed);
    dialog->open();
    return dialog;
}

ConfirmOverlay *AdminCirculationScreen::openCancelConfirmation(const Reservation &reservation)
{
    auto *dialog =
        new ConfirmOverlay(this, QStringLiteral("Cancel Reservation"), DeskTexts::cancelText(reservation),
                           QStringLiteral("Keep Reservation"), QStringLiteral("Confirm Cancellation"), true);
    dialog->setTitleIcon(QStringLiteral("cancel"), AppColors::errorRed);
    connect(dialog, &ConfirmOverlay::confirmed, this,
            [this, reservation] { emit cancelConfirmed(reservation); });
    dialog->open();
    return dialog;
}
