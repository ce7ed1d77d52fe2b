/*
 * Shows a form for one weekly opening span and saves it in the background. The constructor fills
 * the widgets from an existing schedule or from defaults, and the members follow each edit of the
 * day and the times. submit() checks the span, marks the dialog busy and detaches saveSchedule(),
 * which works on copies and can therefore outlive the dialog. That coroutine reports back through
 * a guarded pointer: a failure makes the form usable again with a message, a success invalidates
 * the schedules and accepts the dialog.
 */
#include "features/admin/widgets/schedule_dialog.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "features/admin/providers/sessions_provider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The values are passed by value because a coroutine keeps such parameters in its frame across
// co_await, while references to the dialog's fields would dangle once it is deleted. The container
// is a plain pointer and has to outlive the request. With an id the schedule is updated, without
// one it is created.
QCoro::Task<void> saveSchedule(QPointer<ScheduleDialog> dialog, pagora::state::Container *c,
                               std::optional<QString> id, int day, QString open, QString close, bool active)
{
    std::optional<QString> failure;
    try {
        const std::shared_ptr<SessionsRepository> repository = c->read(sessionsRepositoryProvider);
        if (id)
            co_await repository->updateSchedule(*id, day, open, close, active);
        else
            co_await repository->createSchedule(day, open, close, active);
    } catch (const std::exception &e) {
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    if (failure) {
        // The dialog may have been closed or deleted while the request ran. QPointer becomes null
        // only on deletion, so isOpen() is needed for one that is closed but still exists. In both
        // cases the message is dropped.
        if (dialog && dialog->isOpen()) {
            dialog->setSaving(false);
            dialog->setError(failure);
        }
        co_return;
    }
    // Stands outside the dialog check because the stored schedules have changed even if the user
    // closed the form in the meantime.
    c->invalidate(openingSchedulesProvider);
    if (dialog && dialog->isOpen()) {
        dialog->setSaving(false);
        dialog->accept();
        VeskoNotification::success(id ? QStringLiteral("Schedule updated successfully.")
                                      : QStringLiteral("Opening schedule created successfully."));
    }
}

// The container is held by reference and must outlive the dialog. The base class is initialised
// before the members, so the title can still test existingSchedule before it is moved into
// m_existing.
ScheduleDialog::ScheduleDialog(QWidget *anchor, pagora::state::Container &c,
                               std::optional<LibraryOpeningSchedule> existingSchedule)
    : FormDialogFrame(anchor, QStringLiteral("schedule"),
                      existingSchedule ? QStringLiteral("Edit Opening Schedule")
                                       : QStringLiteral("Add Weekly Schedule"),
                      AppColors::brandGreen, AppColors::mint),
      m_container(c), m_existing(std::move(existingSchedule))
{
    setObjectName(QStringLiteral("ScheduleDialog"));
    if (m_existing) {
        m_day = m_existing->dayOfWeek;
        m_opening = parseTimeOfDay(m_existing->openingTime);
        m_closing = parseTimeOfDay(m_existing->closingTime);
    }

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_dayPicker = new QComboBox;
    m_dayPicker->setMinimumHeight(44);
    m_dayPicker->setFont(AppTheme::inter(14));
    // The day number travels as item data, so index 0 carries 1 and index 6 carries 7, and no code
    // has to convert between index and day.
    for (int day = 1; day <= 7; ++day)
        m_dayPicker->addItem(LibraryOpeningSchedule::dayName(day), day);
    // Runs before the connect, so the handler does not see it. A day outside 1 to 7 is not found,
    // which leaves the picker without a selection and m_day as loaded.
    m_dayPicker->setCurrentIndex(m_dayPicker->findData(m_day));
    connect(m_dayPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_day = m_dayPicker->itemData(index).toInt();
    });
    column->addWidget(labelledField(QStringLiteral("Day of the Week *"), m_dayPicker));

    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    m_openingBox = new SessionPickerBox(QStringLiteral("schedule"));
    m_closingBox = new SessionPickerBox(QStringLiteral("schedule"));
    connect(m_openingBox, &QPushButton::clicked, this, [this] { pickTime(true); });
    connect(m_closingBox, &QPushButton::clicked, this, [this] { pickTime(false); });
    times->addWidget(labelledField(QStringLiteral("Opening Time *"), m_openingBox), 1);
    times->addWidget(labelledField(QStringLiteral("Closing Time *"), m_closingBox), 1);
    column->addLayout(times);
    // Passes the members to their own setters just to write the texts, which is possible only now
    // that both boxes exist.
    setOpeningTime(m_opening);
    setClosingTime(m_closing);

    m_active = new QCheckBox(QStringLiteral("Active Schedule"));
    m_active->setFont(AppTheme::inter(14, QFont::DemiBold));
    m_active->setChecked(m_existing ? m_existing->isActive : true);
    column->addWidget(m_active);
    column->addWidget(makeLabel(QStringLiteral("Include this day in automatic upcoming session generation"),
                                AppTheme::inter(12), AppColors::slateGrey, nullptr,
                                Qt::AlignLeft | Qt::AlignVCenter, true));
    setForm(form);

    m_cancel = sessionDialogButton(QStringLiteral("Cancel"), false, AppColors::slateGrey);
    m_save = sessionDialogButton(m_existing ? QStringLiteral("Update Schedule")
                                            : QStringLiteral("Create Schedule"),
                                 true, AppColors::brandGreen, QStringLiteral("check"));
    connect(m_cancel, &AppButton::clicked, this, [this] { reject(); });
    connect(m_save, &AppButton::clicked, this, &ScheduleDialog::submit);
    addAction(m_cancel);
    addAction(m_save);
}

