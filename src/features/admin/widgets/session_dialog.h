#pragma once

#include "core/widgets/form_dialog_frame.h"
#include "features/admin/models/session_models.h"
#include "features/admin/widgets/session_pickers.h"

#include <QDate>
#include <QPointer>
#include <functional>
#include <optional>

class AppButton;
class QComboBox;
namespace pagora::state {
class Container;
}

// Adds a manual session (date, start, end, status) or, given a session, changes its status.
// Saves through the sessions repository and invalidates the session list and the counters.
class SessionDialog : public FormDialogFrame {
    Q_OBJECT
public:
    // `clock`: the current time of the date picker's range (the local clock when empty).
    SessionDialog(QWidget *anchor, pagora::state::Container &c,
                  std::optional<LibrarySessionItem> existingSession = std::nullopt,
                  std::function<QDateTime()> clock = {});
    static SessionDialog *show(QWidget *anchor, pagora::state::Container &c,
                               std::optional<LibrarySessionItem> existingSession = std::nullopt);

    QDate selectedDate() const { return m_date; }
    void setSelectedDate(const QDate &date);
    TimeOfDay startTime() const { return m_start; }
    TimeOfDay endTime() const { return m_end; }
    void setStartTime(const TimeOfDay &t);
    void setEndTime(const TimeOfDay &t);
    // None while no entry is chosen (a session of unknown status).
    std::optional<SessionStatus> status() const;
    QComboBox *statusPicker() const { return m_statusPicker; }
    SessionPickerBox *dateBox() const { return m_dateBox; }
    AppButton *saveButton() const { return m_save; }
    AppButton *cancelButton() const { return m_cancel; }
    // The first and last dates the picker offers.
    QDate firstDate() const;
    QDate lastDate() const;

    void pickDate();
    void pickTime(bool start);
    void submit();
    void setSaving(bool saving);

private:
    pagora::state::Container &m_container;
    std::optional<LibrarySessionItem> m_existing;
    std::function<QDateTime()> m_clock;
    QDate m_date;
    TimeOfDay m_start{9, 0};
    TimeOfDay m_end{17, 0};
    QComboBox *m_statusPicker;
    SessionPickerBox *m_dateBox = nullptr;
    SessionPickerBox *m_startBox = nullptr;
    SessionPickerBox *m_endBox = nullptr;
    AppButton *m_cancel;
    AppButton *m_save;
};
