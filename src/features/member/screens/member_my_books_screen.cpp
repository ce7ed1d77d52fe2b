/*
 * Shows a member's loans, reservations and borrowing history as cards under three tab pills. The
 * header is built once in the constructor, and everything below it lives in one scroll area that
 * rebuild() replaces whenever the state or the faculty flag is set. The static text helpers turn a
 * loan or reservation into badge wording, and the card builders add colours and the actions that
 * status allows. Renewing and cancelling pass through a confirmation dialog before a signal leaves
 * the screen; tab, retry, refresh and explore clicks are signalled directly. The screen changes no
 * data itself and waits for the owner to set a new state.
 */
#include "features/member/screens/member_my_books_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/member_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/category_book_cover.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Converts to local time before formatting, so a timestamp stored in UTC shows the member's own
// calendar day, for example "05 Jan 2026". Month names stay English under any system locale.
QString day(const QDateTime &t)
{
    return QLocale(QLocale::English).toString(t.toLocalTime(), QStringLiteral("dd MMM yyyy"));
}

// Adds an "s" for every count but 1: "1 day", "2 days", "0 days". It suits only words with a
// regular plural.
QString plural(qint64 n, const char *word)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) +
           (n == 1 ? QString() : QStringLiteral("s"));
}

// The style sheet repeats the text colour along with the fill, so both of a badge's colours are
// settled in one place.
QLabel *badge(const QString &text, const QColor &fg, const QColor &bg)
{
    auto *l = makeLabel(text, AppTheme::inter(10, QFont::Bold, 0.5), fg);
    l->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 7px; padding: 3px 8px;")
                         .arg(AppColors::css(fg), AppColors::css(bg)));
    return l;
}

QWidget *metaBadge(const QString &icon, const QString &text, const QColor &color = AppColors::slateText)
{
    auto *chip = new RoundedPanel;
    chip->setFill(AppColors::subtleFill);
    chip->setRadius(8);
    auto *l = new QHBoxLayout(chip);
    l->setContentsMargins(6, 3, 8, 3);
    l->setSpacing(4);
    l->addWidget(new IconView(icon, 13, color));
    auto *t = makeLabel(text, AppTheme::inter(11, QFont::Medium), color);
    l->addWidget(t);
    return chip;
}

// Without a title the options carry just the size and radius, so the cover keeps its 68 x 98 px
// place and the text columns of all cards stay aligned.
QWidget *cover(const std::optional<BookTitle> &title)
{
    CategoryBookCover::Options o;
    if (title) {
        o.imageUrl = title->imageUrl;
        o.categoryId = title->categoryId;
        if (title->category) {
            o.categoryCode = title->category->code;
            o.categoryName = title->category->name;
        }
    }
    o.width = 68;
    o.height = 98;
    o.radius = CornerRadii::all(10);
    return new CategoryBookCover(o);
}

// The shared frame of the loan, reservation, history and error cards. Callers pass a stronger
// border for cards that need attention, 1.5 px for an overdue loan or a ready reservation against
// 1 px otherwise.
RoundedPanel *cardFrame(const QColor &border, qreal width)
{
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("myBooksCard"));
    card->setFill(Qt::white);
    card->setBorder(border, width);
    card->setRadius(18);
    return card;
}

} // namespace

// The header sits outside m_host, so its labels and refresh button survive each rebuild and can be
// updated in place.
MemberMyBooksScreen::MemberMyBooksScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberMyBooksScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 8);
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        makeLabel(QStringLiteral("My Books"), AppTheme::inter(26, QFont::ExtraBold), AppColors::ink));
    m_subtitle = makeLabel({}, AppTheme::inter(13), AppColors::greyText);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_refresh = new AppButton(QString(), AppButton::Variant::text);
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(m_refresh, &AppButton::clicked, this, &MemberMyBooksScreen::refreshRequested);
    header->addWidget(m_refresh);
    m_roleBadge = badge({}, AppColors::forestGreen, AppColors::mint);
    header->addWidget(m_roleBadge);
    l->addLayout(header);
    m_host = new QVBoxLayout;
    l->addLayout(m_host, 1);
    // Has to come last: it writes to m_subtitle and m_roleBadge and then calls rebuild(), which
    // adds to m_host. It also gives the screen its first content, in the student wording.
    setFaculty(false);
}

