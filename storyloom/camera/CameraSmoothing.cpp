#include "storyloom/camera/CameraSmoothing.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"

namespace Storyloom::Camera {
namespace {

// One critically damped step, exact, towards a target moving from g0 to g1 at an even speed.
// With the offset f = x - g + 2u/w (u the target's speed) the motion is the free critically
// damped one, f(t) = (f0 + (f0' + w f0) t) e^(-wt).
template <class V>
V CriticallyDamped(const V& x0, const V& g0, const V& g1, V& v0, float smoothTime, float dt) {
    const float w = 2.0f / std::max(0.0001f, smoothTime);
    const V u = (g1 - g0) / dt;
    const V a = x0 - g0 + u * (2.0f / w);
    const V b = (v0 - u) + a * w;
    const float e = std::exp(-w * dt);
    const V f = (a + b * dt) * e;
    v0 = u + (b - (a + b * dt) * w) * e;
    return g1 - u * (2.0f / w) + f;
}

// The decay rate per second of an interpolation by rate ÷ 60 per 60th of a second; infinite
// once that share reaches 1.
float DecayRate(float rate) {
    const float perTick = rate / 60.0f;
    if (perTick >= 1.0f) return INFINITY;
    return -60.0f * std::log1p(-perTick);
}

}  // namespace

glm::vec3 SmoothTowards(const glm::vec3& current, const glm::vec3& previousTarget, const glm::vec3& target,
                        glm::vec3& velocity, float smoothTime, float frameTime) {
    if (!(frameTime > 0.0f)) return current;
    return CriticallyDamped(current, previousTarget, target, velocity, smoothTime, frameTime);
}

float SmoothTowardsAngle(float current, float previousTarget, float target, float& velocity, float smoothTime,
                         float frameTime) {
    if (!(frameTime > 0.0f)) return current;
    const float g1 = current + Engine::DeltaAngle(current, target);
    const float g0 = g1 - Engine::DeltaAngle(previousTarget, target);
    return CriticallyDamped(current, g0, g1, velocity, smoothTime, frameTime);
}

float FollowTowards(float current, float previousTarget, float target, float rate, float frameTime) {
    if (!(frameTime > 0.0f) || !(rate > 0.0f)) return current;
    const float k = DecayRate(rate);
    if (std::isinf(k)) return target;
    // x - g' decays freely, g' = g - u / k being the target's trail at its speed u.
    const float trail = (target - previousTarget) / (k * frameTime);
    const float e = std::exp(-k * frameTime);
    return target - trail + (current + (target - previousTarget) - (target - trail)) * e;
}

glm::quat FollowTowards(const glm::quat& current, const glm::quat& previousTarget, const glm::quat& target,
                        float rate, float frameTime) {
    if (!(frameTime > 0.0f) || !(rate > 0.0f)) return current;
    const float k = DecayRate(rate);
    if (std::isinf(k)) return target;
    // As the scalar form: the current rotation turns with the target's turn of this frame, then
    // closes the share 1 - e of the way to the target's trail.
    const glm::quat turned = Engine::SafeNormalize(target * Engine::Inverse(previousTarget) * current);
    const glm::quat trail = Engine::SlerpUnclamped(target, previousTarget, 1.0f / (k * frameTime));
    return Engine::Slerp(turned, trail, 1.0f - std::exp(-k * frameTime));
}

}  // namespace Storyloom::Camera
