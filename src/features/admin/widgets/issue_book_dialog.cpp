/*
 * Lends one copy to one borrower in two steps, each with a search that gives way to a card once
 * something is chosen. The input handlers change the members and call refresh(), which rebuilds
 * the lists, cards and buttons from them. Repository calls run in detached coroutines that may end
 * after the dialog, so they hold a guarded pointer and their own reference to the repository.
 * Searches and loan counts also carry a request number, by which a late answer is recognised.
 * canSubmit() gathers the conditions for issuing and is asked both for the button and again in
 * submitIssue().
 */
#include "features/admin/widgets/issue_book_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/field_spinner.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/widgets/circulation_desk_parts.h"
#include "features/admin/widgets/error_banner.h"
#include "features/admin/widgets/hairline.h"
#include "features/admin/widgets/student_qr_scanner_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel *section(const QString &text)
{
    return makeLabel(text, AppTheme::inter(11, QFont::Bold, 0.6), AppColors::slateGrey);
}

QListWidget *resultList()
{
    auto *list = new QListWidget;
    list->setMaximumHeight(160);
    list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid %1; padding: 6px; }")
                            .arg(AppColors::css(AppColors::divider)));
    // Starts hidden; refresh() shows the list once there are results.
    list->hide();
    return list;
}

QString roleName(const Profile &p)
{
    return DeskTexts::role(p);
}

void clearLayout(QVBoxLayout *layout)
{
    // takeAt() hands over the item, and an item does not own its widget, so both are deleted here.
    // This reaches widgets added directly to the layout; those inside a nested layout would be
    // left behind.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

AppButton *closeButton(const QString &tip)
{
    auto *b = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    b->setToolTip(tip);
    return b;
}

} // namespace

bool IssueBookDialog::issuable(CopyStatus status)
{
    // The same test greys out rows in the list, guards the click on a row and decides in
    // canSubmit(), so a further status has to be allowed here and nowhere else.
    return status == CopyStatus::available || status == CopyStatus::reserved;
}

