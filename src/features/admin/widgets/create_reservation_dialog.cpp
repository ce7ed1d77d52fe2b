/*
 * Runs a two-step form that picks a title and a borrower and places the reservation through the
 * repository. Typing starts a numbered search coroutine, its results fill a list, a click stores
 * the choice, and refresh rebuilds the visible state from the members. submit checks both choices
 * and passes copies to runSubmit, which closes the dialog on success or shows the error in the
 * banner. The search and submit coroutines hold a QPointer to the dialog and their own share of
 * the repository, because the dialog may be gone when an await resumes.
 */
#include "features/admin/widgets/create_reservation_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/error_banner.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString titleLine(const BookTitle &t)
{
    return t.author + QStringLiteral(" \u2022 ISBN: ") + t.isbn.value_or(QStringLiteral("N/A"));
}

// Any role other than faculty is shown as a student, in the result list and on the chosen card
// alike.
bool faculty(const Profile &p)
{
    return p.role == UserRole::faculty;
}

QLabel *heading(const QString &text)
{
    return makeLabel(text, AppTheme::inter(14, QFont::Bold), AppColors::darkSlate);
}

// The button is handed back through `clear` so that refresh can connect it to the matching clear
// method. The card has no parent until the caller adds it to a layout.
QWidget *chosenCard(const QString &icon, const QString &first, const QString &second, const QColor &accent,
                    const QColor &ground, AppButton **clear)
{
    auto *card = new RoundedPanel;
    card->setFill(ground);
    card->setBorder(AppColors::withOpacity(accent, 0.4), 1);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 10, 8, 10);
    h->addWidget(new IconView(icon, 22, accent), 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    v->addWidget(makeLabel(first, AppTheme::inter(14, QFont::Bold), AppColors::darkSlate));
    v->addWidget(makeLabel(second, AppTheme::inter(12), AppColors::slateGrey));
    h->addLayout(v, 1);
    *clear = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    (*clear)->setToolTip(QStringLiteral("Clear"));
    h->addWidget(*clear, 0, Qt::AlignTop);
    return card;
}

// The height cap keeps a long result from stretching the dialog; further rows are reached by
// scrolling. It starts hidden because there is nothing to list before a search.
QListWidget *resultList()
{
    auto *list = new QListWidget;
    list->setMaximumHeight(160);
    list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid %1; padding: 6px; }")
                            .arg(AppColors::css(AppColors::divider)));
    list->hide();
    return list;
}

} // namespace

CreateReservationDialog::CreateReservationDialog(QWidget *anchor,
                                                 std::shared_ptr<CirculationRepository> repository,
                                                 std::function<void()> onPlaced)
    : DialogFrame(anchor), m_repository(std::move(repository)), m_onPlaced(std::move(onPlaced))
{
    setMaximumCardWidth(580);
    setClosesOnOutsideClick(false);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("bookmark_add"), 26, AppColors::deskSky), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(makeLabel(QStringLiteral("Create Book Reservation"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Place a borrower in the FIFO queue for this book title"),
                                AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    m_close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(m_close, 0, Qt::AlignTop);
    v->addLayout(head);
    m_banner = new ErrorBanner;
    v->addWidget(m_banner);

    v->addWidget(heading(QStringLiteral("1. Select Book Title")));
    m_titleField = new QLineEdit;
    m_titleField->setPlaceholderText(QStringLiteral("Search title by name, author, or ISBN..."));
    m_titleField->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                            QLineEdit::LeadingPosition);
    v->addWidget(m_titleField);
    m_titleList = resultList();
    v->addWidget(m_titleList);
    m_titleCard = new QWidget;
    m_titleCardLayout = new QVBoxLayout(m_titleCard);
    m_titleCardLayout->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_titleCard);

    v->addWidget(heading(QStringLiteral("2. Select Borrower")));
    m_borrowerField = new QLineEdit;
    m_borrowerField->setPlaceholderText(QStringLiteral("Search borrower by Library ID or Name..."));
    m_borrowerField->addAction(
        QIcon(MaterialIcons::pixmap(QStringLiteral("person_search"), 18, AppColors::slateGrey)),
        QLineEdit::LeadingPosition);
    v->addWidget(m_borrowerField);
    m_borrowerList = resultList();
    v->addWidget(m_borrowerList);
    m_borrowerCard = new QWidget;
    m_borrowerCardLayout = new QVBoxLayout(m_borrowerCard);
    m_borrowerCardLayout->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_borrowerCard);

    auto *note =
        makeLabel(QStringLiteral("Reservations are processed in strict First-In, First-Out (FIFO) queue "
                                 "order. When a copy of this title is returned, it will automatically be "
                                 "assigned to the oldest active reservation."),
                  AppTheme::inter(12), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true);
    v->addWidget(note);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_place = new AppButton(QStringLiteral("Place Reservation"));
    m_place->setIconName(QStringLiteral("bookmark_add"));
    m_place->setColors(AppColors::deskSky, Qt::white);
    connect(m_place, &AppButton::clicked, this, &CreateReservationDialog::submit);
    addAction(m_cancel);
    addAction(m_place);

    connect(m_titleField, &QLineEdit::textChanged, this, &CreateReservationDialog::searchTitle);
    connect(m_borrowerField, &QLineEdit::textChanged, this, &CreateReservationDialog::searchBorrower);
    // A row number doubles as an index into m_titles, because refresh adds one item per title in
    // the same order. The range check covers a row of -1, which the list gives for an item it does
    // not hold.
    connect(m_titleList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_titleList->row(item);
        if (row >= 0 && row < m_titles.size())
            chooseTitle(m_titles[row]);
    });
    connect(m_borrowerList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_borrowerList->row(item);
        if (row >= 0 && row < m_borrowers.size())
            chooseBorrower(m_borrowers[row]);
    });
    // Translates the overlay's closing signal into the result show waits for. m_placed is still
    // false unless runSubmit got through, so Cancel and the close button report false.
    connect(this, &ModalOverlay::finished, this, [this] { emit closedWith(m_placed); });
    refresh();
}

