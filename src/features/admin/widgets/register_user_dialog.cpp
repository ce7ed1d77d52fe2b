/*
 * Builds the account form and runs its two asynchronous steps: asking the injected proposer for a
 * Library ID, then handing a filled request to the injected creator. Opening the dialog, changing
 * the role, editing a student's batch year and pressing the refresh button all start a new
 * proposal, each under a higher generation number. submit() validates and locks the form, then
 * either sends at once or leaves a flag that makes the landing proposal send. Both coroutines can
 * outlive the dialog, so after each wait they check a guarded pointer before touching any member.
 * Success emits the new profile and closes; failure unlocks the form and fills the banner.
 */
#include "features/admin/widgets/register_user_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *fieldLabel(const QString &text)
{
    return makeLabel(text, AppTheme::font(TextRole::labelLarge), AppColors::ink);
}

// Starts hidden, so the label takes no room in the layout until setError() gives it a message.
QLabel *fieldError()
{
    QLabel *l = makeLabel(QString(), AppTheme::font(TextRole::bodySmall), AppColors::errorRed);
    l->hide();
    return l;
}

// Stacks caption, field and optional error label in one box, so the error appears directly under
// the field it belongs to.
QWidget *labelled(const QString &label, QWidget *field, QLabel *error = nullptr)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(fieldLabel(label));
    v->addWidget(field);
    if (error)
        v->addWidget(error);
    return box;
}

