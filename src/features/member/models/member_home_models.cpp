/*
 * Derives what the member home shows from sessions, a clock value and the member's name. The live
 * status looks for a running session first, then for the earliest upcoming one, and otherwise
 * reports the library closed. The day strip marks days through the same local-day test that is
 * offered separately. The caller supplies the current time, so results depend only on the
 * arguments.
 */
#include "features/member/models/member_home_models.h"

#include "async/exception.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Needed because a session marked active counts as running even past its end, where the difference
// turns negative.
std::chrono::seconds nonNegative(qint64 seconds)
{
    return std::chrono::seconds(std::max<qint64>(0, seconds));
}

} // namespace

LibraryLiveStatus LibraryLiveStatus::checking()
{
    LibraryLiveStatus s;
    s.headline = S("Checking Library Status...");
    return s;
}

LibraryLiveStatus LibraryLiveStatus::unavailable()
{
    LibraryLiveStatus s;
    s.headline = S("Library Schedule Unavailable");
    s.detail = S("No scheduled opening sessions found.");
    return s;
}

QString LibraryLiveStatus::formatTime(const QDateTime &t)
{
    const int hour = t.time().hour();
    // Hours 0 and 12 both show as 12: 00:30 gives "12:30 AM" and 13:05 gives "1:05 PM".
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h12) + QLatin1Char(':') +
           QStringLiteral("%1").arg(t.time().minute(), 2, 10, QLatin1Char('0')) +
           (hour < 12 ? S(" AM") : S(" PM"));
}

QString LibraryLiveStatus::formatDate(const QDate &d)
{
    return QLocale(QLocale::English).toString(d, QStringLiteral("MMM d"));
}

LibraryLiveStatus LibraryLiveStatus::evaluating(const QList<LibrarySessionItem> &sessions,
                                                const QDateTime &now)
{
    if (sessions.isEmpty())
        return unavailable();
    for (const LibrarySessionItem &s : sessions) {
        // An active status is enough whatever the clock says. Other sessions must lie strictly
        // around now, and completed ones are left out even then. The first match in list order
        // wins.
        const bool running = s.status == SessionStatus::active ||
                             (s.status != SessionStatus::completed && s.startsAt < now && s.endsAt > now);
        if (!running)
            continue;
        const std::chrono::seconds remaining = nonNegative(now.secsTo(s.endsAt));
        // Seconds are cut off, not rounded: 5,400 s gives 1 hour and 90 - 60 = 30 minutes, "1h 30m
        // left", while 59 s gives "0m left".
        const qint64 hours = remaining.count() / 3600;
        const qint64 minutes = remaining.count() / 60 - 60 * hours;
        const QString left = hours == 0
                                 ? QString::number(minutes) + S("m left")
                                 : QString::number(hours) + S("h ") + QString::number(minutes) + S("m left");
        LibraryLiveStatus out;
        out.isOpen = true;
        out.currentSession = s;
        out.timeRemaining = remaining;
        out.headline = S("Library is Open");
        out.detail = S("Closes at ") + formatTime(s.endsAt) + S(" \u2022 ") + left;
        return out;
    }
    QList<LibrarySessionItem> upcoming;
    for (const LibrarySessionItem &s : sessions)
        if (s.status != SessionStatus::completed && s.startsAt > now)
            upcoming.append(s);
    // Reached when sessions exist but none is running or still to come; an empty list has already
    // returned the unavailable status.
    if (upcoming.isEmpty()) {
        LibraryLiveStatus out;
        out.headline = S("Library is Closed");
        out.detail = S("No upcoming sessions scheduled for this week.");
        return out;
    }
    // The input order is not relied on. Stability keeps sessions with equal starts in list order,
    // so the first listed is announced.
    std::stable_sort(
        upcoming.begin(), upcoming.end(),
        [](const LibrarySessionItem &a, const LibrarySessionItem &b) { return a.startsAt < b.startsAt; });
    const LibrarySessionItem &first = upcoming.first();
    LibraryLiveStatus out;
    out.nextSession = first;
    out.timeRemaining = nonNegative(now.secsTo(first.startsAt));
    out.headline = S("Library is Closed");
    const QString day = first.startsAt.date() == now.date() ? S("today") : formatDate(first.startsAt.date());
    out.detail = S("Next opens ") + day + S(" at ") + formatTime(first.startsAt);
    return out;
}

bool MemberHome::hasSessionOn(const QList<LibrarySessionItem> &sessions, const QDate &day)
{
    return std::any_of(sessions.begin(), sessions.end(),
                       [&](const LibrarySessionItem &s) { return s.startsAt.toLocalTime().date() == day; });
}

QList<CalendarDayItem> MemberHome::buildStrip(const QDate &today, const QList<LibrarySessionItem> &sessions)
{
    // On the 10th of a 31-day month this gives 22 days; on the 25th only 7 remain, so the minimum
    // of 14 carries the strip into the next month.
    const int count = std::max(14, today.daysInMonth() - today.day() + 1);
    QList<CalendarDayItem> days;
    for (int i = 0; i < count; ++i) {
        const QDate day = today.addDays(i);
        days.append(CalendarDayItem{QDateTime(day, QTime(0, 0)), hasSessionOn(sessions, day)});
    }
    return days;
}

QString MemberHome::initials(const QString &fullName)
{
    const QString trimmed = fullName.trimmed();
    if (trimmed.isEmpty())
        return S("MB");
    const QStringList parts = trimmed.split(QLatin1Char(' '));
    QString out;
    // "first middle last" gives "FM". Two blanks in a row produce an empty part, which has no
    // first character to read, hence the test.
    for (int i = 0; i < std::min<qsizetype>(2, parts.size()); ++i)
        if (!parts[i].isEmpty())
            out += parts[i].at(0);
    return out.toUpper();
}

QString MemberHome::greeting(const std::optional<QString> &fullName)
{
    // A missing name and an empty one are treated alike.
    return S("Hi, ") + (fullName && !fullName->isEmpty() ? *fullName : S("Member"));
}

QString MemberHome::availabilityTag(const BookTitle &title)
{
    return title.availableCopies > 0 ? QString::number(title.availableCopies) + S(" available")
                                     : S("Out of stock");
}

MemberHomeState MemberHomeState::initial(const QDateTime &now)
{
    // The remaining fields keep their defaults, so the state starts as loading, with the
    // "checking" status and empty lists.
    MemberHomeState s;
    s.selectedDate = now;
    return s;
}

QString MemberHome::writeFailureText(const std::exception &e, const QString &fallback)
{
    // Trimming comes after the prefix is removed, so an error that holds nothing but the prefix or
    // blanks yields the fallback.
    const QString text = pagora::stripExceptionPrefix(pagora::errorText(e)).trimmed();
    return text.isEmpty() ? fallback : text;
}