// Describes the due date relative to now, or returns nothing for a loan without one. Days are
// whole spans of 24 hours, not calendar days, since the seconds are divided by 86400 and the
// remainder is dropped.
std::optional<QString> MemberMyBooksScreen::dueStatus(const Loan &loan, const QDateTime &now)
{
    if (!loan.dueDate)
        return std::nullopt;
    const QDateTime due = *loan.dueDate;
    if (now > due) {
        // Due on the 10th at 12:00 and now the 12th at 18:00 gives 194400 s, so 2 and "Overdue by
        // 2 days". Anything under 24 hours late gives 0 and reads "Overdue today", even after
        // midnight.
        const qint64 days = due.secsTo(now) / 86400;
        return days > 0 ? QStringLiteral("Overdue by ") + plural(days, "day")
                        : QStringLiteral("Overdue today");
    }
    const qint64 secs = now.secsTo(due);
    const qint64 days = secs / 86400;
    // Whole hours left after the full days are taken out, used only when no full day remains. With
    // 5 h 59 min to go this is 5, "Due in 5 hrs"; with 59 min it is 0, "Due today". 90000 s is one
    // full day and reads "1 day remaining".
    const qint64 hours = secs / 3600 % 24;
    if (days == 0)
        return hours == 0 ? QStringLiteral("Due today") : QStringLiteral("Due in %1 hrs").arg(hours);
    return plural(days, "day") + QStringLiteral(" remaining");
}

// Strictly later than the due date: at the exact due moment a loan is not overdue, which matches
// the test in dueStatus(). A loan without a due date is never overdue.
bool MemberMyBooksScreen::isOverdue(const Loan &loan, const QDateTime &now)
{
    return loan.dueDate && now > *loan.dueDate;
}

// Faculty loans get a fixed text before any date is looked at, so a due date on such a loan has no
// effect here. For others the status is put in capitals only when overdue: "OVERDUE BY 2 DAYS"
// against "ACTIVE • 2 days remaining".
QString MemberMyBooksScreen::loanBadge(const Loan &loan, bool faculty, const QDateTime &now)
{
    if (faculty)
        return QStringLiteral("FACULTY LOAN • NO FIXED DUE DATE");
    const std::optional<QString> status = dueStatus(loan, now);
    if (isOverdue(loan, now))
        return status ? status->toUpper() : QStringLiteral("OVERDUE");
    return status ? QStringLiteral("ACTIVE • ") + *status : QStringLiteral("ACTIVE LOAN");
}

QString MemberMyBooksScreen::reservationBadge(const Reservation &r)
{
    // There is no default branch, so a compiler that checks enum switches can point here when a
    // status is added. Cancelled and unknown both leave the switch and share the final text.
    switch (r.status) {
    case ReservationStatus::ready:
        return QStringLiteral("READY FOR PICKUP");
    case ReservationStatus::pending:
        // The queue position is optional; with 3 the badge reads "QUEUE POSITION #3", and without
        // one it says only that the request is pending.
        return r.queuePosition ? QStringLiteral("QUEUE POSITION #%1").arg(*r.queuePosition)
                               : QStringLiteral("PENDING IN QUEUE");
    case ReservationStatus::fulfilled:
        return QStringLiteral("FULFILLED & COLLECTED");
    case ReservationStatus::expired:
        return QStringLiteral("EXPIRED");
    case ReservationStatus::cancelled:
    case ReservationStatus::unknown:
        break;
    }
    return QStringLiteral("CANCELLED");
}

// The name used in the renewal dialog. A loan whose title record is absent is named by its
// accession number, so the member can still tell which copy is meant.
QString MemberMyBooksScreen::renewName(const Loan &loan)
{
    return loan.bookTitle ? loan.bookTitle->title : loan.accessionNumber;
}

// Falls back to a general phrase that still reads well inside the quoted sentence of the cancel
// dialog.
QString MemberMyBooksScreen::cancelName(const Reservation &r)
{
    return r.bookTitle ? r.bookTitle->title : QStringLiteral("this book");
}

void MemberMyBooksScreen::setState(const MyBooksState &state)
{
    m_state = state;
    rebuild();
}

