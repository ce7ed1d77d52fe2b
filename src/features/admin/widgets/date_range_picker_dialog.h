#pragma once

#include "core/widgets/dialog_frame.h"

#include <QCalendarWidget>
#include <QDate>

class AppButton;
class QLabel;

// A month calendar that paints a span of days: its ends as filled brand circles, the days
// between on a light band.
class DateRangeCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DateRangeCalendar(QWidget *parent = nullptr);
    void setSpan(QDate start, QDate end);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    QDate m_start, m_end;
};

// The in-window picker of a period: a calendar limited to [firstDate, lastDate], the chosen
// span shown above it, Cancel and OK. The first click picks the start, the second the end (a day
// before the start picks the start again); a click after a whole span starts a new one.
class DateRangePickerDialog : public DialogFrame {
    Q_OBJECT
public:
    DateRangePickerDialog(QWidget *anchor, QDate firstDate, QDate lastDate, QDate initialStart,
                          QDate initialEnd);

    QDate start() const { return m_start; }
    // Null while only the start is chosen.
    QDate end() const { return m_end; }
    // As a click on `date` in the calendar; days outside the limits are ignored.
    void pickDate(QDate date);
    DateRangeCalendar *calendar() const { return m_calendar; }
    AppButton *okButton() const { return m_ok; }
    AppButton *cancelButton() const { return m_cancel; }

signals:
    // OK pressed with a whole span (start <= end).
    void rangeSelected(QDate start, QDate end);
    void cancelled();

private:
    void showSpan();

    QDate m_first, m_last;
    QDate m_start, m_end;
    DateRangeCalendar *m_calendar;
    QLabel *m_spanText;
    AppButton *m_ok;
    AppButton *m_cancel;
};