// An empty optional both clears and hides the label, so one call covers showing an error and
// withdrawing it.
void setError(QLabel *label, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace

// Only builds and wires the widgets. No ID is requested here; the first proposal starts in
// startOpen().
RegisterUserDialog::RegisterUserDialog(QWidget *anchor, Proposer proposer, Creator creator,
                                       std::optional<QString> defaultPassword, int currentYear)
    : DialogFrame(anchor), m_proposer(std::move(proposer)), m_creator(std::move(creator)),
      m_defaultPassword(std::move(defaultPassword)), m_currentYear(currentYear)
{
    setMaximumCardWidth(580);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);

    m_banner = makeLabel(QString(), AppTheme::font(TextRole::bodyMedium), AppColors::errorRed, nullptr,
                         Qt::AlignLeft | Qt::AlignVCenter, true);
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setStyleSheet(
        QStringLiteral("QLabel#errorBanner { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; padding: 10px; }")
            .arg(AppColors::css(AppColors::errorFill), AppColors::css(AppColors::errorBorder)));
    m_banner->hide();
    v->addWidget(m_banner);

    m_roleBox = new QComboBox;
    // Each item carries its role as an int in the item data, so the handlers look roles up by
    // value and do not depend on the order of the entries.
    m_roleBox->addItem(QStringLiteral("Student"), int(UserRole::student));
    m_roleBox->addItem(QStringLiteral("Faculty"), int(UserRole::faculty));
    // activated fires for a user's choice only, not for setCurrentIndex(), so onRoleChanged() can
    // set the box itself without being called again.
    connect(m_roleBox, &QComboBox::activated, this,
            [this](int index) { onRoleChanged(UserRole(m_roleBox->itemData(index).toInt())); });
    v->addWidget(labelled(QStringLiteral("User Role *"), m_roleBox));

    m_fullName = new AppTextField(QStringLiteral("e.g. Ayesha"));
    m_fullName->setLeadingIcon(QStringLiteral("person"));
    m_fullNameError = fieldError();
    v->addWidget(labelled(QStringLiteral("Full Name *"), m_fullName, m_fullNameError));

    // Department and year share one container so that onRoleChanged() can hide both at once for
    // faculty.
    m_studentRow = new QWidget;
    auto *row = new QHBoxLayout(m_studentRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_department = new AppTextField(QStringLiteral("e.g. Islamic Studies, CS"));
    m_department->setLeadingIcon(QStringLiteral("apartment"));
    m_batchYear = new AppTextField(QStringLiteral("e.g. 2026"));
    m_batchYear->setLeadingIcon(QStringLiteral("calendar_today"));
    m_batchYearError = fieldError();
    row->addWidget(labelled(QStringLiteral("Department"), m_department), 1);
    row->addWidget(labelled(QStringLiteral("Batch / Year"), m_batchYear, m_batchYearError), 1, Qt::AlignTop);
    v->addWidget(m_studentRow);
    // Every edit of the year starts a fresh proposal for a student, because the year is one of the
    // proposer's inputs. Replies to earlier keystrokes are discarded in propose().
    connect(m_batchYear, &QLineEdit::textChanged, this, [this] {
        refreshYearError();
        if (m_role == UserRole::student)
            generateNextLibraryId();
    });

    m_password = new AppTextField(QStringLiteral("Enter temporary password"));
    m_password->setLeadingIcon(QStringLiteral("lock"));
    m_password->setText(m_defaultPassword.value_or(QString()));
    v->addWidget(labelled(QStringLiteral("Temporary Initial Password"), m_password));
    v->addWidget(
        makeLabel(QStringLiteral("Default password is \"%1\". Accounts created with a temporary password "
                                 "must change it on their first login.")
                      .arg(m_defaultPassword.value_or(QString())),
                  AppTheme::font(TextRole::bodySmall), AppColors::greyText, nullptr,
                  Qt::AlignLeft | Qt::AlignVCenter, true));

    auto *idHead = new QHBoxLayout;
    idHead->addWidget(fieldLabel(QStringLiteral("Library ID (Auto-generated) *")), 1);
    m_regenerate = new AppButton(QString(), AppButton::Variant::text);
    m_regenerate->setIconName(QStringLiteral("refresh"));
    m_regenerate->setToolTip(QStringLiteral("Regenerate ID"));
    connect(m_regenerate, &AppButton::clicked, this, &RegisterUserDialog::generateNextLibraryId);
    idHead->addWidget(m_regenerate);
    v->addLayout(idHead);
    m_libraryId = new AppTextField(QStringLiteral("Generating ID..."));
    // Read-only because the ID comes from propose() alone; the user can ask for another one but
    // cannot type one.
    m_libraryId->setReadOnly(true);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    m_libraryId->setFont(mono);
    m_libraryIdError = fieldError();
    v->addWidget(m_libraryId);
    v->addWidget(m_libraryIdError);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setMaximumHeight(620);
    // The area is as tall as its content up to the 620 cap: a body hint of 540 gives a minimum of
    // 540 and no scrolling, a hint of 900 gives 620 and a scroll bar. The hint is taken once, with
    // the banner and error labels still hidden.
    scroll->setMinimumHeight(std::min(620, body->sizeHint().height()));

    // Header: icon, title and subtitle, and a close button that closes without a result.
    auto *outer = new QWidget;
    auto *o = new QVBoxLayout(outer);
    o->setContentsMargins(0, 0, 0, 0);
    o->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconView(QStringLiteral("person_add"), 26, AppColors::brandGreen), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(QStringLiteral("Register Library User"), AppTheme::inter(18, QFont::Bold),
                                AppColors::darkSlate));
    titles->addWidget(makeLabel(QStringLiteral("Create an institutional borrower profile."),
                                AppTheme::font(TextRole::bodyMedium), AppColors::greyText));
    head->addLayout(titles, 1);
    m_close = new AppButton(QStringLiteral("\u2715"), AppButton::Variant::text);
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &AppButton::clicked, this, [this] { reject(); });
    head->addWidget(m_close, 0, Qt::AlignTop);
    o->addLayout(head);
    o->addWidget(scroll);
    setBody(outer);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_submit = new AppButton(QStringLiteral("Register User"));
    m_submit->setIconName(QStringLiteral("check"));
    connect(m_submit, &AppButton::clicked, this, &RegisterUserDialog::submit);
    connect(m_fullName, &QLineEdit::returnPressed, this, &RegisterUserDialog::submit);
    addAction(m_cancel);
    addAction(m_submit);
    setInitialFocus(m_fullName);
}

