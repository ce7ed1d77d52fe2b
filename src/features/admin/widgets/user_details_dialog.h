#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/user_management_models.h"

#include <QCoroTask>
#include <QHash>
#include <functional>

class AppButton;
class ConfirmOverlay;
class QLabel;
class QVBoxLayout;

// One member's profile with its card, edit, password reset and activation actions; the two
// account changes are confirmed first.
class UserDetailsDialog : public DialogFrame {
    Q_OBJECT
public:
    using Resetter = std::function<QCoro::Task<AccountActionResult>(QString)>;
    // Raises with the text to show.
    using StatusChanger = std::function<QCoro::Task<void>(QString, bool)>;

    UserDetailsDialog(QWidget *anchor, Profile profile, Resetter resetter, StatusChanger statusChanger,
                      std::optional<QString> temporaryPassword);

    ConfirmOverlay *handleResetPassword();
    ConfirmOverlay *toggleAccountStatus();

    const Profile &currentUser() const { return m_user; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }
    // "Full Name", "Library ID", ... -> the value shown.
    QString detail(const QString &caption) const;
    AppButton *statusButton() const { return m_statusButton; }
    AppButton *resetButton() const { return m_resetButton; }
    AppButton *editButton() const { return m_edit; }

signals:
    void editRequested(const Profile &profile);
    void idCardRequested(const Profile &profile);
    void passwordReset(const QString &message);
    // After a stored status change, with the profile as it now is.
    void statusChanged(const Profile &profile);

private:
    QCoro::Task<void> runReset(QString id);
    QCoro::Task<void> runStatus(QString id, bool active);
    void rebuild();
    void setLoading(bool loading);
    void showError(const std::optional<QString> &error);

    Profile m_user;
    Resetter m_resetter;
    StatusChanger m_statusChanger;
    std::optional<QString> m_password;
    bool m_loading = false;
    std::optional<QString> m_error;
    QHash<QString, QString> m_details;

    QLabel *m_banner;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentBox;
    AppButton *m_edit;
    AppButton *m_resetButton = nullptr;
    AppButton *m_statusButton = nullptr;
};