IssueBookDialog::IssueBookDialog(QWidget *anchor, std::shared_ptr<CirculationRepository> repository,
                                 std::function<void()> onIssued)
    : DialogFrame(anchor), m_repository(std::move(repository)), m_onIssued(std::move(onIssued))
{
    setMaximumCardWidth(620);
    setClosesOnOutsideClick(true);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = new IconView(QStringLiteral("upload"), 22, AppColors::adminAccent);
    icon->setBackdrop(AppColors::adminAccentTint, 10, 40);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        makeLabel(QStringLiteral("Issue Book"), AppTheme::inter(18, QFont::Bold), AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Lend a library asset to a student or faculty member"),
                                AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    AppButton *close = closeButton(QStringLiteral("Close"));
    // Closes also while an issue runs.
    connect(close, &AppButton::clicked, this, [this] { done(Rejected); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    v->addWidget(section(QStringLiteral("1. SELECT BORROWER")));
    m_borrowerSearch = new QWidget;
    auto *bs = new QVBoxLayout(m_borrowerSearch);
    bs->setContentsMargins(0, 0, 0, 0);
    m_scanTile = new AppButton(QStringLiteral("Scan Student QR"));
    m_scanTile->setObjectName(QStringLiteral("issue_scan_tile"));
    m_scanTile->setIconName(QStringLiteral("qr_code_scanner"));
    m_scanTile->setColors(AppColors::darkSlate, Qt::white);
    m_scanTile->setMinimumHeight(48);
    m_scanTile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_scanTile, &AppButton::clicked, this, &IssueBookDialog::openQrScanner);
    bs->addWidget(m_scanTile);
    auto *orRow = new QHBoxLayout;
    orRow->setContentsMargins(0, 6, 0, 6);
    orRow->addWidget(new Hairline(AppColors::hairline), 1, Qt::AlignVCenter);
    orRow->addWidget(section(QStringLiteral("OR ENTER LIBRARY ID")));
    orRow->addWidget(new Hairline(AppColors::hairline), 1, Qt::AlignVCenter);
    bs->addLayout(orRow);
    m_borrowerField = new QLineEdit;
    m_borrowerField->setPlaceholderText(
        QStringLiteral("Search by Library ID (e.g. 2026LIB01, FAC01) or name..."));
    m_borrowerField->addAction(
        QIcon(MaterialIcons::pixmap(QStringLiteral("person_search"), 18, AppColors::slateGrey)),
        QLineEdit::LeadingPosition);
    m_borrowerSpinner = new FieldSpinner(m_borrowerField);
    bs->addWidget(m_borrowerField);
    m_borrowerList = resultList();
    bs->addWidget(m_borrowerList);
    v->addWidget(m_borrowerSearch);
    // An empty place in the layout that refresh() fills with the card of the chosen borrower; the
    // copy step below has one too.
    m_borrowerCard = new QVBoxLayout;
    v->addLayout(m_borrowerCard);

    v->addWidget(section(QStringLiteral("2. SELECT BOOK COPY")));
    m_copySearch = new QWidget;
    auto *cs = new QVBoxLayout(m_copySearch);
    cs->setContentsMargins(0, 0, 0, 0);
    m_copyField = new QLineEdit;
    m_copyField->setPlaceholderText(QStringLiteral("Enter Accession Number (e.g. CS-01, EN-05)..."));
    m_copyField->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("qr_code"), 18, AppColors::slateGrey)),
                           QLineEdit::LeadingPosition);
    m_copySpinner = new FieldSpinner(m_copyField);
    cs->addWidget(m_copyField);
    m_copyList = resultList();
    cs->addWidget(m_copyList);
    v->addWidget(m_copySearch);
    m_copyCard = new QVBoxLayout;
    v->addLayout(m_copyCard);

    m_banner = new ErrorBanner;
    v->addWidget(m_banner);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_confirm = new AppButton(QStringLiteral("Confirm Issue"));
    m_confirm->setIconName(QStringLiteral("check"));
    m_confirm->setColors(AppColors::adminAccent, Qt::white);
    connect(m_confirm, &AppButton::clicked, this, &IssueBookDialog::submitIssue);
    addAction(m_cancel);
    addAction(m_confirm);

    connect(m_borrowerField, &QLineEdit::textChanged, this, &IssueBookDialog::searchBorrower);
    // Enter looks up the text as an exact Library ID, next to the search that already runs on each
    // change of the text.
    connect(m_borrowerField, &QLineEdit::returnPressed, this,
            [this] { lookupBorrowerByLibraryId(m_borrowerField->text()); });
    connect(m_copyField, &QLineEdit::textChanged, this, &IssueBookDialog::searchCopy);
    connect(m_borrowerList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row number serves as index into m_borrowers, which works because refresh() adds the
        // rows in that order. Sorting or filtering the list widget alone would select the wrong
        // person.
        const int row = m_borrowerList->row(item);
        if (row >= 0 && row < m_borrowers.size())
            selectBorrower(m_borrowers[row]);
    });
    connect(m_copyList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_copyList->row(item);
        if (row >= 0 && row < m_copies.size() && issuable(m_copies[row].copy.status))
            selectCopy(m_copies[row].copy, m_copies[row].title);
    });
    // Has to come last, since it uses the lists, both card layouts and both buttons created above.
    refresh();
}

std::optional<QString> IssueBookDialog::errorMessage() const
{
    return m_banner->message();
}

bool IssueBookDialog::isSearchingBorrowers() const
{
    // The spinner itself holds the searching state; there is no separate flag to keep in step.
    return m_borrowerSpinner->isBusy();
}

bool IssueBookDialog::isSearchingCopies() const
{
    return m_copySpinner->isBusy();
}

bool IssueBookDialog::canSubmit() const
{
    // While the loans are being counted m_count is a placeholder of 0, so issuing waits for the
    // count.
    if (m_submitting || !m_borrower || !m_copy || m_counting)
        return false;
    // The limit binds students alone. With a limit of 2, a student with one loan passes and one
    // with two does not, while a faculty member with five still passes.
    if (m_borrower->role == UserRole::student && m_count >= studentLimit)
        return false;
    return issuable(m_copy->copy.status);
}

QString IssueBookDialog::loanLine() const
{
    if (!m_borrower)
        return {};
    // Tested before the count is used, because 0 would otherwise be shown as a real result.
    if (m_counting)
        return QStringLiteral("Checking active loans...");
    if (m_borrower->role == UserRole::student) {
        // The texts spell the limit out as 2, so a new value of studentLimit has to be carried
        // over to them.
        if (m_count >= studentLimit)
            return QStringLiteral("Maximum borrowing limit reached: 2 / 2 books currently issued.");
        return QStringLiteral("Active loans: ") + QString::number(m_count) +
               QStringLiteral(" / 2 books allowed.");
    }
    return QStringLiteral("Faculty Member: Unlimited borrowing policy (Currently borrowed: ") +
           QString::number(m_count) + QStringLiteral(").");
}

