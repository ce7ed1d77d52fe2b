/*
 * Declares a form with three password fields whose save step is supplied from outside as a
 * coroutine. The opener stores that step with setUpdateAction, submit can be called from code, and
 * finished reports the outcome back.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class AppTextField;
class AppButton;
class BusyFocus;
class FormErrorBanner;
class QToolButton;
class RoundedPanel;

// The voluntary change, opened on top of the member profile. Closes itself after
// success and answers true.
class MemberChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    using UpdateAction = std::function<QCoro::Task<void>(QString currentPassword, QString newPassword)>;

    explicit MemberChangePasswordScreen(QWidget *parent = nullptr);
    // Until this is called the action is an empty std::function, and calling an empty one throws
    // std::bad_function_call, so set it before submit.
    void setUpdateAction(UpdateAction action) { m_action = std::move(action); }

    bool isBusy() const { return m_busy; }
    bool isDone() const { return m_done; }
    std::optional<QString> errorMessage() const;
    bool confirmationShown() const;
    AppTextField *currentField() const { return m_current; }
    AppTextField *newField() const { return m_new; }
    AppTextField *confirmField() const { return m_confirm; }
    AppButton *saveButton() const { return m_save; }
    QToolButton *backButton() const { return m_back; }

    void submit();

signals:
    // true after a successful change, false when the user went back.
    void finished(bool changed);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Both passwords come by value, so the coroutine frame keeps its own copies across a
    // suspension.
    QCoro::Task<void> run(QString current, QString next);
    void setBusy(bool busy);
    void applyEnabled();

    UpdateAction m_action;
    bool m_busy = false;
    bool m_done = false;
    // These pointers have no initialiser, unlike the two flags, so the constructor must set them
    // before a getter is used.
    QToolButton *m_back;
    FormErrorBanner *m_banner;
    AppTextField *m_current;
    AppTextField *m_new;
    AppTextField *m_confirm;
    AppButton *m_save;
    RoundedPanel *m_toast;
    BusyFocus *m_busyFocus;
};
