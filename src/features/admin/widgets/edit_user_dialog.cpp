/*
 * Lets the name of a profile be edited, and for students also department and batch year, then
 * stores the values through the Saver given to the constructor. handleSave checks the input, locks
 * the buttons and starts save as a detached coroutine. save works on its own copies and returns to
 * the dialog only if it still exists and is open, since it can be closed while the saver runs.
 * Success emits saved and accepts; failure unlocks the buttons and shows the message in the
 * banner.
 */
#include "features/admin/widgets/edit_user_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/make_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Stacks label, field and, if given, error line. The layout makes the box their parent, so the
// caller keeps plain pointers and owns nothing.
QWidget *labelled(const QString &label, QWidget *field, QLabel *error = nullptr)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(makeLabel(label, AppTheme::font(TextRole::labelLarge), AppColors::ink));
    v->addWidget(field);
    if (error)
        v->addWidget(error);
    return box;
}

// Starts hidden, and a hidden label takes no room in the layout; setError brings it up when there
// is a message.
QLabel *fieldError()
{
    QLabel *l = makeLabel(QString(), AppTheme::font(TextRole::bodySmall), AppColors::errorRed);
    l->hide();
    return l;
}

// No value clears and hides the label, so one call serves both to raise an error and to take it
// back.
void setError(QLabel *label, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace

EditUserDialog::EditUserDialog(QWidget *anchor, Profile profile, Saver saver, int currentYear)
    : DialogFrame(anchor, QStringLiteral("Edit User Profile")), m_profile(std::move(profile)),
      m_saver(std::move(saver)), m_currentYear(currentYear)
{
    setMaximumCardWidth(520);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    v->addWidget(makeLabel(headerLine(), AppTheme::font(TextRole::bodyMedium), AppColors::greyText));

    m_banner = makeLabel(QString(), AppTheme::font(TextRole::bodyMedium), AppColors::errorRed, nullptr,
                         Qt::AlignLeft | Qt::AlignVCenter, true);
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setStyleSheet(
        QStringLiteral("QLabel#errorBanner { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; padding: 10px; }")
            .arg(AppColors::css(AppColors::errorFill), AppColors::css(AppColors::errorBorder)));
    m_banner->hide();
    v->addWidget(m_banner);

    m_fullName = new AppTextField(QStringLiteral("e.g. Ayesha Khan"));
    m_fullName->setLeadingIcon(QStringLiteral("person"));
    m_fullName->setText(m_profile.fullName);
    m_fullNameError = fieldError();
    v->addWidget(labelled(QStringLiteral("Full Name *"), m_fullName, m_fullNameError));

    // Only students get these two fields. handleSave tests m_batchYear for null to tell whether
    // they were built.
    if (m_profile.role == UserRole::student) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        m_department = new AppTextField(QStringLiteral("e.g. Computer Science"));
        m_department->setLeadingIcon(QStringLiteral("apartment"));
        m_department->setText(m_profile.department.value_or(QString()));
        m_batchYear = new AppTextField(QStringLiteral("e.g. 2026"));
        m_batchYear->setLeadingIcon(QStringLiteral("calendar_today"));
        m_batchYear->setText(m_profile.batchYear.value_or(QString()));
        m_batchYearError = fieldError();
        // Connected after setText, so a stored year that fails the check is not marked on opening,
        // but on the first edit or on Save.
        connect(m_batchYear, &QLineEdit::textChanged, this, [this] {
            ::setError(m_batchYearError, ::batchYearError(m_batchYear->text(), m_currentYear));
        });
        row->addWidget(labelled(QStringLiteral("Department"), m_department), 1);
        row->addWidget(labelled(QStringLiteral("Batch / Year"), m_batchYear, m_batchYearError), 1,
                       Qt::AlignTop);
        v->addLayout(row);
    }

    QLabel *info = makeLabel(notice(), AppTheme::font(TextRole::bodySmall), AppColors::slateGrey, nullptr,
                             Qt::AlignLeft | Qt::AlignVCenter, true);
    info->setObjectName(QStringLiteral("lockedNotice"));
    info->setStyleSheet(
        QStringLiteral("QLabel#lockedNotice { background: %1; border-radius: 8px; padding: 10px; }")
            .arg(AppColors::css(AppColors::subtleFill)));
    v->addWidget(info);
    setBody(body);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::outlined);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    m_save = new AppButton(QStringLiteral("Save Changes"));
    connect(m_save, &AppButton::clicked, this, &EditUserDialog::handleSave);
    connect(m_fullName, &QLineEdit::returnPressed, this, &EditUserDialog::handleSave);
    addAction(m_cancel);
    addAction(m_save);
    setInitialFocus(m_fullName);
}