// Rebuilds the view from the members, so set those first and call this afterwards. It does not
// write to the two input fields, whose textChanged would start a new search, and it leaves the
// banner and the spinners to the callers.
void IssueBookDialog::refresh()
{
    // The result list sits inside this widget and disappears with it. The results and the typed
    // text are kept, so they are back when the borrower is cleared.
    m_borrowerSearch->setVisible(!m_borrower);
    m_borrowerList->clear();
    for (const Profile &p : m_borrowers) {
        QString line = p.libraryId.toUpper() + QStringLiteral(" \u2022 ") + roleName(p);
        if (p.department)
            line += QStringLiteral(" \u2022 ") + *p.department;
        m_borrowerList->addItem(p.fullName + QLatin1Char('\n') + line);
    }
    m_borrowerList->setVisible(!m_borrowers.isEmpty());
    m_copySearch->setVisible(!m_copy);
    m_copyList->clear();
    for (const CopySearchEntry &e : m_copies) {
        const bool ok = issuable(e.copy.status);
        auto *item = new QListWidgetItem(e.copy.accessionNumber + QStringLiteral("  ") +
                                         (e.title ? e.title->title : QStringLiteral("Unknown Title")) +
                                         QLatin1Char('\n') + (e.title ? e.title->author : QString()) +
                                         QStringLiteral(" \u2022 ") + CopyStatuses::label(e.copy.status) +
                                         (ok ? QString() : QStringLiteral("   Unavailable")));
        item->setForeground(ok ? AppColors::librarianAccent : AppColors::errorRed);
        // Without flags the row is neither enabled nor selectable.
        if (!ok)
            item->setFlags(Qt::NoItemFlags);
        m_copyList->addItem(item);
    }
    m_copyList->setVisible(!m_copies.isEmpty());

    clearLayout(m_borrowerCard);
    if (m_borrower) {
        // Decides the border and the colour of the loan line; it matches the student rule in
        // canSubmit().
        const bool limit = m_borrower->role == UserRole::student && !m_counting && m_count >= studentLimit;
        auto *card = new RoundedPanel;
        card->setBorder(limit ? AppColors::errorBorder : AppColors::hairline, 1);
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(12, 10, 8, 10);
        auto *top = new QHBoxLayout;
        top->addWidget(
            DeskLists::chip(m_borrower->libraryId.toUpper(), AppColors::darkSlate, AppColors::subtleFill));
        top->addWidget(
            makeLabel(m_borrower->fullName, AppTheme::inter(14, QFont::Bold), AppColors::darkSlate), 1);
        AppButton *change = closeButton(QStringLiteral("Change borrower"));
        connect(change, &AppButton::clicked, this, &IssueBookDialog::clearBorrower);
        top->addWidget(change);
        c->addLayout(top);
        QString role = QStringLiteral("Role: ") + roleName(*m_borrower);
        if (m_borrower->department)
            role += QStringLiteral(" \u2022 Dept: ") + *m_borrower->department;
        c->addWidget(makeLabel(role, AppTheme::inter(12), AppColors::slateGrey));
        c->addWidget(makeLabel(loanLine(), AppTheme::inter(12, QFont::DemiBold),
                               limit ? AppColors::errorRed : AppColors::librarianAccent, nullptr,
                               Qt::AlignLeft | Qt::AlignVCenter, true));
        m_borrowerCard->addWidget(card);
    }
    clearLayout(m_copyCard);
    if (m_copy) {
        auto *card = new RoundedPanel;
        card->setBorder(AppColors::hairline, 1);
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(12, 10, 8, 10);
        auto *top = new QHBoxLayout;
        top->addWidget(new IconView(QStringLiteral("menu_book"), 20, AppColors::adminAccent));
        top->addWidget(
            DeskLists::chip(m_copy->copy.accessionNumber, AppColors::darkSlate, AppColors::subtleFill));
        top->addStretch();
        AppButton *change = closeButton(QStringLiteral("Change copy"));
        connect(change, &AppButton::clicked, this, &IssueBookDialog::clearCopy);
        top->addWidget(change);
        c->addLayout(top);
        c->addWidget(
            makeLabel(m_copy->title ? m_copy->title->title : QStringLiteral("Title details unavailable"),
                      AppTheme::inter(14, QFont::Bold), AppColors::darkSlate));
        if (m_copy->title)
            c->addWidget(makeLabel(QStringLiteral("Author: ") + m_copy->title->author, AppTheme::inter(12),
                                   AppColors::slateGrey));
        c->addWidget(DeskLists::chip(QStringLiteral("Status: ") + CopyStatuses::label(m_copy->copy.status),
                                     AppColors::deepGreen, AppColors::settledFill),
                     0, Qt::AlignLeft);
        m_copyCard->addWidget(card);
    }
    // Cancel is locked during an issue, whereas the close button in the header stays usable.
    m_cancel->setEnabled(!m_submitting);
    m_confirm->setEnabled(canSubmit());
    m_confirm->setLoading(m_submitting);
    m_confirm->setText(m_submitting ? QStringLiteral("Issuing...") : QStringLiteral("Confirm Issue"));
}

