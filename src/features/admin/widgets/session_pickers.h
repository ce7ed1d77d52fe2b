#pragma once

#include "core/widgets/dialog_frame.h"

#include <QDate>
#include <QPushButton>
#include <QTime>

class QCalendarWidget;
class QTimeEdit;

// A time of day as the forms hold it: hour and minute, not range-checked.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    int minutesOfDay() const { return hour * 60 + minute; }
    bool operator==(const TimeOfDay &) const = default;
};

// The text of a time of day in the workstation locale's short format.
QString systemTimeText(const TimeOfDay &time);

class AppButton;

// A field under its label ("Day of the Week *").
QWidget *labelledField(const QString &label, QWidget *field);
// The dialogs' buttons: an outlined Cancel or a filled confirming one of `color`.
AppButton *sessionDialogButton(const QString &text, bool filled, const QColor &color,
                               const QString &icon = {});

// A form box that shows a value with an icon and opens a picker when pressed.
class SessionPickerBox : public QPushButton {
    Q_OBJECT
public:
    SessionPickerBox(const QString &iconName, QWidget *parent = nullptr);
};

// A small dialog around a time editor: OK reports the time, Cancel or Escape nothing.
class TimePickerDialog : public DialogFrame {
    Q_OBJECT
public:
    TimePickerDialog(QWidget *anchor, const TimeOfDay &initial);
    QTimeEdit *editor() const { return m_editor; }
    void choose(); // as the OK button

signals:
    void chosen(const TimeOfDay &time);

private:
    QTimeEdit *m_editor;
};

// A calendar limited to [first, last]: OK reports the date, Cancel or Escape nothing.
class DatePickerDialog : public DialogFrame {
    Q_OBJECT
public:
    DatePickerDialog(QWidget *anchor, const QDate &initial, const QDate &first, const QDate &last);
    QCalendarWidget *calendar() const { return m_calendar; }
    void choose();

signals:
    void chosen(const QDate &date);

private:
    QCalendarWidget *m_calendar;
};
