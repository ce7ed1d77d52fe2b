/*
 * Draws two search pages, one that lists catalogue entries and one that lists titles with the
 * member's own reservation and queue length. Each has a search field in a shared header and a
 * scrolling body that is emptied and filled again whenever its data changes. Typing emits
 * queryChanged, and the owner answers with setResults. The reserve page also keeps reservations,
 * queue counts and busy flags by title id; its setters change one of these and then call rebuild,
 * which reads them all. Reserving and cancelling are only requested by signal, so a card changes
 * when the owner reports the outcome.
 */
#include "features/member/screens/member_search_screens.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/category_book_cover.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/screen_top_bar.h"
#include "core/widgets/spinner.h"
#include "features/member/widgets/member_ui.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>

namespace {

// Decodes as UTF-8, which the bullet and the emoji in the texts below depend on.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

class Tappable : public QFrame {
public:
    // The callback is called without a check, so it must not be empty.
    explicit Tappable(std::function<void()> onTap) : m_tap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The position test lets the user back out by dragging off the frame before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

// Empties a body layout before it is filled again. It handles widgets and stretches placed
// directly in the layout; a nested layout would be deleted without its widgets, so rows are added
// as whole widgets.
void clear(QVBoxLayout *l)
{
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget()) {
            // Deletion is deferred because a refill can start from a click on a button inside this
            // very layout, and that button must outlive its own signal. Until the event loop
            // deletes it the widget is still a child of the page, so it is hidden to keep it from
            // showing under the new rows.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // takeAt hands over the layout item, and deleting that item does not delete its widget.
        delete item;
    }
}

// The equal stretches centre the widget vertically within the box. Callers also add the box with
// stretch 1, because it needs the full height of the body for this to show.
QWidget *centred(QWidget *w)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->addStretch(1);
    l->addWidget(w, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return box;
}

// The top bar with a search field below it.
QWidget *searchHeader(QWidget *owner, const QString &title, const QString &hint, AppTextField **field,
                      std::function<void()> back)
{
    // The new field is handed back through the pointer argument, so callers can connect to it only
    // after this function has returned.
    auto *w = new QWidget;
    w->setObjectName(S("searchHeader"));
    // The selector names this one widget, so the white background is not inherited by the bar and
    // the field inside it.
    w->setStyleSheet(S("QWidget#searchHeader{background:white;}"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 10);
    auto *bar = new ScreenTopBar(title, S("Back"), ScreenTopBar::TitleAlignment::leading);
    // With owner as the context object the connection ends when the owner is destroyed, so the
    // callback cannot run on a dead screen.
    QObject::connect(bar, &ScreenTopBar::backRequested, owner, std::move(back));
    l->addWidget(bar);
    *field = new AppTextField(hint);
    (*field)->setLeadingIcon(S("search"));
    (*field)->setClearButtonEnabled(true);
    auto *fl = new QHBoxLayout;
    fl->setContentsMargins(16, 0, 16, 0);
    fl->addWidget(*field);
    l->addLayout(fl);
    return w;
}

// Without a category its code and name stay at their defaults, while the category id is passed on
// in either case.
CategoryBookCover *cover(const std::optional<QString> &image, const std::optional<Category> &category,
                         const QString &categoryId, int w, int h)
{
    CategoryBookCover::Options o;
    o.imageUrl = image;
    if (category) {
        o.categoryCode = category->code;
        o.categoryName = category->name;
    }
    o.categoryId = categoryId;
    o.width = w;
    o.height = h;
    o.radius = CornerRadii::all(8);
    return new CategoryBookCover(o);
}

} // namespace

// ---- search

MemberBookSearchScreen::MemberBookSearchScreen(QWidget *parent) : QWidget(parent)
{
    // The order matters from here on: the header creates m_field and scrollColumn sets m_body, and
    // the connection and the first setResults use both.
    setObjectName(S("MemberBookSearchScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::cream);
    setPalette(pal);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(searchHeader(this, S("Search"), S("Search title, author, book code, ISBN..."), &m_field,
                                 [this] { emit backRequested(); }));
    root->addWidget(MemberUi::scrollColumn(&m_body), 1);
    m_body->setSpacing(10);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Compares trimmed text, so adding a space after "cat" starts no new search. m_query is
        // updated before the signal, so a listener that calls setResults at once gets messages
        // with the new query.
        const QString trimmed = text.trimmed();
        if (trimmed == m_query)
            return;
        m_query = trimmed;
        emit queryChanged(m_query);
    });
    setResults(pagora::state::AsyncValue<BookCatalogueResult>::loading());
}

void MemberBookSearchScreen::showEvent(QShowEvent *)
{
    // Waits for the event loop so that focus is set after the show event has been handled. Tying
    // the timer to m_field drops the call if the field is destroyed first.
    QTimer::singleShot(0, m_field, [f = m_field] { f->setFocus(); });
}

void MemberBookSearchScreen::setQueryText(const QString &text)
{
    // Goes through the field, so the textChanged handler updates m_query and emits queryChanged
    // just as for typing. Text equal to the current one changes nothing and emits nothing.
    m_field->setText(text);
}

QString MemberBookSearchScreen::statusLabel(CopyStatus status)
{
    return CopyStatuses::label(status);
}

void MemberBookSearchScreen::setResults(const pagora::state::AsyncValue<BookCatalogueResult> &results)
{
    clear(m_body);
    // The spinner is for a first load. When a reload still carries earlier results, those stay on
    // screen instead of flickering away.
    if (results.isLoading() && !results.hasValue() && !results.hasError()) {
        m_body->addWidget(centred(MemberUi::progress(28, AppColors::brandGreen)), 1);
        return;
    }
    // An error takes over the page only when there are no earlier results to show.
    if (results.hasError() && !results.hasValue()) {
        QLabel *e = MemberUi::text(S("Error searching catalog: ") + results.errorText(), 14, QFont::Medium,
                                   AppColors::errorRed, true);
        e->setObjectName(S("searchError"));
        e->setAlignment(Qt::AlignCenter);
        m_body->addWidget(centred(e), 1);
        return;
    }
    const QList<BookCatalogueEntry> entries = results.value().entries;
    if (entries.isEmpty()) {
        // The wording follows the current query: with an empty field it invites typing, otherwise
        // it quotes what was searched for.
        m_body->addWidget(MemberUi::messageView(S("search_off"), QString(),
                                                m_query.isEmpty()
                                                    ? S("Start typing to search the library catalog")
                                                    : S("No books found matching \"") + m_query + S("\"")),
                          1);
        return;
    }
    for (const BookCatalogueEntry &entry : entries) {
        // The entry is captured by copy, since the click comes long after the loop variable and
        // the list are gone.
        auto *row = new Tappable([this, entry] { emit entryRequested(entry); });
        row->setObjectName(S("searchRow"));
        row->setStyleSheet(
            S("QFrame#searchRow{background:white;border:1px solid #E5E7EB;border-radius:14px;}"));
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(12, 10, 12, 10);
        l->setSpacing(12);
        l->addWidget(cover(entry.imageUrl, entry.category, entry.categoryId, 44, 60));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(MemberUi::text(entry.title, 14, QFont::Bold, AppColors::ink));
        texts->addWidget(MemberUi::text(entry.author, 12, QFont::Normal, AppColors::greyText));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        // Available is the one status shown in green; every other status gets the red colours.
        const bool available = entry.status == CopyStatus::available;
        chips->addWidget(MemberUi::chip(statusLabel(entry.status),
                                        available ? AppColors::brandGreen : AppColors::memberDarkRed,
                                        available ? AppColors::mint : AppColors::redTint, 10));
        // An empty accession number or this one fixed text gets no chip.
        if (!entry.accessionNumber.isEmpty() && entry.accessionNumber != S("CATALOGUE-RECORD")) {
            QLabel *code = MemberUi::chip(entry.accessionNumber, AppColors::ink, AppColors::cream, 10);
            code->setFont(QFont(S("monospace"), 9));
            chips->addWidget(code);
        }
        if (entry.category)
            chips->addWidget(
                MemberUi::text(S("\u2022 ") + entry.category->name, 11, QFont::Medium, AppColors::greyText));
        chips->addStretch(1);
        texts->addLayout(chips);
        l->addLayout(texts, 1);
        l->addWidget(new IconView(S("chevron_right"), 22, AppColors::greyText));
        m_body->addWidget(row);
    }
    // Fills the space below a short list, so that the rows keep their height and stay at the top.
    m_body->addStretch(1);
}

// ---- Fast Reserve

QuickReserveCard QuickReserveCard::of(const BookTitle &title, const std::optional<Reservation> &own,
                                      int count, bool busy)
{
    // Turns the data into the card's texts without touching any widget. With a count of 3 and no
    // reservation of one's own, the queue reads "3 in queue" and the hint "Estimated rank: #4";
    // with a count of 0 the hint is "Immediate next in line".
    QuickReserveCard c;
    c.availability = title.availableCopies > 0 ? QString::number(title.availableCopies) + S(" available")
                                               : S("All copies issued");
    c.queue = QString::number(count) + S(" in queue");
    if (own) {
        // Ready wins over a queue position: a ready reservation that still carries position 2
        // shows "READY FOR PICKUP", not "YOUR QUEUE: #2".
        const bool ready = own->status == ReservationStatus::ready;
        c.own = ready                ? S("READY FOR PICKUP")
                : own->queuePosition ? S("YOUR QUEUE: #") + QString::number(*own->queuePosition)
                                     : S("RESERVED");
        c.hint = ready ? S("Available at library counter") : S("Waiting for next return");
    } else {
        c.hint =
            count > 0 ? S("Estimated rank: #") + QString::number(count + 1) : S("Immediate next in line");
    }
    // A busy card keeps an empty action, and rebuild shows a spinner where the button would be.
    if (!busy)
        c.action = own ? S("Cancel Reserve") : S("Reserve Now");
    return c;
}

MemberQuickReserveScreen::MemberQuickReserveScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(S("MemberQuickReserveScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::cream);
    setPalette(pal);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(searchHeader(this, S("Fast Reserve"), S("Search title, author, or ISBN to reserve..."),
                                 &m_field, [this] { emit backRequested(); }));
    root->addWidget(MemberUi::scrollColumn(&m_body), 1);
    m_body->setSpacing(10);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The text is compared and sent untrimmed here, so a trailing space does count as a new
        // query.
        if (text == m_query)
            return;
        m_query = text;
        emit queryChanged(m_query);
    });
    rebuild();
}

