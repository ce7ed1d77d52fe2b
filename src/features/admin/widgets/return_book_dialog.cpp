/*
 * Builds a dialog that returns a borrowed copy, either for a loan given by the caller or for one
 * picked from a search of active loans. Clicking a result stores it in m_loan, which refresh()
 * turns into a card and an enabled confirm button. submitReturn() then starts runReturn(), which
 * calls the repository, runs the callback, closes the dialog and shows a notice. Both coroutines
 * watch the dialog through a QPointer, since it can be closed while they wait.
 */
#include "features/admin/widgets/return_book_dialog.h"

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

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Upper-cased id for display, or an empty string when the loan carries no profile.
QString libraryIdOf(const Loan &l)
{
    return l.profile ? l.profile->libraryId.toUpper() : QString();
}

// The pattern is fixed, but month names follow the application's default locale.
QString day(const QDateTime &d)
{
    return QLocale().toString(d, QStringLiteral("MMM d, yyyy"));
}

} // namespace

// Without a handoff the copy is announced as available. With one, the text names the person whose
// reservation gets it: a missing name becomes "User", and a missing id drops the bracketed part,
// giving "... reservation for User."
QString ReturnBookDialog::noticeText(const QString &accessionNumber,
                                     const std::optional<ReservationHandoff> &handoff)
{
    QString text = QStringLiteral("Accession ") + accessionNumber + QStringLiteral(" successfully returned.");
    if (!handoff)
        return text + QStringLiteral(" Physical copy is now AVAILABLE on the shelf.");
    text += QStringLiteral(" Copy immediately assigned to pending reservation for ") +
            handoff->fullName.value_or(QStringLiteral("User"));
    if (handoff->libraryId)
        text += QStringLiteral(" (") + *handoff->libraryId + QLatin1Char(')');
    return text + QLatin1Char('.');
}

// A given loan sets m_fixed and goes straight to the card, so confirm is available at once.
// Otherwise the search part is shown. Signals are connected after the widgets exist, and refresh()
// runs last because it uses them.
ReturnBookDialog::ReturnBookDialog(QWidget *anchor, std::optional<Loan> loan,
                                   std::shared_ptr<CirculationRepository> repository,
                                   std::function<void()> onReturned)
    : DialogFrame(anchor), m_repository(std::move(repository)), m_onReturned(std::move(onReturned)),
      m_fixed(loan.has_value()), m_loan(std::move(loan))
{
    setMaximumCardWidth(580);
    setClosesOnOutsideClick(true);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = new IconView(QStringLiteral("download"), 22, AppColors::librarianAccent);
    icon->setBackdrop(AppColors::settledFill, 10, 40);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        makeLabel(QStringLiteral("Process Return"), AppTheme::inter(18, QFont::Bold), AppColors::darkSlate));
    titles->addWidget(
        makeLabel(QStringLiteral("Receive borrowed library copy and update catalogue availability"),
                  AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    // Unlike Cancel, this button is not disabled while a return is running.
    auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &AppButton::clicked, this, [this] { done(Rejected); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    m_search = new QWidget;
    auto *s = new QVBoxLayout(m_search);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(makeLabel(QStringLiteral("SEARCH ACTIVE LOAN"), AppTheme::inter(11, QFont::Bold, 0.6),
                           AppColors::slateGrey));
    m_field = new QLineEdit;
    m_field->setPlaceholderText(QStringLiteral("Search by Accession Number, Borrower ID, Name, or Title..."));
    m_field->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                       QLineEdit::LeadingPosition);
    m_spinner = new FieldSpinner(m_field);
    s->addWidget(m_field);
    m_list = new QListWidget;
    m_list->setMaximumHeight(260);
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid %1; padding: 6px; }")
                              .arg(AppColors::css(AppColors::divider)));
    s->addWidget(m_list);
    v->addWidget(m_search);
    m_card = new QVBoxLayout;
    v->addLayout(m_card);
    m_banner = new ErrorBanner;
    v->addWidget(m_banner);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_confirm = new AppButton(QStringLiteral("Confirm Return"));
    m_confirm->setIconName(QStringLiteral("check_circle"));
    m_confirm->setColors(AppColors::librarianAccent, Qt::white);
    connect(m_confirm, &AppButton::clicked, this, &ReturnBookDialog::submitReturn);
    addAction(m_cancel);
    addAction(m_confirm);

    connect(m_field, &QLineEdit::textChanged, this, &ReturnBookDialog::searchActiveLoans);
    // The row number serves as index into m_results, which holds because refresh() adds one item
    // per loan in the same order.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_results.size())
            chooseLoan(m_results[row]);
    });
    refresh();
}

