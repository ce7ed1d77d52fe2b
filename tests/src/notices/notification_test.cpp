/*
 * Checks the notification service without any host: which notices it accepts, and what the emitted
 * items contain. The fixture replaces the service's clock with its own member, so a test moves
 * time by assigning to it and never has to sleep through the repeat window. Items reach the signal
 * spy only once the event loop runs, so acceptance is read from the return value and contents from
 * the spy.
 */
#include "core/services/vesko_notification.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service().resetForTesting();
        service().setClockForTesting([this] { return now; });
    }
    void TearDown() override
    {
        // The installed clock captures this fixture, so it must be removed before the fixture is
        // destroyed; the service lives on.
        service().setClockForTesting({});
        service().resetForTesting();
    }
    static VeskoNotificationService &service() { return VeskoNotificationService::instance(); }

    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
};

} // namespace

// A repeat is measured from the last notice shown. At 1000 "Saved" passes because 1000 ms have
// gone by since 0; had the drop at 799 renewed the time, only 201 would have. At 1200 it passes
// because "Other" came in between. After that 1999 is 799 ms later and dropped, 2000 is 800 ms
// later and shown.
TEST_F(NotificationTest, SameTextWithin800msIsDroppedWithoutRenewingTheTime)
{
    QSignalSpy spy(&service(), &VeskoNotificationService::itemEmitted);
    const struct {
        int atMs;
        const char *text;
        bool shown;
    } steps[] = {
        {0, "Saved", true},    {500, "Saved", false}, {799, "Saved", false},  {1000, "Saved", true},
        {1100, "Other", true}, {1200, "Saved", true}, {1999, "Saved", false}, {2000, "Saved", true},
    };
    const QDateTime start = now;
    for (const auto &s : steps) {
        now = start.addMSecs(s.atMs);
        EXPECT_EQ(service().emitNotice(QString::fromUtf8(s.text), VeskoNotificationType::info,
                                       VeskoNotificationService::infoDuration),
                  s.shown)
            << s.atMs;
    }
    EXPECT_EQ(spy.count(), 0); // delivered later, not inside the call
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.count(), 5);
}

TEST_F(NotificationTest, ItemsCarryTypeDurationAndCountedId)
{
    QSignalSpy spy(&service(), &VeskoNotificationService::itemEmitted);
    // The clock stands still here, so the four texts must differ or the later ones would be
    // dropped.
    VeskoNotification::success(QStringLiteral("a"));
    VeskoNotification::error(QStringLiteral("b"));
    VeskoNotification::warning(QStringLiteral("c"));
    VeskoNotification::info(QStringLiteral("d"));
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(1000));
    while (spy.count() < 4)
        ASSERT_TRUE(spy.wait(1000));

    const struct {
        VeskoNotificationType type;
        int ms;
    } expected[] = {{VeskoNotificationType::success, 3000},
                    {VeskoNotificationType::error, 5000},
                    {VeskoNotificationType::warning, 4000},
                    {VeskoNotificationType::info, 3000}};
    int previousCounter = 0;
    for (int i = 0; i < 4; ++i) {
        const auto item = spy.at(i).at(0).value<VeskoNotificationItem>();
        EXPECT_EQ(item.type, expected[i].type);
        EXPECT_EQ(item.duration.count(), expected[i].ms);
        const QStringList parts = item.id.split('_');
        ASSERT_EQ(parts.size(), 3) << item.id.toStdString();
        EXPECT_EQ(parts[0], "notif");
        EXPECT_EQ(parts[2].toLongLong(), now.toMSecsSinceEpoch());
        const int counter = parts[1].toInt();
        if (i > 0) {
            // Only the step between ids is checked, because the first counter value is not fixed
            // by this test.
            EXPECT_EQ(counter, previousCounter + 1);
        }
        previousCounter = counter;
    }
}
