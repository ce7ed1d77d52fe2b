/*
 * Runs one form in two modes, chosen by whether a session is passed in: without one it collects a
 * date, two times and a status for a new session, with one it offers just the status. The date and
 * time boxes exist in the first mode alone, so the setters store the value and then update a box
 * if there is one. submit() builds local date-times and detaches saveSession(), which works on
 * copies and reaches the dialog through a guarded pointer. The optional clock supplies the
 * starting date and the range of the date picker.
 */
#include "features/admin/widgets/session_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "features/admin/providers/sessions_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shared by the constructor and setSaving(), so the button returns to the text it started with.
QString saveLabel(bool statusMode)
{
    return statusMode ? QStringLiteral("Update Status") : QStringLiteral("Create Session");
}

// Add mode when `id` is none.
QCoro::Task<void> saveSession(QPointer<SessionDialog> dialog, pagora::state::Container *c,
                              std::optional<QString> id, QDateTime start, QDateTime end, SessionStatus status)
{
    std::optional<QString> failure;
    try {
        const std::shared_ptr<SessionsRepository> repository = c->read(sessionsRepositoryProvider);
        // An update sends the id and the status alone; start and end are ignored there, so they
        // need not form a valid span in that mode.
        if (id)
            co_await repository->updateSessionStatus(*id, status);
        else
            co_await repository->createManualSession(start, end, status);
    } catch (const std::exception &e) {
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    if (failure) {
        // After the await the dialog may be deleted, which empties the pointer, or closed but
        // still present, which isOpen() reports. It is touched only when neither has happened.
        if (dialog && dialog->isOpen()) {
            dialog->setSaving(false);
            dialog->setError(failure);
        }
        co_return;
    }
    // A saved change affects both the list and the counters, and both must be refreshed even when
    // the dialog has gone.
    c->invalidate(librarySessionsListProvider);
    c->invalidate(sessionsMetricsProvider);
    if (dialog && dialog->isOpen()) {
        dialog->setSaving(false);
        dialog->accept();
        VeskoNotification::success(id ? QStringLiteral("Session status updated successfully.")
                                      : QStringLiteral("Manual session scheduled successfully."));
    }
}

} // namespace

// The container is kept by reference and must outlive the dialog. The title tests existingSession
// while it is still whole, as the move into m_existing comes after the base class is set up.
SessionDialog::SessionDialog(QWidget *anchor, pagora::state::Container &c,
                             std::optional<LibrarySessionItem> existingSession,
                             std::function<QDateTime()> clock)
    : FormDialogFrame(anchor, QStringLiteral("event"),
                      existingSession ? QStringLiteral("Update Session Status")
                                      : QStringLiteral("Add Manual Session"),
                      AppColors::brandGreen, AppColors::mint),
      m_container(c), m_existing(std::move(existingSession)), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("SessionDialog"));
    // An empty std::function throws when called, so it is tested first and the system clock used
    // instead.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    m_date = now.date();
    if (m_existing) {
        // The pickers and submit() work in local time, so the conversion comes before the date is
        // taken: 22:30 UTC is 00:30 on the next day at UTC+2, and that next day is the one wanted.
        const QDateTime start = m_existing->startsAt.toLocalTime();
        const QDateTime end = m_existing->endsAt.toLocalTime();
        m_date = start.date();
        m_start = {start.time().hour(), start.time().minute()};
        m_end = {end.time().hour(), end.time().minute()};
    }

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (!m_existing) {
        m_dateBox = new SessionPickerBox(QStringLiteral("calendar_today"));
        connect(m_dateBox, &QPushButton::clicked, this, &SessionDialog::pickDate);
        column->addWidget(labelledField(QStringLiteral("Session Date *"), m_dateBox));
        auto *times = new QHBoxLayout;
        times->setSpacing(12);
        m_startBox = new SessionPickerBox(QStringLiteral("schedule"));
        m_endBox = new SessionPickerBox(QStringLiteral("schedule"));
        connect(m_startBox, &QPushButton::clicked, this, [this] { pickTime(true); });
        connect(m_endBox, &QPushButton::clicked, this, [this] { pickTime(false); });
        times->addWidget(labelledField(QStringLiteral("Starts At *"), m_startBox), 1);
        times->addWidget(labelledField(QStringLiteral("Ends At *"), m_endBox), 1);
        column->addLayout(times);
        // Writes the initial texts through the setters, which needs the three boxes to exist
        // already.
        setSelectedDate(m_date);
        setStartTime(m_start);
        setEndTime(m_end);
    }
    m_statusPicker = new QComboBox;
    m_statusPicker->setMinimumHeight(44);
    m_statusPicker->setFont(AppTheme::inter(14));
    m_statusPicker->addItem(QStringLiteral("Planned"), static_cast<int>(SessionStatus::planned));
    m_statusPicker->addItem(QStringLiteral("Active / In Session"), static_cast<int>(SessionStatus::active));
    m_statusPicker->addItem(QStringLiteral("Completed"), static_cast<int>(SessionStatus::completed));
    // A new session starts as planned; an existing one starts from its own status, so saving
    // without a change sends the same value again.
    const SessionStatus initial = m_existing ? m_existing->status : SessionStatus::planned;
    m_statusPicker->setCurrentIndex(m_statusPicker->findData(static_cast<int>(initial))); // -1 for unknown
    column->addWidget(labelledField(QStringLiteral("Session Status *"), m_statusPicker));
    setForm(form);

    m_cancel = sessionDialogButton(QStringLiteral("Cancel"), false, AppColors::slateGrey);
    m_save = sessionDialogButton(saveLabel(m_existing.has_value()), true, AppColors::brandGreen,
                                 QStringLiteral("check"));
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    connect(m_save, &AppButton::clicked, this, &SessionDialog::submit);
    addAction(m_cancel);
    addAction(m_save);
}

