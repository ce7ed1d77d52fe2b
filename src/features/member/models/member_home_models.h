#pragma once

#include "features/admin/models/book_models.h"
#include "features/admin/models/session_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>

// Whether the library is open now, and until when or when it next opens.
struct LibraryLiveStatus {
    bool isOpen = false;
    std::optional<LibrarySessionItem> currentSession;
    std::optional<LibrarySessionItem> nextSession;
    std::optional<std::chrono::seconds> timeRemaining; // never negative; none for the fixed states
    QString headline;
    QString detail;

    static LibraryLiveStatus checking();    // "Checking Library Status..."
    static LibraryLiveStatus unavailable(); // no sessions at all
    static LibraryLiveStatus evaluating(const QList<LibrarySessionItem> &sessions, const QDateTime &now);
    // "9:05 AM", "12:30 AM".
    static QString formatTime(const QDateTime &t);
    // "Mar 5".
    static QString formatDate(const QDate &d);

    bool operator==(const LibraryLiveStatus &) const = default;
};

// One day of the home strip.
struct CalendarDayItem {
    QDateTime date; // local midnight
    bool hasSession = false;

    bool isSameDay(const QDateTime &other) const { return date.date() == other.date(); }
    bool operator==(const CalendarDayItem &) const = default;
};

namespace MemberHome {
// The days left in today's month (today included), at least 14, stepping by calendar days.
QList<CalendarDayItem> buildStrip(const QDate &today, const QList<LibrarySessionItem> &sessions);
// Whether some session starts on the local day.
bool hasSessionOn(const QList<LibrarySessionItem> &sessions, const QDate &day);
// Initials of the trimmed name's first two blank-separated parts, upper-cased; "MB" for none.
QString initials(const QString &fullName);
// "Hi, " + the name as stored, or "Member".
QString greeting(const std::optional<QString> &fullName);
// "<n> available" or "Out of stock".
QString availabilityTag(const BookTitle &title);
// A write's failure as the member reads it: the error's text without a leading "Exception:",
// else the fallback ("Failed to place reservation.").
QString writeFailureText(const std::exception &e, const QString &fallback);
} // namespace MemberHome

struct MemberHomeState {
    bool isLoading = true;
    std::optional<QString> errorMessage;
    LibraryLiveStatus liveStatus = LibraryLiveStatus::checking();
    QDateTime selectedDate;
    QList<CalendarDayItem> calendarDays;
    QList<BookTitle> newArrivals;
    QList<BookTitle> mostBorrowed;

    static MemberHomeState initial(const QDateTime &now);
};
