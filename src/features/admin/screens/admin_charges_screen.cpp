/*
 * Builds the charges ledger page: a header, three metric cards, a filter bar, and a list drawn as
 * a table or as cards depending on the width. Charges and summary arrive as async values, are
 * stored, and cause their section to be built anew; the filter setter only adjusts the controls.
 * The page neither filters nor settles anything itself: user actions leave as signals, and the
 * results come back through the setters. An event filter on the scrolled content turns width
 * changes into a new arrangement, which the rebuild functions read. The formatting functions at
 * the top give table and cards the same wording.
 */
#include "features/admin/screens/admin_charges_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"
#include "features/admin/models/clearance_models.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Pinned to one locale so that month names and AM/PM stay English whatever language the system
// uses.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Runs `action` when the watched widget is clicked.
class ClickFilter : public QObject {
public:
    // The target becomes the parent, so the filter dies with the widget it watches. Callers can
    // therefore create one with new and drop the pointer.
    ClickFilter(QWidget *target, std::function<void()> action) : QObject(target), m_action(std::move(action))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The event type is tested first because the cast to QMouseEvent is valid only for mouse
        // events; the short-circuit keeps other events away from it.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_action();
        // False lets the event go on to the widget, so its normal mouse handling is not cut off by
        // the filter.
        return false;
    }

private:
    std::function<void()> m_action;
};

// The red pair of colours belongs to unpaid alone; every other status takes the settled pair, and
// only the text tells them apart.
QWidget *badgeOf(ChargeStatus status)
{
    const bool due = status == ChargeStatus::unpaid;
    auto *label = makeLabel(ChargeTexts::badge(status), AppTheme::inter(11, QFont::Bold, 0.4),
                            due ? AppColors::dueRed : AppColors::settledGreen);
    label->setStyleSheet(QStringLiteral("background:%1; border-radius:8px; padding:3px 8px;")
                             .arg(AppColors::css(due ? AppColors::errorFill : AppColors::settledFill)));
    // A horizontal policy of Maximum stops the layout from widening the label beyond its size
    // hint, so the coloured background hugs the text.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// Makes the plain labels used in cells and cards. With text interaction off, a QLabel ignores
// mouse events and Qt passes them up to the parent, where a ClickFilter can see them. Selectable
// text would keep the click for itself, and clicking on the words would then open nothing.
QLabel *line(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    auto *l = makeLabel(text, AppTheme::inter(size, weight), color);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// Stacks a main line and an optional smaller one. The stretches above and below keep the text
// centred vertically, so a cell without a second line shows its single line in the middle and not
// at the top.
QWidget *twoLines(const QString &first, const std::optional<QString> &second, bool boldFirst = true)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(8, 0, 8, 0);
    v->setSpacing(2);
    v->addStretch();
    auto *top = line(first, 13, boldFirst ? QFont::DemiBold : QFont::Normal, AppColors::darkSlate);
    top->setMinimumWidth(0);
    v->addWidget(top);
    if (second)
        v->addWidget(line(*second, 11, QFont::Normal, AppColors::slateGrey));
    v->addStretch();
    return w;
}

} // namespace

QString ChargeTexts::amount(double value)
{
    return formatRupees(value);
}

