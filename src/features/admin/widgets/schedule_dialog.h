#pragma once

#include "core/widgets/form_dialog_frame.h"
#include "features/admin/models/session_models.h"
#include "features/admin/widgets/session_pickers.h"

#include <QPointer>
#include <optional>

class AppButton;
class QCheckBox;
class QComboBox;
namespace pagora::state {
class Container;
}

// Adds a weekly opening span, or edits one: day, opening and closing time and the active flag.
// Saves through the sessions repository and invalidates the schedules.
class ScheduleDialog : public FormDialogFrame {
    Q_OBJECT
public:
    ScheduleDialog(QWidget *anchor, pagora::state::Container &c,
                   std::optional<LibraryOpeningSchedule> existingSchedule = std::nullopt);
    // Opens it over `anchor`; finished(Accepted) after a save.
    static ScheduleDialog *show(QWidget *anchor, pagora::state::Container &c,
                                std::optional<LibraryOpeningSchedule> existingSchedule = std::nullopt);

    // The first two ":"-separated fields as hour and minute; 09:00 when they cannot be read.
    static TimeOfDay parseTimeOfDay(const QString &text);
    // "HH:MM:00".
    static QString formatTimeOfDay(const TimeOfDay &time);

    int dayOfWeek() const { return m_day; }
    TimeOfDay openingTime() const { return m_opening; }
    TimeOfDay closingTime() const { return m_closing; }
    void setOpeningTime(const TimeOfDay &t);
    void setClosingTime(const TimeOfDay &t);
    QComboBox *dayPicker() const { return m_dayPicker; }
    SessionPickerBox *openingBox() const { return m_openingBox; }
    SessionPickerBox *closingBox() const { return m_closingBox; }
    QCheckBox *activeSwitch() const { return m_active; }
    AppButton *saveButton() const { return m_save; }
    AppButton *cancelButton() const { return m_cancel; }

    void pickTime(bool opening);
    void submit();
    // Busy with the save button reading "Saving...".
    void setSaving(bool saving);

private:
    pagora::state::Container &m_container;
    std::optional<LibraryOpeningSchedule> m_existing;
    int m_day = 1;
    TimeOfDay m_opening{9, 0};
    TimeOfDay m_closing{17, 0};
    QComboBox *m_dayPicker;
    SessionPickerBox *m_openingBox;
    SessionPickerBox *m_closingBox;
    QCheckBox *m_active;
    AppButton *m_cancel;
    AppButton *m_save;
};