std::optional<QString> ReturnBookDialog::errorMessage() const
{
    return m_banner->message();
}

// Redraws search part, result list, card and buttons from m_loan, m_results and m_submitting. It
// changes none of them, so it can follow each state change.
void ReturnBookDialog::refresh()
{
    m_search->setVisible(!m_loan);
    m_list->clear();
    for (const Loan &l : m_results)
        m_list->addItem(l.accessionNumber + QStringLiteral("  ") +
                        (l.bookTitle ? l.bookTitle->title : QStringLiteral("Unknown Title")) +
                        QStringLiteral("\nBorrowed by: ") +
                        (l.profile ? l.profile->fullName : QStringLiteral("Unknown Borrower")) +
                        QStringLiteral(" (") + libraryIdOf(l) + QLatin1Char(')'));
    m_list->setVisible(!m_results.isEmpty());
    // The layout gives up ownership of each taken item, and deleting an item leaves its widget
    // alive; hence the two deletes. A null item ends the loop.
    while (QLayoutItem *item = m_card->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_loan) {
        const Loan &l = *m_loan;
        auto *card = new RoundedPanel;
        card->setBorder(AppColors::hairline, 1);
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(14, 12, 8, 12);
        auto *top = new QHBoxLayout;
        top->addWidget(DeskLists::chip(l.accessionNumber, AppColors::darkSlate, AppColors::subtleFill));
        top->addStretch();
        if (!m_fixed) {
            auto *change = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
            change->setToolTip(QStringLiteral("Change selected loan"));
            connect(change, &AppButton::clicked, this, &ReturnBookDialog::clearLoan);
            top->addWidget(change);
        }
        c->addLayout(top);
        c->addWidget(makeLabel(l.bookTitle ? l.bookTitle->title : QStringLiteral("Title Unavailable"),
                               AppTheme::inter(17, QFont::Bold), AppColors::darkSlate, nullptr,
                               Qt::AlignLeft | Qt::AlignVCenter, true));
        if (l.bookTitle)
            c->addWidget(makeLabel(QStringLiteral("Author: ") + l.bookTitle->author, AppTheme::inter(12),
                                   AppColors::slateGrey));
        auto *grid = new QGridLayout;
        grid->setColumnStretch(1, 1);
        // Each pair becomes one grid row of label and value. A loan without a due date is shown as
        // unlimited.
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Borrower"), (l.profile ? l.profile->fullName : QStringLiteral("Unknown")) +
                                             QStringLiteral(" (") + libraryIdOf(l) + QLatin1Char(')')},
            {QStringLiteral("Role"), l.profile ? DeskTexts::role(l.profile) : QStringLiteral("Unknown")},
            {QStringLiteral("Issue Date"), day(l.issueDate)},
            {QStringLiteral("Due Date"), l.dueDate ? day(*l.dueDate) : QStringLiteral("Unlimited (Faculty)")},
        };
        int r = 0;
        for (const auto &[label, value] : rows) {
            grid->addWidget(makeLabel(label, AppTheme::inter(12), AppColors::slateGrey), r, 0);
            // r advances only after the value is placed, so label and value share a row: both go
            // to row 0, then r becomes 1 for the next pair.
            grid->addWidget(makeLabel(value, AppTheme::inter(12, QFont::DemiBold), AppColors::darkSlate), r++,
                            1, Qt::AlignRight);
        }
        c->addLayout(grid);
        m_card->addWidget(card);
    }
    m_cancel->setEnabled(!m_submitting);
    m_confirm->setEnabled(canSubmit());
    m_confirm->setLoading(m_submitting);
    m_confirm->setText(m_submitting ? QStringLiteral("Processing...") : QStringLiteral("Confirm Return"));
}

