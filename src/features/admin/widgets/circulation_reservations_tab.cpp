/*
 * Shows one page of reservations below a notice with a "Run Now" button and a filter bar, and
 * reports clicks as signals without changing a reservation itself. The last filter and the last
 * answer are kept as members, and rebuild() draws a loading, error, empty, table or card view from
 * them. New values come in through setFilter() and setReservations(), and a resize across the
 * table width switches between rows and cards. Small static functions turn a status into a
 * drop-down position or a queue text, so both layouts and the filter bar follow fixed rules.
 */
#include "features/admin/widgets/circulation_reservations_tab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/circulation_desk_parts.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using pagora::state::AsyncValue;

namespace {

// Decides in both the table and the cards whether Cancel is offered. Fulfilled, expired, cancelled
// and unknown reservations do not get the button.
bool cancellable(const Reservation &r)
{
    return r.status == ReservationStatus::pending || r.status == ReservationStatus::ready;
}

AppButton *cancelButton()
{
    auto *b = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    b->setColors(Qt::transparent, AppColors::errorRed);
    b->setFixedHeight(34);
    return b;
}

// Keeps the content at its natural width on the left; without the stretch, a chip would be drawn
// across the whole cell. The wrapper's layout takes over the widget passed in.
QWidget *padded(QWidget *inner)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(8, 0, 8, 0);
    h->addWidget(inner);
    h->addStretch();
    return w;
}

// Makes a new label on each call, since a widget can sit in one cell only.
QLabel *dash()
{
    return DeskLists::text(QStringLiteral("\u2014"), 13, QFont::Normal, AppColors::slateGrey);
}

QLabel *copyChip(const QString &text)
{
    return DeskLists::chip(text, AppColors::adminAccentDark, AppColors::blueTint);
}

} // namespace

// Maps a drop-down position to a status. The array follows the choices given to the filter bar in
// the constructor, without "All Statuses", so a position is shifted by one: 4 reads order[3],
// which is expired. Adding a choice means changing the array, the bound, choiceOf() and the list
// of texts together.
std::optional<ReservationStatus> CirculationReservationsTab::statusOfChoice(int index)
{
    static const ReservationStatus order[] = {ReservationStatus::pending, ReservationStatus::ready,
                                              ReservationStatus::fulfilled, ReservationStatus::expired,
                                              ReservationStatus::cancelled};
    // Position 0 stands for all statuses. The check also catches the -1 a combo box reports
    // without a selection, which would read before the array.
    if (index < 1 || index > 5)
        return std::nullopt;
    return order[index - 1];
}

// Finds the drop-down position for the filter's status, so that the picker agrees with a filter
// set from outside. No status gives 0 and cancelled gives 5.
int CirculationReservationsTab::choiceOf(std::optional<ReservationStatus> status)
{
    if (!status)
        return 0;
    switch (*status) {
    case ReservationStatus::ready:
        return 2;
    case ReservationStatus::fulfilled:
        return 3;
    case ReservationStatus::expired:
        return 4;
    case ReservationStatus::cancelled:
        return 5;
    case ReservationStatus::pending:
    // Unknown has no choice of its own and ends on the one for pending. statusOfChoice() would
    // turn that position back into pending, not unknown.
    case ReservationStatus::unknown:
        break;
    }
    return 1;
}

// Text of the table's first column. Ready wins over a queue position, a pending reservation in
// place 3 gives "#3", and a pending one without a place gives a dash, as do all other statuses.
QString CirculationReservationsTab::queueCell(const Reservation &r)
{
    if (r.status == ReservationStatus::ready)
        return QStringLiteral("READY");
    if (r.status == ReservationStatus::pending && r.queuePosition)
        return QStringLiteral("#") + QString::number(*r.queuePosition);
    return QStringLiteral("\u2014");
}

// Headline of a card. Unlike queueCell(), it keeps the word "Queue" for a pending reservation
// without a place, giving "Queue #" and a dash, and names the status in every other case.
QString CirculationReservationsTab::cardLead(const Reservation &r)
{
    if (r.status == ReservationStatus::pending)
        return QStringLiteral("Queue #") +
               (r.queuePosition ? QString::number(*r.queuePosition) : QStringLiteral("\u2014"));
    return DeskTexts::reservationStatusLabel(r.status);
}

