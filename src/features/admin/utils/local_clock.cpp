/*
 * Converts instants to local time with few system lookups, by remembering the UTC offsets at the
 * start and end of each UTC day it meets and reusing them for later instants of that day.
 */
#include "features/admin/utils/local_clock.h"

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

int systemOffset(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero; this rounds down, so -1 ms belongs to day -1 and not to day
    // 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

int LocalClock::offsetAt(qint64 msecsSinceEpoch)
{
    const qint64 day = floorDiv(msecsSinceEpoch, kDayMs);
    auto it = m_days.constFind(day);
    if (it == m_days.cend())
        it = m_days.insert(day, Day{systemOffset(day * kDayMs), systemOffset((day + 1) * kDayMs - 1)});
    // Equal offsets at both ends serve the whole day. When they differ, as on a day the clocks
    // change, the system is asked for this exact instant.
    return it->start == it->end ? it->start : systemOffset(msecsSinceEpoch);
}

QDateTime LocalClock::local(const QDateTime &instant)
{
    if (!instant.isValid() || instant.timeSpec() == Qt::LocalTime)
        return instant;
    const qint64 ms = instant.toMSecsSinceEpoch();
    // The instant is unchanged, but the result carries a fixed offset instead of Qt::LocalTime.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offsetAt(ms));
}

QDate LocalClock::localDate(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    if (instant.timeSpec() == Qt::LocalTime)
        return instant.date();
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Shifting by the offset and reading the result as UTC gives the local date: 23:30 UTC at
    // +3600 s reads as 00:30 the next day.
    return QDateTime::fromMSecsSinceEpoch(ms + qint64(offsetAt(ms)) * 1000, Qt::UTC).date();
}
