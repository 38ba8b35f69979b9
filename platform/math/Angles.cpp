/*
 * Scalar interpolation and angle arithmetic, where the angle functions all rest on Repeat:
 * wrapping a difference gives the short way round, which is then scaled or stepped.
 */
#include "platform/math/Angles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target >= current ? maxDelta : -maxDelta);
}

bool Approximately(float a, float b) {
    const float scale = std::max(std::abs(a), std::abs(b));
    // The fixed floor keeps the strict comparison true for two zeros.
    return std::abs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::epsilon() * 8.0f);
}

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    // Floor rounds down, so -30 with length 360 gives -30 + 360 = 330.
    const float r = t - std::floor(t / length) * length;
    // Rounding can land on `length` itself (t slightly below a multiple) or just below zero.
    if (r >= length || r < 0.0f) return 0.0f;
    return r;
}

float WrapAngle360(float degrees) {
    return Repeat(degrees, 360.0f);
}

float WrapAngle180(float degrees) {
    const float r = Repeat(degrees, 360.0f);
    // 270 becomes -90, while 180 stays.
    return r > 180.0f ? r - 360.0f : r;
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20.
    return WrapAngle180(target - current);
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::abs(delta) <= maxDelta) return target;
    // Aims at current + delta, not target, so 350 towards 10 by 5 gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

}  // namespace Engine