QString EditUserDialog::headerLine() const
{
    return QStringLiteral("Library ID: ") + m_profile.libraryId.toUpper();
}

QString EditUserDialog::notice() const
{
    // The two-argument form of arg fills both places in one pass, so a percent sign with a digit
    // inside the id is not taken for a placeholder. Upper case is for display: "lib-7" reads
    // "LIB-7" while the profile keeps its form.
    return QStringLiteral("Library ID (%1) and institutional role (%2) cannot be modified here for security.")
        .arg(m_profile.libraryId.toUpper(), UserRoles::toString(m_profile.role));
}

void EditUserDialog::handleSave()
{
    // The disabled button is not enough, because Enter in the name field also leads here and the
    // fields stay enabled during a save.
    if (m_saving)
        return;
    // Trimmed before the check, so a name of spaces counts as empty; the trimmed form is also what
    // gets saved.
    const QString name = m_fullName->text().trimmed();
    const bool nameOk = !name.isEmpty();
    ::setError(m_fullNameError,
               nameOk ? std::nullopt : std::optional(QStringLiteral("Full name is required")));
    // Both checks run before the return below, so an empty name and a wrong year are marked in the
    // same press.
    bool yearOk = true;
    if (m_batchYear) {
        const auto yearError = ::batchYearError(m_batchYear->text(), m_currentYear);
        ::setError(m_batchYearError, yearError);
        yearOk = !yearError;
    }
    if (!nameOk || !yearOk)
        return;
    // For other roles both stay without a value. A student who clears a field sends an empty
    // string instead, so the saver can tell the two cases apart.
    std::optional<QString> department, year;
    if (m_profile.role == UserRole::student) {
        department = m_department->text().trimmed();
        year = m_batchYear->text().trimmed();
    }
    // Must come before save is called: if the saver finishes or fails without suspending, save
    // resets the state itself, and setting it afterwards would leave the dialog locked.
    setSaving(true);
    showError(std::nullopt);
    pagora::detach(save(name, department, year));
}

// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> EditUserDialog::save(QString name, std::optional<QString> department,
                                       std::optional<QString> year)
{
    // The dialog can be destroyed during the await. Saver and id are therefore copied into the
    // coroutine, and no member is touched afterwards until self has been tested.
    QPointer<EditUserDialog> self(this);
    Saver saver = m_saver;
    const QString id = m_profile.id;
    // Declared outside the try so that a failure is handled after the check that the dialog is
    // still there, not inside the catch.
    std::optional<QString> error;
    try {
        co_await saver(id, name, department, year);
    } catch (const std::exception &e) {
        error = withoutExceptionPrefixes(pagora::errorText(e));
    }
    if (!self || !isOpen())
        co_return; // closed meanwhile: the save went on, nothing is shown
    // Unlocks in both cases, so after a failure the user can change the input and try again.
    setSaving(false);
    if (error) {
        showError(error);
        co_return;
    }
    // Emitted before accept, so receivers get the new name while the dialog is still open.
    emit saved(name);
    accept();
}

// Keeps the flag and the buttons in step; handleSave relies on the flag, the buttons show it.
void EditUserDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
}

// No value hides the banner, as handleSave does before each attempt so that an old failure does
// not stand beside a running save.
void EditUserDialog::showError(const std::optional<QString> &error)
{
    m_error = error;
    m_banner->setText(error.value_or(QString()));
    m_banner->setVisible(error.has_value());
}