// Builds the parts that stay for the tab's lifetime: the notice, the filter bar and an empty
// layout for the list. The answer begins as loading, so placeholders are drawn before the first
// setReservations().
CirculationReservationsTab::CirculationReservationsTab(QWidget *parent)
    : QWidget(parent), m_reservations(AsyncValue<ReservationsResult>::loading())
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);

    auto *notice = new RoundedPanel;
    notice->setFill(AppColors::deskAmberFill);
    notice->setBorder(AppColors::withOpacity(AppColors::deskAmber, 0.35), 1);
    auto *n = new QHBoxLayout(notice);
    n->setContentsMargins(14, 12, 14, 12);
    n->setSpacing(10);
    n->addWidget(new IconView(QStringLiteral("info_outline"), 22, AppColors::deskAmber), 0, Qt::AlignTop);
    // The stretch factor of 1 gives the wrapped text the free width and pushes "Run Now" to the
    // right edge.
    n->addWidget(makeLabel(QStringLiteral(
                               "Clear Overdue Holds: If a student didn\u2019t pick up their reserved book in "
                               "time, click \"Run Now\" to cancel the hold and give the book to the next "
                               "student or return it to the shelf."),
                           AppTheme::inter(13), AppColors::deepAmber, nullptr,
                           Qt::AlignLeft | Qt::AlignVCenter, true),
                 1);
    // Kept as a member because it lies outside the list area and is not recreated by rebuild().
    m_runNow = new AppButton(QStringLiteral("Run Now"), AppButton::Variant::text);
    m_runNow->setColors(Qt::transparent, AppColors::deskAmber);
    n->addWidget(m_runNow);
    connect(m_runNow, &AppButton::clicked, this, &CirculationReservationsTab::expiryRequested);
    v->addWidget(notice);

    m_bar = new DeskFilterBar(QStringLiteral("Search by book title, borrower name, or Library ID..."),
                              QStringLiteral("Reservation Status"),
                              {QStringLiteral("All Statuses"), QStringLiteral("Pending (Queue)"),
                               QStringLiteral("Ready for Pickup"), QStringLiteral("Fulfilled"),
                               QStringLiteral("Expired"), QStringLiteral("Cancelled")},
                              QStringLiteral("Refresh reservations"));
    v->addWidget(m_bar);
    // Holds nothing but the current list area, which lets rebuild() remove and add it while the
    // notice and the bar stay in place.
    m_listLayout = new QVBoxLayout;
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_listLayout);
    connect(m_bar, &DeskFilterBar::searchChanged, this, &CirculationReservationsTab::searchChanged);
    // Listeners get a status or none, not a position, so the order of the drop-down stays a matter
    // of this class.
    connect(m_bar, &DeskFilterBar::choiceSelected, this,
            [this](int index) { emit statusSelected(statusOfChoice(index)); });
    connect(m_bar, &DeskFilterBar::refreshRequested, this, &CirculationReservationsTab::refreshRequested);
    // Brings the bar in line with the default filter before anything is drawn; show() does so
    // without sending the change back as a user's choice.
    m_bar->show(m_filter.searchQuery, choiceOf(m_filter.status));
    rebuild();
}

// Always redraws, as the page number in the pagination bar comes from the filter. The rows still
// belong to the stored answer until setReservations() is called with another.
void CirculationReservationsTab::setFilter(const ReservationFilter &filter)
{
    m_filter = filter;
    m_bar->show(filter.searchQuery, choiceOf(filter.status));
    rebuild();
}

// Skips the redraw while a refresh runs over an answer already on screen, so the rows do not give
// way to placeholders. When the refresh ends with a value or an error, that is drawn.
void CirculationReservationsTab::setReservations(const AsyncValue<ReservationsResult> &reservations)
{
    // Compares with the answer still stored, so it has to stand before the assignment.
    const bool redraw = DeskLists::changesDrawn(m_reservations, reservations);
    // Kept up to date without a redraw too, since a resize or a new filter may draw from it at any
    // time.
    m_reservations = reservations;
    if (!redraw)
        return;
    rebuild();
}

void CirculationReservationsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool table = event->size().width() >= tableWidth;
    // Dragging the window gives many resize events; the list is rebuilt only for the one that
    // passes the limit, which itself counts as wide enough for the table.
    if (table != m_table) {
        m_table = table;
        rebuild();
    }
}