QCoro::Task<bool> CreateReservationDialog::show(QWidget *anchor,
                                                std::shared_ptr<CirculationRepository> repository,
                                                std::function<void()> onPlaced)
{
    auto *dialog = new CreateReservationDialog(anchor, std::move(repository), std::move(onPlaced));
    // The wait is set up before the dialog opens, so no close can come before someone listens for
    // it.
    auto closed = qCoro(dialog, &CreateReservationDialog::closedWith);
    dialog->open();
    const bool placed = co_await closed;
    co_return placed;
}

std::optional<QString> CreateReservationDialog::errorMessage() const
{
    return m_banner->message();
}

bool CreateReservationDialog::canSubmit() const
{
    return !m_submitting && m_title && m_borrower;
}

// Brings every widget in line with the members and can be called after any change. For each step
// either the search field or the card of the chosen entry is visible, and a list shows only while
// nothing is chosen and there are results.
void CreateReservationDialog::refresh()
{
    m_titleField->setVisible(!m_title);
    m_titleList->setVisible(!m_title && !m_titles.isEmpty());
    m_titleList->clear();
    // Rows keep the order of m_titles; the click handler depends on that.
    for (const BookTitle &t : m_titles)
        m_titleList->addItem(t.title + QLatin1Char('\n') + titleLine(t));
    m_borrowerField->setVisible(!m_borrower);
    m_borrowerList->setVisible(!m_borrower && !m_borrowers.isEmpty());
    m_borrowerList->clear();
    for (const Profile &p : m_borrowers)
        m_borrowerList->addItem(p.fullName + QStringLiteral("\nID: ") + p.libraryId.toUpper() +
                                QStringLiteral(" \u2022 ") +
                                (faculty(p) ? QStringLiteral("Faculty") : QStringLiteral("Student")));

    while (QLayoutItem *item = m_titleCardLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    while (QLayoutItem *item = m_borrowerCardLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_title) {
        AppButton *clear = nullptr;
        m_titleCardLayout->addWidget(chosenCard(QStringLiteral("menu_book"), m_title->title,
                                                titleLine(*m_title), AppColors::librarianAccent,
                                                AppColors::settledFill, &clear));
        connect(clear, &AppButton::clicked, this, &CreateReservationDialog::clearTitle);
    }
    if (m_borrower) {
        AppButton *clear = nullptr;
        m_borrowerCardLayout->addWidget(chosenCard(
            QStringLiteral("person"), m_borrower->fullName,
            QStringLiteral("ID: ") + m_borrower->libraryId.toUpper() + QStringLiteral(" \u2022 ") +
                (faculty(*m_borrower) ? QStringLiteral("Faculty Member") : QStringLiteral("Student")),
            AppColors::adminAccent, AppColors::blueTint, &clear));
        connect(clear, &AppButton::clicked, this, &CreateReservationDialog::clearBorrower);
    }
    // canSubmit is false while submitting, so the button is disabled for the whole request as well
    // as before both choices are made.
    m_place->setEnabled(canSubmit());
    m_place->setLoading(m_submitting);
    m_place->setText(m_submitting ? QStringLiteral("Placing Reservation...")
                                  : QStringLiteral("Place Reservation"));
}

void CreateReservationDialog::searchTitle(const QString &text)
{
    // The number goes up before the blank check, so emptying the field also outdates a running
    // search. Typing "a" starts request 1 and deleting it makes the counter 2; when request 1
    // returns, 1 no longer equals 2 and its rows are dropped.
    const int request = ++m_titleRequest;
    if (text.trimmed().isEmpty()) {
        m_titles.clear();
        refresh();
        return;
    }
    pagora::detach(runTitleSearch(text, request));
}

void CreateReservationDialog::searchBorrower(const QString &text)
{
    // Borrower searches have a counter of their own, so typing in one field does not outdate a
    // search of the other.
    const int request = ++m_borrowerRequest;
    if (text.trimmed().isEmpty()) {
        m_borrowers.clear();
        refresh();
        return;
    }
    pagora::detach(runBorrowerSearch(text, request));
}

// `text` is taken by value because the coroutine outlives the textChanged call that started it; a
// reference would dangle after the first await.
QCoro::Task<void> CreateReservationDialog::runTitleSearch(QString text, int request)
{
    QPointer<CreateReservationDialog> self(this);
    // This local share keeps the repository alive across the await even when the dialog and its
    // m_repository are destroyed meanwhile.
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    try {
        QList<BookTitle> found = co_await repository->searchTitles(text);
        // Only the newest search of the field is shown.
        if (self && self->isOpen() && request == self->m_titleRequest) {
            self->m_titles = found;
            self->refresh();
        }
    } catch (const std::exception &) {
        // The list keeps what it shows.
    }
}

QCoro::Task<void> CreateReservationDialog::runBorrowerSearch(QString text, int request)
{
    QPointer<CreateReservationDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    try {
        QList<Profile> found = co_await repository->searchBorrowers(text);
        // After the await, members are reached only through `self`, which is null once the dialog
        // is deleted. A closed dialog or an outdated request number discards the rows.
        if (self && self->isOpen() && request == self->m_borrowerRequest) {
            self->m_borrowers = found;
            self->refresh();
        }
    } catch (const std::exception &) {
    }
}

void CreateReservationDialog::chooseTitle(const BookTitle &title)
{
    // The copy has to come before the clear below: a click passes a reference into m_titles, and
    // clearing the list first would leave `title` dangling.
    m_title = title;
    m_titles.clear();
    // Outdates a search that is still running, which would otherwise refill m_titles behind the
    // card and show old rows once the choice is cleared.
    ++m_titleRequest;
    // clear() emits textChanged. Without the block it would enter searchTitle with an empty text,
    // raise the counter again and refresh once more than needed.
    m_titleField->blockSignals(true);
    m_titleField->clear();
    m_titleField->blockSignals(false);
    m_banner->setMessage(std::nullopt);
    refresh();
}

void CreateReservationDialog::chooseBorrower(const Profile &borrower)
{
    // Copied before m_borrowers is cleared for the same reason as in chooseTitle: the argument may
    // refer to an element of that list.
    m_borrower = borrower;
    m_borrowers.clear();
    ++m_borrowerRequest;
    m_borrowerField->blockSignals(true);
    m_borrowerField->clear();
    m_borrowerField->blockSignals(false);
    m_banner->setMessage(std::nullopt);
    refresh();
}

void CreateReservationDialog::clearTitle()
{
    m_title.reset();
    refresh();
}

void CreateReservationDialog::clearBorrower()
{
    m_borrower.reset();
    refresh();
}

// The button is enabled only when both choices exist, so the two prompts answer calls made
// directly from code. The title is checked first, and one message is shown at a time.
void CreateReservationDialog::submit()
{
    if (m_submitting)
        return;
    if (!m_title) {
        m_banner->setMessage(QStringLiteral("Please select a book title."));
        return;
    }
    if (!m_borrower) {
        m_banner->setMessage(QStringLiteral("Please select an eligible borrower."));
        return;
    }
    // The flag and the busy state are set before the coroutine starts. It runs at once up to its
    // first suspension and resets both itself, so setting them afterwards could leave the dialog
    // busy for good after an immediate failure.
    m_submitting = true;
    setBusy(true);
    m_banner->setMessage(std::nullopt);
    refresh();
    // Both optionals were checked above, so they can be dereferenced. The coroutine gets copies,
    // and a choice cleared during the request does not alter what is being placed.
    pagora::detach(runSubmit(*m_title, *m_borrower));
}

QCoro::Task<void> CreateReservationDialog::runSubmit(BookTitle title, Profile borrower)
{
    QPointer<CreateReservationDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    // Copied for the same reason as the repository: the member goes away with the dialog.
    const std::function<void()> onPlaced = m_onPlaced;
    try {
        co_await repository->createReservation(borrower.id, title.id);
        // With the dialog gone or closed there is neither a callback nor a notification, although
        // the reservation was made.
        if (!self || !self->isOpen())
            co_return;
        if (onPlaced)
            onPlaced();
        // Must be set before accept(), since the handler of finished reads it for closedWith; in
        // the other order show could return false for a placed reservation.
        self->m_placed = true;
        self->m_submitting = false;
        self->setBusy(false);
        self->accept();
        // Uses the coroutine's own copies of title and borrower, so the text does not depend on
        // the dialog that was just accepted.
        VeskoNotification::success(QStringLiteral("Reservation placed for \"") + title.title +
                                   QStringLiteral("\" (") + borrower.fullName + QStringLiteral(")."));
    } catch (const std::exception &e) {
        const QString text = pagora::displayErrorText(e);
        if (self && self->isOpen()) {
            // Both choices stay as they are after a failure. Dropping the flag before refresh
            // makes canSubmit true again, so the same reservation can be tried once more.
            self->m_submitting = false;
            self->setBusy(false);
            self->m_banner->setMessage(text);
            self->refresh();
        }
    }
}
