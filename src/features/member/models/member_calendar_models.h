#pragma once

#include "features/admin/models/session_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

namespace MemberCalendar {
// Local 00:00 on the first day of the month before `month` to the end of the last day of the
// fifth month after it (whole day included).
std::pair<QDateTime, QDateTime> window(const QDate &month);
// Whether `month` lies inside the window fetched around `fetchedMonth`.
bool covers(const QDate &fetchedMonth, const QDate &month);
// Weekday of the 1st counted from Monday as 0.
int offset(const QDate &month);
// ceil((offset + days) / 7).
int rows(const QDate &month);
// The day of cell (row, column), 0 for an empty cell.
int dayAt(const QDate &month, int row, int column);
// Sessions starting on the local day, in list order.
QList<LibrarySessionItem> sessionsOn(const QList<LibrarySessionItem> &sessions, const QDate &day);
// Distinct local days of the month on which some session starts.
int operatingDays(const QList<LibrarySessionItem> &sessions, const QDate &month);
// "11:30 PM – 1:00 AM".
QString hoursText(const LibrarySessionItem &session);
// "MMMM yyyy" and "EEEE, MMMM d, yyyy" in English.
QString monthTitle(const QDate &month);
QString dayTitle(const QDate &day);
} // namespace MemberCalendar
