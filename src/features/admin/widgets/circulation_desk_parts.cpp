/*
 * Supplies the shared building blocks of the circulation desk: fixed wordings, badge colours, page
 * arithmetic, a pagination bar, a filter bar and ready-made list states and cells. The text and
 * colour functions are stateless mappings from a model value to a string or colour pair, and the
 * badge and cell builders turn such values into widgets. PaginationBar and DeskFilterBar load
 * nothing themselves; they report the user's wishes by signals and are given the page, or the
 * search text and choice, from outside. The widget builders return objects without a parent, so
 * the caller has to put them into a layout or otherwise own them.
 */
#include "features/admin/widgets/circulation_desk_parts.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A fixed locale keeps month names and the AM/PM marker in English whatever the system language
// is.
const QLocale english(QLocale::English, QLocale::UnitedStates);

QToolButton *iconButton(const QString &icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(QIcon(MaterialIcons::pixmap(icon, 20, AppColors::slateGrey)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The time is formatted in the zone the value already carries; no conversion to local time happens
// here or in deadline().
QString DeskTexts::day(const QDateTime &at)
{
    return english.toString(at, QStringLiteral("MMM d, yyyy"));
}

QString DeskTexts::deadline(const QDateTime &at)
{
    // With AP in the pattern, hh counts on the 12-hour clock with two digits: 15:05 on March 4
    // becomes "Mar 4, 03:05 PM". The year is left out.
    return english.toString(at, QStringLiteral("MMM d, hh:mm AP"));
}

// No profile gives an empty string, whereas a profile with an unrecognised role gives "UNKNOWN",
// so callers can tell the two apart. The upper-case words matter, because DeskBadges::role
// compares against exactly these spellings.
QString DeskTexts::role(const std::optional<Profile> &profile)
{
    if (!profile)
        return {};
    switch (profile->role) {
    case UserRole::admin:
        return QStringLiteral("ADMIN");
    case UserRole::student:
        return QStringLiteral("STUDENT");
    case UserRole::faculty:
        return QStringLiteral("FACULTY");
    // Leaving the switch instead of using a default label lets the compiler warn when a new
    // enumerator is not handled; the return below also catches values outside the enumeration. The
    // other switches here follow the same pattern.
    case UserRole::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

QString DeskTexts::loanStatusLabel(LoanStatus status)
{
    switch (status) {
    case LoanStatus::active:
        return QStringLiteral("Active");
    case LoanStatus::returned:
        return QStringLiteral("Returned");
    case LoanStatus::lost:
        return QStringLiteral("Lost");
    case LoanStatus::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString DeskTexts::reservationStatusLabel(ReservationStatus status)
{
    switch (status) {
    case ReservationStatus::pending:
        return QStringLiteral("Pending");
    case ReservationStatus::ready:
        return QStringLiteral("Ready for Pickup");
    case ReservationStatus::fulfilled:
        return QStringLiteral("Fulfilled");
    case ReservationStatus::expired:
        return QStringLiteral("Expired");
    case ReservationStatus::cancelled:
        return QStringLiteral("Cancelled");
    case ReservationStatus::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

// Only a ready reservation holds an assigned copy, so only that status gets the note about passing
// the copy on; every other status gets the queue wording. The parts are joined with + and not with
// arg(), so a title that contains something like "%1" is shown unchanged.
QString DeskTexts::cancelText(const Reservation &r)
{
    const QString title = r.bookTitle ? r.bookTitle->title : QStringLiteral("this book");
    const QString who = r.profile ? r.profile->fullName : QStringLiteral("this borrower");
    const QString note =
        r.status == ReservationStatus::ready
            ? QStringLiteral(
                  "Note: Since this reservation is currently READY with an assigned physical copy, "
                  "cancelling it will automatically reassign the copy to the next waiting borrower in "
                  "FIFO queue or return it to available shelf stock.")
            : QStringLiteral("This will remove the borrower from the waiting queue.");
    return QStringLiteral("Are you sure you want to cancel the reservation for \"") + title +
           QStringLiteral("\" by ") + who + QStringLiteral("?\n\n") + note;
}

QString DeskTexts::expiryText()
{
    return QStringLiteral(
        "This will check for reserved books that were not picked up on time.\n\n"
        "\u2022 Overdue reservations will be cancelled.\n"
        "\u2022 The books will automatically be offered to the next person waiting, or put back "
        "on the shelf.\n\n"
        "Do you want to continue?");
}

// Expects the upper-case word from DeskTexts::role; the comparison is case-sensitive. "ADMIN",
// "UNKNOWN" and the empty string all end in the neutral pair.
BadgeColours DeskBadges::role(const QString &upperRole)
{
    if (upperRole == QLatin1String("FACULTY"))
        return {AppColors::adminAccentDark, AppColors::blueTint};
    if (upperRole == QLatin1String("STUDENT"))
        return {AppColors::deepGreen, AppColors::settledFill};
    return {AppColors::slateText, AppColors::subtleFill};
}

BadgeColours DeskBadges::loan(LoanStatus status)
{
    switch (status) {
    case LoanStatus::active:
        return {AppColors::adminAccent, AppColors::blueTint};
    case LoanStatus::returned:
        return {AppColors::librarianAccent, AppColors::settledFill};
    case LoanStatus::lost:
        return {AppColors::errorRed, AppColors::errorFill};
    case LoanStatus::unknown:
        break;
    }
    return {AppColors::slateGrey, AppColors::subtleFill};
}

BadgeColours DeskBadges::reservation(ReservationStatus status)
{
    switch (status) {
    case ReservationStatus::pending:
        return {AppColors::deepAmber, AppColors::amberTint};
    case ReservationStatus::ready:
        return {AppColors::deepGreen, AppColors::greenTint};
    case ReservationStatus::fulfilled:
        return {AppColors::deepSky, AppColors::skyTint};
    case ReservationStatus::expired:
        return {AppColors::deepRed, AppColors::redTint};
    case ReservationStatus::cancelled:
    case ReservationStatus::unknown:
        break;
    }
    return {AppColors::slateGrey, AppColors::subtleFill};
}

QLabel *DeskBadges::badge(const QString &text, BadgeColours colours, const QColor &border)
{
    return DeskLists::chip(text, colours.text, colours.ground, border);
}

// An invalid border colour, such as a default-constructed QColor, means no border. The border rule
// is completed by its own arg() call first and then inserted as the second value of the outer
// style, together with the ground colour.
QLabel *DeskLists::chip(const QString &text, const QColor &textColour, const QColor &ground,
                        const QColor &border)
{
    auto *label = makeLabel(text, AppTheme::inter(11, QFont::Bold, 0.3), textColour);
    label->setStyleSheet(QStringLiteral("background:%1; border-radius:8px; padding:3px 8px;%2")
                             .arg(AppColors::css(ground),
                                  border.isValid()
                                      ? QStringLiteral(" border:1px solid %1;").arg(AppColors::css(border))
                                      : QString()));
    // The Maximum policy stops a layout from stretching the chip beyond its text, which would turn
    // it into a wide coloured bar.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// Pages count from zero, while first and last count from one for display. Page 2 with size 20 and
// 45 items gives 3 pages ((45 + 19) / 20), items 41 to 45, a previous page and no next one. With
// no items, first, last and pages are all 0 and both directions are off. The caller must pass a
// page that exists for the count.
PageWindow PageWindow::of(int page, int pageSize, int count)
{
    PageWindow w;
    // A page size of zero or less is treated as 1, which keeps the division below from dividing by
    // zero.
    const int size = qMax(1, pageSize);
    w.count = count;
    w.pages = (count + size - 1) / size;
    w.first = count == 0 ? 0 : page * size + 1;
    w.last = qMin((page + 1) * size, count);
    w.previous = page >= 1;
    w.next = page + 1 < w.pages;
    return w;
}

QString PageWindow::text() const
{
    return QStringLiteral("Showing %1-%2 of %3 items").arg(first).arg(last).arg(count);
}

// The bar is a snapshot of one page: text, enabled states and target pages are fixed here. After a
// page change the owner needs a new bar, since a click only asks for the page and leaves this one
// as it is.
PaginationBar::PaginationBar(int page, int pageSize, int count, QWidget *parent) : QWidget(parent)
{
    const PageWindow w = PageWindow::of(page, pageSize, count);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(4, 12, 4, 4);
    m_label = DeskLists::text(w.text(), 13, QFont::Normal, AppColors::slateGrey);
    m_label->setMinimumWidth(0);
    h->addWidget(m_label, 1);
    m_previous = iconButton(QStringLiteral("chevron_left"), QStringLiteral("Previous page"));
    m_next = iconButton(QStringLiteral("chevron_right"), QStringLiteral("Next page"));
    m_previous->setEnabled(w.previous);
    m_next->setEnabled(w.next);
    h->addWidget(m_previous);
    h->addWidget(m_next);
    // The page is captured by value. A disabled button emits no clicks, so on page 0 this cannot
    // ask for page -1. The requested number is zero-based, like the constructor's argument.
    connect(m_previous, &QToolButton::clicked, this, [this, page] { emit pageRequested(page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this, page] { emit pageRequested(page + 1); });
}

QString PaginationBar::text() const
{
    return m_label->text();
}

DeskFilterBar::DeskFilterBar(const QString &hint, const QString &statusLabel, const QStringList &choices,
                             const QString &refreshTip, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    outer->addWidget(card);
    m_grid = new QGridLayout(card);
    m_grid->setContentsMargins(14, 14, 14, 14);
    m_grid->setSpacing(10);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(hint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                        QLineEdit::LeadingPosition);
    m_status = new QComboBox;
    m_status->addItems(choices);
    m_status->setToolTip(statusLabel);
    m_status->setAccessibleName(statusLabel);
    m_refresh = iconButton(QStringLiteral("refresh"), refreshTip);
    // The line edit emits textChanged for typed and for programmatic changes alike, so the flag
    // set in show() is what keeps an update from outside from coming back as a search by the user.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            emit searchChanged(text);
    });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(), so
    // this connection needs no flag. It also fires when the current entry is picked again.
    connect(m_status, &QComboBox::activated, this, &DeskFilterBar::choiceSelected);
    connect(m_refresh, &QToolButton::clicked, this, &DeskFilterBar::refreshRequested);
    // Starts with the two-line form, so the widgets have a place before the first resize event
    // reports the real width.
    arrange(false);
}

// Brings the controls in line with state held elsewhere, without emitting searchChanged or
// choiceSelected. The choice is an index into the list given to the constructor.
void DeskFilterBar::show(const QString &search, int choice)
{
    m_showing = true;
    // Setting the same text again would still move the cursor to the end, which would disturb a
    // user typing in the middle of a word when the search is echoed back.
    if (m_search->text() != search)
        m_search->setText(search);
    m_status->setCurrentIndex(choice);
    m_showing = false;
}

void DeskFilterBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool oneLine = event->size().width() >= oneLineWidth;
    // The grid is rebuilt only when the width crosses the limit, not on each step of a resize. A
    // width equal to oneLineWidth already counts as one line.
    if (oneLine != m_oneLine)
        arrange(oneLine);
}

// Moves the same three widgets between the two forms, so the typed text, the selected entry and
// the connections survive. Taking a widget out of the grid neither deletes it nor changes its
// parent.
void DeskFilterBar::arrange(bool oneLine)
{
    m_oneLine = oneLine;
    for (QWidget *w : {static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_status),
                       static_cast<QWidget *>(m_refresh)})
        m_grid->removeWidget(w);
    // Stretch belongs to the columns and outlives the widgets in them. Without this reset, column
    // 1 would keep its stretch of 1 after a change from one line to two, and the refresh button's
    // column would take part of the spare width.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 0);
    if (oneLine) {
        m_grid->addWidget(m_search, 0, 0);
        m_grid->addWidget(m_status, 0, 1);
        m_grid->addWidget(m_refresh, 0, 2);
        m_grid->setColumnStretch(0, 2);
        m_grid->setColumnStretch(1, 1);
    } else {
        // The search field spans both columns of the first line. Below it the status box takes the
        // stretching column, which leaves the refresh button at its natural width on the right.
        m_grid->addWidget(m_search, 0, 0, 1, 2);
        m_grid->addWidget(m_status, 1, 0);
        m_grid->addWidget(m_refresh, 1, 1);
        m_grid->setColumnStretch(0, 1);
    }
}

QLabel *DeskLists::text(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    auto *l = makeLabel(text, AppTheme::inter(size, weight), color);
    // With text interaction off, the label does not take mouse presses for selecting text, so they
    // can travel on to the widget that contains it.
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QWidget *DeskLists::loading()
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    for (int i = 0; i < 5; ++i)
        v->addWidget(new SkeletonBox(std::nullopt, 60, 12));
    return w;
}

QWidget *DeskLists::error(const QString &name, const QString &text, const std::function<void()> &retry)
{
    auto *card = new RoundedPanel;
    card->setFill(AppColors::errorFill);
    card->setBorder(AppColors::errorBorder, 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(10);
    v->addWidget(new IconView(QStringLiteral("error_outline"), 32, AppColors::errorRed), 0, Qt::AlignHCenter);
    auto *message = makeLabel(QStringLiteral("Failed to load ") + name + QStringLiteral(": ") + text,
                              AppTheme::inter(13), AppColors::errorRed, nullptr, Qt::AlignCenter, true);
    v->addWidget(message);
    auto *button = new AppButton(QStringLiteral("Retry"), AppButton::Variant::outlined);
    button->setColors(Qt::transparent, AppColors::errorRed);
    // The function is copied into the connection, so the caller's object may go out of scope, but
    // anything it captures by reference or pointer must live as long as the card. It must not be
    // empty, since calling an empty std::function throws. It runs while the button is still
    // delivering its click, so a handler that replaces the card should dispose of it with
    // deleteLater().
    QObject::connect(button, &AppButton::clicked, card, retry);
    v->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

// Stands in for a list without matches. The icon, title and line come from the caller, while the
// button is always present, so clear needs a callable function under the same conditions as retry
// in error().
QWidget *DeskLists::empty(const QString &icon, const QString &title, const QString &line,
                          const std::function<void()> &clear)
{
    auto *card = new RoundedPanel;
    card->setBorder(AppColors::hairline, 1);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(24, 32, 24, 32);
    v->setSpacing(8);
    v->addWidget(new IconView(icon, 48, AppColors::disabledGrey), 0, Qt::AlignHCenter);
    v->addWidget(text(title, 16, QFont::Bold, AppColors::darkSlate), 0, Qt::AlignHCenter);
    auto *sub = text(line, 13, QFont::Normal, AppColors::slateGrey);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    v->addWidget(sub);
    auto *button = new AppButton(QStringLiteral("Clear Filters"), AppButton::Variant::outlined);
    button->setColors(Qt::transparent, AppColors::adminAccent);
    QObject::connect(button, &AppButton::clicked, card, clear);
    v->addSpacing(6);
    v->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

// The stretches above and below keep the two lines centred in a tall table row. Without a profile
// the second label is empty but still added, so the name sits at the same height as in other rows.
QWidget *DeskLists::borrowerCell(const std::optional<Profile> &profile)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(8, 0, 8, 0);
    v->setSpacing(2);
    v->addStretch();
    v->addWidget(text(profile ? profile->fullName : QStringLiteral("Unknown Borrower"), 13, QFont::Bold,
                      AppColors::darkSlate));
    v->addWidget(
        text(profile ? profile->libraryId.toUpper() : QString(), 11, QFont::Normal, AppColors::slateGrey));
    v->addStretch();
    return w;
}

// The one-line counterpart of borrowerCell: the full name, a bullet and the library id in upper
// case, so an id of "ab12" reads "AB12" in both.
QString DeskLists::borrowerLine(const std::optional<Profile> &profile)
{
    return (profile ? profile->fullName : QStringLiteral("Unknown")) + QStringLiteral(" \u2022 ") +
           (profile ? profile->libraryId.toUpper() : QString());
}
