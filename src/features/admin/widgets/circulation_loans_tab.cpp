/*
 * Shows one page of loans under a filter bar and reports clicks as signals, leaving the actual
 * changes to whoever is connected. The tab holds the last filter and the last loans answer, and
 * rebuild() turns those two into a loading, error, empty, table or card view. The constructor,
 * setFilter(), setLoans() and a resize across the table width all lead to rebuild(), which
 * replaces the whole list area instead of updating rows. Filter changes and page requests go out
 * as signals and show up here once the setters are called.
 */
#include "features/admin/widgets/circulation_loans_tab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/circulation_desk_parts.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using pagora::state::AsyncValue;

namespace {

// Returned without a parent, as with the other helpers here; the layout it is added to takes
// ownership.
QToolButton *incidentButton(const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(QIcon(MaterialIcons::pixmap(QStringLiteral("report_problem"), 18, AppColors::errorRed)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { background:%1; border-radius:8px; padding:4px; }")
                         .arg(AppColors::css(AppColors::errorFill)));
    return b;
}

AppButton *returnButton()
{
    auto *b = new AppButton(QStringLiteral("Return"), AppButton::Variant::outlined);
    b->setColors(Qt::transparent, AppColors::librarianAccent);
    b->setFixedHeight(34);
    return b;
}

AppButton *renewButton()
{
    auto *b = new AppButton(QStringLiteral("Renew"));
    b->setColors(AppColors::adminAccent, Qt::white);
    b->setFixedHeight(34);
    return b;
}

// Wraps a cell's content so that it keeps its own width at the left edge. A cell widget is
// stretched over the whole cell, so a chip or badge set directly would fill the column; here the
// trailing stretch takes the spare room.
QWidget *padded(QWidget *inner)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(8, 0, 8, 0);
    h->addWidget(inner);
    h->addStretch();
    return w;
}

// A loan without a due date reads "Unlimited" rather than an empty cell.
QString due(const Loan &l)
{
    return l.dueDate ? DeskTexts::day(*l.dueDate) : QStringLiteral("Unlimited");
}

} // namespace

// The index is the position in the list of choices given to DeskFilterBar in the constructor, so
// both must change together: 2 is "Returned Loans" and gives returned. Index 0, and an index
// outside the list such as the -1 of a combo box without a selection, gives no status, which means
// no status filter.
std::optional<LoanStatus> CirculationLoansTab::statusOfChoice(int index)
{
    switch (index) {
    case 1:
        return LoanStatus::active;
    case 2:
        return LoanStatus::returned;
    case 3:
        return LoanStatus::lost;
    default:
        return std::nullopt;
    }
}

// Reverse of statusOfChoice(), used to put the drop-down on the filter's status: no status gives
// 0, lost gives 3.
int CirculationLoansTab::choiceOf(std::optional<LoanStatus> status)
{
    if (!status)
        return 0;
    switch (*status) {
    case LoanStatus::returned:
        return 2;
    case LoanStatus::lost:
        return 3;
    case LoanStatus::active:
    // The drop-down has no entry for unknown, so it shares choice 1 with active and does not
    // survive a round trip through statusOfChoice(). Listing it here instead of using a default
    // lets the compiler warn when a new status is added.
    case LoanStatus::unknown:
        break;
    }
    return 1;
}

