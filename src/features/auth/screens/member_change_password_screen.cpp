/*
 * Builds a page for replacing a password and runs the change as a coroutine. submit() checks the
 * input, locks the form and starts run(), which awaits the change action and then either unlocks
 * the form with an error or shows a confirmation and reports finished(true). The flags m_busy and
 * m_done decide what may be used; applyEnabled() turns them into widget states and has to follow a
 * change of either.
 */
#include "features/auth/screens/member_change_password_screen.h"

#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/busy_focus.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/screen_top_bar.h"
#include "features/auth/screens/password_form.h"
#include "features/auth/utils/auth_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *captioned(const QString &caption, AppTextField *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(makeLabel(caption, AppTheme::inter(12.5, QFont::DemiBold), AppColors::ink, box));
    field->setParent(box);
    l->addWidget(field);
    return box;
}

} // namespace

MemberChangePasswordScreen::MemberChangePasswordScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemberChangePasswordScreen"));
    m_busyFocus = new BusyFocus(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new ScreenTopBar(QStringLiteral("Change Password"), QStringLiteral("Back to Profile"),
                                 ScreenTopBar::TitleAlignment::leading, this);
    m_back = bar->backButton();
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *outer = new QWidget;
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(20, 12, 20, 24);
    auto *card = new RoundedPanel(outer);
    card->setRadius(20);
    card->setShadowMargin(12);
    card->setShadows(AppShadows::level1());
    // The widget is larger than the card it draws: 12 px on each side are left for the shadow, so
    // 464 px leave 440 for the card. The content margins below add the same 12 to a padding of 24.
    card->setMaximumWidth(440 + 24);
    ol->addStretch();
    ol->addWidget(card, 1, Qt::AlignTop);
    ol->addStretch();
    scroll->setWidget(outer);
    root->addWidget(scroll, 1);

    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(12 + 24, 12 + 24, 12 + 24, 12 + 24);
    l->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("lock_reset"), 28, AppColors::brandGreen, card);
    icon->setBackdrop(AppColors::mint, 16, 52);
    l->addWidget(icon);
    l->addWidget(makeLabel(QStringLiteral("Update Password"), AppTheme::inter(19, QFont::ExtraBold),
                           AppColors::ink, card));
    l->addWidget(makeLabel(
        QStringLiteral("Choose a strong, unique password to secure your library account and borrowings."),
        AppTheme::inter(13), AppColors::greyText, card, Qt::AlignLeft, true));
    m_banner = new FormErrorBanner(card);
    l->addWidget(m_banner);
    m_current = makePasswordField(QStringLiteral("Enter your current password"), card);
    m_new = makePasswordField(QStringLiteral("At least 8 chars, letters & digits"), card);
    m_confirm = makePasswordField(QStringLiteral("Re-enter your new password"), card);
    l->addWidget(captioned(QStringLiteral("Current Password"), m_current, card));
    l->addWidget(captioned(QStringLiteral("New Password"), m_new, card));
    l->addWidget(captioned(QStringLiteral("Confirm New Password"), m_confirm, card));
    connect(m_current, &QLineEdit::returnPressed, this, [this] { m_new->setFocus(); });
    connect(m_new, &QLineEdit::returnPressed, this, [this] { m_confirm->setFocus(); });
    connect(m_confirm, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            submit();
    });
    l->addSpacing(4);
    m_save = new AppButton(QStringLiteral("Save New Password"), AppButton::Variant::filled, card);
    formButtonLook(m_save);
    l->addWidget(m_save);

    // Floating confirmation bar.
    m_toast = new RoundedPanel(this);
    m_toast->setFill(AppColors::darkSlate);
    m_toast->setRadius(12);
    auto *tl = new QHBoxLayout(m_toast);
    tl->setContentsMargins(14, 10, 16, 10);
    tl->addWidget(new IconView(QStringLiteral("check_circle"), 20, AppColors::noticeSuccess, m_toast));
    tl->addWidget(makeLabel(QStringLiteral("Password updated successfully!"),
                            AppTheme::inter(13, QFont::DemiBold), Qt::white, m_toast));
    // The toast is in no layout, so it floats over the page, and run() has to size and place it
    // before showing it.
    m_toast->hide();

    connect(bar, &ScreenTopBar::backRequested, this, [this] { emit finished(false); });
    connect(m_save, &AppButton::clicked, this, &MemberChangePasswordScreen::submit);
}

