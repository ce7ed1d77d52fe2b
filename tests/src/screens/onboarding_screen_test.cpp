/*
 * Walks a three-page introduction by button action, arrow key and mouse drag, checking that the
 * page number, step label, Skip and primary button stay in step. Page changes are immediate when
 * motion is reduced and otherwise finish through the event loop, which decides whether a test can
 * check at once or must wait.
 */
#include "async/testing.h"
#include "features/onboarding/onboarding_screen.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

TEST(OnboardingScreen, PagesSkipAndIndicator)
{
    // The switch is static and so shared by all screens in the process. It makes page changes
    // immediate here, and it must be set back at the end because the next tests rely on the
    // animation.
    OnboardingScreen::setReduceMotion(true);
    OnboardingScreen screen;
    QSignalSpy completed(&screen, &OnboardingScreen::completed);
    screen.resize(800, 600);
    screen.show();
    EXPECT_TRUE(screen.skipVisible());
    // The label counts from 1 while currentPage() counts from 0, so page 0 reads "Step 1 of 3".
    EXPECT_EQ(screen.indicatorLabel(), QStringLiteral("Step 1 of 3"));
    screen.goToNextPage();
    EXPECT_EQ(screen.currentPage(), 1);
    EXPECT_EQ(screen.indicatorLabel(), QStringLiteral("Step 2 of 3"));
    screen.goToNextPage();
    EXPECT_EQ(screen.currentPage(), 2);
    EXPECT_FALSE(screen.skipVisible());
    EXPECT_EQ(screen.primaryButtonText(), QStringLiteral("Continue to Login"));
    // Arriving on the last page does not finish onboarding; that takes one more step forward from
    // there.
    EXPECT_TRUE(completed.isEmpty());
    // Back from the last page brings Skip and Next back.
    QTest::keyClick(&screen, Qt::Key_Left);
    EXPECT_EQ(screen.currentPage(), 1);
    EXPECT_TRUE(screen.skipVisible());
    EXPECT_EQ(screen.primaryButtonText(), QStringLiteral("Next"));
    // The first call goes from page 1 to page 2, and the second, made on the last page, emits
    // completed instead of turning.
    screen.goToNextPage();
    screen.goToNextPage();
    EXPECT_EQ(completed.count(), 1);
    OnboardingScreen::setReduceMotion(false);
}

TEST(OnboardingScreen, AnimatedSlideLandsOnNextPage)
{
    OnboardingScreen screen;
    screen.resize(800, 600);
    screen.show();
    screen.goToNextPage();
    EXPECT_EQ(screen.currentPage(), 0); // still sliding
    // The page number changes when the slide ends, so the event loop has to run before it can be
    // checked.
    runUntil([&] { return screen.currentPage() == 1; });
    EXPECT_EQ(screen.indicatorLabel(), QStringLiteral("Step 2 of 3"));
}

TEST(OnboardingScreen, DraggingThePagerTurnsThePage)
{
    OnboardingScreen screen;
    screen.resize(800, 600);
    screen.show();
    auto *pager = screen.findChild<OnboardingPager *>();
    ASSERT_NE(pager, nullptr);
    const QPoint start(600, 200);
    QTest::mousePress(pager, Qt::LeftButton, {}, start);
    // For a move event the changed button is NoButton and the held one goes in the buttons
    // argument. Without LeftButton there, the pager would see a hover and not a drag from x = 600
    // to x = 400.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(200, 0)),
                     pager->mapToGlobal(QPointF(start - QPoint(200, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(pager, &move);
    QTest::mouseRelease(pager, Qt::LeftButton, {}, start - QPoint(200, 0));
    runUntil([&] { return screen.currentPage() == 1; });
    // A short drag springs back.
    QTest::mousePress(pager, Qt::LeftButton, {}, start);
    // This drag starts on page 1 and covers 20 pixels, against 200 for the one that turned the
    // page, so both the pager and the screen must still report page 1.
    QTest::mouseRelease(pager, Qt::LeftButton, {}, start - QPoint(20, 0));
    runUntil([&] { return pager->current() == 1; });
    EXPECT_EQ(screen.currentPage(), 1);
}

} // namespace
