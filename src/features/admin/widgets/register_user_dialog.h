/*
 * Declares the dialog that collects a new borrower's details and delegates the ID proposal and the
 * account creation to two callables given at construction. The callables return coroutine tasks,
 * so the dialog itself knows no repository. Its state rests on two counters, one for the latest
 * proposal started and one for the latest landed, plus flags for a running submission and for one
 * waiting on a proposal.
 */
#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/user_management_models.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class AppButton;
class AppTextField;
class QComboBox;
class QLabel;

// Creates a student or faculty account with a proposed Library ID. Proposals carry a
// generation number and only the latest one lands; a submit while one is under way waits for it.
class RegisterUserDialog : public DialogFrame {
    Q_OBJECT
public:
    using Proposer = std::function<QCoro::Task<QString>(UserRole, std::optional<QString>)>;
    using Creator = std::function<QCoro::Task<UserCreationResult>(RegistrationRequest)>;

    // currentYear is passed in rather than read from the clock, so year validation depends on the
    // caller's value.
    RegisterUserDialog(QWidget *anchor, Proposer proposer, Creator creator,
                       std::optional<QString> defaultPassword, int currentYear);

    // Starts a new proposal for the current role and year and makes any earlier one void.
    void generateNextLibraryId();
    // Switching to faculty also clears department and year.
    void onRoleChanged(UserRole role);
    void submit();

    UserRole selectedRole() const { return m_role; }
    bool isSubmitting() const { return m_submitting; }
    // True from the start of a proposal until the newest one lands, whether it succeeded or
    // failed.
    bool isGeneratingId() const { return m_landed != m_generation; }
    std::optional<QString> errorMessage() const { return m_error; }

    QComboBox *roleBox() const { return m_roleBox; }
    AppTextField *fullNameField() const { return m_fullName; }
    AppTextField *departmentField() const { return m_department; }
    AppTextField *batchYearField() const { return m_batchYear; }
    AppTextField *passwordField() const { return m_password; }
    AppTextField *libraryIdField() const { return m_libraryId; }
    AppButton *submitButton() const { return m_submit; }
    AppButton *regenerateButton() const { return m_regenerate; }
    AppButton *closeButton() const { return m_close; }
    QLabel *fullNameError() const { return m_fullNameError; }
    QLabel *batchYearError() const { return m_batchYearError; }
    QLabel *libraryIdError() const { return m_libraryIdError; }

signals:
    // Emitted after a successful creation, just before the dialog accepts.
    void registered(const Profile &profile);

protected:
    void startOpen() override;

private:
    QCoro::Task<void> propose(quint64 generation, UserRole role, std::optional<QString> year);
    QCoro::Task<void> create(RegistrationRequest request);
    bool validate();
    void send();
    void setSubmitting(bool submitting);
    void showError(const std::optional<QString> &error);
    void refreshYearError();
    void refreshGenerating();

    Proposer m_proposer;
    Creator m_creator;
    std::optional<QString> m_defaultPassword;
    int m_currentYear;
    UserRole m_role = UserRole::student;
    bool m_submitting = false;
    // Set when submit() finds a proposal pending; the landing proposal clears it and sends.
    bool m_submitWhenProposed = false;
    bool m_attempted = false;
    // Number of the newest proposal; it only grows.
    quint64 m_generation = 0;
    // Equals m_generation when nothing is pending. A superseded proposal never updates it.
    quint64 m_landed = 0;
    std::optional<QString> m_error;

    QLabel *m_banner;
    QComboBox *m_roleBox;
    AppTextField *m_fullName;
    QLabel *m_fullNameError;
    // Holds department and batch year; visible for students only.
    QWidget *m_studentRow;
    AppTextField *m_department;
    AppTextField *m_batchYear;
    QLabel *m_batchYearError;
    AppTextField *m_password;
    AppTextField *m_libraryId;
    QLabel *m_libraryIdError;
    AppButton *m_regenerate;
    AppButton *m_close;
    AppButton *m_cancel;
    AppButton *m_submit;
};