void MemberQuickReserveScreen::showEvent(QShowEvent *)
{
    QTimer::singleShot(0, m_field, [f = m_field] { f->setFocus(); });
}

void MemberQuickReserveScreen::setQueryText(const QString &text)
{
    m_field->setText(text);
}

void MemberQuickReserveScreen::setResults(const pagora::state::AsyncValue<QList<BookTitle>> &results)
{
    // Stored as well as drawn, because the other setters redraw the same results later.
    m_results = results;
    rebuild();
}

void MemberQuickReserveScreen::setReservations(const QList<Reservation> &reservations)
{
    // Replaces the whole set, so a reservation absent from the new list disappears from its card.
    // Only pending and ready ones are kept; if a title occurs twice among them, the later one
    // wins.
    m_reservations.clear();
    for (const Reservation &r : reservations)
        if (r.status == ReservationStatus::pending || r.status == ReservationStatus::ready)
            m_reservations.insert(r.titleId, r);
    rebuild();
}

void MemberQuickReserveScreen::setReservation(const QString &titleId, std::optional<Reservation> reservation)
{
    // Updates one title without reloading the rest; passing no reservation removes the entry. The
    // status is not filtered here, so an ended reservation should be passed as nullopt.
    if (reservation)
        m_reservations.insert(titleId, *reservation);
    else
        m_reservations.remove(titleId);
    rebuild();
}

