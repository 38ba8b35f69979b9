#include "platform/world/Time.h"

#include <cmath>

namespace Engine {

void Time::SetTimeScale(float scale) {
    if (std::isnan(scale)) return;
    timeScale_ = scale < 0.0f ? 0.0f : scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0.0f) || std::isinf(seconds)) return;
    fixedDeltaTime_ = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) return;
    maximumDeltaTime_ = seconds;
}

}  // namespace Engine