// The answer starts as loading, so the first rebuild() draws placeholder bars until setLoans()
// brings something else.
CirculationLoansTab::CirculationLoansTab(QWidget *parent)
    : QWidget(parent), m_loans(AsyncValue<LoansResult>::loading())
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    m_bar =
        new DeskFilterBar(QStringLiteral("Search by Accession No, Library ID, borrower name, or title..."),
                          QStringLiteral("Loan Status"),
                          {QStringLiteral("All Statuses"), QStringLiteral("Active Loans"),
                           QStringLiteral("Returned Loans"), QStringLiteral("Lost Copies")},
                          QStringLiteral("Refresh circulation loans"));
    v->addWidget(m_bar);
    // The list area gets a layout of its own, so rebuild() can swap it without touching the filter
    // bar above.
    m_listLayout = new QVBoxLayout;
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_listLayout);
    connect(m_bar, &DeskFilterBar::searchChanged, this, &CirculationLoansTab::searchChanged);
    // The bar knows only positions, so the index is translated to a status before it leaves the
    // tab.
    connect(m_bar, &DeskFilterBar::choiceSelected, this,
            [this](int index) { emit statusSelected(statusOfChoice(index)); });
    connect(m_bar, &DeskFilterBar::refreshRequested, this, &CirculationLoansTab::refreshRequested);
    m_bar->show(m_filter.searchQuery, choiceOf(m_filter.status));
    rebuild();
}

// Redraws even if the loans are unchanged, because the pagination bar is built from the filter's
// page and page size. Until setLoans() is called, the rows drawn are still those of the stored
// answer.
void CirculationLoansTab::setFilter(const LoanFilter &filter)
{
    m_filter = filter;
    m_bar->show(filter.searchQuery, choiceOf(filter.status));
    rebuild();
}

void CirculationLoansTab::setLoans(const AsyncValue<LoansResult> &loans)
{
    // Has to be worked out before the assignment below; afterwards both sides would be the same
    // answer.
    const bool redraw = DeskLists::changesDrawn(m_loans, loans);
    // Stored even when nothing is redrawn, so that a later rebuild() from a resize or a new filter
    // works on the newest answer.
    m_loans = loans;
    if (!redraw)
        return;
    rebuild();
}

// Rebuilds only when the width crosses the limit, since building the rows on each resize step
// would be costly. Going from 899 to 900 switches to the table, while 900 to 1200 changes nothing
// here.
void CirculationLoansTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool table = event->size().width() >= tableWidth;
    if (table != m_table) {
        m_table = table;
        rebuild();
    }
}

// Sets m_state and m_list together, so listState() describes the widget that listArea() returns.
void CirculationLoansTab::rebuild()
{
    // Null on the first call, which comes from the constructor.
    if (m_list) {
        m_listLayout->removeWidget(m_list);
        m_list->hide();
        // Deletion waits for the event loop because this call may come from a click inside the old
        // area, such as Retry or a page button, whose signal is still being delivered. Hiding it
        // first keeps the old list from showing over the new one in the meantime.
        m_list->deleteLater();
    }
    QWidget *area = nullptr;
    // The callbacks fill the local variable by reference, and the result is used right after the
    // call. A new branch must set both the state and the area, or a null widget would reach the
    // layout.
    m_loans.when(
        [&](const LoansResult &page) {
            // Pages count from 0. With 40 loans left, a page size of 20 and page 2 showing, the
            // last page is 39 / 20 = 1. The test for a page above 0 keeps the first page from
            // requesting itself again, and qMax guards the division against a page size of 0.
            if (page.loans.isEmpty() && page.count > 0 && m_filter.page > 0) {
                // Past the end (rows went meanwhile): go to the last page that has rows.
                const int last = (page.count - 1) / qMax(1, m_filter.pageSize);
                // Queued so that the signal goes out after this rebuild has finished; a listener
                // that answers with setFilter() would otherwise enter rebuild() again before
                // m_list is set. With the tab as context, the call is dropped if the tab is
                // destroyed first.
                QMetaObject::invokeMethod(
                    this, [this, last] { emit pageRequested(last); }, Qt::QueuedConnection);
            }
            // Also reached after the jump above was queued, so the empty view stands in until the
            // other page arrives. It has no pagination bar.
            if (page.loans.isEmpty()) {
                m_state = QStringLiteral("empty");
                area = DeskLists::empty(QStringLiteral("swap_horiz"), QStringLiteral("No loans found"),
                                        QStringLiteral("No loans match the current search or status filter."),
                                        [this] { emit resetRequested(); });
                return;
            }
            area = new QWidget;
            auto *v = new QVBoxLayout(area);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(10);
            m_state = m_table ? QStringLiteral("table") : QStringLiteral("cards");
            if (m_table)
                v->addWidget(tableOf(page.loans));
            else
                for (const Loan &l : page.loans)
                    v->addWidget(cardOf(l));
            // The count is the number of all matches, not of the rows on this page.
            auto *bar = new PaginationBar(m_filter.page, m_filter.pageSize, page.count);
            connect(bar, &PaginationBar::pageRequested, this, &CirculationLoansTab::pageRequested);
            v->addWidget(bar);
        },
        [&](const QString &text, std::exception_ptr) {
            m_state = QStringLiteral("error");
            area = DeskLists::error(QStringLiteral("loans"), text, [this] { emit retryRequested(); });
        },
        [&] {
            m_state = QStringLiteral("loading");
            area = DeskLists::loading();
        });
    m_list = area;
    m_listLayout->addWidget(area);
}