void IssueBookDialog::openQrScanner()
{
    // The callback may come after the dialog is gone, so it holds a guarded pointer to the field
    // instead of using this.
    QPointer<QLineEdit> field(m_borrowerField);
    pagora::detach(StudentQrScannerSheet::show(this, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    }));
}

void IssueBookDialog::searchBorrower(const QString &text)
{
    // Raised before the test for empty text, so that clearing the field also voids a search under
    // way. Typing "F" and then "FA" sends requests 1 and 2; if answer 1 arrives last, it no longer
    // equals the counter and is ignored.
    const int request = ++m_borrowerRequest;
    if (text.trimmed().isEmpty()) {
        m_borrowers.clear();
        m_borrowerSpinner->setBusy(false);
        refresh();
        return;
    }
    m_borrowerSpinner->setBusy(true);
    pagora::detach(runBorrowerSearch(text, request));
}

QCoro::Task<void> IssueBookDialog::runBorrowerSearch(QString text, int request)
{
    // Taken before the first suspension, while this is certain to exist. After a co_await the
    // members are reached through self alone.
    QPointer<IssueBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    try {
        QList<Profile> found = co_await repository->searchBorrowers(text);
        // A superseded or emptied search is dropped.
        if (self && self->isOpen() && request == self->m_borrowerRequest) {
            self->m_borrowers = found;
            self->m_borrowerSpinner->setBusy(false);
            self->refresh();
        }
    } catch (const std::exception &) {
        // A failed search leaves the earlier results in place and shows no message. An outdated
        // one must not stop the spinner, which by then belongs to a newer search.
        if (self && request == self->m_borrowerRequest)
            self->m_borrowerSpinner->setBusy(false);
    }
}

void IssueBookDialog::lookupBorrowerByLibraryId(const QString &text)
{
    // Blanks and case do not matter to the user: " fac01 " is looked up as "FAC01".
    const QString id = text.trimmed().toUpper();
    if (id.isEmpty())
        return;
    m_banner->setMessage(std::nullopt);
    m_borrowerSpinner->setBusy(true);
    pagora::detach(runLookup(id));
}

QCoro::Task<void> IssueBookDialog::runLookup(QString libraryId)
{
    QPointer<IssueBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    std::optional<Profile> found;
    try {
        found = co_await repository->getBorrowerByLibraryId(libraryId);
    } catch (const std::exception &e) {
        if (self)
            self->m_borrowerSpinner->setBusy(false);
        if (self && self->isOpen())
            self->m_banner->setMessage(QStringLiteral("Failed to lookup borrower: ") +
                                       pagora::displayErrorText(e));
        co_return;
    }
    if (!self || !self->isOpen())
        co_return;
    self->m_borrowerSpinner->setBusy(false);
    const QString quoted = QLatin1Char('"') + libraryId + QLatin1Char('"');
    // The missing profile is tested first because the later branches read it. The role comes
    // before the active flag, so an inactive administrator gets the message about administrators.
    if (!found)
        self->m_banner->setMessage(QStringLiteral("No borrower found with Library ID ") + quoted +
                                   QLatin1Char('.'));
    else if (found->role == UserRole::admin)
        self->m_banner->setMessage(
            QStringLiteral("Administrator accounts cannot borrow books through circulation."));
    else if (!found->isActive)
        self->m_banner->setMessage(QStringLiteral("Borrower account for ") + quoted +
                                   QStringLiteral(" is inactive."));
    else
        self->selectBorrower(*found);
}

void IssueBookDialog::selectBorrower(const Profile &profile)
{
    m_borrower = profile;
    m_count = 0;
    // Set before refresh(), so that the new card opens with the checking text and Confirm stays
    // disabled until runCount() ends.
    m_counting = true;
    m_banner->setMessage(std::nullopt);
    refresh();
    // The raised number makes a count still running for an earlier borrower outdated.
    pagora::detach(runCount(profile.id, ++m_countRequest));
}

