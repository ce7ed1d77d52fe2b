// The Refresh buttons' turning icon: one turn in 800 ms, back at rest when stopped, still with
// reduced motion.
#include "async/testing.h"
#include "core/config/motion.h"
#include "core/widgets/app_button.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

void wait(std::chrono::milliseconds ms)
{
    pagora::testing::runTask(
        [](std::chrono::milliseconds d) -> QCoro::Task<void> { co_await QCoro::sleepFor(d); }(ms));
}

TEST(TurningIcon, TurnsAndComesBackToRest)
{
    Motion::setReduceMotionForTesting(false);
    AppButton button(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    button.setIconName(QStringLiteral("refresh"));
    button.show();
    button.setIconTurning(true);
    EXPECT_TRUE(button.isIconTurning());
    wait(200ms);
    // About a quarter turn after 200 ms.
    EXPECT_GT(button.iconAngle(), 45.0);
    EXPECT_LT(button.iconAngle(), 180.0);
    button.setIconTurning(false);
    EXPECT_FALSE(button.isIconTurning());
    EXPECT_EQ(button.iconAngle(), 0.0);
    wait(50ms);
    EXPECT_EQ(button.iconAngle(), 0.0);
    // Turning goes on past one turn.
    button.setIconTurning(true);
    wait(900ms);
    EXPECT_TRUE(button.isIconTurning());
    EXPECT_LT(button.iconAngle(), 360.0);
    Motion::setReduceMotionForTesting(std::nullopt);
}

TEST(TurningIcon, StillWithReducedMotion)
{
    Motion::setReduceMotionForTesting(true);
    AppButton button(QStringLiteral("Refresh"), AppButton::Variant::outlined);
    button.setIconName(QStringLiteral("refresh"));
    button.setIconTurning(true);
    wait(100ms);
    EXPECT_TRUE(button.isIconTurning());
    EXPECT_EQ(button.iconAngle(), 0.0);
    Motion::setReduceMotionForTesting(std::nullopt);
}

} // namespace
