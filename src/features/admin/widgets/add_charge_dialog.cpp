/*
 * A form for charging a library member: the user searches for and picks a member, gives a reason,
 * an amount and notes, and submits. Searching and recording are callbacks passed in by the caller
 * and run as detached coroutines, so the dialog may be gone when they finish; each one checks a
 * QPointer before touching it. A generation counter decides which search answer may still be
 * shown, and m_submitting keeps a second submission from starting. Problems with the member or a
 * failed recording go to the banner, field problems to labels under the fields.
 */
#include "features/admin/widgets/add_charge_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/admin/models/clearance_models.h"
#include "features/admin/widgets/error_banner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

// The last entry is special: choosing it opens the custom title field, and effectiveReason() then
// takes the text from there.
const QStringList AddChargeDialog::reasonPresets = {
    QStringLiteral("Damaged Book Fee"),
    QStringLiteral("Lost ID Card Replacement"),
    QStringLiteral("Document Printing / Binding Fee"),
    QStringLiteral("Library Service Fee"),
    QStringLiteral("Security / Maintenance Assessment"),
    AddChargeDialog::otherReason,
};

namespace {

QLabel *heading(const QString &text)
{
    return makeLabel(text, AppTheme::inter(13, QFont::DemiBold), AppColors::darkSlate);
}

// Starts hidden, which fieldErrors() reads as "no error".
QLabel *fieldError()
{
    auto *l = makeLabel(QString(), AppTheme::inter(12), AppColors::errorRed);
    l->hide();
    return l;
}

// An empty message hides the label, so the same call both reports an error and takes an old one
// away.
void setFieldError(QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

// A number greater than 0, or none.
std::optional<double> positiveAmount(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Written as !(value > 0) rather than value <= 0 so that NaN, for which both comparisons are
    // false, is refused as well.
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

} // namespace

AddChargeDialog::AddChargeDialog(QWidget *anchor, SearchAction search, RecordAction record,
                                 std::function<void()> onRecorded)
    : DialogFrame(anchor), m_searchAction(std::move(search)), m_recordAction(std::move(record)),
      m_onRecorded(std::move(onRecorded))
{
    setMaximumCardWidth(620);
    // A stray click beside the card must not throw away a half-filled form.
    setClosesOnOutsideClick(false);
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("request_quote"), 26, AppColors::dueRed), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(makeLabel(QStringLiteral("Add Institutional Charge"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Levy an assessable fee or damage charge to a member"),
                                AppTheme::inter(12), AppColors::slateGrey));
    head->addLayout(titles, 1);
    m_close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(m_close, 0, Qt::AlignTop);
    outer->addLayout(head);
    m_banner = new ErrorBanner;
    outer->addWidget(m_banner);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Beyond this height the form scrolls, while the title and the banner stay in view because
    // they sit outside the scroll area.
    scroll->setMaximumHeight(560);
    auto *form = new QWidget;
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 6, 0);
    v->setSpacing(6);
    scroll->setWidget(form);
    outer->addWidget(scroll);

    v->addWidget(heading(QStringLiteral("Select Target Member *")));
    // Holds the search field and its results, so that they can be swapped as one for the member
    // card.
    m_searchBox = new QWidget;
    auto *sb = new QVBoxLayout(m_searchBox);
    sb->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search by student/faculty name or Library ID..."));
    m_search->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                        QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_searchSpinner = makeLabel(QStringLiteral("Searching\u2026"), AppTheme::inter(12), AppColors::slateGrey);
    m_searchSpinner->hide();
    searchRow->addWidget(m_searchSpinner);
    sb->addLayout(searchRow);
    m_results = new QListWidget;
    m_results->setMaximumHeight(160);
    m_results->hide();
    sb->addWidget(m_results);
    v->addWidget(m_searchBox);
    // textChanged also fires when the program sets the text. The flag tells those changes apart
    // from typing, which alone should start a search.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_settingSearch)
            searchMembers(text);
    });
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row number serves as index into m_found, which holds because showResults() adds one
        // item per profile in the same order.
        const int row = m_results->row(item);
        if (row >= 0 && row < m_found.size())
            selectMember(m_found[row]);
    });

    auto *card = new RoundedPanel;
    card->setFill(AppColors::fieldFill);
    card->setBorder(AppColors::hairline, 1);
    auto *c = new QHBoxLayout(card);
    c->setContentsMargins(12, 10, 12, 10);
    c->addWidget(new IconView(QStringLiteral("person"), 22, AppColors::totalsBlue));
    auto *who = new QVBoxLayout;
    m_memberName = makeLabel(QString(), AppTheme::inter(14, QFont::Bold), AppColors::darkSlate);
    m_memberLine = makeLabel(QString(), AppTheme::inter(12), AppColors::slateGrey);
    who->addWidget(m_memberName);
    who->addWidget(m_memberLine);
    c->addLayout(who, 1);
    auto *change = new AppButton(QStringLiteral("\u21BA"), AppButton::Variant::text);
    change->setToolTip(QStringLiteral("Change Member"));
    connect(change, &AppButton::clicked, this, &AddChargeDialog::clearSelectedMember);
    c->addWidget(change);
    m_memberCard = card;
    m_memberCard->hide();
    v->addWidget(m_memberCard);

    v->addSpacing(6);
    v->addWidget(heading(QStringLiteral("Charge Type / Reason *")));
    m_reason = new QComboBox;
    m_reason->addItems(reasonPresets);
    v->addWidget(m_reason);
    m_customBox = new QWidget;
    auto *cb = new QVBoxLayout(m_customBox);
    cb->setContentsMargins(0, 4, 0, 0);
    cb->addWidget(heading(QStringLiteral("Custom Reason Title *")));
    m_customReason = new QLineEdit;
    m_customReason->setPlaceholderText(QStringLiteral("Enter specific charge reason..."));
    cb->addWidget(m_customReason);
    m_customError = fieldError();
    cb->addWidget(m_customError);
    // Agrees with the combo box's starting entry, which is not the custom one; from then on the
    // connection below keeps the two in step.
    m_customBox->hide();
    v->addWidget(m_customBox);
    connect(m_reason, &QComboBox::currentTextChanged, this,
            [this](const QString &reason) { m_customBox->setVisible(reason == otherReason); });

    v->addSpacing(6);
    v->addWidget(heading(QStringLiteral("Charge Amount (INR) *")));
    m_amount = new QLineEdit;
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    // Allows an empty field, digits, and up to two decimals: "12", "12." and "12.50" can be typed,
    // ".5" and "12.505" cannot. Zero gets through here and is refused by positiveAmount().
    m_amount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(\\d+(\\.\\d{0,2})?)?")), m_amount));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(
        makeLabel(QStringLiteral("\u20B9 "), AppTheme::inter(14, QFont::DemiBold), AppColors::darkSlate));
    amountRow->addWidget(m_amount, 1);
    v->addLayout(amountRow);
    m_amountError = fieldError();
    v->addWidget(m_amountError);

    v->addSpacing(6);
    v->addWidget(heading(QStringLiteral("Detailed Notes & Explanation *")));
    m_notes = new QPlainTextEdit;
    m_notes->setPlaceholderText(
        QStringLiteral("Provide complete details justifying this charge (e.g. damaged "
                       "spine, lost patron ID replacement fee)..."));
    m_notes->setFixedHeight(72);
    v->addWidget(m_notes);
    m_notesError = fieldError();
    v->addWidget(m_notesError);

    v->addSpacing(6);
    v->addWidget(heading(QStringLiteral("Associated Physical Book Accession Number (Optional)")));
    m_accession = new QLineEdit;
    m_accession->setPlaceholderText(QStringLiteral("e.g. LIT-01 (leave empty if not book-related)"));
    m_accession->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("bookmark"), 18, AppColors::slateGrey)),
                           QLineEdit::LeadingPosition);
    v->addWidget(m_accession);

    auto *note = new RoundedPanel;
    note->setFill(AppColors::adminAccentTint);
    auto *n = new QHBoxLayout(note);
    n->setContentsMargins(12, 10, 12, 10);
    n->addWidget(new IconView(QStringLiteral("info"), 18, AppColors::totalsBlue), 0, Qt::AlignTop);
    n->addWidget(
        makeLabel(QStringLiteral("This charge will immediately be recorded as UNPAID and will block the "
                                 "member from receiving institutional clearance until settled."),
                  AppTheme::inter(12), AppColors::adminAccentDark, nullptr, Qt::AlignLeft | Qt::AlignVCenter,
                  true),
        1);
    v->addSpacing(6);
    v->addWidget(note);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_record = new AppButton(QStringLiteral("Record Charge"));
    m_record->setIconName(QStringLiteral("check"));
    m_record->setColors(AppColors::dueRed, Qt::white);
    connect(m_record, &AppButton::clicked, this, &AddChargeDialog::submit);
    addAction(m_cancel);
    addAction(m_record);
    setInitialFocus(m_search);
}