// Replaces the list area as a whole, so the buttons and the reservations they captured go together
// with it. m_state is set in the same pass and names the view now shown.
void CirculationReservationsTab::rebuild()
{
    if (m_list) {
        m_listLayout->removeWidget(m_list);
        m_list->hide();
        // Not deleted at once: the call can start from a button inside this very area, and that
        // button must outlive its own clicked signal.
        m_list->deleteLater();
    }
    QWidget *area = nullptr;
    // One of the three callbacks has to set the area before when() returns, because the pointer is
    // added to the layout below.
    m_reservations.when(
        [&](const ReservationsResult &page) {
            // Covers a page that emptied while it was open, for example after cancellations under
            // a status filter. The jump is skipped on page 0, where there is no earlier page to go
            // to.
            if (page.reservations.isEmpty() && page.count > 0 && m_filter.page > 0) {
                // Past the end (rows went meanwhile): go to the last page that has rows.
                const int last = (page.count - 1) / qMax(1, 20);
                // Sent from the event loop and not from here, because a listener may call a setter
                // at once and so start a second rebuild() inside this one.
                QMetaObject::invokeMethod(
                    this, [this, last] { emit pageRequested(last); }, Qt::QueuedConnection);
            }
            // Taken whether or not a jump was queued. Leaving here means that no page buttons are
            // drawn under the empty view.
            if (page.reservations.isEmpty()) {
                m_state = QStringLiteral("empty");
                area = DeskLists::empty(
                    QStringLiteral("bookmark_border"), QStringLiteral("No reservations found"),
                    QStringLiteral("No reservations match the current query or status filter."),
                    [this] { emit resetRequested(); });
                return;
            }
            area = new QWidget;
            auto *v = new QVBoxLayout(area);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(10);
            m_state = m_table ? QStringLiteral("table") : QStringLiteral("cards");
            if (m_table)
                v->addWidget(tableOf(page.reservations));
            else
                for (const Reservation &r : page.reservations)
                    v->addWidget(cardOf(r));
            // Gets the total of matching reservations, from which it works out the pages; the
            // number of rows drawn above would make it see a single page.
            auto *bar = new PaginationBar(m_filter.page, 20, page.count);
            connect(bar, &PaginationBar::pageRequested, this, &CirculationReservationsTab::pageRequested);
            v->addWidget(bar);
        },
        [&](const QString &text, std::exception_ptr) {
            m_state = QStringLiteral("error");
            area = DeskLists::error(QStringLiteral("reservations"), text, [this] { emit retryRequested(); });
        },
        [&] {
            m_state = QStringLiteral("loading");
            area = DeskLists::loading();
        });
    m_list = area;
    m_listLayout->addWidget(area);
}