QString ChargeTexts::badge(ChargeStatus status)
{
    // There is no default label, so compilers that check switches over enums can report a status
    // added later. The return after the switch serves unknown and also any value outside the
    // enumerators.
    switch (status) {
    case ChargeStatus::unpaid:
        return QStringLiteral("UNPAID");
    case ChargeStatus::paid:
        return QStringLiteral("PAID / SETTLED");
    case ChargeStatus::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

QString ChargeTexts::libraryId(const ChargeItem &c)
{
    // Upper case is applied for display only; the item keeps its own spelling. The dash replaces a
    // missing ID, whereas an ID that is present but empty stays empty.
    return c.userLibraryId ? c.userLibraryId->toUpper() : QStringLiteral("\u2014");
}

QString ChargeTexts::role(const ChargeItem &c)
{
    return c.userRole.value_or(QStringLiteral("STUDENT"));
}

QString ChargeTexts::dateShort(const QDateTime &date)
{
    // A single d prints the day without a leading zero, so the fifth of a month reads 5 and not
    // 05. An invalid date gives an empty string.
    return english.toString(date, QStringLiteral("MMM d, yyyy"));
}

QString ChargeTexts::dateLong(const QDateTime &date)
{
    // AP switches the hours to the twelve-hour clock: 14:05 is shown as 2:05 PM.
    return english.toString(date, QStringLiteral("MMMM d, yyyy \u2022 h:mm AP"));
}

QString ChargeTexts::dateWithTime(const QDateTime &date)
{
    return english.toString(date, QStringLiteral("MMM d, yyyy \u2022 h:mm AP"));
}

// Chooses the layout from the width left inside the page padding. The filter test also takes off
// the card's own padding on both sides, because its controls share only what remains. Limits are
// inclusive: at 899 the third test still fails, at 900 it passes. The values fill Arrangement by
// position, so their order must follow the order of its members.
AdminChargesScreen::Arrangement AdminChargesScreen::arrangementFor(int contentWidth)
{
    return {contentWidth >= 700, contentWidth - 2 * filterPadding >= 750, contentWidth >= 900};
}

// Adds a plain s for every count except one: 0 gives "0 unpaid charges", 1 gives "1 unpaid
// charge". A noun with an irregular plural would need different handling.
QString AdminChargesScreen::subtitleCount(int count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

AdminChargesScreen::AdminChargesScreen(QWidget *parent) : QWidget(parent)
{
    // Lets the page itself take keyboard focus by click or Tab, without which F5 would reach
    // keyPressEvent only through a focused child that ignores the key.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so a narrow window is met by rearranging the
    // sections and not by scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    m_content = new QWidget;
    // The content is watched, and not the page, because its width already excludes the vertical
    // scroll bar. The sections must fit into exactly that width.
    m_content->installEventFilter(this);
    scroll->setWidget(m_content);
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    page->setSpacing(0);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconView(QStringLiteral("payments"), 28, AppColors::dueRed), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        line(QStringLiteral("Charges & Penalties Ledger"), 22, QFont::Bold, AppColors::darkSlate));
    auto *subtitle = makeLabel(
        QStringLiteral("Track lost and damaged physical book charges, assessments, and desk settlements."),
        AppTheme::inter(13), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setColors(Qt::transparent, AppColors::settledGreen);
    m_add = new AppButton(QStringLiteral("Add Charge"));
    m_add->setIconName(QStringLiteral("add_card"));
    m_add->setColors(AppColors::dueRed, Qt::white);
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    header->addWidget(m_add, 0, Qt::AlignTop);
    page->addLayout(header);
    page->addSpacing(20);
    connect(m_refresh, &AppButton::clicked, this, &AdminChargesScreen::refreshRequested);
    connect(m_add, &AppButton::clicked, this, &AdminChargesScreen::addChargeRequested);

    m_metrics = new QWidget;
    // A QBoxLayout is used here because its direction can be switched later, so the same layout
    // serves as a row and as a column.
    m_metricsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_metrics);
    m_metricsLayout->setContentsMargins(0, 0, 0, 0);
    m_metricsLayout->setSpacing(10);
    page->addWidget(m_metrics);
    page->addSpacing(24);

    // Filter bar.
    auto *filterPanel = new RoundedPanel;
    filterPanel->setBorder(AppColors::hairline, 1);
    m_filterCard = filterPanel;
    auto *grid = new QGridLayout(filterPanel);
    grid->setContentsMargins(filterPadding, filterPadding, filterPadding, filterPadding);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search by borrower, Library ID, or accession..."));
    m_search->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                        QLineEdit::LeadingPosition);
    // A child of the search field that belongs to no layout, so nothing positions it
    // automatically; eventFilter moves it to the right edge whenever the content is resized.
    m_clear = new QToolButton(m_search);
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setAutoRaise(true);
    m_clear->hide();
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_settingFilter)
            emit searchChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        emit searchChanged(QString());
    });
    m_status = new QComboBox;
    // The positions matter: 0 is all, 1 is unpaid and 2 is paid. The handler below and setFilter
    // both rely on these numbers, so a new or moved entry must be changed in all three places.
    m_status->addItem(QStringLiteral("All Statuses"));
    m_status->addItem(QStringLiteral("Unpaid Only"));
    m_status->addItem(QStringLiteral("Paid / Settled"));
    m_status->setItemData(1, AppColors::dueRed, Qt::ForegroundRole);
    m_status->setItemData(2, AppColors::settledGreen, Qt::ForegroundRole);
    m_status->setToolTip(QStringLiteral("Status"));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so when
    // setFilter updates the box no selection is sent back. An empty optional means no restriction
    // by status.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        emit statusSelected(index == 1   ? std::optional<ChargeStatus>(ChargeStatus::unpaid)
                            : index == 2 ? std::optional<ChargeStatus>(ChargeStatus::paid)
                                         : std::nullopt);
    });
    m_type = new QComboBox;
    // The second text of each pair is stored as item data and is what gets emitted, so labels can
    // be reworded freely. ALL exists only inside the box: it leaves as an empty optional, and
    // setFilter turns an empty optional back into it. It has to stay first, because setFilter
    // falls back to index 0.
    const std::pair<const char *, const char *> types[] = {{"All Types", "ALL"},
                                                           {"Lost Books", "LOST"},
                                                           {"Damaged Copies", "DAMAGE"},
                                                           {"Institutional / Other", "MANUAL"}};
    for (const auto &[label, value] : types)
        m_type->addItem(QLatin1String(label), QLatin1String(value));
    m_type->setToolTip(QStringLiteral("Charge Type"));
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const QString value = m_type->itemData(index).toString();
        emit typeSelected(value == QLatin1String("ALL") ? std::nullopt : std::optional<QString>(value));
    });
    page->addWidget(filterPanel);
    page->addSpacing(16);

    m_listLayout = new QVBoxLayout;
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_listLayout);
    page->addStretch();

    // Both values are set to loading before the first rebuild, so the page shows placeholders
    // until the setters deliver something.
    m_charges = pagora::state::AsyncValue<QList<ChargeItem>>::loading();
    m_summary = pagora::state::AsyncValue<ChargesSummary>::loading();
    // Starts from the narrow arrangement because no real width is known yet. The first resize
    // compares the true width with this and rebuilds if needed. It has to be set before the three
    // calls below, which read it directly or through the list they build.
    m_arrangement = arrangementFor(0);
    applyArrangement();
    rebuildMetrics();
    rebuildList();
}