std::optional<QString> AddChargeDialog::errorMessage() const
{
    return m_banner->message();
}

// The messages now set on the field labels, in the order of the fields.
QStringList AddChargeDialog::fieldErrors() const
{
    QStringList out;
    for (QLabel *l : {m_customError, m_amountError, m_notesError}) {
        // isHidden() looks at the label's own state. isVisible() would also be false while the
        // dialog itself is not shown, and errors would be missed.
        if (!l->isHidden())
            out << l->text();
    }
    return out;
}

// Can be empty when the custom entry is chosen and its field holds nothing but white space.
QString AddChargeDialog::effectiveReason() const
{
    const QString reason = m_reason->currentText();
    return reason == otherReason ? m_customReason->text().trimmed() : reason;
}

// Rebuilds the list from m_found. Item order must equal profile order, because a click is resolved
// by row number.
void AddChargeDialog::showResults()
{
    m_results->clear();
    for (const Profile &p : m_found) {
        auto *item = new QListWidgetItem(p.fullName + QStringLiteral("\nID: ") + p.libraryId.toUpper() +
                                         QStringLiteral(" \u2022 ") + UserRoles::toString(p.role));
        m_results->addItem(item);
    }
    m_results->setVisible(!m_found.isEmpty());
}

void AddChargeDialog::searchMembers(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Raised on each change, even to empty text, so answers still on their way become outdated.
    // Typing "an" and then "ann" starts searches 1 and 2; if 1 answers last, its number no longer
    // matches and it is dropped.
    const quint64 generation = ++m_searchGeneration;
    if (trimmed.isEmpty()) {
        m_found.clear();
        showResults();
        m_searchSpinner->hide();
        return;
    }
    m_searchSpinner->show();
    pagora::detach(runSearch(trimmed, generation, m_searchAction));
}

