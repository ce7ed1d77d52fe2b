/*
 * Declares a dialog that edits one profile and leaves the write to a function given by the caller,
 * so that no repository appears here. The edited values go out through the Saver; a normal return
 * means success, and an exception carries the text to show. The accessors expose the widgets and
 * the saving and error state.
 */
#pragma once

#include "core/widgets/dialog_frame.h"
#include "features/admin/models/user_management_models.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class AppButton;
class AppTextField;
class QLabel;

// Corrects an account's name and, for a student, department and batch year.
class EditUserDialog : public DialogFrame {
    Q_OBJECT
public:
    // (user id, full name, department, batch year); raises with the text to show.
    using Saver =
        std::function<QCoro::Task<void>(QString, QString, std::optional<QString>, std::optional<QString>)>;

    EditUserDialog(QWidget *anchor, Profile profile, Saver saver, int currentYear);

    void handleSave();

    const Profile &profile() const { return m_profile; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> errorMessage() const { return m_error; }
    AppTextField *fullNameField() const { return m_fullName; }
    AppTextField *departmentField() const { return m_department; }
    AppTextField *batchYearField() const { return m_batchYear; }
    AppButton *saveButton() const { return m_save; }
    QLabel *fullNameError() const { return m_fullNameError; }
    QLabel *batchYearError() const { return m_batchYearError; }
    QString headerLine() const;
    QString notice() const;

signals:
    // After a successful save, with the trimmed name.
    void saved(const QString &fullName);

private:
    // The parameters are values because a coroutine can outlive its caller's variables; references
    // could dangle after the first suspension.
    QCoro::Task<void> save(QString name, std::optional<QString> department, std::optional<QString> year);
    void setSaving(bool saving);
    void showError(const std::optional<QString> &error);

    Profile m_profile;
    Saver m_saver;
    int m_currentYear;
    bool m_saving = false;
    std::optional<QString> m_error;

    QLabel *m_banner;
    AppTextField *m_fullName;
    QLabel *m_fullNameError;
    // These start as null, so code that uses departmentField() or batchYearField() has to test for
    // null first.
    AppTextField *m_department = nullptr;
    AppTextField *m_batchYear = nullptr;
    QLabel *m_batchYearError = nullptr;
    AppButton *m_cancel;
    AppButton *m_save;
};