void MemberQuickReserveScreen::setQueueCount(const QString &titleId, int count)
{
    // Answers queueCountNeeded. Storing 0 matters too, as it marks the count as known and stops
    // further requests.
    m_queueCounts.insert(titleId, count);
    rebuild();
}

void MemberQuickReserveScreen::adjustQueueCount(const QString &titleId, int delta)
{
    // An unknown count stays unknown: starting from 0 would store a wrong number and stop the real
    // one from being requested. A known count never drops below zero, so 0 with a delta of -1
    // stays 0.
    const auto it = m_queueCounts.find(titleId);
    if (it == m_queueCounts.end())
        return;
    *it = std::max(0, *it + delta);
    rebuild();
}

std::optional<int> MemberQuickReserveScreen::queueCount(const QString &titleId) const
{
    // Keeps "not known yet" (nullopt) apart from a known 0, which rebuild relies on to decide
    // whether to ask.
    const auto it = m_queueCounts.constFind(titleId);
    return it == m_queueCounts.constEnd() ? std::nullopt : std::optional<int>(*it);
}

void MemberQuickReserveScreen::setBusy(const QString &titleId, bool busy)
{
    // The flag is held by title id, so it survives a rebuild and new results. The spinner stays
    // until the owner passes false for the same id.
    if (busy)
        m_busy.insert(titleId);
    else
        m_busy.remove(titleId);
    rebuild();
}