// Takes its arguments by value: the coroutine outlives the call that started it, and the callback
// must stay alive even if the dialog is destroyed during the wait.
QCoro::Task<void> AddChargeDialog::runSearch(QString text, quint64 generation, SearchAction search)
{
    // Becomes null when the dialog is destroyed, which can happen during the co_await; after it,
    // members are reached through self only.
    QPointer<AddChargeDialog> self(this);
    QList<Profile> found;
    bool failed = false;
    try {
        found = co_await search(text);
    } catch (const std::exception &) {
        failed = true;
    }
    // Only the newest search lands: an older answer that arrives late is dropped.
    if (!self || generation != self->m_searchGeneration)
        co_return;
    self->m_searchSpinner->hide();
    // A failed search shows no message and leaves the earlier results in the list.
    if (failed)
        co_return;
    QList<Profile> eligible;
    for (const Profile &p : found) {
        // Administrators and inactive members cannot be charged, so they are not offered; submit()
        // tests both again.
        if (p.role != UserRole::admin && p.isActive)
            eligible.append(p);
    }
    self->m_found = eligible;
    self->showResults();
}

void AddChargeDialog::selectMember(const Profile &member)
{
    m_member = member;
    // Writing the chosen name into the field emits textChanged at once. Without the flag that
    // label would itself be searched for.
    m_settingSearch = true;
    m_search->setText(member.fullName + QStringLiteral(" (") + member.libraryId.toUpper() + QLatin1Char(')'));
    m_settingSearch = false;
    // A search still running would otherwise bring the result list back after the choice was made.
    ++m_searchGeneration;
    m_found.clear();
    showResults();
    m_searchSpinner->hide();
    m_memberName->setText(member.fullName);
    m_memberLine->setText(QStringLiteral("Library ID: ") + member.libraryId.toUpper() +
                          QStringLiteral(" \u2022 Role: ") + UserRoles::toString(member.role));
    m_searchBox->hide();
    m_memberCard->show();
}

// Returns to the state before a choice: no member, an empty search field and no results. The other
// fields keep what was typed.
void AddChargeDialog::clearSelectedMember()
{
    m_member.reset();
    m_settingSearch = true;
    m_search->clear();
    m_settingSearch = false;
    // Needed here because the flag above kept searchMembers() from raising the number.
    ++m_searchGeneration;
    m_found.clear();
    showResults();
    m_memberCard->hide();
    m_searchBox->show();
}

