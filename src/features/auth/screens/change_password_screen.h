/*
 * Declares a page with a greeting, an error banner, three password fields and two buttons, while
 * the change itself is supplied from outside. The owner passes in a profile and a change action;
 * the coroutine that runs the action and the busy flag stay private, and signing out is announced
 * by a signal.
 */
#pragma once

#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class AppTextField;
class AppButton;
class BusyFocus;
class FormErrorBanner;
class QLabel;

// The forced change at "/change-password" for accounts with a temporary password.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    // Runs the change; raises an error whose text is shown.
    using ChangeAction =
        std::function<QCoro::Task<void>(QString newPassword, std::optional<QString> currentPassword)>;

    explicit ChangePasswordScreen(QWidget *parent = nullptr);

    void setProfile(const std::optional<Profile> &profile);
    void setChangeAction(ChangeAction action) { m_action = std::move(action); }

    QString greeting() const;
    bool isBusy() const { return m_busy; }
    std::optional<QString> errorMessage() const;
    AppTextField *currentField() const { return m_current; }
    AppTextField *newField() const { return m_new; }
    AppTextField *confirmField() const { return m_confirm; }
    AppButton *submitButton() const { return m_submit; }
    AppButton *signOutButton() const { return m_signOut; }

    void submit();

signals:
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Both strings are taken by value, so the coroutine's frame keeps them when the caller has
    // already returned.
    QCoro::Task<void> run(QString newPassword, std::optional<QString> current);
    void setBusy(bool busy);
    void showMessage(const std::optional<QString> &message);

    // Empty until setChangeAction() is called; invoking an empty std::function throws
    // std::bad_function_call.
    ChangeAction m_action;
    bool m_busy = false;
    QLabel *m_greeting;
    FormErrorBanner *m_banner;
    AppTextField *m_current;
    AppTextField *m_new;
    AppTextField *m_confirm;
    AppButton *m_submit;
    AppButton *m_signOut;
    BusyFocus *m_busyFocus;
};