std::optional<QString> MemberChangePasswordScreen::errorMessage() const
{
    return m_banner->message();
}

bool MemberChangePasswordScreen::confirmationShown() const
{
    // Reads the toast's own setting, so the answer does not depend on the page being on screen.
    return !m_toast->isHidden();
}

// After a success m_done keeps the fields locked while Back works again. Save is enabled then too,
// but submit() returns at once when m_done is set.
void MemberChangePasswordScreen::applyEnabled()
{
    m_busyFocus->setBusy(m_busy, [this] {
        const bool editable = !m_busy && !m_done;
        for (AppTextField *f : {m_current, m_new, m_confirm})
            f->setEnabled(editable);
        m_back->setEnabled(!m_busy);
        m_save->setEnabled(!m_busy);
        m_save->setLoading(m_busy);
    });
}

void MemberChangePasswordScreen::setBusy(bool busy)
{
    m_busy = busy;
    applyEnabled();
}

// Stops at the first problem, so the banner holds one message at a time. The current password is
// used as typed, while the new one and its confirmation are trimmed before they are checked and
// compared.
void MemberChangePasswordScreen::submit()
{
    if (m_busy || m_done)
        return;
    const QString current = m_current->text();
    const QString next = m_new->text().trimmed();
    const QString confirm = m_confirm->text().trimmed();
    if (current.isEmpty()) {
        m_banner->setMessage(QStringLiteral("Please enter your current password."));
        return;
    }
    if (const auto problem = AuthUtils::validatePassword(next, current, false)) {
        m_banner->setMessage(problem);
        return;
    }
    if (next != confirm) {
        m_banner->setMessage(QStringLiteral("New password and confirmation do not match."));
        return;
    }
    // The lock comes before the start because run() executes within this call up to its first
    // suspension and may even finish there; locking afterwards would overwrite its result.
    setBusy(true);
    m_banner->setMessage(std::nullopt);
    run(current, next);
}

QCoro::Task<void> MemberChangePasswordScreen::run(QString current, QString next)
{
    // The page can be deleted while the action is awaited. The guarded pointer is null in that
    // case, so it is tested right after the wait, before a widget is touched, and later access
    // goes through it.
    QPointer<MemberChangePasswordScreen> self(this);
    std::optional<QString> failure;
    try {
        if (m_action) {
            auto task = m_action(std::move(current), std::move(next));
            co_await task;
        }
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        self->setBusy(false);
        self->m_banner->setMessage(failure);
        co_return;
    }
    // Both flags change before the single call to applyEnabled(); going through setBusy(false)
    // first would unlock the fields for a moment.
    self->m_busy = false;
    self->m_done = true;
    self->applyEnabled();
    // The size has to be settled first because the position is computed from it: a toast 300 px
    // wide on a 400 px page starts at x = 50, with its lower edge 24 px above the bottom.
    self->m_toast->adjustSize();
    self->m_toast->move((self->width() - self->m_toast->width()) / 2,
                        self->height() - self->m_toast->height() - 24);
    self->m_toast->show();
    self->m_toast->raise();
    // The toast and the page serve as context objects, so a timer whose object is deleted first
    // does not fire. finished(true) follows after 300 ms, when the confirmation has already been
    // shown.
    QTimer::singleShot(2000, self->m_toast, &QWidget::hide);
    QTimer::singleShot(300, self, [self] {
        if (self)
            emit self->finished(true);
    });
}

void MemberChangePasswordScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::pageBackground);
}