void RegisterUserDialog::startOpen()
{
    DialogFrame::startOpen();
    // Until this call both counters are 0, so isGeneratingId() is false; from here on the first
    // proposal is pending.
    generateNextLibraryId();
}

void RegisterUserDialog::generateNextLibraryId()
{
    // The increment makes isGeneratingId() true and outdates any proposal still running, so it has
    // to come before refreshGenerating(), which reads that state.
    const quint64 generation = ++m_generation;
    refreshGenerating();
    std::optional<QString> year;
    // A student passes the trimmed year even when it is blank, as an empty string; faculty pass no
    // year at all.
    if (m_role == UserRole::student)
        year = m_batchYear->text().trimmed();
    pagora::detach(propose(generation, m_role, year));
}

// The arguments are taken by value so they live in the coroutine frame and still describe the form
// as it was when the proposal started.
QCoro::Task<void> RegisterUserDialog::propose(quint64 generation, UserRole role, std::optional<QString> year)
{
    QPointer<RegisterUserDialog> self(this);
    Proposer proposer = m_proposer; // the frame keeps what the call needs
    std::optional<QString> id;
    try {
        id = co_await proposer(role, year);
    } catch (const std::exception &) {
        // A failed call counts as a proposal without an ID. It still lands below, so the loading
        // state ends and a waiting submit is not left hanging.
        id.reset();
    }
    // If the year is typed as "2" and then "20", generations 2 and 3 may both be running; when 2
    // returns, 2 != 3 and it leaves without changing anything. The pointer is tested first because
    // m_generation belongs to the dialog.
    if (!self || generation != m_generation)
        co_return; // closed, or a later proposal is under way
    // Marks this generation as finished, which turns isGeneratingId() false; refreshGenerating()
    // below depends on it.
    m_landed = generation;
    if (id)
        m_libraryId->setText(id->toUpper());
    refreshGenerating();
    if (m_submitWhenProposed) {
        // Cleared before sending, so one submit leads to one send even if another proposal lands
        // later.
        m_submitWhenProposed = false;
        send();
    }
}

void RegisterUserDialog::onRoleChanged(UserRole role)
{
    // Set before anything else because generateNextLibraryId() at the end reads the role from
    // here.
    m_role = role;
    m_roleBox->setCurrentIndex(m_roleBox->findData(int(role)));
    if (role == UserRole::faculty) {
        // Clearing the year would otherwise run the textChanged handler. With the signal blocked,
        // the year error has to be refreshed by hand below.
        const QSignalBlocker quiet(m_batchYear);
        m_department->clear();
        m_batchYear->clear();
        refreshYearError();
    }
    m_studentRow->setVisible(role == UserRole::student);
    generateNextLibraryId();
}

// The leading :: reaches the free function; inside the class the plain name finds the accessor
// that returns the label.
void RegisterUserDialog::refreshYearError()
{
    ::setError(m_batchYearError, ::batchYearError(m_batchYear->text(), m_currentYear));
}

// The refresh button is usable only while neither a proposal nor a submission is running. Call
// this after any change to the counters or to m_submitting.
void RegisterUserDialog::refreshGenerating()
{
    const bool generating = isGeneratingId();
    m_regenerate->setLoading(generating);
    m_regenerate->setEnabled(!m_submitting && !generating);
}

// Runs all checks without returning early, so every failing field shows its message at once and a
// corrected one loses it.
bool RegisterUserDialog::validate()
{
    m_attempted = true;
    const bool nameOk = !m_fullName->text().trimmed().isEmpty();
    ::setError(m_fullNameError,
               nameOk ? std::nullopt : std::optional(QStringLiteral("Full name is required")));
    // The year matters for students only.
    const bool yearOk = m_role != UserRole::student || !::batchYearError(m_batchYear->text(), m_currentYear);
    refreshYearError();
    // A proposal under way fills the ID before anything is sent.
    const bool idOk = isGeneratingId() || !m_libraryId->text().trimmed().isEmpty();
    ::setError(m_libraryIdError,
               idOk ? std::nullopt : std::optional(QStringLiteral("Library ID is required")));
    return nameOk && yearOk && idOk;
}

