/*
 * Declares the dialog that collects an announcement and passes it to a caller-supplied action. The
 * caller supplies two coroutine callbacks, one that loads members and one that sends, so the
 * dialog itself knows nothing of the service behind them. The setters keep the stored value and
 * its picker in step, and submit() leads through the checks and the confirmation to the private
 * send coroutine. The accessors expose the state and the widgets.
 */
#pragma once

#include "core/widgets/confirm_overlay.h"
#include "core/widgets/form_dialog_frame.h"
#include "features/admin/models/admin_notification_models.h"
#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class AppButton;
class AppTextField;
class PickerBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The form of an announcement: audience, recipient, channel, title and message; asks before
// sending and closes with Accepted once the announcement went out. Closable at any time.
class ComposeAnnouncementDialog : public FormDialogFrame {
    Q_OBJECT
public:
    // The member list to choose from (fetchUsers' first page of 100).
    using LoadRecipients = std::function<QCoro::Task<QList<Profile>>()>;
    using SendAction = std::function<QCoro::Task<QJsonObject>(
        AnnouncementAudience audience, AnnouncementChannel channel, QString idempotencyKey, QString title,
        QString message, std::optional<QString> singleUserId)>;

    // Starts loading the recipients.
    ComposeAnnouncementDialog(QWidget *anchor, LoadRecipients load, SendAction send);

    // What "Send Announcement" does: checks, asks, sends.
    void submit();

    AnnouncementAudience audience() const { return m_audience; }
    // Also moves the picker to the matching row and shows the member section only for singleUser.
    void setAudience(AnnouncementAudience audience);
    AnnouncementChannel channel() const { return m_channel; }
    void setChannel(AnnouncementChannel channel);
    // Stays set when the audience changes, so a value here does not mean that the announcement
    // goes to one member.
    std::optional<Profile> chosenRecipient() const { return m_recipient; }
    // The index refers to recipients(), whose order is that of the picker's rows.
    void chooseRecipient(int index);
    QList<Profile> recipients() const { return m_recipients; }
    bool isLoadingRecipients() const { return m_loadingRecipients; }
    bool isSending() const { return m_sending; }

    PickerBox *audiencePicker() const { return m_audiencePicker; }
    PickerBox *memberPicker() const { return m_memberPicker; }
    QWidget *memberSection() const { return m_memberSection; }
    QProgressBar *memberProgress() const { return m_memberProgress; }
    PickerBox *channelPicker() const { return m_channelPicker; }
    AppTextField *titleField() const { return m_title; }
    QPlainTextEdit *messageField() const { return m_message; }
    AppButton *sendButton() const { return m_send; }
    AppButton *cancelButton() const { return m_cancel; }
    // The field check texts shown, empty when none.
    QString titleError() const;
    QString messageError() const;
    QString recipientError() const;
    // Null when no confirmation overlay exists.
    ConfirmOverlay *openConfirmation() const { return m_confirmation; }

    // "Name (libraryid) • ROLE".
    static QString recipientLabel(const Profile &profile);
    // The active non-administrators, in order.
    static QList<Profile> eligibleRecipients(const QList<Profile> &profiles);

private:
    // Static, so that after a wait the dialog can be reached only through self, which is null once
    // it is destroyed.
    static QCoro::Task<void> loadRecipients(QPointer<ComposeAnnouncementDialog> self, LoadRecipients load);
    static QCoro::Task<void> send(QPointer<ComposeAnnouncementDialog> self, SendAction action,
                                  AnnouncementAudience audience, AnnouncementChannel channel, QString title,
                                  QString message, std::optional<QString> userId);
    void setRecipients(const QList<Profile> &profiles);
    void setLoadingRecipients(bool loading);
    void setSending(bool sending);
    // Also updates the error labels. True does not prove that a recipient is chosen while the list
    // is loading, so submit() tests that again.
    bool runChecks();
    void confirmAndSend();

    LoadRecipients m_load;
    SendAction m_sendAction;
    // The constructor selects the picker rows from these two defaults, so changing one here
    // changes the initial selection too.
    AnnouncementAudience m_audience = AnnouncementAudience::allMembers;
    AnnouncementChannel m_channel = AnnouncementChannel::both;
    // A copy of the profile, not a row number, so it survives a refill of m_recipients.
    std::optional<Profile> m_recipient;
    QList<Profile> m_recipients;
    bool m_loadingRecipients = false;
    bool m_sending = false;

    // The constructor creates these widgets once and they are not replaced later.
    PickerBox *m_audiencePicker;
    QWidget *m_memberSection;
    QProgressBar *m_memberProgress;
    PickerBox *m_memberPicker;
    QLabel *m_recipientError;
    PickerBox *m_channelPicker;
    AppTextField *m_title;
    QLabel *m_titleError;
    QPlainTextEdit *m_message;
    QLabel *m_messageError;
    AppButton *m_cancel;
    AppButton *m_send;
    // A QPointer, because the overlay can be deleted while the dialog lives on.
    QPointer<ConfirmOverlay> m_confirmation;
};
