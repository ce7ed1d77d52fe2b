/*
 * Runs the notification host inside an 800 by 600 window and checks what it shows, how it is drawn
 * and when it goes away. Notices are sent through the process-wide service, while the offline
 * state is set on the host directly. Both take effect over time, so the tests wait with runUntil
 * for a state of the host, card or tag before they check it. The service outlives each test, so
 * the fixture resets it before it builds a new host.
 */
#include "app/offline_status_tag.h"
#include "app/vesko_notification_host.h"
#include "async/testing.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

struct HostFixture : ::testing::Test {
    void SetUp() override
    {
        VeskoNotificationService::instance().resetForTesting();
        window.resize(800, 600);
        host = new VeskoNotificationHost(new QWidget, &window);
        host->resize(800, 600);
        window.show();
    }
    QWidget window;
    VeskoNotificationHost *host = nullptr;
};

// The 300 ms wait outlasts the first notice's 120 ms but ends well short of the second's 1500 ms,
// so an empty host at that point would mean that the replaced notice still controls the dismissal.
TEST_F(HostFixture, NewerNoticeReplacesAndOwnsTheTimer)
{
    using namespace std::chrono_literals;
    auto &service = VeskoNotificationService::instance();
    service.emitNotice(QStringLiteral("Failed"), VeskoNotificationType::error, 120ms);
    runUntil([&] { return host->currentItem().has_value(); });
    EXPECT_EQ(host->currentItem()->message, QStringLiteral("Failed"));
    service.emitNotice(QStringLiteral("Saved"), VeskoNotificationType::success, 1500ms);
    // The optional is tested before it is read, since reading its message while the host is empty
    // would be undefined.
    runUntil([&] { return host->currentItem() && host->currentItem()->message == QStringLiteral("Saved"); });
    // The error's 120 ms timer no longer fires: the success notice is still up after it.
    QTest::qWait(300);
    ASSERT_TRUE(host->currentItem());
    EXPECT_EQ(host->currentItem()->message, QStringLiteral("Saved"));
    // Nothing dismisses the second notice here: its own 1500 ms run out, and the card has to be
    // gone as soon as the item is.
    runUntil([&] { return !host->currentItem(); });
    EXPECT_EQ(host->card(), nullptr);
}

// The click waits for progress 1.0 so that closing has a whole entrance to play back. mouseClick
// delivers the event before it returns, so isClosing can be checked at once, while the item needs
// another wait.
TEST_F(HostFixture, CloseControlPlaysReverseBeforeDismissing)
{
    VeskoNotification::info(QStringLiteral("Switched to Librarian Mode"));
    runUntil([&] { return host->card() != nullptr; });
    FloatingNotificationCard *card = host->card();
    runUntil([&] { return card->progress() >= 1.0; });
    QTest::mouseClick(card, Qt::LeftButton, {}, card->closeButtonRect().center());
    EXPECT_TRUE(card->isClosing());
    EXPECT_TRUE(host->currentItem().has_value()); // still shown while the entrance runs backwards
    runUntil([&] { return !host->currentItem(); });
}

// The cards are built directly, without host or service. Eighty times "word " less the last space
// makes 399 characters, too many for two lines at width 420, so the second line must end in an
// ellipsis. The short text stays whole on one line.
TEST_F(HostFixture, LongMessagesAreCutToTwoLines)
{
    const QString longText = QString(QStringLiteral("word ")).repeated(80).trimmed();
    FloatingNotificationCard card(
        {QStringLiteral("notif_1_0"), longText, VeskoNotificationType::warning, std::chrono::seconds(4)});
    card.setCardWidth(420);
    const QStringList lines = card.displayLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    FloatingNotificationCard shortCard({QStringLiteral("notif_2_0"), QStringLiteral("Saved"),
                                        VeskoNotificationType::success, std::chrono::seconds(3)});
    EXPECT_EQ(shortCard.displayLines(), QStringList{QStringLiteral("Saved")});
}

// Without a compositing manager the windows' transparent pixels show black: there
// both are cut to their outline and painted opaque from the first frame.
struct NoticeWindowFixture : HostFixture {
    // The override is static and would carry over into later tests, so it is taken off even when
    // an assertion ends the test early.
    void TearDown() override { NoticeWindows::setTranslucentForTesting(std::nullopt); }
};

