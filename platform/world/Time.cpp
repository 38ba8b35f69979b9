/*
 * Advances the World's clocks once a frame and cuts scaled game time into fixed steps.
 */
#include "platform/world/Time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Time::SetTimeScale(float scale) {
    if (std::isnan(scale)) return;
    timeScale_ = scale < 0.0f ? 0.0f : scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    // A step of 0 would never empty the accumulator, and RunFixedSteps would not end.
    if (!(seconds > 0.0f) || std::isinf(seconds)) return;
    fixedDeltaTime_ = seconds;
}

void Time::AdvanceFrame(float dt) {
    ++frameCount_;
    unscaledDeltaTime_ = dt;
    unscaledTime_ += dt;
    realTime_ += dt;
    deltaTime_ = std::min(dt, maximumDeltaTime_) * timeScale_;
    gameTime_ += deltaTime_;
    accumulator_ += deltaTime_;
}

// What is left over carries into the next frame: 0.05 s at a step of 0.02 gives two steps and
// keeps 0.01.
bool Time::EnterFixedStep(double step) {
    // A tiny tolerance keeps frame times that add up to a step (0.01 + 0.01) from missing it.
    if (accumulator_ + step * 1e-6 < step) {
        if (accumulator_ < 0) accumulator_ = 0;
        return false;
    }
    accumulator_ -= step;
    fixedTime_ += step;
    ++fixedStepCount_;
    inFixedStep_ = true;
    return true;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) return;
    maximumDeltaTime_ = seconds;
}

}  // namespace Engine
