/*
 * Builds the announcement form, loads the members it can address and sends the result. The
 * constructor starts loadRecipients, which fills the member picker when it finishes. A press on
 * the send button goes through submit, runChecks and confirmAndSend, and only the overlay's
 * confirmed signal starts the send coroutine. Both coroutines are static and hold the dialog
 * through a QPointer, since it can be destroyed while they are suspended. m_loadingRecipients and
 * m_sending record which of them is still running.
 */
#include "features/admin/widgets/compose_announcement_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/make_label.h"
#include "features/admin/widgets/picker_box.h"

#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QLabel *fieldLabel(const QString &text)
{
    return makeLabel(text, AppTheme::inter(13, QFont::DemiBold), AppColors::ink);
}

// Starts hidden, so it takes no room in the column until showError gives it a text.
QLabel *errorLabel()
{
    auto *label = makeLabel(QString(), AppTheme::inter(12), AppColors::errorRed, nullptr,
                            Qt::AlignLeft | Qt::AlignVCenter, true);
    label->hide();
    return label;
}

// An empty optional clears the text and hides the label, so a check that now passes removes its
// earlier error.
void showError(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

QString ComposeAnnouncementDialog::recipientLabel(const Profile &profile)
{
    // Any role other than student or faculty is shown as UNKNOWN.
    const QString role = profile.role == UserRole::student || profile.role == UserRole::faculty
                             ? UserRoles::toString(profile.role)
                             : QStringLiteral("UNKNOWN");
    // The arg call with several strings fills all places in one pass, so a name that contains "%2"
    // is kept as typed.
    return QStringLiteral("%1 (%2) \u2022 %3").arg(profile.fullName, profile.libraryId, role);
}

QList<Profile> ComposeAnnouncementDialog::eligibleRecipients(const QList<Profile> &profiles)
{
    QList<Profile> out;
    // Only administrators and inactive profiles are dropped. A profile with another role stays in
    // the list even where recipientLabel calls it UNKNOWN.
    for (const Profile &p : profiles)
        if (p.isActive && p.role != UserRole::admin)
            out << p;
    return out;
}

ComposeAnnouncementDialog::ComposeAnnouncementDialog(QWidget *anchor, LoadRecipients load, SendAction send)
    : FormDialogFrame(anchor, QStringLiteral("campaign"),
                      QStringLiteral("Compose Institutional Announcement"), AppColors::brandGreen,
                      AppColors::mint),
      m_load(std::move(load)), m_sendAction(std::move(send))
{
    setObjectName(QStringLiteral("ComposeAnnouncementDialog"));
    setClosesOnOutsideClick(true);
    setMaximumCardWidth(580);

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeLabel(
        QStringLiteral("Broadcast in-app notices and mobile push alerts to library members"),
        AppTheme::inter(13), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true));
    column->addSpacing(6);

    column->addWidget(fieldLabel(QStringLiteral("Recipient Audience")));
    m_audiencePicker = new PickerBox;
    for (AnnouncementAudience a : announcementAudiences())
        m_audiencePicker->addItem(menuLabel(a));
    // The enum value serves as the row number, so announcementAudiences() must list the values in
    // enum order. The channel picker relies on the same match.
    m_audiencePicker->setCurrentIndex(static_cast<int>(m_audience));
    // QComboBox emits activated only when the user picks a row, so the setCurrentIndex call inside
    // setAudience does not come back here.
    connect(m_audiencePicker, &QComboBox::activated, this,
            [this](int i) { setAudience(announcementAudiences().value(i)); });
    column->addWidget(m_audiencePicker);

    m_memberSection = new QWidget;
    auto *member = new QVBoxLayout(m_memberSection);
    member->setContentsMargins(0, 6, 0, 0);
    member->setSpacing(8);
    member->addWidget(fieldLabel(QStringLiteral("Select Member")));
    m_memberProgress = new QProgressBar;
    // A range of 0 to 0 makes QProgressBar show a busy indicator, as the loading time is unknown.
    m_memberProgress->setRange(0, 0);
    m_memberProgress->setTextVisible(false);
    m_memberProgress->setFixedHeight(4);
    member->addWidget(m_memberProgress);
    m_memberPicker = new PickerBox;
    m_memberPicker->setPlaceholderText(QStringLiteral("Choose active student or faculty member"));
    connect(m_memberPicker, &QComboBox::activated, this, [this](int i) { chooseRecipient(i); });
    member->addWidget(m_memberPicker);
    m_recipientError = errorLabel();
    member->addWidget(m_recipientError);
    // Matches the initial audience, allMembers, which needs no recipient. setAudience shows the
    // section for singleUser.
    m_memberSection->hide();
    column->addWidget(m_memberSection);
    column->addSpacing(6);

    column->addWidget(fieldLabel(QStringLiteral("Delivery Channel")));
    m_channelPicker = new PickerBox;
    for (AnnouncementChannel ch : announcementChannels())
        m_channelPicker->addItem(menuLabel(ch));
    m_channelPicker->setCurrentIndex(static_cast<int>(m_channel));
    connect(m_channelPicker, &QComboBox::activated, this,
            [this](int i) { setChannel(announcementChannels().value(i)); });
    column->addWidget(m_channelPicker);
    column->addSpacing(6);

    column->addWidget(fieldLabel(QStringLiteral("Announcement Title")));
    m_title = new AppTextField(QStringLiteral("e.g. Library Hours Extension for Finals Week"));
    column->addWidget(m_title);
    m_titleError = errorLabel();
    column->addWidget(m_titleError);
    column->addSpacing(6);

    column->addWidget(fieldLabel(QStringLiteral("Message Body")));
    m_message = new QPlainTextEdit;
    m_message->setPlaceholderText(
        QStringLiteral("Provide complete details and instructions for library members..."));
    m_message->setFont(AppTheme::inter(14));
    // Room for four lines of text plus 20 px: a line spacing of 17 px gives 4 * 17 + 20 = 88 px.
    m_message->setFixedHeight(QFontMetrics(m_message->font()).lineSpacing() * 4 + 20);
    // Tab moves on to the next control instead of putting a tab character in the message.
    m_message->setTabChangesFocus(true);
    column->addWidget(m_message);
    m_messageError = errorLabel();
    column->addWidget(m_messageError);
    for (PickerBox *box : {m_audiencePicker, m_memberPicker, m_channelPicker}) {
        box->setFont(AppTheme::inter(14));
        box->setMinimumHeight(44);
    }
    setForm(form);

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
    m_cancel->setColors(Qt::transparent, AppColors::slateGrey);
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    addAction(m_cancel);
    m_send = new AppButton(QStringLiteral("Send Announcement"), AppButton::Variant::filled);
    m_send->setIconName(QStringLiteral("send"));
    m_send->setColors(AppColors::brandGreen, Qt::white);
    m_send->setRadius(10);
    connect(m_send, &AppButton::clicked, this, [this] { submit(); });
    addAction(m_send);

    // Must come before the coroutine starts. A QCoro task runs at once up to its first suspension,
    // so with an empty loader it ends inside the next call, and setting the flag afterwards would
    // leave the dialog loading for good.
    setLoadingRecipients(true);
    pagora::detach(loadRecipients(QPointer<ComposeAnnouncementDialog>(this), m_load));
}