// Changes wording and also behaviour: with the flag set, loan cards show no overdue marking, due
// line or renew button. The cards read m_faculty while being built, so it must be stored before
// rebuild() runs.
void MemberMyBooksScreen::setFaculty(bool faculty)
{
    m_faculty = faculty;
    m_subtitle->setText(faculty ? QStringLiteral("Faculty Borrowing Shelf")
                                : QStringLiteral("Student Loans & Requests"));
    m_roleBadge->setText(faculty ? QStringLiteral("FACULTY") : QStringLiteral("STUDENT"));
    rebuild();
}

// Touches only the header button. Without a rebuild the list keeps its scroll position and its
// cards while a refresh is running.
void MemberMyBooksScreen::setRefreshing(bool refreshing)
{
    m_refresh->setLoading(refreshing);
}

// Handles F5 like the header's refresh button and leaves other keys to the base class.
void MemberMyBooksScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        emit refreshRequested();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Asks first and emits renewConfirmed only from the dialog's confirmed signal. The 14 days appear
// in the text alone; the signal carries the loan and no duration.
void MemberMyBooksScreen::confirmRenew(const Loan &loan)
{
    const QString name = renewName(loan);
    // The dialog's parent is the screen and not the scroll area, so a state arriving while it is
    // open replaces the cards without taking the dialog away.
    auto *dialog =
        new ConfirmOverlay(this, QStringLiteral("Renew Book Loan"),
                           QStringLiteral("Would you like to extend your loan for \"%1\" by 14 days?\n"
                                          "Renewal is subject to no pending reservations from other members.")
                               .arg(name),
                           QStringLiteral("Cancel"), QStringLiteral("Confirm Renewal"));
    dialog->setObjectName(QStringLiteral("renewDialog"));
    // The loan is captured by value, because the list it came from may have been replaced by the
    // time the member confirms.
    connect(dialog, &ConfirmOverlay::confirmed, this, [this, loan] { emit renewConfirmed(loan); });
    dialog->open();
}

// The same flow as confirmRenew(), with the reservation copied into the callback for the same
// reason.
void MemberMyBooksScreen::confirmCancel(const Reservation &r)
{
    const QString name = cancelName(r);
    auto *dialog = new ConfirmOverlay(
        this, QStringLiteral("Cancel Reservation"),
        QStringLiteral("Are you sure you want to cancel your reservation for \"%1\"?\n"
                       "If you cancel, you will surrender your position in the waiting queue.")
            .arg(name),
        QStringLiteral("Keep Reservation"), QStringLiteral("Cancel Reservation"), true);
    dialog->setObjectName(QStringLiteral("cancelDialog"));
    connect(dialog, &ConfirmOverlay::confirmed, this, [this, r] { emit cancelConfirmed(r); });
    dialog->open();
}

// Builds the centred message for a tab without entries. The button's label differs from tab to
// tab, but each one emits exploreRequested.
QWidget *MemberMyBooksScreen::emptyState(const QString &icon, const QString &title, const QString &text,
                                         const QString &button)
{
    // Records which empty message is on show; rebuild() clears it at the start of each build, so
    // it stays empty when a list has cards.
    m_emptyTitle = title;
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(20, 40, 20, 20);
    l->setSpacing(10);
    auto *i = new IconView(icon, 32, AppColors::brandGreen);
    i->setBackdrop(AppColors::mint, 36, 72);
    i->setFixedSize(72, 72);
    l->addWidget(i, 0, Qt::AlignHCenter);
    l->addWidget(
        makeLabel(title, AppTheme::inter(17, QFont::Bold), AppColors::ink, nullptr, Qt::AlignCenter));
    l->addWidget(makeLabel(text, AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignCenter, true));
    auto *b = new AppButton(button);
    b->setObjectName(QStringLiteral("exploreButton"));
    b->setIconName(QStringLiteral("explore"));
    b->setColors(AppColors::brandGreen, Qt::white);
    connect(b, &AppButton::clicked, this, &MemberMyBooksScreen::exploreRequested);
    l->addWidget(b, 0, Qt::AlignHCenter);
    return w;
}

