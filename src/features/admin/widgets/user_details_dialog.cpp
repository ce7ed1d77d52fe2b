/*
 * Shows one member's profile and carries out a password reset or a status change through functions
 * handed in by the creator. The constructor builds the lasting parts once, while rebuild()
 * recreates the profile grid and the two action cards from m_user. An action runs from its button
 * to a confirmation overlay, then to a detached coroutine that awaits the handed-in function and
 * ends in a signal or in the error banner. Both actions share m_loading, so while one runs the
 * buttons of both are disabled.
 */
#include "features/admin/widgets/user_details_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/make_label.h"
#include "features/auth/utils/auth_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The name is used both as object name and as style selector. The selector keeps the border on
// this frame alone: QLabel derives from QFrame, so a plain QFrame rule would also draw a box
// around each label inside. The frame has no parent until the caller adds it to a layout.
QFrame *tinted(const QString &name, const QColor &fill, const QColor &border)
{
    auto *f = new QFrame;
    f->setObjectName(name);
    f->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(name, AppColors::css(fill), AppColors::css(border)));
    return f;
}

} // namespace

// The base class is initialised before the members, so the title is read from the profile before
// the profile is moved into m_user.
UserDetailsDialog::UserDetailsDialog(QWidget *anchor, Profile profile, Resetter resetter,
                                     StatusChanger statusChanger, std::optional<QString> temporaryPassword)
    : DialogFrame(anchor, profile.fullName), m_user(std::move(profile)), m_resetter(std::move(resetter)),
      m_statusChanger(std::move(statusChanger)), m_password(std::move(temporaryPassword))
{
    setMaximumCardWidth(640);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(makeLabel(QStringLiteral("Library ID: ") + m_user.libraryId.toUpper(),
                              AppTheme::font(TextRole::bodyMedium), AppColors::greyText),
                    1);
    auto *card = new AppButton(QStringLiteral("ID Card"), AppButton::Variant::outlined);
    card->setIconName(QStringLiteral("credit_card"));
    // m_user is read at the click, so the signal carries the active flag as it stands after any
    // status change. This button is not kept in a member, and setLoading() leaves it enabled.
    connect(card, &AppButton::clicked, this, [this] { emit idCardRequested(m_user); });
    m_edit = new AppButton(QStringLiteral("Edit"), AppButton::Variant::outlined);
    m_edit->setIconName(QStringLiteral("edit"));
    connect(m_edit, &AppButton::clicked, this, [this] { emit editRequested(m_user); });
    head->addWidget(card);
    head->addWidget(m_edit);
    v->addLayout(head);

    // The banner sits outside the rebuilt content, so rebuild() neither removes it nor changes its
    // text.
    m_banner = makeLabel(QString(), AppTheme::font(TextRole::bodyMedium), AppColors::errorRed, nullptr,
                         Qt::AlignLeft | Qt::AlignVCenter, true);
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setStyleSheet(
        QStringLiteral("QLabel#errorBanner { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; padding: 10px; }")
            .arg(AppColors::css(AppColors::errorFill), AppColors::css(AppColors::offlineBorder)));
    m_banner->hide();
    v->addWidget(m_banner);
    m_contentBox = new QVBoxLayout;
    m_contentBox->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_contentBox);
    setBody(body);

    auto *close = new AppButton(QStringLiteral("Close"), AppButton::Variant::outlined);
    connect(close, &AppButton::clicked, this, [this] { reject(); });
    addAction(close);
    // Comes last because rebuild() adds to m_contentBox and, through setLoading(), uses m_edit;
    // both must exist by then.
    rebuild();
}

// The key is the exact caption, such as "Batch / Year"; an unknown caption gives a null string.
QString UserDetailsDialog::detail(const QString &caption) const
{
    return m_details.value(caption);
}

