// The fast local clock agrees with Qt's own conversion at every instant, also across daylight
// saving changes of whole and half hours, in zones east and west of UTC.
#include "features/admin/utils/local_clock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

class ZoneScope {
public:
    explicit ZoneScope(const char *zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

TEST(LocalClock, AgreesWithTheSystemZoneAcrossChanges)
{
    struct Case {
        const char *zone;
        const char *from; // UTC; two days from here are walked in 7-minute steps
    };
    const Case cases[] = {
        {"Europe/Berlin", "2021-03-27T00:00:00Z"},       // forward at 01:00 UTC
        {"Europe/Berlin", "2021-10-30T00:00:00Z"},       // back at 01:00 UTC
        {"Australia/Lord_Howe", "2021-04-03T00:00:00Z"}, // back by half an hour
        {"Australia/Lord_Howe", "2021-10-02T00:00:00Z"}, // forward by half an hour
        {"America/St_Johns", "2021-03-13T12:00:00Z"},    // half-hour zone, forward
        {"Asia/Kolkata", "2021-06-01T00:00:00Z"},        // no changes
        {"UTC", "2021-06-01T00:00:00Z"},
    };
    for (const Case &c : cases) {
        ZoneScope zone(c.zone);
        LocalClock clock;
        const QDateTime start = utc(c.from);
        int mismatches = 0;
        for (qint64 m = -60; m < 2 * 24 * 60; m += 7) {
            const QDateTime instant = start.addSecs(m * 60 + 13);
            const QDateTime expected = instant.toLocalTime();
            const QDateTime got = clock.local(instant);
            const bool same = got == instant && got.offsetFromUtc() == expected.offsetFromUtc() &&
                              got.date() == expected.date() && got.time() == expected.time() &&
                              clock.localDate(instant) == expected.date();
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << c.zone << " at " << instant.toString(Qt::ISODate).toStdString() << ": got "
                              << got.toString(Qt::ISODate).toStdString() << ", expected "
                              << expected.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(mismatches, 0) << c.zone;
    }
}

TEST(LocalClock, LocalTimesAndInvalidPassThrough)
{
    LocalClock clock;
    const QDateTime local(QDate(2024, 2, 29), QTime(23, 30));
    EXPECT_EQ(clock.local(local), local);
    EXPECT_EQ(clock.local(local).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(clock.localDate(local), QDate(2024, 2, 29));
    EXPECT_FALSE(clock.local(QDateTime()).isValid());
    EXPECT_FALSE(clock.localDate(QDateTime()).isValid());
}

} // namespace