// Builds the table at its full height, so that it does not scroll vertically by itself; its scroll
// area serves sideways movement only. The cells hold widgets instead of table items.
QWidget *CirculationLoansTab::tableOf(const QList<Loan> &loans)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(1, 1, 1, 1);
    auto *table = new QTableWidget(static_cast<int>(loans.size()), 8);
    table->setHorizontalHeaderLabels({QStringLiteral("ACCESSION"), QStringLiteral("BOOK TITLE"),
                                      QStringLiteral("BORROWER"), QStringLiteral("ROLE"),
                                      QStringLiteral("ISSUE DATE"), QStringLiteral("DUE DATE"),
                                      QStringLiteral("STATUS"), QStringLiteral("ACTIONS")});
    table->verticalHeader()->hide();
    // The minimum height below multiplies the rows by this same 64, so the two have to stay equal.
    table->verticalHeader()->setDefaultSectionSize(64);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setMinimumSectionSize(100);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must follow the call that sets Stretch for the whole header, which would overwrite this
    // column's mode. The actions column then stays as wide as its contents ask.
    table->horizontalHeader()->setSectionResizeMode(7, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral(
            "QHeaderView::section { background:%1; color:%2; border:none; padding:8px; font-weight:600; }")
            .arg(AppColors::css(AppColors::subtleFill), AppColors::css(AppColors::slateGrey)));
    for (int row = 0; row < loans.size(); ++row) {
        const Loan &l = loans[row];
        table->setCellWidget(
            row, 0, padded(DeskLists::chip(l.accessionNumber, AppColors::darkSlate, AppColors::subtleFill)));
        auto *title =
            DeskLists::text(l.bookTitle ? l.bookTitle->title : QStringLiteral("Title Details Unavailable"),
                            13, QFont::Normal, AppColors::darkSlate);
        title->setWordWrap(true);
        title->setMaximumWidth(200);
        // Room for two wrapped lines: a line spacing of 17 gives 17 * 2 + 2 = 36 pixels, well
        // inside the 64 pixel row. Longer titles are cut off.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        table->setCellWidget(row, 1, padded(title));
        table->setCellWidget(row, 2, DeskLists::borrowerCell(l.profile));
        const QString role = DeskTexts::role(l.profile);
        table->setCellWidget(row, 3, padded(DeskBadges::badge(role, DeskBadges::role(role))));
        table->setCellWidget(
            row, 4,
            padded(DeskLists::text(DeskTexts::day(l.issueDate), 12, QFont::Normal, AppColors::slateGrey)));
        table->setCellWidget(row, 5,
                             padded(DeskLists::text(due(l), 12, QFont::Normal, AppColors::slateGrey)));
        table->setCellWidget(row, 6,
                             padded(DeskBadges::badge(DeskTexts::loanStatusLabel(l.status).toUpper(),
                                                      DeskBadges::loan(l.status))));
        auto *actions = new QWidget;
        auto *a = new QHBoxLayout(actions);
        a->setContentsMargins(4, 0, 4, 0);
        // Return, renew and incident are offered for active loans only; the others, unknown
        // included, get a dash. cardOf() applies the same test, so keep the two alike.
        if (l.status == LoanStatus::active) {
            auto *ret = returnButton();
            auto *renew = renewButton();
            auto *incident = incidentButton(QStringLiteral("Report Lost or Damaged"));
            // The lambdas capture the loan by value. The reference points into the stored page,
            // which a later setLoans() replaces while these buttons may still exist.
            connect(ret, &AppButton::clicked, this, [this, l] { emit returnRequested(l); });
            connect(renew, &AppButton::clicked, this, [this, l] { emit renewRequested(l); });
            connect(incident, &QToolButton::clicked, this, [this, l] { emit incidentRequested(l); });
            a->addWidget(ret);
            a->addWidget(renew);
            a->addWidget(incident);
        } else {
            a->addWidget(DeskLists::text(QStringLiteral("\u2014"), 13, QFont::Normal, AppColors::slateGrey));
        }
        a->addStretch();
        table->setCellWidget(row, 7, actions);
    }
    // Header, rows and 2 spare pixels: 20 loans ask for 64 * 20 + 2 = 1282 pixels plus the header.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            64 * static_cast<int>(loans.size()) + 2);
    // At least the space given; sideways scrolling when the columns need more.
    table->setMinimumWidth(1040);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The table fills a wider viewport but does not shrink below its minimum. A tab 950 pixels
    // wide already uses the table, which then stays at 1040 and scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(table);
    // The height of the sideways scroll bar is added because it takes its room from the viewport,
    // and with the vertical bar off the last row could not be scrolled into view.
    scroll->setMinimumHeight(table->minimumHeight() + scroll->horizontalScrollBar()->sizeHint().height());
    c->addWidget(scroll);
    return card;
}

