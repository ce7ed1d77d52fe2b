/*
 * Builds a dialog that records one copy as lost or damaged and drives it from a few state members.
 * Searching, choosing a copy, switching the type and submitting change that state and then call
 * refresh(), which redraws the widgets from it. Repository calls run in detached coroutines that
 * watch the dialog through a QPointer; searches and loan checks also carry a request number, so an
 * outdated answer is dropped. A copy picked from the list passes through runCheck() to find its
 * borrower before submitIncident() hands the values to runSubmit(). A dialog opened with a loan
 * needs neither search nor check.
 */
#include "features/admin/widgets/report_incident_dialog.h"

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

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Fixed notation with two decimals and no digit grouping: 99.5 gives "99.50" and 1250 gives
// "1250.00".
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// Each part of the pattern is optional, so it matches whatever is typed and at worst yields an
// empty string. "12.345" gives "12.34", "12.5.7" gives "12.5" and "abc" gives "". Text that was
// already cut comes back unchanged, which the fee field's handler relies on to stop.
QString ReportIncidentDialog::feePrefix(const QString &text)
{
    // Static, so the pattern is built once and not at each keystroke.
    static const QRegularExpression fee(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return fee.match(text).captured(0);
}

// With a loan the copy is known from the start: m_copy and m_loan are both filled, m_fixed is set
// and confirm is available without a loan check. Without one the dialog opens on the search part.
// refresh() has to come last, because it uses widgets created throughout the constructor.
ReportIncidentDialog::ReportIncidentDialog(QWidget *anchor, std::optional<Loan> loan,
                                           std::shared_ptr<CirculationRepository> repository,
                                           std::function<void()> onRecorded)
    : DialogFrame(anchor), m_repository(std::move(repository)), m_onRecorded(std::move(onRecorded)),
      m_fixed(loan.has_value())
{
    if (loan) {
        ChosenCopy c;
        c.accessionNumber = loan->accessionNumber;
        // A loan may come without title data; a placeholder title, an empty author and price 0 are
        // used then.
        c.title = loan->bookTitle ? loan->bookTitle->title : QStringLiteral("Book");
        c.author = loan->bookTitle ? loan->bookTitle->author : QString();
        c.price = loan->bookTitle ? loan->bookTitle->price : 0;
        c.status = QStringLiteral("ISSUED");
        m_copy = c;
        m_loan = loan;
    }
    setMaximumCardWidth(580);
    setClosesOnOutsideClick(true);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = new IconView(QStringLiteral("warning_amber"), 22, AppColors::errorRed);
    icon->setBackdrop(AppColors::errorFill, 10, 40);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(makeLabel(QStringLiteral("Record Book Incident"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Process lost or damaged physical book inventory"),
                                AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    // This button stays enabled during a submission, unlike Cancel, which refresh() disables. The
    // request then runs on without the dialog.
    auto *close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &AppButton::clicked, this, [this] { done(Rejected); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    // Field and list share one container, so refresh() can hide both at once when a copy is
    // chosen.
    m_search = new QWidget;
    auto *s = new QVBoxLayout(m_search);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(makeLabel(QStringLiteral("Search Book by Accession Number or Title"),
                           AppTheme::inter(13, QFont::DemiBold), AppColors::darkSlate));
    m_field = new QLineEdit;
    m_field->setPlaceholderText(QStringLiteral("e.g. CS-001 or Database Systems"));
    m_field->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                       QLineEdit::LeadingPosition);
    m_spinner = new FieldSpinner(m_field);
    s->addWidget(m_field);
    m_list = new QListWidget;
    m_list->setMaximumHeight(180);
    s->addWidget(m_list);
    v->addWidget(m_search);
    // Left empty here; refresh() puts the card of the chosen copy into it.
    m_card = new QVBoxLayout;
    v->addLayout(m_card);

    m_details = new QWidget;
    auto *d = new QVBoxLayout(m_details);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(makeLabel(QStringLiteral("Incident Classification"), AppTheme::inter(13, QFont::DemiBold),
                           AppColors::darkSlate));
    auto *tiles = new QHBoxLayout;
    m_lostTile = new AppButton(QStringLiteral("Lost Book"), AppButton::Variant::outlined);
    m_lostTile->setIconName(QStringLiteral("help_outline"));
    m_lostTile->setToolTip(QStringLiteral("Book missing or declared lost by borrower"));
    m_damagedTile = new AppButton(QStringLiteral("Damaged Book"), AppButton::Variant::outlined);
    m_damagedTile->setIconName(QStringLiteral("build"));
    m_damagedTile->setToolTip(QStringLiteral("Physical wear, torn pages or binding damage"));
    tiles->addWidget(m_lostTile, 1);
    tiles->addWidget(m_damagedTile, 1);
    d->addLayout(tiles);
    // Shown for damage only. Hiding it keeps the typed fee and notes, so switching to lost and
    // back loses nothing.
    m_damageFields = new QWidget;
    auto *f = new QVBoxLayout(m_damageFields);
    f->setContentsMargins(0, 0, 0, 0);
    f->addWidget(makeLabel(QStringLiteral("Damage Fee / Repair Assessment (\u20B9)"),
                           AppTheme::inter(12, QFont::DemiBold), AppColors::darkSlate));
    m_fee = new QLineEdit;
    m_fee->setPlaceholderText(QStringLiteral("0.00 (Enter assessment fee)"));
    m_fee->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->addWidget(m_fee);
    f->addWidget(makeLabel(QStringLiteral("Damage Notes & Reason"), AppTheme::inter(12, QFont::DemiBold),
                           AppColors::darkSlate));
    m_notes = new QPlainTextEdit;
    m_notes->setPlaceholderText(
        QStringLiteral("Describe physical damage (e.g. water damage, missing chapters)..."));
    m_notes->setFixedHeight(56);
    f->addWidget(m_notes);
    d->addWidget(m_damageFields);
    m_consequences = makeLabel(QString(), AppTheme::inter(12), AppColors::darkSlate, nullptr,
                               Qt::AlignLeft | Qt::AlignVCenter, true);
    d->addWidget(m_consequences);
    v->addWidget(m_details);
    m_banner = new ErrorBanner;
    v->addWidget(m_banner);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_confirm = new AppButton(QStringLiteral("Confirm Lost Book"));
    connect(m_confirm, &AppButton::clicked, this, &ReportIncidentDialog::submitIncident);
    addAction(m_cancel);
    addAction(m_confirm);

    // Each edit starts a search without delay, so several can overlap; the request numbers sort
    // out their answers.
    connect(m_field, &QLineEdit::textChanged, this, &ReportIncidentDialog::searchCopies);
    // refresh() adds the rows in the order of m_results, so a row number is also the index into
    // that list. Keep the two in step when changing either.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_results.size())
            chooseCopy(m_results[row]);
    });
    connect(m_lostTile, &AppButton::clicked, this, [this] { setType(IncidentType::lost); });
    connect(m_damagedTile, &AppButton::clicked, this, [this] { setType(IncidentType::damaged); });
    // setText() emits textChanged again, so this handler runs a second time. "5.678" is replaced
    // by "5.67"; the second pass finds nothing to cut and the recursion ends.
    connect(m_fee, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString kept = feePrefix(text);
        if (kept != text)
            m_fee->setText(kept);
    });
    refresh();
}

std::optional<QString> ReportIncidentDialog::errorMessage() const
{
    return m_banner->message();
}

// Text for the current copy, type and loan; empty until a copy is chosen. Damage has one wording
// with or without a loan, while loss splits on m_loan: with a loan and price 250 it announces a
// charge of 250.00, without one it says that no charge is generated. The price is only quoted
// here; runSubmit() passes no amount to markCopyLost().
QString ReportIncidentDialog::consequences() const
{
    if (!m_copy)
        return {};
    if (m_type == IncidentType::damaged)
        return QStringLiteral(
            "Damage Protocol Summary:\n"
            "\u2022 Physical copy status will update to DAMAGED.\n"
            "\u2022 If copy is currently on active loan, loan is returned to desk.\n"
            "\u2022 Any entered fee will be added to borrower ledger as an UNPAID damage charge.");
    if (!m_loan)
        return QStringLiteral("Institutional Policy Consequences:\n"
                              "\u2022 The physical book copy will be marked LOST in library records.\n"
                              "\u2022 No borrower charge is generated (book was not on active loan).\n"
                              "\u2022 Accession number is preserved for audit trail.");
    return QStringLiteral("Institutional Policy Consequences:\n\u2022 A charge of \u20B9") +
           money(m_copy->price) + QStringLiteral(" will be automatically levied on ") +
           (m_loan->profile ? m_loan->profile->fullName : QStringLiteral("the borrower")) +
           QStringLiteral("'s account (book recorded price).\n"
                          "\u2022 The active loan will be closed with status LOST.\n"
                          "\u2022 The permanent accession number is retained in inventory history.");
}

// Derives visibility, texts, colours and enabled states from the members without changing them, so
// it can be called repeatedly. Methods that change the state call it afterwards instead of
// adjusting single widgets. Spinner and banner are the exception and are set where their state
// changes.
void ReportIncidentDialog::refresh()
{
    m_search->setVisible(!m_copy);
    m_list->clear();
    for (const CopySearchEntry &e : m_results)
        m_list->addItem((e.title ? e.title->title : QStringLiteral("Untitled")) +
                        QStringLiteral("\nAccession: ") + e.copy.accessionNumber +
                        QStringLiteral(" \u2022 Status: ") +
                        (e.copy.status == CopyStatus::unknown ? QStringLiteral("UNKNOWN")
                                                              : CopyStatuses::storedText(e.copy.status)));
    m_list->setVisible(!m_results.isEmpty());
    // takeAt() hands the item to the caller and returns null once the layout is empty, which ends
    // the loop. Deleting a layout item does not delete its widget, so both are deleted.
    while (QLayoutItem *item = m_card->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_copy) {
        auto *card = new RoundedPanel;
        card->setBorder(AppColors::hairline, 1);
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(12, 10, 8, 10);
        auto *top = new QHBoxLayout;
        auto *book = new IconView(QStringLiteral("menu_book"), 20, AppColors::adminAccent);
        book->setBackdrop(AppColors::blueTint, 8, 36);
        top->addWidget(book);
        auto *names = new QVBoxLayout;
        names->addWidget(makeLabel(m_copy->title.value_or(QStringLiteral("Untitled Book")),
                                   AppTheme::inter(14, QFont::Bold), AppColors::darkSlate));
        if (!m_copy->author.isEmpty())
            names->addWidget(makeLabel(m_copy->author, AppTheme::inter(12), AppColors::slateGrey));
        top->addLayout(names, 1);
        // A copy that came with the caller's loan can't be exchanged, so it gets no change button.
        if (!m_fixed) {
            auto *change = new AppButton(QStringLiteral("\u270E"), AppButton::Variant::text);
            change->setToolTip(QStringLiteral("Change book"));
            connect(change, &AppButton::clicked, this, &ReportIncidentDialog::clearCopy);
            top->addWidget(change);
        }
        c->addLayout(top);
        auto *badges = new QHBoxLayout;
        badges->addWidget(DeskLists::chip(QStringLiteral("Accession: ") + m_copy->accessionNumber,
                                          AppColors::darkSlate, AppColors::subtleFill));
        badges->addWidget(DeskLists::chip(QStringLiteral("Price: \u20B9") + money(m_copy->price),
                                          AppColors::deepGreen, AppColors::settledFill));
        // The badge follows m_loan, not the copy's status text, so it is redrawn when runCheck()
        // has found a loan.
        badges->addWidget(m_loan ? DeskLists::chip(QStringLiteral("Currently Issued"), AppColors::deepAmber,
                                                   AppColors::amberTint)
                                 : DeskLists::chip(QStringLiteral("Shelf / Available"),
                                                   AppColors::adminAccentDark, AppColors::blueTint));
        badges->addStretch();
        c->addLayout(badges);
        if (m_loan)
            c->addWidget(DeskLists::chip(
                QStringLiteral("Borrower: ") +
                    (m_loan->profile ? m_loan->profile->fullName : QStringLiteral("Student")) +
                    QStringLiteral(" (") +
                    (m_loan->profile ? m_loan->profile->libraryId.toUpper() : QStringLiteral("ID")) +
                    QLatin1Char(')'),
                AppColors::deepAmber, AppColors::amberTint));
        m_card->addWidget(card);
    }
    m_details->setVisible(m_copy.has_value());
    const bool damaged = m_type == IncidentType::damaged;
    // Both tiles are recoloured on each call, so exactly one of them looks selected.
    m_lostTile->setColors(!damaged ? AppColors::errorFill : QColor(Qt::transparent),
                          !damaged ? AppColors::errorRed : AppColors::slateGrey);
    m_damagedTile->setColors(damaged ? AppColors::deskAmberFill : QColor(Qt::transparent),
                             damaged ? AppColors::deskAmber : AppColors::slateGrey);
    m_damageFields->setVisible(damaged);
    m_consequences->setText(consequences());
    m_cancel->setEnabled(!m_submitting);
    m_confirm->setEnabled(canSubmit());
    m_confirm->setColors(damaged ? AppColors::deskAmber : AppColors::errorRed, Qt::white);
    m_confirm->setIconName(damaged ? QStringLiteral("build") : QStringLiteral("delete"));
    m_confirm->setLoading(m_submitting);
    m_confirm->setText(m_submitting ? QStringLiteral("Recording...")
                       : damaged    ? QStringLiteral("Confirm Damage")
                                    : QStringLiteral("Confirm Lost Book"));
}

void ReportIncidentDialog::searchCopies(const QString &text)
{
    // Raised even for blank input, so emptying the field also drops a search still running.
    // Otherwise its answer would fill the list under an empty field.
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

// Text and number are taken by value, because the coroutine goes on after its caller has returned.
// The local shared pointer keeps the repository alive even if the dialog is destroyed during the
// wait.
QCoro::Task<void> ReportIncidentDialog::runSearch(QString text, int request)
{
    QPointer<ReportIncidentDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    try {
        QList<CopySearchEntry> found = co_await repository->searchCopies(text);
        // Answers may arrive out of order. With "CS" as request 1 and "CS-001" as request 2, a
        // late answer to 1 finds m_request at 2 and is ignored.
        if (self && self->isOpen() && request == self->m_request) {
            self->m_results = found;
            self->m_spinner->setBusy(false);
            self->refresh();
        }
    } catch (const std::exception &) {
        // A newer search owns the spinner by now, so the failure of an older one must not stop it.
        if (self && request == self->m_request)
            self->m_spinner->setBusy(false);
    }
}

// The click handler passes a reference into m_results, so what is needed from entry is copied to c
// before that list is cleared. After the clear, entry must not be read.
void ReportIncidentDialog::chooseCopy(const CopySearchEntry &entry)
{
    ChosenCopy c;
    c.accessionNumber = entry.copy.accessionNumber;
    c.status = CopyStatuses::storedText(entry.copy.status);
    if (entry.title) {
        c.title = entry.title->title;
        c.author = entry.title->author;
        c.price = entry.title->price;
    }
    m_copy = c;
    // The loan of a previously chosen copy must not carry over to this one; runCheck() sets the
    // right one if it exists.
    m_loan.reset();
    m_results.clear();
    // Drops a search still in flight, whose answer would otherwise refill m_results behind the
    // chosen copy.
    ++m_request;
    // Clearing the field would emit textChanged and run searchCopies() with empty text, causing an
    // extra refresh halfway through this change.
    m_field->blockSignals(true);
    m_field->clear();
    m_field->blockSignals(false);
    // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, so a
    // later assignment could overwrite the false written by runCheck().
    m_checking = true;
    refresh();
    pagora::detach(runCheck(c.accessionNumber, ++m_checkRequest));
}

// Looks up who holds the copy. Each choice and each clearCopy() raises m_checkRequest, so only the
// check for the latest choice may write m_loan and m_checking; an older one returns without
// touching either.
QCoro::Task<void> ReportIncidentDialog::runCheck(QString accessionNumber, int request)
{
    QPointer<ReportIncidentDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    std::optional<Loan> loan;
    try {
        loan = co_await repository->activeLoanOfCopy(accessionNumber);
    } catch (const std::exception &) {
        loan.reset();
    }
    // Only for the copy still chosen.
    if (!self || !self->isOpen() || request != self->m_checkRequest)
        co_return;
    // A loan for another accession number is not adopted, since its userId would be sent along
    // with a damage fee.
    if (loan && loan->accessionNumber == accessionNumber)
        self->m_loan = loan;
    self->m_checking = false;
    self->refresh();
}

// Returns to the search. Raising m_checkRequest makes a running check return early, so it will no
// longer reset m_checking and that has to happen here. Type, fee and notes are kept for the next
// copy.
void ReportIncidentDialog::clearCopy()
{
    if (m_fixed)
        return;
    m_copy.reset();
    m_loan.reset();
    m_checking = false;
    ++m_checkRequest;
    refresh();
}

void ReportIncidentDialog::setType(IncidentType type)
{
    m_type = type;
    refresh();
}

// Can be called without the button, so it tests canSubmit() itself. That test also guarantees that
// m_copy holds a value when it is dereferenced below.
void ReportIncidentDialog::submitIncident()
{
    if (!canSubmit())
        return;
    double amount = 0;
    QString reason;
    // Fee and notes count for damage only. For a loss, text left in the hidden fields is ignored.
    if (m_type == IncidentType::damaged) {
        bool ok = false;
        const double typed = m_fee->text().trimmed().toDouble(&ok);
        // The fee is optional: an empty or unparsable text counts as 0, while "150.5" gives 150.5.
        amount = ok ? typed : 0;
        if (amount < 0) {
            m_banner->setMessage(QStringLiteral("Damage charge amount cannot be negative."));
            return;
        }
        reason = m_notes->toPlainText().trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("Damaged Book");
    }
    // Set and drawn before the task starts. This blocks a second submission, and runSubmit() can
    // reset the flag even if it ends without suspending.
    m_submitting = true;
    m_banner->setMessage(std::nullopt);
    refresh();
    // The coroutine gets copies, so later changes in the dialog don't alter what is recorded. The
    // user id is present only when an active loan is known.
    pagora::detach(runSubmit(m_copy->accessionNumber, m_type, amount, reason,
                             m_loan ? std::optional<QString>(m_loan->userId) : std::nullopt));
}

// Records the incident, then runs the callback, closes the dialog and notifies, in that order. The
// callback is copied up front, since it must still be callable if the dialog is destroyed during
// the wait.
QCoro::Task<void> ReportIncidentDialog::runSubmit(QString accessionNumber, IncidentType type, double amount,
                                                  QString reason, std::optional<QString> userId)
{
    QPointer<ReportIncidentDialog> self(this);
    const std::shared_ptr<CirculationRepository> repository = m_repository;
    const std::function<void()> onRecorded = m_onRecorded;
    try {
        if (type == IncidentType::lost)
            co_await repository->markCopyLost(accessionNumber);
        else
            co_await repository->markCopyDamaged(accessionNumber, reason, userId, amount);
    } catch (const std::exception &e) {
        // On failure the dialog stays open with its input, and clearing m_submitting makes confirm
        // usable again. If it was closed meanwhile, the error is not shown.
        if (self && self->isOpen()) {
            self->m_submitting = false;
            self->m_banner->setMessage(pagora::displayErrorText(e));
            self->refresh();
        }
        co_return;
    }
    // Runs even when the dialog is closed, because the record has changed either way. self is
    // tested afterwards, so a callback that destroys the dialog is covered too.
    if (onRecorded)
        onRecorded();
    if (self && self->isOpen()) {
        self->m_submitting = false;
        self->accept();
        if (type == IncidentType::lost)
            VeskoNotification::error(QStringLiteral("Book ") + accessionNumber +
                                     QStringLiteral(" marked as LOST."));
        else
            VeskoNotification::warning(QStringLiteral("Book ") + accessionNumber +
                                       QStringLiteral(" marked as DAMAGED."));
    }
}

// The spinner doubles as the search state; there is no separate flag to keep in step.
bool ReportIncidentDialog::isSearching() const
{
    return m_spinner->isBusy();
}
