/*
 * Decides whether animations play or jump to their end. A test override is consulted on each call
 * and wins over the environment's value, which is cached at the first call.
 */
#include "core/config/motion.h"

#include <QAbstractAnimation>
#include <QtGlobal>

namespace {

std::optional<bool> g_override;

} // namespace

namespace Motion {

bool reduceMotion()
{
    static const bool fromEnvironment = qEnvironmentVariableIntValue("PAGORA_REDUCE_MOTION") != 0;
    return g_override.value_or(fromEnvironment);
}

void setReduceMotionForTesting(std::optional<bool> reduce)
{
    g_override = reduce;
}

void start(QAbstractAnimation *animation)
{
    if (!reduceMotion()) {
        animation->start();
        return;
    }
    const int total = animation->totalDuration();
    // A negative total marks an endless or undetermined duration, which has no end to jump to.
    if (total < 0) {
        animation->stop();
        return;
    }
    animation->start();
    // A backward animation ends at time 0.
    animation->setCurrentTime(animation->direction() == QAbstractAnimation::Forward ? total : 0);
    if (animation->state() != QAbstractAnimation::Stopped)
        animation->stop();
}

} // namespace Motion
