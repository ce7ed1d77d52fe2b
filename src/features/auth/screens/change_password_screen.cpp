/*
 * Shows the form for replacing a temporary password and hands the checked input to m_action.
 * submit() validates the fields, switches the screen to busy and starts run(), which awaits the
 * action and, on failure, unlocks the form and shows the text in the banner. Signing out is only
 * signalled through signOutRequested; the screen does not touch the sign-in state itself. m_busy
 * guards against a second submission from the button or the Return key while a request is running.
 */
#include "features/auth/screens/change_password_screen.h"

#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/busy_focus.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/auth/screens/password_form.h"
#include "features/auth/utils/auth_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

ChangePasswordScreen::ChangePasswordScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    m_busyFocus = new BusyFocus(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    root->addWidget(scroll);
    auto *outer = new QWidget;
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(24, 32, 24, 32);
    auto *card = new RoundedPanel(outer);
    card->setRadius(22);
    card->setShadowMargin(14);
    card->setShadows(AppShadows::level1());
    // The shadow margin of 14 on both sides makes 28, so the visible card is at most 460 wide.
    card->setMaximumWidth(460 + 28);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    ol->addStretch();
    ol->addWidget(card, 1, Qt::AlignVCenter);
    ol->addStretch();
    scroll->setWidget(outer);

    auto *l = new QVBoxLayout(card);
    // Each margin is the 14 of the shadow plus the inner padding, for example 14 + 28 = 42 on the
    // left. A change of setShadowMargin() has to be repeated here and in the maximum width.
    l->setContentsMargins(14 + 28, 14 + 30, 14 + 28, 14 + 26);
    l->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("lock_reset"), 32, AppColors::brandGreen, card);
    icon->setBackdrop(AppColors::withOpacity(AppColors::mint, 0.9), 32, 64);
    l->addWidget(icon, 0, Qt::AlignHCenter);
    l->addWidget(makeLabel(QStringLiteral("Set New Password"), AppTheme::inter(22, QFont::ExtraBold, -0.3),
                           AppColors::ink, card, Qt::AlignCenter));
    m_greeting = makeLabel(QString(), AppTheme::inter(14, QFont::DemiBold), AppColors::brandGreen, card,
                           Qt::AlignCenter, true);
    l->addWidget(m_greeting);
    l->addWidget(makeLabel(
        QStringLiteral("Your account was assigned a temporary password. For security, please choose a "
                       "permanent password before continuing."),
        AppTheme::inter(13), AppColors::greyText, card, Qt::AlignCenter, true));
    l->addSpacing(4);
    m_banner = new FormErrorBanner(card);
    l->addWidget(m_banner);
    m_current = makePasswordField(QStringLiteral("Current Temporary Password"), card);
    m_new = makePasswordField(QStringLiteral("New Password (Min 8 chars, letters & numbers)"), card);
    m_confirm = makePasswordField(QStringLiteral("Confirm New Password"), card);
    for (AppTextField *f : {m_current, m_new, m_confirm})
        l->addWidget(f);
    // Return walks through the fields in order and submits only from the last one.
    connect(m_current, &QLineEdit::returnPressed, this, [this] { m_new->setFocus(); });
    connect(m_new, &QLineEdit::returnPressed, this, [this] { m_confirm->setFocus(); });
    connect(m_confirm, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            submit();
    });
    l->addSpacing(6);
    m_submit = new AppButton(QStringLiteral("Change Password & Continue"), AppButton::Variant::filled, card);
    formButtonLook(m_submit);
    l->addWidget(m_submit);
    m_signOut = new AppButton(QStringLiteral("Sign Out"), AppButton::Variant::text, card);
    m_signOut->setIconName(QStringLiteral("logout"));
    m_signOut->setColors(Qt::transparent, AppColors::slateGrey);
    l->addWidget(m_signOut, 0, Qt::AlignHCenter);

    connect(m_submit, &AppButton::clicked, this, &ChangePasswordScreen::submit);
    connect(m_signOut, &AppButton::clicked, this, &ChangePasswordScreen::signOutRequested);
    // Gives the greeting its neutral form, "Welcome, Library Member!", until a profile is set.
    setProfile(std::nullopt);
}

void ChangePasswordScreen::setProfile(const std::optional<Profile> &profile)
{
    m_greeting->setText(QStringLiteral("Welcome, ") +
                        (profile ? profile->fullName : QStringLiteral("Library Member")) +
                        QStringLiteral("!"));
}

QString ChangePasswordScreen::greeting() const
{
    return m_greeting->text();
}

std::optional<QString> ChangePasswordScreen::errorMessage() const
{
    return m_banner->message();
}

void ChangePasswordScreen::showMessage(const std::optional<QString> &message)
{
    m_banner->setMessage(message);
}

void ChangePasswordScreen::setBusy(bool busy)
{
    // Set before the widgets change, so that anything triggered by disabling them already sees the
    // new value in submit().
    m_busy = busy;
    m_busyFocus->setBusy(busy, [this, busy] {
        for (AppTextField *f : {m_current, m_new, m_confirm})
            f->setEnabled(!busy);
        m_submit->setEnabled(!busy);
        m_submit->setLoading(busy);
        m_signOut->setEnabled(!busy);
    });
}

void ChangePasswordScreen::submit()
{
    if (m_busy)
        return;
    // The current password is taken exactly as typed, while the new one and its confirmation are
    // trimmed. " abc12345 " and "abc12345" therefore count as equal.
    const QString current = m_current->text();
    const QString next = m_new->text().trimmed();
    const QString confirm = m_confirm->text().trimmed();
    // An empty field becomes "not given", so validatePassword() and the action can tell it from a
    // password that was entered.
    const std::optional<QString> currentOrNone =
        current.isEmpty() ? std::nullopt : std::optional<QString>(current);
    // Runs the same check as AuthNotifier::changePassword(), here to show the problem without
    // starting a request.
    if (const auto problem = AuthUtils::validatePassword(next, currentOrNone, true)) {
        showMessage(problem);
        return;
    }
    if (next != confirm) {
        showMessage(QStringLiteral("New password and confirmation do not match."));
        return;
    }
    // The form is locked before run() starts, because the coroutine's first part executes within
    // this call.
    setBusy(true);
    showMessage(std::nullopt);
    run(next, currentOrNone);
}

QCoro::Task<void> ChangePasswordScreen::run(QString newPassword, std::optional<QString> current)
{
    // The screen can be destroyed while the action is pending, for instance when the router
    // replaces it after a success. Members are therefore reached only through self after the
    // await.
    QPointer<ChangePasswordScreen> self(this);
    std::optional<QString> failure;
    try {
        if (m_action) {
            auto task = m_action(std::move(newPassword), std::move(current));
            co_await task;
        }
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    // On success the screen stays busy until the router moves on.
    if (!self || !failure)
        co_return;
    self->setBusy(false);
    self->showMessage(failure);
}

void ChangePasswordScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The gradient ends at the current height, so it spans the whole page at each window size.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, AppColors::pageGradientBottom);
    p.fillRect(rect(), g);
}