// The narrow counterpart of a table row, with the same data and the same signals. The role is the
// one column without a place of its own here.
QWidget *CirculationLoansTab::cardOf(const Loan &l)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(DeskLists::chip(l.accessionNumber, AppColors::darkSlate, AppColors::subtleFill));
    top->addStretch();
    top->addWidget(
        DeskBadges::badge(DeskTexts::loanStatusLabel(l.status).toUpper(), DeskBadges::loan(l.status)));
    v->addLayout(top);
    v->addWidget(
        DeskLists::text(l.bookTitle ? l.bookTitle->title : QStringLiteral("Title Details Unavailable"), 14,
                        QFont::Bold, AppColors::darkSlate));
    v->addWidget(
        DeskLists::text(DeskLists::borrowerLine(l.profile), 12, QFont::Normal, AppColors::slateGrey));
    auto *dates = new QHBoxLayout;
    dates->addWidget(DeskLists::text(QStringLiteral("Issued: ") + DeskTexts::day(l.issueDate), 12,
                                     QFont::Normal, AppColors::slateGrey));
    dates->addStretch();
    dates->addWidget(
        DeskLists::text(QStringLiteral("Due: ") + due(l), 12, QFont::DemiBold, AppColors::darkSlate));
    v->addLayout(dates);
    if (l.status == LoanStatus::active) {
        auto *actions = new QHBoxLayout;
        auto *ret = returnButton();
        auto *renew = renewButton();
        auto *incident = incidentButton(QStringLiteral("Report Incident"));
        connect(ret, &AppButton::clicked, this, [this, l] { emit returnRequested(l); });
        connect(renew, &AppButton::clicked, this, [this, l] { emit renewRequested(l); });
        connect(incident, &QToolButton::clicked, this, [this, l] { emit incidentRequested(l); });
        // Equal stretch makes Return and Renew share the width, while the incident button keeps
        // its own size.
        actions->addWidget(ret, 1);
        actions->addWidget(renew, 1);
        actions->addWidget(incident);
        v->addLayout(actions);
    }
    return card;
}