// The loader is taken by value, so the coroutine frame owns its copy and does not depend on m_load
// outliving the wait.
QCoro::Task<void> ComposeAnnouncementDialog::loadRecipients(QPointer<ComposeAnnouncementDialog> self,
                                                            LoadRecipients load)
{
    QList<Profile> profiles;
    bool loaded = false;
    try {
        // An empty std::function would throw when called. Here it simply counts as nothing loaded.
        if (load) {
            profiles = co_await load();
            loaded = true;
        }
    } catch (const std::exception &) {
        loaded = false; // no message: the member menu stays empty
    }
    // The dialog may have been destroyed during the co_await, so self is tested before any member
    // is touched.
    if (!self)
        co_return;
    if (loaded)
        self->setRecipients(eligibleRecipients(profiles));
    // Runs after success and failure alike, so the progress bar never stays on. Coming after
    // setRecipients, it reveals the picker already filled.
    self->setLoadingRecipients(false);
}

void ComposeAnnouncementDialog::setRecipients(const QList<Profile> &profiles)
{
    m_recipients = profiles;
    m_memberPicker->clear();
    for (const Profile &p : m_recipients)
        m_memberPicker->addItem(recipientLabel(p));
    // No row is selected after a refill, so the placeholder shows instead of the first member
    // looking chosen.
    m_memberPicker->setCurrentIndex(-1);
    // An earlier choice is found again by id, because its row may differ in the new list. If it
    // was row 0 and is now row 3, row 3 is selected.
    if (m_recipient)
        for (int i = 0; i < m_recipients.size(); ++i)
            if (m_recipients[i].id == m_recipient->id)
                m_memberPicker->setCurrentIndex(i);
}