// Recreates everything that depends on m_user. The reset and status buttons are replaced too, so a
// pointer taken from resetButton() or statusButton() must not be kept across a status change.
void UserDetailsDialog::rebuild()
{
    if (m_content) {
        // deleteLater() frees the old content only once control is back in the event loop. Hiding
        // it first keeps it from showing beside its replacement.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(makeLabel(QStringLiteral("PROFILE INFORMATION"), AppTheme::inter(11, QFont::Bold, 0.5),
                           AppColors::slateGrey));
    // Stands in only for an absent department or batch; a value that is present but empty is shown
    // as it is.
    const QString notSpecified = QStringLiteral("Not Specified");
    struct Item {
        QString caption, value;
        QColor color;
    };
    const QList<Item> items = {
        {QStringLiteral("Full Name"), m_user.fullName, AppColors::ink},
        {QStringLiteral("Library ID"), m_user.libraryId.toUpper(), AppColors::ink},
        {QStringLiteral("Assigned Role"), UserRoles::toString(m_user.role), AppColors::brandGreen},
        {QStringLiteral("Internal Email"), AuthUtils::libraryIdToEmail(m_user.libraryId), AppColors::ink},
        {QStringLiteral("Department"), m_user.department.value_or(notSpecified), AppColors::ink},
        {QStringLiteral("Batch / Year"), m_user.batchYear.value_or(notSpecified), AppColors::ink},
        {QStringLiteral("Account Status"),
         m_user.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"),
         m_user.isActive ? AppColors::activeGreen : AppColors::errorRed},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Filled again together with the labels, so detail() gives the text on screen, including the
    // upper-cased ID and the fallback wording.
    m_details.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *cell = new QWidget;
        cell->setFixedWidth(160);
        auto *c = new QVBoxLayout(cell);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        c->addWidget(makeLabel(items[i].caption, AppTheme::font(TextRole::bodySmall), AppColors::greyText));
        c->addWidget(makeLabel(items[i].value, AppTheme::inter(13, QFont::Bold), items[i].color));
        // Three cells to a row: item 4, the department, goes to row 1, column 1, and item 6, the
        // account status, starts row 2.
        grid->addWidget(cell, i / 3, i % 3);
        m_details.insert(items[i].caption, items[i].value);
    }
    v->addLayout(grid);

    QFrame *reset = tinted(QStringLiteral("resetCard"), AppColors::subtleFill, AppColors::hairline);
    auto *r = new QHBoxLayout(reset);
    auto *rt = new QVBoxLayout;
    rt->addWidget(makeLabel(QStringLiteral("Reset Password to ") + m_password.value_or(QString()),
                            AppTheme::font(TextRole::titleSmall), AppColors::ink));
    rt->addWidget(
        makeLabel(QStringLiteral("Forces user to choose a replacement password upon their next login."),
                  AppTheme::font(TextRole::bodySmall), AppColors::greyText, nullptr,
                  Qt::AlignLeft | Qt::AlignVCenter, true));
    r->addLayout(rt, 1);
    m_resetButton = new AppButton(QStringLiteral("Reset Password"), AppButton::Variant::outlined);
    connect(m_resetButton, &AppButton::clicked, this, [this] { handleResetPassword(); });
    r->addWidget(m_resetButton);
    v->addWidget(reset);

    // The card offers the opposite of the present state: an active account gets the warning
    // colours and "Deactivate", an inactive one gets "Activate".
    const bool active = m_user.isActive;
    QFrame *status = active ? tinted(QStringLiteral("statusCard"), AppColors::warnFill, AppColors::warnBorder)
                            : tinted(QStringLiteral("statusCard"), AppColors::okFill, AppColors::okBorder);
    auto *s = new QHBoxLayout(status);
    auto *st = new QVBoxLayout;
    st->addWidget(
        makeLabel(active ? QStringLiteral("Deactivate Account") : QStringLiteral("Activate Account"),
                  AppTheme::font(TextRole::titleSmall), AppColors::ink));
    st->addWidget(
        makeLabel(active ? QStringLiteral("Temporarily prevent this user from signing in or borrowing books.")
                         : QStringLiteral("Restore this account to allow login and library borrowing."),
                  AppTheme::font(TextRole::bodySmall), AppColors::greyText, nullptr,
                  Qt::AlignLeft | Qt::AlignVCenter, true));
    s->addLayout(st, 1);
    m_statusButton = new AppButton(active ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
    m_statusButton->setColors(active ? AppColors::warnOrange : AppColors::activeGreen, Qt::white);
    connect(m_statusButton, &AppButton::clicked, this, [this] { toggleAccountStatus(); });
    s->addWidget(m_statusButton);
    v->addWidget(status);
    m_contentBox->addWidget(m_content);
    // New buttons start out enabled, so the current loading state has to be applied to them.
    setLoading(m_loading);
}

// Only asks; the reset starts when the overlay is confirmed. Returns the open overlay, or nullptr
// while an action is running.
ConfirmOverlay *UserDetailsDialog::handleResetPassword()
{
    if (m_loading)
        return nullptr;
    const QString password = m_password.value_or(QString());
    // The three values go in through one arg() call, so a "%2" inside a name is not taken for a
    // placeholder.
    auto *confirm = new ConfirmOverlay(
        this, QStringLiteral("Reset Password?"),
        QStringLiteral(
            "Are you sure you want to reset the password for \"%1\" (%2)? The user password will be "
            "immediately set to \"%3\". They will be prompted to set a permanent private password on "
            "their next login.")
            .arg(m_user.fullName, m_user.libraryId.toUpper(), password),
        QStringLiteral("Cancel"), QStringLiteral("Confirm Reset"));
    connect(confirm, &ConfirmOverlay::confirmed, this, [this] {
        // Loading is set before the coroutine starts. The coroutine can finish without suspending,
        // and setting the flag afterwards would then leave the buttons disabled.
        setLoading(true);
        showError(std::nullopt);
        pagora::detach(runReset(m_user.id));
    });
    confirm->open();
    return confirm;
}