QCoro::Task<void> IssueBookDialog::runCount(QString userId, int request)
{
    QPointer<IssueBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    std::optional<int> count;
    try {
        count = co_await repository->getUserActiveLoansCount(userId);
    } catch (const std::exception &) {
        // The card keeps 0; the backend enforces the limit on issue.
    }
    // An outdated count leaves m_counting alone as well, since that flag now belongs to the newer
    // request or was reset by clearBorrower().
    if (!self || !self->isOpen() || request != self->m_countRequest)
        co_return;
    if (count)
        self->m_count = *count;
    // Also reached after a failed count; otherwise Confirm would stay disabled for this borrower.
    self->m_counting = false;
    self->refresh();
}

void IssueBookDialog::clearBorrower()
{
    m_borrower.reset();
    m_count = 0;
    m_counting = false;
    // Without this, a count still under way would write the former borrower's number into m_count
    // after the reset.
    ++m_countRequest;
    refresh();
}

void IssueBookDialog::searchCopy(const QString &text)
{
    // Has its own counter, so typing in one field does not void a search started from the other.
    const int request = ++m_copyRequest;
    if (text.trimmed().isEmpty()) {
        m_copies.clear();
        m_copySpinner->setBusy(false);
        refresh();
        return;
    }
    m_copySpinner->setBusy(true);
    pagora::detach(runCopySearch(text, request));
}

QCoro::Task<void> IssueBookDialog::runCopySearch(QString text, int request)
{
    QPointer<IssueBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    try {
        QList<CopySearchEntry> found = co_await repository->searchCopies(text);
        // The same rule as for borrowers: the answer counts only for an open dialog and the newest
        // request.
        if (self && self->isOpen() && request == self->m_copyRequest) {
            self->m_copies = found;
            self->m_copySpinner->setBusy(false);
            self->refresh();
        }
    } catch (const std::exception &) {
        if (self && request == self->m_copyRequest)
            self->m_copySpinner->setBusy(false);
    }
}

void IssueBookDialog::selectCopy(const BookCopy &copy, const std::optional<BookTitle> &title)
{
    // The status kept here is the one the search returned, and canSubmit() judges by it later. The
    // title may be missing; the card then shows a substitute text.
    m_copy = CopySearchEntry{copy, title};
    m_banner->setMessage(std::nullopt);
    refresh();
}

void IssueBookDialog::clearCopy()
{
    // No request number to raise here, as choosing a copy starts no request of its own.
    m_copy.reset();
    refresh();
}

void IssueBookDialog::submitIssue()
{
    // Apart from stopping a second submit, this guarantees that the copy and the borrower
    // dereferenced below are set.
    if (!canSubmit())
        return;
    // Set before refresh(), which reads it to lock the buttons and show the running state.
    m_submitting = true;
    m_banner->setMessage(std::nullopt);
    refresh();
    pagora::detach(runIssue(m_copy->copy, m_copy->title, *m_borrower));
}

// Copy, title and borrower are passed by value, so the notice at the end names what was issued
// even if the selection has changed meanwhile.
QCoro::Task<void> IssueBookDialog::runIssue(BookCopy copy, std::optional<BookTitle> title, Profile borrower)
{
    QPointer<IssueBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    // Copied into the coroutine because m_onIssued is destroyed along with the dialog, and the
    // callback is still due then.
    const std::function<void()> onIssued = m_onIssued;
    try {
        co_await repository->issueBook(copy.accessionNumber, borrower.id);
    } catch (const std::exception &e) {
        if (self && self->isOpen()) {
            // Unlocks the form with the selection intact, so the user can read the error and try
            // again.
            self->m_submitting = false;
            self->m_banner->setMessage(pagora::displayErrorText(e));
            self->refresh();
        }
        co_return;
    }
    // The copy is out whether or not the dialog is still shown.
    if (onIssued)
        onIssued();
    if (self && self->isOpen()) {
        self->m_submitting = false;
        self->accept();
        // Without a title the notice names the copy by its accession number.
        VeskoNotification::success(QStringLiteral("Book \"") + (title ? title->title : copy.accessionNumber) +
                                   QStringLiteral("\" successfully issued to ") + borrower.fullName +
                                   QStringLiteral(" (") + borrower.libraryId.toUpper() +
                                   QStringLiteral(")."));
    }
}