ScheduleDialog *ScheduleDialog::show(QWidget *anchor, pagora::state::Container &c,
                                     std::optional<LibraryOpeningSchedule> existingSchedule)
{
    auto *dialog = new ScheduleDialog(anchor, c, std::move(existingSchedule));
    dialog->open();
    return dialog;
}

// Checks that both parts are numbers, not that they are in range. "08:30:00" gives 8 and 30 with
// the third part ignored, while "0830" has a single part and falls back to 9:00.
TimeOfDay ScheduleDialog::parseTimeOfDay(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return {9, 0};
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return {9, 0};
    return {hour, minute};
}

// Pads each number to two digits, so 9 and 5 become "09:05:00", which parseTimeOfDay() can read
// back.
QString ScheduleDialog::formatTimeOfDay(const TimeOfDay &time)
{
    return QStringLiteral("%1:%2:00")
        .arg(time.hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute, 2, 10, QLatin1Char('0'));
}

void ScheduleDialog::setOpeningTime(const TimeOfDay &t)
{
    m_opening = t;
    m_openingBox->setText(systemTimeText(t));
}

void ScheduleDialog::setClosingTime(const TimeOfDay &t)
{
    m_closing = t;
    m_closingBox->setText(systemTimeText(t));
}

// The flag is captured by value, so the answer reaches the right field however much later it
// comes. Cancelling the picker emits nothing and leaves the time unchanged.
void ScheduleDialog::pickTime(bool opening)
{
    auto *picker = new TimePickerDialog(this, opening ? m_opening : m_closing);
    connect(picker, &TimePickerDialog::chosen, this, [this, opening](const TimeOfDay &t) {
        if (opening)
            setOpeningTime(t);
        else
            setClosingTime(t);
    });
    picker->open();
}

// Called with true by submit() and with false by saveSchedule() on either outcome, so the label
// must be worked out again from the mode.
void ScheduleDialog::setSaving(bool saving)
{
    setBusy(saving);
    m_save->setText(
        saving ? QStringLiteral("Saving...")
               : (m_existing ? QStringLiteral("Update Schedule") : QStringLiteral("Create Schedule")));
    m_save->setIconName(saving ? QStringLiteral("hourglass_top") : QStringLiteral("check"));
}

void ScheduleDialog::submit()
{
    // Keeps a second call during a running save from sending the same schedule twice.
    if (isBusy())
        return;
    // Equal times are refused too, and both belong to the same day: 09:00 to 17:00 passes, 22:00
    // to 02:00 does not.
    if (m_opening.minutesOfDay() >= m_closing.minutesOfDay()) {
        setError(QStringLiteral("Closing time must be strictly after opening time."));
        return;
    }
    // Removes the message of an earlier attempt before the new one starts.
    setError(std::nullopt);
    setSaving(true);
    std::optional<QString> id;
    if (m_existing)
        id = m_existing->id;
    pagora::detach(saveSchedule(QPointer<ScheduleDialog>(this), &m_container, id, m_day,
                                formatTimeOfDay(m_opening), formatTimeOfDay(m_closing),
                                m_active->isChecked()));
}
