#pragma once

#include "features/admin/models/session_models.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// "Library Timetable": a month grid of the dated sessions, the selected day's hours and the
// month's count of operating days. Passive: it asks for the window around a month it shows
// that the sessions it was given do not cover.
class MemberCalendarScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDate()>;
    explicit MemberCalendarScreen(std::optional<QDate> initialDate = {}, Clock today = {},
                                  QWidget *parent = nullptr);

    // The sessions of the window fetched around `month`, earliest first.
    void setSessions(const QDate &month, QList<LibrarySessionItem> sessions);
    void setLoading(bool loading);

    QDate selectedDate() const { return m_selected; }
    QDate displayMonth() const { return m_month; }
    void selectDate(const QDate &d);
    void goToPreviousMonth();
    void goToNextMonth();
    void goToToday();

signals:
    void backRequested();
    // The shown month lies outside the fetched window.
    void windowRequested(const QDate &month);

private:
    QDate today() const { return m_today ? m_today() : QDate::currentDate(); }
    void monthChanged();
    void rebuild();

    Clock m_today;
    QDate m_selected;
    QDate m_month;
    std::optional<QDate> m_fetchedMonth;
    QList<LibrarySessionItem> m_sessions;
    QVBoxLayout *m_content = nullptr;
    QProgressBar *m_progress = nullptr;
};