// The path for both the button and Return in the name field. A second call during a submission
// stops before validating.
void RegisterUserDialog::submit()
{
    if (m_submitting || !validate())
        return;
    // Locks the inputs before the possible wait below, so the role and year cannot be edited
    // between validation and sending.
    setSubmitting(true);
    showError(std::nullopt);
    if (isGeneratingId()) {
        m_submitWhenProposed = true; // sent once the proposal for the entered role and year lands
        return;
    }
    send();
}

// Reached from submit() directly or from propose() after a wait. The ID is checked again because
// validate() accepts a pending proposal, and that one may have failed and left the field empty.
void RegisterUserDialog::send()
{
    if (m_libraryId->text().trimmed().isEmpty()) {
        setSubmitting(false);
        ::setError(m_libraryIdError, QStringLiteral("Library ID is required"));
        return;
    }
    RegistrationRequest request;
    // The field shows the ID in upper case while the request carries lower case: a proposal
    // "abc-7" is displayed as "ABC-7" and sent as "abc-7".
    request.libraryId = m_libraryId->text().trimmed().toLower();
    request.fullName = m_fullName->text().trimmed();
    request.role = m_role;
    if (m_role == UserRole::student) {
        const QString department = m_department->text().trimmed();
        const QString year = m_batchYear->text().trimmed();
        // A blank department or year leaves its optional unset, so the creator can tell "not
        // given" from a value.
        if (!department.isEmpty())
            request.department = department;
        if (!year.isEmpty())
            request.batchYear = year;
    }
    const QString password = m_password->text().trimmed();
    // A password field that is blank after trimming falls back to the default password.
    request.initialPassword = password.isEmpty() ? m_defaultPassword.value_or(QString()) : password;
    pagora::detach(create(request));
}

QCoro::Task<void> RegisterUserDialog::create(RegistrationRequest request)
{
    QPointer<RegisterUserDialog> self(this);
    Creator creator = m_creator;
    UserCreationResult result;
    try {
        result = co_await creator(request);
    } catch (const std::exception &e) {
        // Turns an exception into a failed result, so thrown and returned failures share the
        // reporting code below.
        result.success = false;
        result.error = withoutExceptionPrefixes(pagora::errorText(e));
    }
    if (!self)
        co_return;
    // Success needs the profile too, since listeners receive it; a result marked successful
    // without a user is reported as a failure.
    if (result.success && result.user) {
        const Profile created = *result.user;
        // The form leaves its busy state before the signal and accept(), so listeners see a
        // finished submission.
        setSubmitting(false);
        emit registered(created);
        accept();
        co_return;
    }
    setSubmitting(false);
    // The form keeps its entries, so the user can correct them and submit again.
    showError(result.error.value_or(QStringLiteral("Failed to register account.")));
}

void RegisterUserDialog::setSubmitting(bool submitting)
{
    // Stored first because refreshGenerating() below reads it.
    m_submitting = submitting;
    m_submit->setLoading(submitting);
    m_submit->setText(submitting ? QStringLiteral("Registering...") : QStringLiteral("Register User"));
    m_submit->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_close->setEnabled(!submitting);
    // The casts give the list a single element type, which the range-for needs. The ID field is
    // absent because it is read-only anyway.
    for (QWidget *w : {static_cast<QWidget *>(m_roleBox), static_cast<QWidget *>(m_fullName),
                       static_cast<QWidget *>(m_department), static_cast<QWidget *>(m_batchYear),
                       static_cast<QWidget *>(m_password)})
        w->setEnabled(!submitting);
    refreshGenerating();
    setBusy(submitting);
}

void RegisterUserDialog::showError(const std::optional<QString> &error)
{
    // Kept beside the banner so errorMessage() can tell "no error" from an error with empty text.
    m_error = error;
    m_banner->setText(error.value_or(QString()));
    m_banner->setVisible(error.has_value());
}