TEST_F(NoticeWindowFixture, CutToTheOutlineWhereTheDisplayCannotBlend)
{
    using FNC = FloatingNotificationCard;
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        NoticeWindows::setTranslucentForTesting(translucent);
        const VeskoNotificationItem item{QStringLiteral("notif_1_0"), QStringLiteral("Saved"),
                                         VeskoNotificationType::success, std::chrono::seconds(3)};

        // First frame of the entrance: faded out where blending works, opaque where it doesn't.
        FNC fresh(item);
        fresh.setCardWidth(300);
        const QRect freshCard(FNC::kShadowMargin, FNC::kShadowMargin, 300, FNC::kCardHeight);
        // grab paints the card without showing it, which gives the look before the entrance has
        // moved on.
        EXPECT_EQ(fresh.grab().toImage().pixelColor(freshCard.center() - QPoint(0, 10)).alpha(),
                  translucent ? 0 : 255);
        if (!translucent) { // the mask follows the slide from above
            EXPECT_LT(fresh.mask().boundingRect().top(), freshCard.top() - 10);
        }

        VeskoNotification::info(QStringLiteral("Switched to Librarian Mode"));
        runUntil([&] { return host->card() != nullptr; });
        FNC *card = host->card();
        runUntil([&] { return card->progress() >= 1.0; });
        EXPECT_EQ(card->isOpaque(), !translucent);
        host->setOffline(true);
        OfflineStatusTag *tag = host->offlineTag();
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->isOpaque(), !translucent);

        if (translucent) {
            EXPECT_TRUE(card->mask().isEmpty()); // room for the shadow
            EXPECT_TRUE(tag->mask().isEmpty());
        } else {
            const QRect shape(FNC::kShadowMargin, FNC::kShadowMargin, card->width() - 2 * FNC::kShadowMargin,
                              FNC::kCardHeight);
            const QRegion mask = card->mask();
            // The Manhattan length adds both offsets: a corner that is off by (1, 1) gives 2 and
            // passes, one off by (2, 1) gives 3 and fails.
            EXPECT_LE((mask.boundingRect().topLeft() - shape.topLeft()).manhattanLength(), 2);
            EXPECT_LE((mask.boundingRect().bottomRight() - shape.bottomRight()).manhattanLength(), 2);
            EXPECT_TRUE(mask.contains(card->closeButtonRect().center())); // the cross still takes clicks
            EXPECT_FALSE(mask.contains(shape.topLeft() + QPoint(1, 1)));  // rounded corner
            // The tag may still be sliding in, so its mask is measured only after its top has come
            // down to the margin, with one pixel of slack.
            runUntil([&] {
                return !tag->mask().isEmpty() &&
                       tag->mask().boundingRect().top() >= OfflineStatusTag::kMargin - 1;
            });
            const QRect pill = tag->rect().adjusted(OfflineStatusTag::kMargin, OfflineStatusTag::kMargin,
                                                    -OfflineStatusTag::kMargin, -OfflineStatusTag::kMargin);
            // The centre must be kept. The widget's own corner lies in the margin, and the point 2
            // pixels inside the pill's corner falls to the rounding, so both must be cut away.
            EXPECT_TRUE(tag->mask().contains(pill.center()));
            EXPECT_FALSE(tag->mask().contains(QPoint(0, 0)));
            EXPECT_FALSE(tag->mask().contains(pill.topLeft() + QPoint(2, 2)));
        }
        // Both passes share one host and send the same text. The tag and notice are therefore
        // taken down, and the service is reset so that the next pass's notice does not count as a
        // repeat.
        host->setOffline(false);
        runUntil([&] { return tag->isHidden(); });
        host->dismissCurrent();
        VeskoNotificationService::instance().resetForTesting();
    }
}

// The tag does not exist until the first setOffline(true). It is still read after it has been
// hidden, so the host must keep the object alive when the connection returns.
TEST_F(HostFixture, OfflinePillFollowsTheAnswer)
{
    EXPECT_EQ(host->offlineTag(), nullptr); // nothing while online
    host->setOffline(true);
    OfflineStatusTag *tag = host->offlineTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->isPulsing());
    runUntil([&] { return tag->isShowing(); });
    host->setOffline(false);
    runUntil([&] { return !tag->isShowing() && tag->isHidden(); });
    EXPECT_FALSE(tag->isPulsing());
}

} // namespace
