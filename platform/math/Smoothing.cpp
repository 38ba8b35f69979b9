/*
 * Moves scalars, vectors and angles towards a target in damped steps whose only memory is the
 * velocity the caller keeps. The frame's factors are worked out first, then the distance left is
 * limited by the speed, and one spring step gives the new value and velocity. A final test snaps a
 * step that went past the target. Scalars and vectors follow the same steps in separate code, so a
 * change to one belongs in the other too.
 */
#include "platform/math/Smoothing.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/math/Angles.h"

namespace Engine {

SmoothDampStep PrepareSmoothDamp(float smoothTime, float deltaTime) {
    SmoothDampStep c;
    // The floor keeps omega finite and stops an infinite speed times a zero time from becoming NaN
    // in MaxChange.
    c.smoothTime = std::max(0.0001f, smoothTime);
    c.omega = 2.0f / c.smoothTime;
    // A negative frame time would put a pole in k; moving backwards in time has no meaning here.
    c.dt = std::max(0.0f, deltaTime);
    const float x = c.omega * c.dt;
    // With smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4 and decay is 1 / 1.49184, about
    // 0.67.
    c.decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    return c;
}

namespace {
float MaxChange(const SmoothDampStep& c, float maxSpeed) {
    return std::max(0.0f, maxSpeed) * c.smoothTime;
}
}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    return SmoothDamp(current, target, velocity, PrepareSmoothDamp(smoothTime, deltaTime), maxSpeed);
}

float SmoothDamp(float current, float target, float& velocity, const SmoothDampStep& c, float maxSpeed) {
    float change = current - target;
    float limitedTarget = target;
    const float maxChange = MaxChange(c, maxSpeed);
    if (std::abs(change) > maxChange) {
        // Aim at the reachable point, not the original target, so the step respects the speed
        // limit; without a limit the target stays exactly as given.
        change = std::copysign(maxChange, change);
        limitedTarget = current - change;
    }
    // From 0 to 10 at rest with those factors, change is -10 and temp -4, so velocity becomes
    // about 10.7 and the result about 0.62.
    const float temp = (velocity + c.omega * change) * c.dt;
    velocity = (velocity - c.omega * temp) * c.decay;
    float result = limitedTarget + (change + temp) * c.decay;
    const bool passed = (target - current > 0.0f) ? (result > target) : (result <= target);
    if (passed) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

namespace {

template <typename V>
V SmoothDampVector(const V& current, const V& target, V& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    const SmoothDampStep c = PrepareSmoothDamp(smoothTime, deltaTime);
    V change = current - target;
    V limitedTarget = target;
    const float maxChange = MaxChange(c, maxSpeed);
    const float length = glm::length(change);
    if (length > maxChange) {
        change = change / length * maxChange;
        limitedTarget = current - change;
    }
    const V temp = (velocity + c.omega * change) * c.dt;
    velocity = (velocity - c.omega * temp) * c.decay;
    V result = limitedTarget + (change + temp) * c.decay;
    // A positive dot product means the result lies beyond the plane through target square to the
    // way there; sideways drift alone does not snap.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = V(0.0f);
    }
    return result;
}

}  // namespace

glm::vec2 SmoothDamp(const glm::vec2& current, const glm::vec2& target, glm::vec2& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
    return SmoothDampVector(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
    return SmoothDampVector(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Going from 350 to 10 aims at 370, so the value rises by 20 instead of falling by 340.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime,
                      maxSpeed);
}

}  // namespace Engine