QWidget *MemberMyBooksScreen::loanCard(const Loan &loan)
{
    // Taken once for the whole card, so the border, badge and due line cannot disagree when the
    // due moment passes during the build.
    const QDateTime now = QDateTime::currentDateTime();
    // Faculty loans are never marked overdue, in line with the fixed text loanBadge() gives them.
    const bool overdue = !m_faculty && isOverdue(loan, now);
    auto *card =
        cardFrame(overdue ? AppColors::memberRedBorder : AppColors::memberGreyBorder, overdue ? 1.5 : 1);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(14, 14, 14, 12);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(cover(loan.bookTitle), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    const QString status = loanBadge(loan, m_faculty, now);
    col->addWidget(overdue ? badge(status, AppColors::memberRedText, AppColors::redTint)
                           : badge(status, AppColors::brandGreen, AppColors::mint),
                   0, Qt::AlignLeft);
    col->addWidget(makeLabel(loan.bookTitle ? loan.bookTitle->title : QStringLiteral("Library Book"),
                             AppTheme::inter(15, QFont::Bold), AppColors::ink, nullptr, Qt::AlignLeft, true));
    // An absent title record and an empty author both lead to the same placeholder.
    const QString author = loan.bookTitle && !loan.bookTitle->author.isEmpty()
                               ? loan.bookTitle->author
                               : QStringLiteral("Author Unknown");
    col->addWidget(makeLabel(author, AppTheme::inter(12), AppColors::greyText));
    auto *meta = new QHBoxLayout;
    meta->setSpacing(6);
    meta->addWidget(metaBadge(QStringLiteral("tag"), loan.accessionNumber));
    meta->addWidget(metaBadge(QStringLiteral("event"), QStringLiteral("Issued: ") + day(loan.issueDate)));
    meta->addStretch(1);
    col->addLayout(meta);
    // dueStatus() has a value exactly when the loan has a due date, and that is what makes the
    // dereference of dueDate below valid.
    if (!m_faculty && dueStatus(loan, now)) {
        auto *due = new QHBoxLayout;
        const QColor c = overdue ? AppColors::errorRed : AppColors::slateText;
        due->addWidget(new IconView(QStringLiteral("schedule"), 14, c));
        due->addWidget(
            makeLabel(QStringLiteral("Due: ") + day(*loan.dueDate), AppTheme::inter(12, QFont::DemiBold), c),
            1);
        col->addLayout(due);
    }
    row->addLayout(col, 1);
    l->addLayout(row);
    auto *footer = new QHBoxLayout;
    // The details signal needs a whole BookTitle, so the button is left out when the loan has
    // none. The title is copied because the loan belongs to a state that can be replaced before
    // the click.
    if (loan.bookTitle) {
        auto *details = new AppButton(QStringLiteral("Book Details"), AppButton::Variant::text);
        details->setIconName(QStringLiteral("info"));
        const BookTitle title = *loan.bookTitle;
        connect(details, &AppButton::clicked, this, [this, title] { emit detailsRequested(title); });
        footer->addWidget(details);
    }
    footer->addStretch(1);
    // Faculty members get a note in place of the renew button, so confirmRenew() cannot be reached
    // from their cards.
    if (m_faculty) {
        QFont f = AppTheme::inter(12);
        f.setItalic(true);
        footer->addWidget(makeLabel(QStringLiteral("Managed by Librarian"), f, AppColors::greyText));
    } else {
        auto *renew = new AppButton(QStringLiteral("Renew (14 Days)"));
        renew->setObjectName(QStringLiteral("renewButton"));
        renew->setIconName(QStringLiteral("autorenew"));
        renew->setColors(AppColors::brandGreen, Qt::white);
        // Set while the card is built: the button becomes usable again only when a later state
        // without an action in progress triggers a rebuild.
        renew->setEnabled(!m_state.isActionInProgress);
        connect(renew, &AppButton::clicked, this, [this, loan] { confirmRenew(loan); });
        footer->addWidget(renew);
    }
    l->addLayout(footer);
    return card;
}

QWidget *MemberMyBooksScreen::reservationCard(const Reservation &r)
{
    // Decides three things on the card: the stronger border, the pickup box and, together with
    // pending, the cancel footer.
    const bool ready = r.status == ReservationStatus::ready;
    auto *card =
        cardFrame(ready ? AppColors::memberGreenBorder : AppColors::memberGreyBorder, ready ? 1.5 : 1);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(14, 14, 14, 12);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(cover(r.bookTitle), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    // Grey is the starting choice and stays for cancelled and unknown, which reach the default
    // branch; the other statuses overwrite both colours.
    QColor fg = AppColors::greyText, bg = AppColors::memberGreyFill;
    switch (r.status) {
    case ReservationStatus::ready:
        fg = AppColors::memberReadyText;
        bg = AppColors::memberReadyFill;
        break;
    case ReservationStatus::pending:
        fg = AppColors::forestGreen;
        bg = AppColors::mint;
        break;
    case ReservationStatus::fulfilled:
        fg = AppColors::adminAccentDark;
        bg = AppColors::blueTint;
        break;
    case ReservationStatus::expired:
        fg = AppColors::memberAmberText;
        bg = AppColors::amberTint;
        break;
    default:
        break;
    }
    col->addWidget(badge(reservationBadge(r), fg, bg), 0, Qt::AlignLeft);
    col->addWidget(makeLabel(r.bookTitle ? r.bookTitle->title : QStringLiteral("Reserved Title"),
                             AppTheme::inter(15, QFont::Bold), AppColors::ink, nullptr, Qt::AlignLeft, true));
    const QString author = r.bookTitle && !r.bookTitle->author.isEmpty() ? r.bookTitle->author
                                                                         : QStringLiteral("Author Unknown");
    col->addWidget(makeLabel(author, AppTheme::inter(12), AppColors::greyText));
    col->addWidget(metaBadge(QStringLiteral("event"), QStringLiteral("Requested: ") + day(r.requestDate)), 0,
                   Qt::AlignLeft);
    row->addLayout(col, 1);
    l->addLayout(row);
    // Needs both the ready status and an assigned copy. A ready reservation without a copy still
    // has its badge and cancel button, but no box, as there would be no copy number to show.
    if (ready && r.assignedCopy) {
        auto *box = new RoundedPanel;
        box->setObjectName(QStringLiteral("pickupBox"));
        box->setFill(AppColors::activeTint);
        box->setRadius(12);
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        auto *copy = new QHBoxLayout;
        copy->addWidget(new IconView(QStringLiteral("verified"), 16, AppColors::memberReadyText));
        copy->addWidget(makeLabel(QStringLiteral("Copy: ") + *r.assignedCopy,
                                  AppTheme::inter(13, QFont::Bold), AppColors::memberReadyText),
                        1);
        bl->addLayout(copy);
        // The deadline is optional and is left out when not set. It is shown in local time with a
        // 12-hour clock, for example "05 Jan, 02:30 PM".
        if (r.expiresAt)
            bl->addWidget(
                makeLabel(QStringLiteral("Collect before: ") +
                              QLocale(QLocale::English)
                                  .toString(r.expiresAt->toLocalTime(), QStringLiteral("dd MMM, hh:mm AP")),
                          AppTheme::inter(12), AppColors::memberReadyText));
        bl->addWidget(
            makeLabel(QStringLiteral("Visit the front circulation desk to issue this physical copy."),
                      AppTheme::inter(12), AppColors::slateText, nullptr, Qt::AlignLeft, true));
        l->addWidget(box);
    }
    // Only reservations that are still open can be cancelled; fulfilled, expired, cancelled and
    // unknown ones end without a footer.
    if (ready || r.status == ReservationStatus::pending) {
        auto *footer = new QHBoxLayout;
        footer->addWidget(
            makeLabel(QStringLiteral("No longer needed?"), AppTheme::inter(12), AppColors::greyText));
        footer->addStretch(1);
        auto *cancel = new AppButton(QStringLiteral("Cancel Reservation"), AppButton::Variant::outlined);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setIconName(QStringLiteral("close"));
        cancel->setColors(AppColors::errorRed, AppColors::errorRed);
        // Blocks a second request while one is running, in the same way as the renew button.
        cancel->setEnabled(!m_state.isActionInProgress);
        connect(cancel, &AppButton::clicked, this, [this, r] { confirmCancel(r); });
        footer->addWidget(cancel);
        l->addLayout(footer);
    }
    return card;
}

// A read-only card: closed loans have no footer and no actions.
QWidget *MemberMyBooksScreen::historyCard(const Loan &loan)
{
    auto *card = cardFrame(AppColors::memberGreyBorder, 1);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(cover(loan.bookTitle), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    // Only this status is singled out; a loan in any other status in the history list is shown as
    // returned.
    const bool lost = loan.status == LoanStatus::lost;
    col->addWidget(lost ? badge(QStringLiteral("RECORDED LOST"), AppColors::memberRedText, AppColors::redTint)
                        : badge(QStringLiteral("RETURNED"), AppColors::slateText, AppColors::memberGreyFill),
                   0, Qt::AlignLeft);
    col->addWidget(makeLabel(loan.bookTitle ? loan.bookTitle->title : QStringLiteral("Library Book"),
                             AppTheme::inter(15, QFont::Bold), AppColors::ink, nullptr, Qt::AlignLeft, true));
    const QString author = loan.bookTitle && !loan.bookTitle->author.isEmpty()
                               ? loan.bookTitle->author
                               : QStringLiteral("Author Unknown");
    col->addWidget(makeLabel(author, AppTheme::inter(12), AppColors::greyText));
    auto *meta = new QHBoxLayout;
    meta->setSpacing(6);
    meta->addWidget(metaBadge(QStringLiteral("tag"), loan.accessionNumber));
    meta->addWidget(metaBadge(QStringLiteral("event"), QStringLiteral("Issued: ") + day(loan.issueDate)));
    meta->addStretch(1);
    col->addLayout(meta);
    if (lost)
        col->addWidget(
            metaBadge(QStringLiteral("warning"), QStringLiteral("Reported Lost"), AppColors::memberRedText),
            0, Qt::AlignLeft);
    else
        col->addWidget(metaBadge(QStringLiteral("assignment_return"),
                                 loan.returnDate ? QStringLiteral("Returned: ") + day(*loan.returnDate)
                                                 : QStringLiteral("Recorded Returned")),
                       0, Qt::AlignLeft);
    row->addLayout(col, 1);
    return card;
}

// Replaces the whole scroll area, so the page starts at the top after each build. The pills are
// drawn first and in every case, which leaves the tabs usable during loading and after an error.
// Loading is tested before the error, so it wins when both are set.
void MemberMyBooksScreen::rebuild()
{
    delete m_content;
    // These three fields describe what the current build shows. They are reset before anything is
    // drawn because the loading and error branches return early and would otherwise leave values
    // from the previous page.
    m_cards = 0;
    m_error.clear();
    m_emptyTitle.clear();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport's width, so with the horizontal bar off, wrapped labels
    // break to fit.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = scroll;
    auto *canvas = new QWidget;
    scroll->setWidget(canvas);
    auto *col = new QVBoxLayout(canvas);
    col->setContentsMargins(20, 8, 20, 130);
    col->setSpacing(12);
    m_host->addWidget(scroll);

    // Tab pills with their counts.
    auto *pills = new RoundedPanel;
    pills->setFill(Qt::white);
    pills->setBorder(AppColors::hairline, 1);
    pills->setRadius(16);
    auto *pl = new QHBoxLayout(pills);
    pl->setContentsMargins(4, 4, 4, 4);
    pl->setSpacing(4);
    // The middle pill counts open reservations only, while its tab lists all of them, so the
    // number can be lower than the number of cards.
    const struct {
        MyBooksTab tab;
        const char *label;
        qsizetype count;
    } tabs[] = {{MyBooksTab::borrowed, "Borrowed", m_state.activeLoans.size()},
                {MyBooksTab::reservations, "Reservations", m_state.openReservationCount()},
                {MyBooksTab::history, "History", m_state.loanHistory.size()}};
    for (const auto &t : tabs) {
        const bool selected = t.tab == m_state.selectedTab;
        QString text = QString::fromLatin1(t.label);
        // A count of zero is left off: three loans give "Borrowed  3", none gives plain
        // "Borrowed".
        if (t.count > 0)
            text += QStringLiteral("  ") + QString::number(t.count);
        auto *b = new AppButton(text, selected ? AppButton::Variant::filled : AppButton::Variant::text);
        b->setRadius(12);
        b->setColors(selected ? AppColors::forestGreen : Qt::transparent,
                     selected ? QColor(Qt::white) : AppColors::slateText);
        // Copied out because t refers to the local array, which is gone by the time the pill is
        // clicked.
        const MyBooksTab tab = t.tab;
        // A click only asks for the tab. The highlight and the list move when a state with the new
        // selectedTab is set.
        connect(b, &AppButton::clicked, this, [this, tab] { emit tabSelected(tab); });
        pl->addWidget(b, 1);
    }
    col->addWidget(pills);

    if (m_state.isLoading) {
        // Four placeholder rows with boxes of the cover's size, 68 x 98 px, stand in for the
        // cards. m_cards stays 0 on this path.
        for (int i = 0; i < 4; ++i) {
            auto *row = new QHBoxLayout;
            row->addWidget(new SkeletonBox(68, 98, 10));
            auto *bars = new QVBoxLayout;
            for (int w : {120, 200, 160, 90})
                bars->addWidget(new SkeletonBox(w, 12, 6));
            row->addLayout(bars, 1);
            col->addLayout(row);
        }
        col->addStretch(1);
        return;
    }
    if (m_state.errorMessage) {
        // Kept as a member so that the message on show can be told apart from the state, and used
        // for the label below.
        m_error = *m_state.errorMessage;
        auto *card = cardFrame(AppColors::memberRedBorder, 1);
        card->setObjectName(QStringLiteral("errorCard"));
        auto *el = new QVBoxLayout(card);
        el->setContentsMargins(18, 16, 18, 16);
        el->addWidget(new IconView(QStringLiteral("error_outline"), 28, AppColors::errorRed), 0,
                      Qt::AlignHCenter);
        el->addWidget(makeLabel(QStringLiteral("Unable to Load Shelf"), AppTheme::inter(16, QFont::Bold),
                                AppColors::ink, nullptr, Qt::AlignCenter));
        el->addWidget(
            makeLabel(m_error, AppTheme::inter(13), AppColors::greyText, nullptr, Qt::AlignCenter, true));
        auto *retry = new AppButton(QStringLiteral("Try Again"), AppButton::Variant::outlined);
        retry->setObjectName(QStringLiteral("retryButton"));
        connect(retry, &AppButton::clicked, this, &MemberMyBooksScreen::retryRequested);
        el->addWidget(retry, 0, Qt::AlignHCenter);
        col->addWidget(card);
        // With no data the error card stands alone. With data the code goes on to the selected
        // tab, so lists already held stay visible under the error.
        if (!m_state.hasData()) {
            col->addStretch(1);
            return;
        }
    }
    switch (m_state.selectedTab) {
    case MyBooksTab::borrowed:
        // No else is needed: with an empty list the message is added and the loop below runs zero
        // times. The other two tabs follow the same pattern.
        if (m_state.activeLoans.isEmpty())
            col->addWidget(emptyState(QStringLiteral("menu_book"), QStringLiteral("No Active Loans"),
                                      m_faculty
                                          ? QStringLiteral("You currently have no books borrowed under your "
                                                           "faculty account.")
                                          : QStringLiteral("You have not borrowed any books yet. Explore our "
                                                           "collection to discover your next read."),
                                      QStringLiteral("Browse Books")));
        for (const Loan &loan : m_state.activeLoans) {
            col->addWidget(loanCard(loan));
            // Counts the real cards only; the error card, empty messages and skeleton rows are not
            // included.
            ++m_cards;
        }
        break;
    case MyBooksTab::reservations:
        if (m_state.reservations.isEmpty())
            col->addWidget(
                emptyState(QStringLiteral("bookmark_border"), QStringLiteral("No Reservations"),
                           QStringLiteral("You currently have no active or historical reservations. When "
                                          "all copies of a book are issued, you can reserve it from "
                                          "Explore."),
                           QStringLiteral("Find Books to Reserve")));
        for (const Reservation &r : m_state.reservations) {
            col->addWidget(reservationCard(r));
            ++m_cards;
        }
        break;
    case MyBooksTab::history:
        if (m_state.loanHistory.isEmpty())
            col->addWidget(
                emptyState(QStringLiteral("history"), QStringLiteral("No Borrowing History"),
                           QStringLiteral("You have no previously returned or closed book loans recorded "
                                          "in your library account."),
                           QStringLiteral("Explore Catalogue")));
        for (const Loan &loan : m_state.loanHistory) {
            col->addWidget(historyCard(loan));
            ++m_cards;
        }
        break;
    }
    // Takes up the spare height, so that a few cards stay at the top and are not spread over the
    // page.
    col->addStretch(1);
}