// Works out the three messages before deciding, so the user sees all the field problems at once.
// Each label is set on every run, which also removes errors that have been put right.
bool AddChargeDialog::validateFields()
{
    bool ok = true;
    QString custom;
    // A preset reason leaves the message empty, whatever is still in the hidden custom field.
    if (m_reason->currentText() == otherReason && m_customReason->text().trimmed().isEmpty())
        custom = QStringLiteral("Please specify the custom reason.");
    setFieldError(m_customError, custom);
    QString amount;
    if (m_amount->text().trimmed().isEmpty())
        amount = QStringLiteral("Amount is required.");
    else if (!positiveAmount(m_amount->text()))
        amount = QStringLiteral("Enter an amount greater than \u20B90.00.");
    setFieldError(m_amountError, amount);
    // Counted after trimming, and at least five characters are needed: "torn" is refused, "burnt"
    // is accepted.
    const QString notes = m_notes->toPlainText().trimmed();
    QString notesError;
    if (notes.isEmpty())
        notesError = QStringLiteral("Detailed notes are required for institutional accountability.");
    else if (notes.size() <= 4)
        notesError = QStringLiteral("Please provide a more descriptive explanation.");
    setFieldError(m_notesError, notesError);
    ok = custom.isEmpty() && amount.isEmpty() && notesError.isEmpty();
    return ok;
}

// Locks or unlocks the dialog as a whole while a charge is being recorded. submit() turns it on,
// and a failed recording turns it off so the user can try again.
void AddChargeDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    setBusy(submitting);
    m_close->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_record->setEnabled(!submitting);
    m_record->setLoading(submitting);
    m_record->setText(submitting ? QStringLiteral("Recording...") : QStringLiteral("Record Charge"));
}

// Checks the member first and stops at the first problem there, then the fields together. Nothing
// is sent until both have passed.
void AddChargeDialog::submit()
{
    // A second trigger while the first is still running would record the charge twice.
    if (m_submitting)
        return;
    if (!m_member) {
        m_banner->setMessage(QStringLiteral("Please search and select an eligible member."));
        return;
    }
    if (m_member->role == UserRole::admin) {
        m_banner->setMessage(QStringLiteral("Cannot record charges against Administrator accounts."));
        return;
    }
    if (!m_member->isActive) {
        m_banner->setMessage(QStringLiteral("Cannot record charges against inactive member accounts."));
        return;
    }
    if (!validateFields())
        return;
    // Collected again after validation; the tests that follow repeat its conditions, and the one
    // on amount is what makes the *amount further down valid.
    const QString reason = effectiveReason();
    const std::optional<double> amount = positiveAmount(m_amount->text());
    const QString notes = m_notes->toPlainText().trimmed();
    if (reason.isEmpty()) {
        m_banner->setMessage(QStringLiteral("Please specify a charge reason."));
        return;
    }
    if (!amount) {
        m_banner->setMessage(QStringLiteral("Please enter a valid amount in INR greater than \u20B90.00."));
        return;
    }
    if (notes.isEmpty()) {
        m_banner->setMessage(QStringLiteral("Detailed explanation notes are required."));
        return;
    }
    setSubmitting(true);
    // Removes the message of an earlier attempt, so that it does not stand beside the running one.
    m_banner->setMessage(std::nullopt);
    Request request{m_member->id, *amount, reason, notes, std::nullopt};
    const QString accession = m_accession->text().trimmed();
    // An empty field leaves the accession number unset instead of sending an empty string.
    if (!accession.isEmpty())
        request.accessionNumber = accession;
    pagora::detach(runRecord(request, m_member->fullName, m_recordAction, m_onRecorded));
}

// The request, the name and both callbacks are copies, so recording and its follow-up work without
// the dialog.
QCoro::Task<void> AddChargeDialog::runRecord(Request request, QString memberName, RecordAction record,
                                             std::function<void()> onRecorded)
{
    QPointer<AddChargeDialog> self(this);
    std::optional<QString> failure;
    try {
        co_await record(request);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!failure) {
        // Called before the dialog is looked at: the charge has been recorded even if the dialog
        // was closed meanwhile, and the caller still has to learn of it.
        if (onRecorded)
            onRecorded();
        if (self && self->isOpen()) {
            self->setBusy(false);
            self->accept();
            VeskoNotification::success(QStringLiteral("Charge of ") + formatRupees(request.amount) +
                                       QStringLiteral(" recorded for ") + memberName + QLatin1Char('.'));
        }
        co_return;
    }
    // The form keeps its input, so the user can correct it or try again. If the dialog is closed
    // or gone, the failure is not shown.
    if (self && self->isOpen()) {
        self->setSubmitting(false);
        self->m_banner->setMessage(failure);
    }
}
