/*
 * Shows a loan's current and expected due dates and, on confirmation, asks the repository to renew
 * it. confirm() sets the processing state and detaches run(), which awaits the repository and then
 * either closes the dialog with a success notification or shows the error in the banner for
 * another try. Whatever way the dialog closes, its finished signal is turned into closedWith
 * carrying m_renewed, and the static show() awaits that signal to give its caller a plain bool.
 */
#include "features/admin/widgets/renew_loan_dialog.h"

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
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

// A loan without a profile counts as not faculty and so gets the dated, 14-day wording.
bool RenewLoanDialog::isFaculty(const Loan &loan)
{
    return loan.profile && loan.profile->role == UserRole::faculty;
}

// The missing due date decides here, not the borrower's role. A stored date is converted to local
// time before formatting.
QString RenewLoanDialog::currentDueText(const Loan &loan)
{
    if (!loan.dueDate)
        return QStringLiteral("Unlimited Loan (Faculty)");
    return QLocale().toString(loan.dueDate->toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

// A preview for display; run() sends only the loan's id, so this date never reaches the
// repository. The time is a parameter, which keeps the result independent of the clock.
QString RenewLoanDialog::newDueText(const Loan &loan, const QDateTime &now)
{
    if (isFaculty(loan))
        return QStringLiteral("Unlimited (No Due Date)");
    // The 14 days count from the later of due date and now. With now at 5 June, a loan due 10 June
    // shows 24 June, while one overdue since 1 June shows 19 June. A student loan without a due
    // date also counts from now.
    const QDateTime from = loan.dueDate && *loan.dueDate > now ? *loan.dueDate : now;
    return QLocale().toString(from.addSecs(14 * 24 * 3600).toLocalTime(), QStringLiteral("dd MMM yyyy"));
}

RenewLoanDialog::RenewLoanDialog(QWidget *anchor, Loan loan,
                                 std::shared_ptr<CirculationRepository> repository,
                                 std::function<void()> onRenewed)
    : DialogFrame(anchor), m_loan(std::move(loan)), m_repository(std::move(repository)),
      m_onRenewed(std::move(onRenewed))
{
    setMaximumCardWidth(520);
    // A stray click beside the card must not dismiss the dialog; closing takes an explicit action.
    setClosesOnOutsideClick(false);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("autorenew"), 26, AppColors::adminAccent), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        makeLabel(QStringLiteral("Renew Book Loan"), AppTheme::inter(18, QFont::Bold), AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Extend borrowing duration according to library policy"),
                                AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    m_close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(m_close, 0, Qt::AlignTop);
    v->addLayout(head);

    m_banner = new ErrorBanner;
    v->addWidget(m_banner);

    const bool faculty = isFaculty(m_loan);
    auto *summary = new RoundedPanel;
    summary->setFill(AppColors::fieldFill);
    summary->setBorder(AppColors::hairline, 1);
    auto *grid = new QGridLayout(summary);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    // Gives, for example, "Full Name (ABC-1)" for a stored id "abc-1", and "Unknown (N/A)" when
    // the loan has no profile.
    const QString borrower =
        (m_loan.profile ? m_loan.profile->fullName : QStringLiteral("Unknown")) + QStringLiteral(" (") +
        (m_loan.profile ? m_loan.profile->libraryId.toUpper() : QStringLiteral("N/A")) + QLatin1Char(')');
    struct Row {
        QString label, value;
        bool bold;
        QColor colour;
    };
    // The order here is the order on screen. The new due date is worked out once, at construction,
    // and does not move while the dialog stays open.
    const Row rows[] = {
        {QStringLiteral("Book Title"),
         m_loan.bookTitle ? m_loan.bookTitle->title : QStringLiteral("Unknown Title"), true,
         AppColors::darkSlate},
        {QStringLiteral("Accession Number"), m_loan.accessionNumber, false, AppColors::darkSlate},
        {QStringLiteral("Borrower"), borrower, false, AppColors::darkSlate},
        {QStringLiteral("Borrower Role"), faculty ? QStringLiteral("Faculty") : QStringLiteral("Student"),
         false, AppColors::darkSlate},
        {QStringLiteral("Current Due Date"), currentDueText(m_loan), false, AppColors::darkSlate},
        {QStringLiteral("New Due Date"), newDueText(m_loan, QDateTime::currentDateTime()), true,
         AppColors::adminAccent},
    };
    int r = 0;
    for (const Row &row : rows) {
        grid->addWidget(makeLabel(row.label, AppTheme::inter(12, QFont::DemiBold), AppColors::slateGrey), r,
                        0);
        // r advances in this second call only, so the label above and its value land in the same
        // grid row.
        grid->addWidget(makeLabel(row.value, AppTheme::inter(13, row.bold ? QFont::Bold : QFont::Normal),
                                  row.colour, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true),
                        r++, 1);
    }
    v->addWidget(summary);

    auto *note = new RoundedPanel;
    note->setFill(AppColors::settledFill);
    auto *n = new QHBoxLayout(note);
    n->setContentsMargins(12, 10, 12, 10);
    n->addWidget(new IconView(QStringLiteral("check_circle"), 20, AppColors::librarianAccent), 0,
                 Qt::AlignTop);
    n->addWidget(
        makeLabel(
            faculty ? QStringLiteral("Faculty members have unlimited loan privileges. Renewal reconfirms the "
                                     "active asset assignment without deadline pressure.")
                    : QStringLiteral("Standard student loan renewal extends the loan period by 14 calendar "
                                     "days. Renewals will be safely rejected if another borrower has a "
                                     "pending reservation for this title."),
            AppTheme::inter(12), AppColors::deepGreen, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true),
        1);
    v->addWidget(note);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_confirm = new AppButton(QStringLiteral("Confirm Renewal"));
    m_confirm->setIconName(QStringLiteral("autorenew"));
    m_confirm->setColors(AppColors::adminAccent, Qt::white);
    connect(m_confirm, &AppButton::clicked, this, &RenewLoanDialog::confirm);
    addAction(m_cancel);
    addAction(m_confirm);
    // Covers every way of closing. m_renewed is still false unless run() set it, so cancelling
    // reports false.
    connect(this, &ModalOverlay::finished, this, [this] { emit closedWith(m_renewed); });
}

QCoro::Task<bool> RenewLoanDialog::show(QWidget *anchor, Loan loan,
                                        std::shared_ptr<CirculationRepository> repository,
                                        std::function<void()> onRenewed)
{
    auto *dialog = new RenewLoanDialog(anchor, std::move(loan), std::move(repository), std::move(onRenewed));
    // The wait is set up before open(), so a close that follows at once is not missed.
    auto closed = qCoro(dialog, &RenewLoanDialog::closedWith);
    dialog->open();
    const bool renewed = co_await closed;
    co_return renewed;
}

std::optional<QString> RenewLoanDialog::errorMessage() const
{
    return m_banner->message();
}

// Keeps the flag, the frame's busy state and the button in step; confirm() relies on the flag to
// refuse a second start.
void RenewLoanDialog::setProcessing(bool processing)
{
    m_processing = processing;
    setBusy(processing);
    m_confirm->setLoading(processing);
    m_confirm->setText(processing ? QStringLiteral("Processing...") : QStringLiteral("Confirm Renewal"));
}

void RenewLoanDialog::confirm()
{
    if (m_processing)
        return;
    setProcessing(true);
    // Removes the message of a previous failed attempt before the new one runs.
    m_banner->setMessage(std::nullopt);
    pagora::detach(run());
}

// Runs detached, so the dialog may be gone when the repository answers.
QCoro::Task<void> RenewLoanDialog::run()
{
    QPointer<RenewLoanDialog> self(this);
    // These copies live in the coroutine frame, so the repository stays alive and the callback and
    // id stay valid even if the dialog is destroyed during the wait.
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    const std::function<void()> onRenewed = m_onRenewed;
    const QString id = m_loan.id;
    try {
        const RenewalResult result = co_await repository->renewLoan(id);
        // Once the dialog is closed the result is dropped: no callback and no notification follow.
        if (!self || !self->isOpen())
            co_return;
        if (onRenewed)
            onRenewed();
        // Must precede accept(), because the finished handler reads it to tell closedWith whether
        // a renewal was made.
        self->m_renewed = true;
        self->setProcessing(false);
        self->accept();
        // The message comes from the local result, so it does not depend on the dialog that was
        // just closed.
        VeskoNotification::success(result.message);
    } catch (const std::exception &e) {
        const QString text = pagora::displayErrorText(e);
        // The dialog stays open with the button enabled for a retry; if it has already closed, the
        // error is dropped.
        if (self && self->isOpen()) {
            self->setProcessing(false);
            self->m_banner->setMessage(text);
        }
    }
}