// Passes no clock, so a dialog opened this way runs on the system time.
SessionDialog *SessionDialog::show(QWidget *anchor, pagora::state::Container &c,
                                   std::optional<LibrarySessionItem> existingSession)
{
    auto *dialog = new SessionDialog(anchor, c, std::move(existingSession));
    dialog->open();
    return dialog;
}

void SessionDialog::setSelectedDate(const QDate &date)
{
    m_date = date;
    // The box is null when a session is being updated, and the date is then stored without being
    // shown.
    if (m_dateBox)
        m_dateBox->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

void SessionDialog::setStartTime(const TimeOfDay &t)
{
    m_start = t;
    if (m_startBox)
        m_startBox->setText(systemTimeText(t));
}

void SessionDialog::setEndTime(const TimeOfDay &t)
{
    m_end = t;
    if (m_endBox)
        m_endBox->setText(systemTimeText(t));
}

std::optional<SessionStatus> SessionDialog::status() const
{
    // Without this test the missing data would convert to 0 and pass for whichever status has that
    // number.
    if (m_statusPicker->currentIndex() < 0)
        return std::nullopt;
    return static_cast<SessionStatus>(m_statusPicker->currentData().toInt());
}

// Goes back 30 × 86400 = 2,592,000 seconds and keeps the date: noon on 31 March gives 1 March.
QDate SessionDialog::firstDate() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return now.addSecs(-30 * 86400).date();
}

// Goes 120 × 86400 = 10,368,000 seconds ahead: noon on 1 January of a common year gives 1 May.
QDate SessionDialog::lastDate() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return now.addSecs(120 * 86400).date();
}

void SessionDialog::pickDate()
{
    // The range is worked out at each opening, so it moves along with the clock while the dialog
    // stays open.
    auto *picker = new DatePickerDialog(this, m_date, firstDate(), lastDate());
    connect(picker, &DatePickerDialog::chosen, this, [this](const QDate &d) { setSelectedDate(d); });
    picker->open();
}

// One handler serves both boxes; the captured flag decides which time the picker starts from and
// which one it later sets.
void SessionDialog::pickTime(bool start)
{
    auto *picker = new TimePickerDialog(this, start ? m_start : m_end);
    connect(picker, &TimePickerDialog::chosen, this, [this, start](const TimeOfDay &t) {
        if (start)
            setStartTime(t);
        else
            setEndTime(t);
    });
    picker->open();
}

void SessionDialog::setSaving(bool saving)
{
    setBusy(saving);
    m_save->setText(saving ? QStringLiteral("Saving...") : saveLabel(m_existing.has_value()));
    m_save->setIconName(saving ? QStringLiteral("hourglass_top") : QStringLiteral("check"));
}

void SessionDialog::submit()
{
    // A save already under way must finish first, or a second call would create the session twice.
    if (isBusy())
        return;
    // Both ends use the same date, so a new session cannot cross midnight: 22:00 to 01:00 puts the
    // end before the start and is refused, as are equal times.
    const QDateTime start(m_date, QTime(m_start.hour, m_start.minute), Qt::LocalTime);
    const QDateTime end(m_date, QTime(m_end.hour, m_end.minute), Qt::LocalTime);
    // Only a new session sends times; a status change of one running past midnight goes through.
    if (!m_existing && !(end > start)) {
        setError(QStringLiteral("Session closing time must be strictly after starting time."));
        return;
    }
    setError(std::nullopt);
    setSaving(true);
    std::optional<QString> id;
    if (m_existing)
        id = m_existing->id;
    // The coroutine gets copies and a QPointer because nothing here waits for it. A picker without
    // a selection is passed on as SessionStatus::unknown.
    pagora::detach(saveSession(QPointer<SessionDialog>(this), &m_container, id, start, end,
                               status().value_or(SessionStatus::unknown)));
}
