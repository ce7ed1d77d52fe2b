#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>

// Local wall-clock times of many instants, fast. Qt's own conversion asks the system zone each
// time, under a process-wide lock; here the zone's offset is asked at both ends of each UTC day
// and reused for the whole day when they agree (a day holding a change is asked exactly for each
// instant). One clock per thread.
class LocalClock {
public:
    // Seconds east of UTC of the local zone at that instant.
    int offsetAt(qint64 msecsSinceEpoch);
    // The instant at the local offset of its moment (same instant; shows local wall time).
    QDateTime local(const QDateTime &instant);
    QDate localDate(const QDateTime &instant);

private:
    struct Day {
        int start = 0;
        int end = 0;
    };
    QHash<qint64, Day> m_days;
};
