#include "app/offline_status_tag.h"
#include "core/config/motion.h"
#include "core/widgets/skeleton_box.h"

#include <QSignalSpy>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// Registered twice: with PAGORA_REDUCE_MOTION=1 and without.
TEST(Motion, FollowsTheEnvironment)
{
    EXPECT_EQ(Motion::reduceMotion(), qEnvironmentVariable("PAGORA_REDUCE_MOTION") == QLatin1String("1"));
    Motion::setReduceMotionForTesting(!Motion::reduceMotion());
    Motion::setReduceMotionForTesting(std::nullopt);
    EXPECT_EQ(Motion::reduceMotion(), qEnvironmentVariable("PAGORA_REDUCE_MOTION") == QLatin1String("1"));
}

struct Reduced {
    explicit Reduced(bool on) { Motion::setReduceMotionForTesting(on); }
    ~Reduced() { Motion::setReduceMotionForTesting(std::nullopt); }
};

TEST(Motion, ReducedAnimationsJumpToTheirEnd)
{
    const struct {
        const char *name;
        QAbstractAnimation::Direction direction;
        int loops;
        bool finishesAtOnce;
        double lastValue; // when finished at once
    } cases[] = {
        {"forward", QAbstractAnimation::Forward, 1, true, 1.0},
        {"backward", QAbstractAnimation::Backward, 1, true, 0.0},
        {"three turns", QAbstractAnimation::Forward, 3, true, 1.0},
        {"endless", QAbstractAnimation::Forward, -1, false, 0},
    };
    Reduced reduced(true);
    for (const auto &c : cases) {
        QVariantAnimation anim;
        anim.setStartValue(0.0);
        anim.setEndValue(1.0);
        anim.setDuration(400);
        anim.setLoopCount(c.loops);
        anim.setDirection(c.direction);
        if (c.direction == QAbstractAnimation::Backward)
            anim.setCurrentTime(400);
        QList<double> values;
        QObject::connect(&anim, &QVariantAnimation::valueChanged,
                         [&](const QVariant &v) { values << v.toDouble(); });
        QSignalSpy finished(&anim, &QAbstractAnimation::finished);
        Motion::start(&anim);
        EXPECT_EQ(anim.state(), QAbstractAnimation::Stopped) << c.name;
        EXPECT_EQ(finished.count(), c.finishesAtOnce ? 1 : 0) << c.name;
        if (c.finishesAtOnce) {
            ASSERT_FALSE(values.isEmpty()) << c.name;
            EXPECT_DOUBLE_EQ(values.last(), c.lastValue) << c.name;
        }
    }
}

TEST(Motion, AnimationsRunWithoutReducedMotion)
{
    Reduced reduced(false);
    QVariantAnimation anim;
    anim.setStartValue(0.0);
    anim.setEndValue(1.0);
    anim.setDuration(400);
    Motion::start(&anim);
    EXPECT_EQ(anim.state(), QAbstractAnimation::Running);
}

TEST(Motion, LoopingIndicatorsStayStill)
{
    for (const bool on : {false, true}) {
        Reduced reduced(on);
        SkeletonBox box(100, 20, 6);
        box.show();
        EXPECT_EQ(box.isAnimating(), !on);
        OfflineStatusTag tag;
        tag.setOffline(true);
        EXPECT_EQ(tag.isPulsing(), !on);
        if (on) {
            EXPECT_TRUE(tag.isShowing()); // shown at once
        }
    }
}

} // namespace
