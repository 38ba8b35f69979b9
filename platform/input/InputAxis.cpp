/*
 * Moves one axis by a frame: pointer and wheel input is scaled directly, while key input
 * approaches its target at a limited rate.
 */
#include "platform/input/InputAxis.h"

#include <cmath>

namespace Engine {

namespace {
float Toward(float current, float target, float step) {
    if (std::fabs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}
}  // namespace

void InputAxis::Advance(float keyTarget, float movement, float dt) {
    const float sign = settings_.invert ? -1.0f : 1.0f;
    if (settings_.source != InputAxisSettings::Source::Keys) {
        value_ = raw_ = movement * settings_.sensitivity * sign;
        return;
    }
    // Written as a negated test so that NaN also becomes 0, like a negative dt.
    if (!(dt > 0.0f)) dt = 0.0f;
    float target = keyTarget * sign;
    raw_ = target;
    if (target != 0.0f) {
        if (settings_.snap && smoothed_ != 0.0f && (smoothed_ > 0.0f) != (target > 0.0f)) smoothed_ = 0.0f;
        smoothed_ = Toward(smoothed_, target, settings_.sensitivity * dt);
    } else {
        smoothed_ = Toward(smoothed_, 0.0f, settings_.gravity * dt);
    }
    // The dead zone affects the reported value; smoothed_ keeps the small amount, so slow climbs
    // still add up.
    value_ = std::fabs(smoothed_) < settings_.dead ? 0.0f : smoothed_;
}

}  // namespace Engine
