#pragma once

#include <optional>

class QAbstractAnimation;

// The reduce-motion setting (PAGORA_REDUCE_MOTION=1, read once) and the way animations follow it.
namespace Motion {

bool reduceMotion();
// Tests: forces the setting; std::nullopt goes back to the environment's value.
void setReduceMotionForTesting(std::optional<bool> reduce);

// Starts `animation`; with reduced motion a finite one is set at its end at once (its last
// value and finished() are emitted before this returns) and an endless one is not started.
void start(QAbstractAnimation *animation);

} // namespace Motion