void ComposeAnnouncementDialog::setLoadingRecipients(bool loading)
{
    // The progress bar and the picker take turns in the same section, and runChecks reads the flag
    // to skip the recipient check meanwhile.
    m_loadingRecipients = loading;
    m_memberProgress->setVisible(loading);
    m_memberPicker->setVisible(!loading);
}

void ComposeAnnouncementDialog::setAudience(AnnouncementAudience audience)
{
    m_audience = audience;
    m_audiencePicker->setCurrentIndex(static_cast<int>(audience));
    // Leaving singleUser only hides the section. m_recipient is kept, so the choice is still there
    // when the user switches back.
    m_memberSection->setVisible(audience == AnnouncementAudience::singleUser);
}

void ComposeAnnouncementDialog::setChannel(AnnouncementChannel channel)
{
    m_channel = channel;
    m_channelPicker->setCurrentIndex(static_cast<int>(channel));
}

void ComposeAnnouncementDialog::chooseRecipient(int index)
{
    // An index outside the list, such as -1 for no row, leaves the previous choice as it is.
    if (index < 0 || index >= m_recipients.size())
        return;
    m_recipient = m_recipients[index];
    m_memberPicker->setCurrentIndex(index);
    // The missing recipient error no longer applies, so it goes away without waiting for the next
    // submit.
    showError(m_recipientError, std::nullopt);
}

QString ComposeAnnouncementDialog::titleError() const
{
    // isVisibleTo ignores whether the dialog itself is on screen, so the text can be read before
    // it is shown.
    return m_titleError->isVisibleTo(this) ? m_titleError->text() : QString();
}

QString ComposeAnnouncementDialog::messageError() const
{
    return m_messageError->isVisibleTo(this) ? m_messageError->text() : QString();
}

QString ComposeAnnouncementDialog::recipientError() const
{
    // The label sits inside m_memberSection, so this is also empty whenever that section is
    // hidden.
    return m_recipientError->isVisibleTo(this) ? m_recipientError->text() : QString();
}

// Goes through all three checks without an early return, so the user sees every error at once.
// Text made only of spaces counts as empty.
bool ComposeAnnouncementDialog::runChecks()
{
    bool ok = true;
    std::optional<QString> recipient;
    // The member menu checks itself only while it is shown (not while the list loads).
    if (m_audience == AnnouncementAudience::singleUser && !m_loadingRecipients && !m_recipient) {
        recipient = QStringLiteral("Please select a recipient");
        ok = false;
    }
    showError(m_recipientError, recipient);
    std::optional<QString> title;
    if (m_title->text().trimmed().isEmpty()) {
        title = QStringLiteral("Title is required");
        ok = false;
    }
    showError(m_titleError, title);
    std::optional<QString> message;
    if (m_message->toPlainText().trimmed().isEmpty()) {
        message = QStringLiteral("Message body is required");
        ok = false;
    }
    showError(m_messageError, message);
    return ok;
}