bool AdminChargesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        // The content widget's width includes the page margins, which arrangementFor does not
        // expect, so both sides are taken off here.
        const int width = m_content->width() - 2 * pagePadding;
        const Arrangement next = arrangementFor(width);
        // Work is done only when a limit is crossed. Dragging from 980 to 950 changes none of the
        // tests, so no widgets are thrown away while the user resizes the window.
        if (!(next == m_arrangement)) {
            const bool tableChanged = next.table != m_arrangement.table;
            const bool metricsChanged = next.metricsInRow != m_arrangement.metricsInRow;
            // Stored before the calls that follow, since applyArrangement and rebuildList read the
            // member; with the old value they would build the previous layout again.
            m_arrangement = next;
            applyArrangement();
            if (metricsChanged)
                rebuildMetrics();
            if (tableChanged)
                rebuildList();
        }
        // Leaves 4 pixels to the right edge and centres vertically, using the field's size at that
        // moment. In a field of 300 by 30, a button of 20 by 20 lands at x = 300 - 20 - 4 = 276
        // and y = (30 - 20) / 2 = 5.
        m_clear->move(m_search->width() - m_clear->sizeHint().width() - 4,
                      (m_search->height() - m_clear->sizeHint().height()) / 2);
    }
    // The resize is only observed, not consumed, so the content widget still receives it and its
    // layout can do its work.
    return QWidget::eventFilter(watched, event);
}

void AdminChargesScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        emit refreshRequested();
        // Returning here marks F5 as handled. Other keys go to the base class, which ignores what
        // it doesn't use and so leaves them to the parent widgets.
        return;
    }
    QWidget::keyPressEvent(event);
}

