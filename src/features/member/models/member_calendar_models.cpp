/*
 * Stateless date arithmetic for a month grid that starts on Monday, plus filters and labels for
 * its sessions. The first-weekday offset drives both the row count and the cell lookup, and the
 * fetch window drives the coverage test. Sessions count on the local day they start, so one
 * running past midnight does not appear on the next day.
 */
#include "features/member/models/member_calendar_models.h"

#include <QLocale>
#include <QSet>

namespace {
QDate firstOf(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}
} // namespace

std::pair<QDateTime, QDateTime> MemberCalendar::window(const QDate &month)
{
    const QDate first = firstOf(month);
    const QDate start = first.addMonths(-1);
    // Months are added to the 1st, so no day is clipped in a shorter month. Any day in March 2025
    // gives February 1 to August 31.
    const QDate lastMonth = first.addMonths(5);
    const QDate lastDay(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    return {QDateTime(start, QTime(0, 0)), QDateTime(lastDay, QTime(23, 59, 59, 999))};
}

bool MemberCalendar::covers(const QDate &fetchedMonth, const QDate &month)
{
    const auto [start, end] = window(fetchedMonth);
    const QDate first = firstOf(month);
    const QDate last(first.year(), first.month(), first.daysInMonth());
    // The whole month must fit: a fetch around March covers February to August, but not September.
    return first >= start.date() && last <= end.date();
}

int MemberCalendar::offset(const QDate &month)
{
    return firstOf(month).dayOfWeek() - 1;
}

int MemberCalendar::rows(const QDate &month)
{
    // Adding 6 makes the integer division round up: offset 6 with 30 days gives 42 / 7 = 6 rows.
    return (offset(month) + month.daysInMonth() + 6) / 7;
}

int MemberCalendar::dayAt(const QDate &month, int row, int column)
{
    // With offset 2, row 0 column 0 gives -1 and so an empty cell, while column 2 gives day 1.
    const int day = row * 7 + column - offset(month) + 1;
    return day >= 1 && day <= month.daysInMonth() ? day : 0;
}

QList<LibrarySessionItem> MemberCalendar::sessionsOn(const QList<LibrarySessionItem> &sessions,
                                                     const QDate &day)
{
    QList<LibrarySessionItem> out;
    for (const LibrarySessionItem &s : sessions)
        if (s.startsAt.toLocalTime().date() == day)
            out.append(s);
    return out;
}

int MemberCalendar::operatingDays(const QList<LibrarySessionItem> &sessions, const QDate &month)
{
    // A set, so two sessions on one day count once.
    QSet<int> days;
    for (const LibrarySessionItem &s : sessions) {
        const QDate d = s.startsAt.toLocalTime().date();
        if (d.year() == month.year() && d.month() == month.month())
            days.insert(d.day());
    }
    return static_cast<int>(days.size());
}

QString MemberCalendar::hoursText(const LibrarySessionItem &session)
{
    const QLocale english(QLocale::English);
    const QString format = QStringLiteral("h:mm AP");
    return english.toString(session.startsAt.toLocalTime().time(), format) + QStringLiteral(" \u2013 ") +
           english.toString(session.endsAt.toLocalTime().time(), format);
}

QString MemberCalendar::monthTitle(const QDate &month)
{
    return QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"));
}

QString MemberCalendar::dayTitle(const QDate &day)
{
    return QLocale(QLocale::English).toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
}