void ComposeAnnouncementDialog::submit()
{
    // Prevents a second overlay or a second send. m_confirmation is a QPointer and turns null by
    // itself once the overlay is deleted.
    if (m_sending || m_confirmation)
        return;
    if (!runChecks())
        return;
    // Reached when the member list is still loading: runChecks skips the recipient then, so this
    // is what stops a send to a single user without an id.
    if (m_audience == AnnouncementAudience::singleUser && !m_recipient) {
        VeskoNotification::error(QStringLiteral("Please select a specific recipient"));
        return;
    }
    confirmAndSend();
}

void ComposeAnnouncementDialog::confirmAndSend()
{
    const QString title = m_title->text().trimmed();
    auto *confirm = new ConfirmOverlay(this, QStringLiteral("Confirm Announcement Broadcast"),
                                       QStringLiteral("Audience: %1\nChannel: %2\nTitle: %3")
                                           .arg(menuLabel(m_audience), menuLabel(m_channel), title),
                                       QStringLiteral("Review"), QStringLiteral("Send Broadcast"));
    confirm->setDetail(
        makeLabel(QStringLiteral("This message will be permanently recorded in recipient notification "
                                 "feeds and logged to audit trails."),
                  AppTheme::inter(12), AppColors::slateGrey, nullptr, Qt::AlignLeft | Qt::AlignTop, true));
    m_confirmation = confirm;
    connect(confirm, &ConfirmOverlay::confirmed, this, [this] {
        // The id goes along only for singleUser. A member picked before switching to another
        // audience is therefore not passed on.
        const std::optional<QString> userId = m_audience == AnnouncementAudience::singleUser && m_recipient
                                                  ? std::optional<QString>(m_recipient->id)
                                                  : std::nullopt;
        // Set before the coroutine starts, because send may finish without suspending and its
        // setSending(false) has to come last.
        setSending(true);
        pagora::detach(send(QPointer<ComposeAnnouncementDialog>(this), m_sendAction, m_audience, m_channel,
                            m_title->text(), m_message->toPlainText(), userId));
    });
    confirm->open();
}

// Parameters are copies held in the coroutine frame, so the announcement goes out with the values
// from the moment of confirming, even if the dialog is gone by then.
QCoro::Task<void> ComposeAnnouncementDialog::send(QPointer<ComposeAnnouncementDialog> self, SendAction action,
                                                  AnnouncementAudience audience, AnnouncementChannel channel,
                                                  QString title, QString message,
                                                  std::optional<QString> userId)
{
    // One key per attempt, so a retry after a failure is a new send.
    const QString key = QStringLiteral("ann_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // An optional rather than a plain string, so that an error with an empty text still counts as
    // a failure and gets the general message below.
    std::optional<QString> failure;
    QJsonObject result;
    try {
        // An empty action throws std::bad_function_call here, which is caught and reported like
        // any other failure.
        result = co_await action(audience, channel, key, title.trimmed(), message.trimmed(), userId);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    if (failure) {
        VeskoNotification::error(failure->isEmpty() ? QStringLiteral("Failed to send announcement")
                                                    : *failure);
        // The dialog stays open with its fields untouched, so the user can send again. The
        // notification appears even if the dialog is gone.
        if (self)
            self->setSending(false);
        co_return;
    }
    // JSON numbers are read as double, so 42.0 becomes 42. A missing or non-numeric created_count
    // gives 0.
    const qint64 count = static_cast<qint64>(result.value(QStringLiteral("created_count")).toDouble(0));
    VeskoNotification::success(broadcastSentText(count));
    if (self) {
        // The sending state is cleared first, so the dialog is no longer busy when accept() closes
        // it.
        self->setSending(false);
        self->accept();
    }
}

void ComposeAnnouncementDialog::setSending(bool sending)
{
    // The flag blocks submit() even when it is called directly, while the disabled buttons block
    // clicks.
    m_sending = sending;
    m_send->setLoading(sending);
    m_send->setEnabled(!sending);
    m_cancel->setEnabled(!sending);
}