// The dialog may be gone before the reset ends. The id is therefore taken by value and the
// function is copied into the coroutine, which keeps its captured state alive across the wait.
QCoro::Task<void> UserDetailsDialog::runReset(QString id)
{
    QPointer<UserDetailsDialog> self(this);
    Resetter resetter = m_resetter;
    AccountActionResult result;
    try {
        result = co_await resetter(id);
    } catch (const std::exception &e) {
        // A thrown error becomes the same kind of result as a reported failure, so one path below
        // handles both.
        result = AccountActionResult::failed(withoutExceptionPrefixes(pagora::errorText(e)));
    }
    // No member may be touched after the wait until this test has passed, and the pointer must be
    // tested before isOpen(). If the dialog was closed meanwhile, the outcome is dropped and no
    // signal is sent, even if the reset succeeded.
    if (!self || !isOpen())
        co_return;
    setLoading(false);
    if (!result.success) {
        showError(result.error.value_or(QStringLiteral("Password reset failed")));
        co_return;
    }
    emit passwordReset(result.message.value_or(QStringLiteral("Password for \"%1\" reset to %2.")
                                                   .arg(m_user.fullName, m_password.value_or(QString()))));
}

// The target state is fixed when the overlay opens and captured by value, so what the user
// confirms is what is sent. For an active account, activate is false: the text speaks of
// deactivating and runStatus() gets false.
ConfirmOverlay *UserDetailsDialog::toggleAccountStatus()
{
    if (m_loading)
        return nullptr;
    const bool activate = !m_user.isActive;
    const QString who = QStringLiteral("\"%1\" (%2)").arg(m_user.fullName, m_user.libraryId.toUpper());
    auto *confirm = new ConfirmOverlay(
        this, activate ? QStringLiteral("Activate Account?") : QStringLiteral("Deactivate Account?"),
        (activate
             ? QStringLiteral("Are you sure you want to activate the account for %1? Account access will be "
                              "immediately restored. The user will be able to log in and borrow books per "
                              "standard library policies.")
             : QStringLiteral("Are you sure you want to deactivate the account for %1? The user will be "
                              "immediately logged out and prohibited from borrowing books, making "
                              "reservations, or logging in until reactivated."))
            .arg(who),
        QStringLiteral("Cancel"),
        activate ? QStringLiteral("Confirm Activate") : QStringLiteral("Confirm Deactivate"));
    confirm->confirmButton()->setColors(activate ? AppColors::activeGreen : AppColors::warnOrange, Qt::white);
    connect(confirm, &ConfirmOverlay::confirmed, this, [this, activate] {
        setLoading(true);
        showError(std::nullopt);
        pagora::detach(runStatus(m_user.id, activate));
    });
    confirm->open();
    return confirm;
}

// The awaited function returns nothing, so ending without an exception counts as success. The
// lifetime rules are those of runReset().
QCoro::Task<void> UserDetailsDialog::runStatus(QString id, bool active)
{
    QPointer<UserDetailsDialog> self(this);
    StatusChanger changer = m_statusChanger;
    std::optional<QString> error;
    try {
        co_await changer(id, active);
    } catch (const std::exception &e) {
        error = withoutExceptionPrefixes(pagora::errorText(e));
    }
    if (!self || !isOpen())
        co_return;
    setLoading(false);
    if (error) {
        showError(error);
        co_return;
    }
    // The flag changes only after success, so a failure leaves the profile and the cards as they
    // were. Loading is already off, which lets rebuild() create enabled buttons, and listeners of
    // statusChanged find the dialog up to date.
    m_user.isActive = active;
    rebuild();
    emit statusChanged(m_user);
}

// The action buttons are null until rebuild() first creates them, whereas m_edit is set earlier in
// the constructor. Close stays usable, so the user can leave during a wait.
void UserDetailsDialog::setLoading(bool loading)
{
    m_loading = loading;
    m_edit->setEnabled(!loading);
    if (m_resetButton)
        m_resetButton->setEnabled(!loading);
    if (m_statusButton)
        m_statusButton->setEnabled(!loading);
}

// Passing nullopt clears and hides the banner. Visibility depends on whether an error is present,
// not on its text.
void UserDetailsDialog::showError(const std::optional<QString> &error)
{
    m_error = error;
    m_banner->setText(error.value_or(QString()));
    m_banner->setVisible(error.has_value());
}