void ReturnBookDialog::searchActiveLoans(const QString &text)
{
    // Counted before the blank test, so emptying the field also invalidates a search that has not
    // answered yet.
    const int request = ++m_request;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_results.clear();
        m_spinner->setBusy(false);
        refresh();
        return;
    }
    m_spinner->setBusy(true);
    pagora::detach(runSearch(trimmed, request));
}

// Asks for active loans only, in a page of 15, so a broad query lists at most one page and has to
// be narrowed by typing more. The filter and the arguments live in the coroutine and stay valid
// while it waits.
QCoro::Task<void> ReturnBookDialog::runSearch(QString text, int request)
{
    QPointer<ReturnBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    LoanFilter filter;
    filter.searchQuery = text;
    filter.status = LoanStatus::active;
    filter.pageSize = 15;
    try {
        const LoansResult page = co_await repository->fetchLoans(filter);
        // A superseded or emptied search is dropped.
        if (self && self->isOpen() && request == self->m_request) {
            self->m_results = page.loans;
            self->m_spinner->setBusy(false);
            self->refresh();
        }
    } catch (const std::exception &) {
        // Only the latest search may stop the spinner; an older failure leaves it to the newer
        // one.
        if (self && request == self->m_request)
            self->m_spinner->setBusy(false);
    }
}

// The result already is a full loan, so no further lookup is needed. m_results is kept, which lets
// clearLoan() bring back the same list. An error shown for an earlier choice is removed.
void ReturnBookDialog::chooseLoan(const Loan &loan)
{
    m_loan = loan;
    m_banner->setMessage(std::nullopt);
    refresh();
}

// Does nothing for a loan given by the caller, since there is no search to go back to.
void ReturnBookDialog::clearLoan()
{
    if (m_fixed)
        return;
    m_loan.reset();
    refresh();
}

// The canSubmit() test guards direct calls and ensures that m_loan can be dereferenced. The flag
// is set before the task starts, because runReturn() may run to its end at once and reset it.
void ReturnBookDialog::submitReturn()
{
    if (!canSubmit())
        return;
    m_submitting = true;
    m_banner->setMessage(std::nullopt);
    refresh();
    pagora::detach(runReturn(*m_loan));
}

// Takes the loan by value, so the accession number in the request and in the notice stays the same
// whatever happens to m_loan meanwhile.
QCoro::Task<void> ReturnBookDialog::runReturn(Loan loan)
{
    QPointer<ReturnBookDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    // Copied out of the dialog, together with the repository pointer, because both are needed even
    // if the dialog is destroyed during the wait.
    const std::function<void()> onReturned = m_onReturned;
    ReturnResult result;
    try {
        result = co_await repository->returnBook(loan.accessionNumber);
    } catch (const std::exception &e) {
        // A failed return keeps the dialog open with the loan still chosen, so confirming again
        // retries it. The callback is not run, as nothing was reported as returned.
        if (self && self->isOpen()) {
            self->m_submitting = false;
            self->m_banner->setMessage(pagora::displayErrorText(e));
            self->refresh();
        }
        co_return;
    }
    // Called whether or not the dialog is still open. The check of self comes after it, in case
    // the callback closes or destroys the dialog.
    if (onReturned)
        onReturned();
    // The notice appears only if the dialog was still open when the return finished.
    if (self && self->isOpen()) {
        self->m_submitting = false;
        self->accept();
        VeskoNotification::success(noticeText(loan.accessionNumber, result.handoff));
    }
}

// Read from the spinner, which is busy from the start of a search until its latest request ends or
// the field is emptied.
bool ReturnBookDialog::isSearching() const
{
    return m_spinner->isBusy();
}
