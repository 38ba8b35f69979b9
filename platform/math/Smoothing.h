#pragma once
/// Critically damped smoothing: moves a value towards a target like a spring that never overshoots,
/// reaching it in about `smoothTime`. The caller keeps `velocity` between calls (start it at zero).
///
/// One step, with current c, target g, velocity v, smooth time s, frame time dt, maximum speed m:
///   s' = max(0.0001, s); w = 2 / s'; x = w dt; k = 1 / (1 + x + 0.48 x^2 + 0.235 x^3);
///   D = c - g limited to +-m s'; g' = c - D (g itself when D was not limited);
///   t = (v + w D) dt; v <- (v - w t) k; r = g' + (D + t) k;
///   if r passed the original target g (compared with the direction from c to g): r = g, v = 0.
/// Vectors limit D by its length and test the pass on the whole vector, (g - c).(r - g) > 0.
/// Angles (degrees) first replace g by c plus the shortest signed difference, in (-180, 180].
///
/// Units: smoothTime and deltaTime in seconds (deltaTime <= 0 moves nothing), maxSpeed in units
/// (or degrees) per second, >= 0, unlimited by default. velocity is in units per second.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <limits>

namespace Engine {

inline constexpr float kUnlimitedSpeed = std::numeric_limits<float>::infinity();

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kUnlimitedSpeed);

/// The per-frame part of a step (s', w, k and dt above) for followers that share a smooth time:
/// prepared once, it spares each step its two divisions. Same results as the call above.
struct SmoothDampStep {
    float smoothTime = 0.0001f;
    float omega = 20000.0f;
    float decay = 1.0f;
    float dt = 0.0f;
};
SmoothDampStep PrepareSmoothDamp(float smoothTime, float deltaTime);
float SmoothDamp(float current, float target, float& velocity, const SmoothDampStep& step,
                 float maxSpeed = kUnlimitedSpeed);

glm::vec2 SmoothDamp(const glm::vec2& current, const glm::vec2& target, glm::vec2& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = kUnlimitedSpeed);

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = kUnlimitedSpeed);

/// SmoothDamp for angles in degrees along the shortest way; the result is not wrapped (it lies
/// within 180 degrees of `current` on the way to the target).
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = kUnlimitedSpeed);

}  // namespace Engine