void MemberQuickReserveScreen::askCancel(const BookTitle &title)
{
    // Looks the reservation up at the time of the click, and does nothing if it has gone in the
    // meantime.
    const auto it = m_reservations.constFind(title.id);
    if (it == m_reservations.constEnd())
        return;
    // A copy, because the stored entry may be replaced or removed while the dialog is open. The
    // dialog belongs to the screen rather than the card, so a rebuild does not destroy it.
    const Reservation own = *it;
    auto *dialog =
        new ConfirmOverlay(this, S("Cancel Reservation"),
                           S("Do you want to release your place in queue for \"") + title.title + S("\"?"),
                           S("Keep"), S("Cancel Reservation"), true);
    connect(dialog, &ConfirmOverlay::confirmed, this,
            [this, title, own] { emit cancelConfirmed(title, own); });
    dialog->open();
}

void MemberQuickReserveScreen::rebuild()
{
    clear(m_body);
    // Earlier results stay visible through a reload or a later error; the spinner and the error
    // text appear only when there is nothing to show.
    if (m_results.isLoading() && !m_results.hasValue() && !m_results.hasError()) {
        m_body->addWidget(centred(MemberUi::progress(28, AppColors::brandGreen)), 1);
        return;
    }
    if (m_results.hasError() && !m_results.hasValue()) {
        QLabel *e = MemberUi::text(S("Error loading catalog: ") + m_results.errorText(), 14, QFont::Medium,
                                   AppColors::errorRed, true);
        e->setAlignment(Qt::AlignCenter);
        m_body->addWidget(centred(e), 1);
        return;
    }
    const QList<BookTitle> titles = m_results.value();
    if (titles.isEmpty()) {
        m_body->addWidget(MemberUi::messageView(S("bookmark_border"), QString(),
                                                m_query.isEmpty()
                                                    ? S("No books available to reserve right now")
                                                    : S("No books match \"") + m_query + S("\"")),
                          1);
        return;
    }
    for (const BookTitle &title : titles) {
        const std::optional<int> stored = queueCount(title.id);
        // The request is delayed until this loop is done. A listener that answered at once through
        // setQueueCount would otherwise start a nested rebuild and clear the body while it is
        // being filled. The count is checked again when the timer fires, since several rebuilds
        // may have queued a request for the same title.
        if (!stored)
            QTimer::singleShot(0, this, [this, id = title.id] {
                if (!queueCount(id))
                    emit queueCountNeeded(id);
            });
        const auto ownIt = m_reservations.constFind(title.id);
        const std::optional<Reservation> own =
            ownIt == m_reservations.constEnd() ? std::nullopt : std::optional<Reservation>(*ownIt);
        const bool busy = m_busy.contains(title.id);
        // A count that is still unknown is drawn as 0 until its answer arrives and triggers
        // another rebuild.
        const QuickReserveCard view = QuickReserveCard::of(title, own, stored.value_or(0), busy);
        const bool ready = own && own->status == ReservationStatus::ready;
        auto *card = new Tappable([this, title] { emit titleRequested(title); });
        card->setObjectName(S("reserveCard"));
        // Green marks a reservation ready for pickup, amber any other of the member's own, and the
        // neutral colour a title without one. The member's own cards also get a thicker border.
        const QColor border = ready ? AppColors::brandGreen
                              : own ? AppColors::memberAmber
                                    : AppColors::memberChipBorder;
        card->setStyleSheet(
            QStringLiteral("QFrame#reserveCard{background:white;border:%1px solid %2;border-radius:14px;}")
                .arg(own ? S("1.5") : S("1"), AppColors::css(border)));
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(12, 12, 12, 10);
        auto *top = new QHBoxLayout;
        top->setSpacing(12);
        top->addWidget(cover(title.imageUrl, title.category, title.categoryId, 50, 68), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(MemberUi::text(title.title, 14, QFont::Bold, AppColors::ink, true));
        texts->addWidget(MemberUi::text(title.author, 12, QFont::Normal, AppColors::greyText));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        chips->addWidget(
            title.availableCopies > 0
                ? MemberUi::chip(view.availability, AppColors::brandGreen, AppColors::mint, 10)
                : MemberUi::chip(view.availability, AppColors::memberDarkRed, AppColors::redTint, 10));
        chips->addWidget(
            stored.value_or(0) > 0
                ? MemberUi::chip(S("\U0001F465 ") + view.queue, AppColors::deepAmber, AppColors::amberTint,
                                 10)
                : MemberUi::chip(S("\U0001F465 ") + view.queue, AppColors::greyText, AppColors::cream, 10));
        if (!view.own.isEmpty())
            chips->addWidget(ready
                                 ? MemberUi::chip(view.own, AppColors::brandGreen, AppColors::mint, 10)
                                 : MemberUi::chip(view.own, AppColors::deepAmber, AppColors::amberTint, 10));
        chips->addStretch(1);
        texts->addLayout(chips);
        top->addLayout(texts, 1);
        cl->addLayout(top);
        auto *rule = new QFrame;
        rule->setFixedHeight(1);
        rule->setStyleSheet(S("background:#E5E7EB;"));
        cl->addWidget(rule);
        auto *bottom = new QHBoxLayout;
        QLabel *hint = MemberUi::text(view.hint, 12, QFont::Normal, AppColors::greyText);
        // Works on a copy of the label's font, so the italic takes effect only through setFont.
        QFont f = hint->font();
        f.setItalic(true);
        hint->setFont(f);
        bottom->addWidget(hint, 1);
        // Busy is tested first, so while a request is running neither button exists and it cannot
        // be sent twice from the card.
        if (busy) {
            bottom->addWidget(MemberUi::progress(18, AppColors::brandGreen));
        } else if (own) {
            auto *cancel = new AppButton(view.action, AppButton::Variant::outlined);
            cancel->setColors(Qt::white, AppColors::errorRed);
            // Opens the confirmation rather than emitting; cancelConfirmed follows from askCancel.
            connect(cancel, &AppButton::clicked, this, [this, title] { askCancel(title); });
            bottom->addWidget(cancel);
        } else {
            auto *reserve = new AppButton(view.action);
            reserve->setColors(AppColors::brandGreen, Qt::white);
            connect(reserve, &AppButton::clicked, this, [this, title] { emit reserveRequested(title); });
            bottom->addWidget(reserve);
        }
        cl->addLayout(bottom);
        m_body->addWidget(card);
    }
    m_body->addStretch(1);
}