// Lays out one row per reservation with widgets as cells. The table is made tall enough for all
// its rows, leaving the vertical movement to whatever surrounds the tab.
QWidget *CirculationReservationsTab::tableOf(const QList<Reservation> &rows)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(1, 1, 1, 1);
    auto *table = new QTableWidget(static_cast<int>(rows.size()), 9);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("QUEUE #"), QStringLiteral("BOOK TITLE"), QStringLiteral("BORROWER"),
         QStringLiteral("ROLE"), QStringLiteral("REQUEST DATE"), QStringLiteral("STATUS"),
         QStringLiteral("ASSIGNED COPY"), QStringLiteral("EXPIRES AT"), QStringLiteral("ACTIONS")});
    table->verticalHeader()->hide();
    // Row height that the minimum height after the loop relies on; changing one without the other
    // cuts off rows or leaves a gap.
    table->verticalHeader()->setDefaultSectionSize(64);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setMinimumSectionSize(96);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Column 8 is set apart after the general Stretch mode, since that call covers all columns and
    // would undo it. Cancel then gets the width it asks for.
    table->horizontalHeader()->setSectionResizeMode(8, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral(
            "QHeaderView::section { background:%1; color:%2; border:none; padding:8px; font-weight:600; }")
            .arg(AppColors::css(AppColors::subtleFill), AppColors::css(AppColors::slateGrey)));
    for (int row = 0; row < rows.size(); ++row) {
        const Reservation &r = rows[row];
        // The text and the colours of this chip follow the same status, so "READY" is the one that
        // appears in green with a border.
        const QString queue = queueCell(r);
        table->setCellWidget(
            row, 0,
            padded(r.status == ReservationStatus::ready
                       ? DeskLists::chip(queue, AppColors::deepGreen, AppColors::settledFill,
                                         AppColors::noticeSuccess)
                       : DeskLists::chip(queue, AppColors::darkSlate, AppColors::subtleFill)));
        auto *title = DeskLists::text(r.bookTitle ? r.bookTitle->title : QStringLiteral("Title Unavailable"),
                                      13, QFont::Normal, AppColors::darkSlate);
        title->setWordWrap(true);
        title->setMaximumWidth(190);
        // Limits a long title to two lines, so that it fits the fixed row height; the rest is
        // clipped.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        table->setCellWidget(row, 1, padded(title));
        table->setCellWidget(row, 2, DeskLists::borrowerCell(r.profile));
        const QString role = DeskTexts::role(r.profile);
        table->setCellWidget(row, 3, padded(DeskBadges::badge(role, DeskBadges::role(role))));
        table->setCellWidget(
            row, 4,
            padded(DeskLists::text(DeskTexts::day(r.requestDate), 12, QFont::Normal, AppColors::slateGrey)));
        table->setCellWidget(row, 5,
                             padded(DeskBadges::badge(DeskTexts::reservationStatusLabel(r.status).toUpper(),
                                                      DeskBadges::reservation(r.status))));
        table->setCellWidget(
            row, 6, padded(r.assignedCopy ? static_cast<QWidget *>(copyChip(*r.assignedCopy)) : dash()));
        // Tested apart from the assigned copy, so a row can show an expiry without a copy, or a
        // copy without an expiry.
        table->setCellWidget(row, 7,
                             padded(r.expiresAt ? DeskLists::text(DeskTexts::deadline(*r.expiresAt), 12,
                                                                  QFont::Normal, AppColors::slateGrey)
                                                : dash()));
        if (cancellable(r)) {
            auto *cancel = cancelButton();
            // The reservation is copied into the lambda, as the loop's reference leads into a list
            // that a new answer replaces.
            connect(cancel, &AppButton::clicked, this, [this, r] { emit cancelRequested(r); });
            table->setCellWidget(row, 8, padded(cancel));
        } else {
            table->setCellWidget(row, 8, padded(dash()));
        }
    }
    // For 5 reservations this is 64 * 5 + 2 = 322 pixels plus the header.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            64 * static_cast<int>(rows.size()) + 2);
    // At least the space given; sideways scrolling when the columns need more.
    table->setMinimumWidth(1180);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the table widen with the tab, while its minimum of 1180 makes it scroll sideways on
    // narrower ones.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(table);
    // Adds room for the horizontal scroll bar, which would otherwise cover part of the last row
    // with no way to scroll down to it.
    scroll->setMinimumHeight(table->minimumHeight() + scroll->horizontalScrollBar()->sizeHint().height());
    c->addWidget(scroll);
    return card;
}

// Shows a reservation as stacked lines for narrow tabs. Where the table fills gaps with a dash,
// the card leaves out the missing copy or expiry.
QWidget *CirculationReservationsTab::cardOf(const Reservation &r)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(DeskLists::text(cardLead(r), 13, QFont::Bold, AppColors::darkSlate));
    top->addStretch();
    top->addWidget(DeskBadges::badge(DeskTexts::reservationStatusLabel(r.status).toUpper(),
                                     DeskBadges::reservation(r.status)));
    v->addLayout(top);
    v->addWidget(DeskLists::text(r.bookTitle ? r.bookTitle->title : QStringLiteral("Title Unavailable"), 14,
                                 QFont::Bold, AppColors::darkSlate));
    v->addWidget(
        DeskLists::text(DeskLists::borrowerLine(r.profile), 12, QFont::Normal, AppColors::slateGrey));
    // The expiry is nested in this line, so on a card it appears only together with an assigned
    // copy.
    if (r.assignedCopy) {
        auto *copy = new QHBoxLayout;
        copy->addWidget(copyChip(QStringLiteral("Copy: ") + *r.assignedCopy));
        if (r.expiresAt) {
            auto *expires = DeskLists::text(QStringLiteral("Expires: ") + DeskTexts::deadline(*r.expiresAt),
                                            12, QFont::DemiBold, AppColors::deskAmber);
            expires->setMinimumWidth(0);
            copy->addWidget(expires, 1);
        } else {
            // Takes the place of the expiry label, so the copy chip keeps its width and stays at
            // the left.
            copy->addStretch();
        }
        v->addLayout(copy);
    }
    auto *last = new QHBoxLayout;
    last->addWidget(DeskLists::text(QStringLiteral("Requested: ") + DeskTexts::day(r.requestDate), 12,
                                    QFont::Normal, AppColors::slateGrey));
    last->addStretch();
    // Without the button, the line ends in the stretch and the request date stands alone at the
    // left.
    if (cancellable(r)) {
        auto *cancel = cancelButton();
        connect(cancel, &AppButton::clicked, this, [this, r] { emit cancelRequested(r); });
        last->addWidget(cancel);
    }
    v->addLayout(last);
    return card;
}