// Moves the existing filter controls to their new grid cells without creating them anew, so typed
// text and selected entries survive a change of width.
void AdminChargesScreen::applyArrangement()
{
    // The cast holds because the constructor gives the card a QGridLayout; another layout type
    // there would make this invalid.
    auto *grid = static_cast<QGridLayout *>(m_filterCard->layout());
    // Removing a widget from a layout does not delete it: it remains a child of the card. On the
    // first call from the constructor the grid is still empty and these calls do nothing.
    grid->removeWidget(m_search);
    grid->removeWidget(m_status);
    grid->removeWidget(m_type);
    // Column stretch belongs to the grid and outlasts the widgets. Without the reset, going from
    // one row to two would leave the third column with its factor of 2, and an empty strip would
    // stay at the right.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 0);
    if (m_arrangement.filtersInRow) {
        grid->setHorizontalSpacing(12);
        grid->addWidget(m_search, 0, 0);
        grid->addWidget(m_status, 0, 1);
        grid->addWidget(m_type, 0, 2);
        // The factors 3, 2 and 2 share the width in sevenths, so of 700 free pixels the search
        // field gets about 300 and each box about 200.
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 2);
    } else {
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(10);
        // Spans both columns, so the search field fills the first row while the two boxes share
        // the second one equally.
        grid->addWidget(m_search, 0, 0, 1, 2);
        grid->addWidget(m_status, 1, 0);
        grid->addWidget(m_type, 1, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    m_metricsLayout->setDirection(m_arrangement.metricsInRow ? QBoxLayout::LeftToRight
                                                             : QBoxLayout::TopToBottom);
}

// Brings the controls in line with a filter decided elsewhere. Of the search query only its
// emptiness is used, to show or hide the clear button; the text in the field is left as it is.
void AdminChargesScreen::setFilter(const ChargeFilter &filter)
{
    m_filter = filter;
    m_settingFilter = true;
    m_status->setCurrentIndex(!filter.status ? 0 : *filter.status == ChargeStatus::paid ? 2 : 1);
    // The lookup goes by the stored data and not by the label. findData returns -1 for a value the
    // box doesn't hold, and the next line then selects the first entry, All Types.
    const int type = m_type->findData(filter.typeFilter.value_or(QStringLiteral("ALL")));
    m_type->setCurrentIndex(type < 0 ? 0 : type);
    m_settingFilter = false;
    m_clear->setVisible(!filter.searchQuery.isEmpty());
}

void AdminChargesScreen::setCharges(const pagora::state::AsyncValue<QList<ChargeItem>> &charges)
{
    m_charges = charges;
    rebuildList();
}

void AdminChargesScreen::setSummary(const pagora::state::AsyncValue<ChargesSummary> &summary)
{
    m_summary = summary;
    rebuildMetrics();
}

void AdminChargesScreen::rebuildMetrics()
{
    // takeAt hands over the layout item but not the widget in it, so both are deleted. The loop
    // ends when the layout is empty and takeAt returns null. Deleting at once suits these panels,
    // as they hold no buttons whose signal could still be running.
    while (QLayoutItem *item = m_metricsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Filled again only in the data case, so while loading or after an error the list of texts is
    // empty and never shows outdated figures.
    m_metricTexts.clear();
    m_summary.when(
        [&](const ChargesSummary &s) {
            struct Card {
                QString label, value, subtitle, icon;
                QColor colour;
            };
            const Card cards[] = {
                {QStringLiteral("Outstanding Dues"), ChargeTexts::amount(s.unpaidAmount),
                 subtitleCount(s.unpaidCount, QStringLiteral("unpaid charge")),
                 QStringLiteral("pending_actions"), AppColors::dueRed},
                {QStringLiteral("Settled Payments"), ChargeTexts::amount(s.paidAmount),
                 subtitleCount(s.paidCount, QStringLiteral("resolved record")),
                 QStringLiteral("check_circle"), AppColors::settledGreen},
                {QStringLiteral("Total Recorded Charges"), QString::number(s.totalCount),
                 QStringLiteral("Lifetime incident ledger"), QStringLiteral("receipt"),
                 AppColors::totalsBlue},
            };
            // Each card is added with the same stretch, so the three share the row evenly, and its
            // texts are recorded in the same order as the cards appear.
            for (const Card &c : cards) {
                auto *panel = new RoundedPanel;
                panel->setBorder(AppColors::hairline, 1);
                auto *h = new QHBoxLayout(panel);
                h->setContentsMargins(16, 14, 16, 14);
                auto *icon = new IconView(c.icon, 22, c.colour);
                icon->setBackdrop(AppColors::withOpacity(c.colour, 0.12), 10, 40);
                h->addWidget(icon, 0, Qt::AlignTop);
                auto *v = new QVBoxLayout;
                v->setSpacing(2);
                v->addWidget(line(c.value, 22, QFont::Bold, AppColors::darkSlate));
                v->addWidget(line(c.label, 13, QFont::DemiBold, AppColors::darkSlate));
                v->addWidget(line(c.subtitle, 12, QFont::Normal, AppColors::slateGrey));
                h->addLayout(v, 1);
                m_metricsLayout->addWidget(panel, 1);
                m_metricTexts.append({c.label, c.value, c.subtitle});
            }
        },
        [&](const QString &, std::exception_ptr) {},
        [&] {
            // As many placeholders as there will be cards, so the row keeps its division when the
            // figures arrive.
            for (int i = 0; i < 3; ++i)
                m_metricsLayout->addWidget(new SkeletonBox(std::nullopt, 80, 14), 1);
        });
}

// Replaces the whole list area with a new widget instead of updating rows. It runs for new data
// and also when a resize switches between table and cards, and m_listState records which form was
// built.
void AdminChargesScreen::rebuildList()
{
    if (m_list) {
        m_listLayout->removeWidget(m_list);
        // Deletion is postponed because the rebuild may have been started by a click on Retry or
        // Settle inside this very area. Deleting at once would destroy the button while its signal
        // is still being delivered.
        m_list->deleteLater();
        m_list = nullptr;
    }
    auto *area = new QWidget;
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_charges.when(
        [&](const QList<ChargeItem> &items) {
            if (items.isEmpty()) {
                m_listState = QStringLiteral("empty");
                auto *card = new RoundedPanel;
                card->setBorder(AppColors::hairline, 1);
                auto *c = new QVBoxLayout(card);
                c->setContentsMargins(24, 32, 24, 32);
                c->addWidget(new IconView(QStringLiteral("receipt_long"), 40, AppColors::slateGrey), 0,
                             Qt::AlignHCenter);
                c->addWidget(line(QStringLiteral("No charge records found"), 16, QFont::DemiBold,
                                  AppColors::darkSlate),
                             0, Qt::AlignHCenter);
                c->addWidget(
                    line(QStringLiteral("No recorded incidents match the search query or active filters."),
                         13, QFont::Normal, AppColors::slateGrey),
                    0, Qt::AlignHCenter);
                v->addWidget(card);
            } else if (m_arrangement.table) {
                m_listState = QStringLiteral("table");
                v->addWidget(tableOf(items));
            } else {
                m_listState = QStringLiteral("cards");
                v->setSpacing(10);
                for (const ChargeItem &item : items)
                    v->addWidget(cardOf(item));
            }
        },
        [&](const QString &text, std::exception_ptr) {
            m_listState = QStringLiteral("error");
            auto *card = new RoundedPanel;
            card->setFill(AppColors::errorFill);
            card->setBorder(AppColors::errorBorder, 1);
            auto *c = new QHBoxLayout(card);
            c->setContentsMargins(16, 16, 16, 16);
            c->addWidget(new IconView(QStringLiteral("error_outline"), 24, AppColors::dueRed));
            auto *message = makeLabel(
                QStringLiteral("Failed to load charges: ") + pagora::stripExceptionPrefix(text),
                AppTheme::inter(13), AppColors::dueRed, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true);
            c->addWidget(message, 1);
            auto *retry = new AppButton(QStringLiteral("Retry"), AppButton::Variant::outlined);
            retry->setColors(Qt::transparent, AppColors::dueRed);
            // Retry sends the same signal as the header button and F5, so a listener needs a
            // single path for loading again.
            connect(retry, &AppButton::clicked, this, &AdminChargesScreen::refreshRequested);
            c->addWidget(retry);
            v->addWidget(card);
        },
        [&] {
            m_listState = QStringLiteral("loading");
            for (int i = 0; i < 4; ++i) {
                v->addSpacing(6);
                v->addWidget(new SkeletonBox(std::nullopt, 64, 12));
                v->addSpacing(6);
            }
        });
    m_list = area;
    m_listLayout->addWidget(area);
}

// Builds the wide form of the list. Cells are filled with widgets and no table items are created;
// the table takes ownership of the widgets. It has no scrolling of its own: its height is fixed to
// hold every row, and the page around it scrolls.
QWidget *AdminChargesScreen::tableOf(const QList<ChargeItem> &items)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *c = new QVBoxLayout(card);
    // A margin of one pixel keeps the table from covering the panel's border, which is one wide.
    c->setContentsMargins(1, 1, 1, 1);
    auto *table = new QTableWidget(static_cast<int>(items.size()), 7);
    table->setHorizontalHeaderLabels({QStringLiteral("BORROWER"), QStringLiteral("INCIDENT / REASON"),
                                      QStringLiteral("BOOK & ACCESSION"), QStringLiteral("AMOUNT"),
                                      QStringLiteral("STATUS"), QStringLiteral("DATE"),
                                      QStringLiteral("ACTIONS")});
    table->verticalHeader()->hide();
    // This row height is used again in the fixed height at the end of the function, so the two
    // numbers have to change together.
    table->verticalHeader()->setDefaultSectionSize(64);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Seven columns at this minimum need 770 pixels; above that, the stretch mode divides the
    // width evenly.
    table->horizontalHeader()->setMinimumSectionSize(110);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setStyleSheet(QStringLiteral("QTableWidget::item { border-bottom: 1px solid %1; }")
                             .arg(AppColors::css(AppColors::divider)));
    for (int row = 0; row < items.size(); ++row) {
        const ChargeItem &item = items[row];
        table->setCellWidget(row, 0,
                             twoLines(item.userFullName.value_or(QStringLiteral("Patron")),
                                      QStringLiteral("ID: ") + ChargeTexts::libraryId(item) +
                                          QStringLiteral(" \u2022 ") + ChargeTexts::role(item)));
        // Empty notes are treated like missing ones, because twoLines would otherwise reserve a
        // blank second line and push the reason off centre.
        const std::optional<QString> notes =
            item.adminNotes && !item.adminNotes->isEmpty() ? item.adminNotes : std::nullopt;
        table->setCellWidget(row, 1, twoLines(item.reason, notes, false));
        // Three steps: the title if there is one, a general book text if only an accession number
        // is known, and the fee text if neither is present.
        const QString book = item.bookTitle.value_or(item.accessionNumber ? QStringLiteral("Library Book")
                                                                          : QStringLiteral("Non-Book Fee"));
        table->setCellWidget(row, 2,
                             twoLines(book,
                                      item.accessionNumber ? std::optional<QString>(QStringLiteral("Acc: ") +
                                                                                    *item.accessionNumber)
                                                           : std::nullopt,
                                      false));
        auto *amount =
            line(ChargeTexts::amount(item.amount), 13, QFont::Bold,
                 item.status == ChargeStatus::unpaid ? AppColors::dueRed : AppColors::settledGreen);
        amount->setContentsMargins(8, 0, 8, 0);
        table->setCellWidget(row, 3, amount);
        // A cell widget is stretched to fill its cell. The wrapper takes that stretching, and the
        // trailing stretch in its layout lets the badge keep its own width at the left.
        auto *badgeCell = new QWidget;
        auto *b = new QHBoxLayout(badgeCell);
        b->setContentsMargins(8, 0, 8, 0);
        b->addWidget(badgeOf(item.status));
        b->addStretch();
        table->setCellWidget(row, 4, badgeCell);
        auto *date = line(ChargeTexts::dateShort(item.date), 12, QFont::Normal, AppColors::slateGrey);
        date->setContentsMargins(8, 0, 8, 0);
        table->setCellWidget(row, 5, date);
        auto *actions = new QWidget;
        auto *a = new QHBoxLayout(actions);
        a->setContentsMargins(4, 0, 4, 0);
        auto *view = new QToolButton;
        view->setIcon(QIcon(MaterialIcons::pixmap(QStringLiteral("visibility"), 18, AppColors::slateGrey)));
        view->setToolTip(QStringLiteral("View Details"));
        view->setAutoRaise(true);
        // The item is captured by value. The list belongs to the caller and may be replaced while
        // the table is still on screen, so a captured reference could outlive what it points to.
        connect(view, &QToolButton::clicked, this, [this, item] { emit detailsRequested(item); });
        a->addWidget(view);
        // Only an unpaid charge can be settled from here; in other rows a plain text takes the
        // button's place.
        if (item.status == ChargeStatus::unpaid) {
            auto *settle = new AppButton(QStringLiteral("Settle"));
            settle->setIconName(QStringLiteral("check"));
            settle->setColors(AppColors::settledGreen, Qt::white);
            connect(settle, &AppButton::clicked, this, [this, item] { emit settleRequested(item); });
            a->addWidget(settle);
        } else {
            a->addWidget(line(QStringLiteral("Settled"), 12, QFont::DemiBold, AppColors::settledGreen));
        }
        a->addStretch();
        table->setCellWidget(row, 6, actions);
        // Stops before column 6, so the actions cell has no filter: a click that misses its
        // buttons by a few pixels doesn't open the details.
        for (int col = 0; col < 6; ++col)
            new ClickFilter(table->cellWidget(row, col), [this, item] { emit detailsRequested(item); });
    }
    // Header plus rows plus 2 pixels: with a header of 30 and three rows, 30 + 64 * 3 + 2 = 224.
    // With the vertical scroll bar off, a smaller value would leave the last rows out of reach.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                          64 * static_cast<int>(items.size()) + 2);
    c->addWidget(table);
    return card;
}

// Builds the narrow form of one charge, with the same signals as a table row. Optional parts are
// left out altogether, so a charge without accession number or notes gives a shorter card.
QWidget *AdminChargesScreen::cardOf(const ChargeItem &item)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(6);
    auto *top = new QHBoxLayout;
    // The stretch gives the name all spare width, which pushes the badge to the right edge.
    top->addWidget(
        line(item.userFullName.value_or(QStringLiteral("Patron")), 14, QFont::DemiBold, AppColors::darkSlate),
        1);
    top->addWidget(badgeOf(item.status));
    v->addLayout(top);
    v->addWidget(line(QStringLiteral("ID: ") + ChargeTexts::libraryId(item) +
                          QStringLiteral(" \u2022 Role: ") + ChargeTexts::role(item),
                      12, QFont::Normal, AppColors::slateGrey));
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::css(AppColors::divider)));
    v->addWidget(rule);
    auto *middle = new QHBoxLayout;
    auto *reason = new QVBoxLayout;
    reason->addWidget(line(item.reason, 13, QFont::Medium, AppColors::darkSlate));
    if (item.accessionNumber)
        reason->addWidget(
            line(QStringLiteral("Acc: ") + *item.accessionNumber, 12, QFont::Normal, AppColors::slateGrey));
    middle->addLayout(reason, 1);
    middle->addWidget(
        line(ChargeTexts::amount(item.amount), 16, QFont::Bold,
             item.status == ChargeStatus::unpaid ? AppColors::dueRed : AppColors::settledGreen));
    v->addLayout(middle);
    if (item.adminNotes && !item.adminNotes->isEmpty())
        v->addWidget(makeLabel(QStringLiteral("Notes: ") + *item.adminNotes, AppTheme::inter(12),
                               AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(line(QStringLiteral("Levied: ") + ChargeTexts::dateShort(item.date), 12, QFont::Normal,
                           AppColors::slateGrey),
                      1);
    auto *details = new AppButton(QStringLiteral("Details"), AppButton::Variant::text);
    details->setIconName(QStringLiteral("visibility"));
    connect(details, &AppButton::clicked, this, [this, item] { emit detailsRequested(item); });
    bottom->addWidget(details);
    if (item.status == ChargeStatus::unpaid) {
        auto *settle = new AppButton(QStringLiteral("Settle"));
        settle->setColors(AppColors::settledGreen, Qt::white);
        connect(settle, &AppButton::clicked, this, [this, item] { emit settleRequested(item); });
        bottom->addWidget(settle);
    }
    v->addLayout(bottom);
    // One filter covers the whole card, since clicks on labels made by line() pass up to it. A
    // button that accepts its mouse events keeps them, so its click doesn't reach the filter as
    // well.
    new ClickFilter(card, [this, item] { emit detailsRequested(item); });
    return card;
}
