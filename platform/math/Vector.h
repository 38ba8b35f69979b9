#pragma once
/// Vector constants and helpers on glm. Left-handed, Y up, Z forward, X right; lengths in world units,
/// angles in degrees. Every helper is safe on zero vectors: nothing here returns NaN.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine {

/// Below this length a vector counts as zero: it normalises to zero and has no direction.
inline constexpr float kTinyLength = 1e-5f;

namespace Vector {
inline constexpr glm::vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 One{1.0f, 1.0f, 1.0f};
inline constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr glm::vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr glm::vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 Left{-1.0f, 0.0f, 0.0f};
}  // namespace Vector

/// Unit vector along v, or the zero vector when v is shorter than kTinyLength.
glm::vec3 SafeNormalize(const glm::vec3& v);
glm::vec2 SafeNormalize(const glm::vec2& v);

/// Distance between two points, in world units.
float Distance(const glm::vec3& a, const glm::vec3& b);
float Distance(const glm::vec2& a, const glm::vec2& b);

/// Moves `current` in a straight line towards `target` by at most `maxDistanceDelta` (world units);
/// never passes the target. A negative delta moves away from the target.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta);

/// v with its length limited to `maxLength` (>= 0); the direction is kept.
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
glm::vec2 ClampMagnitude(const glm::vec2& v, float maxLength);

/// Component of v along `onNormal` (any length); zero when onNormal is ~zero.
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
/// v minus its component along `planeNormal` (any length); v itself when planeNormal is ~zero.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);

/// Linear interpolation with t clamped to [0, 1].
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t);
/// Linear interpolation without clamping t.
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec2 LerpUnclamped(const glm::vec2& a, const glm::vec2& b, float t);

/// Unsigned angle between two directions, in degrees in [0, 180]; 0 when either is ~zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
float Angle(const glm::vec2& from, const glm::vec2& to);

/// Angle from `from` to `to` in degrees in [-180, 180], signed by the turn about `axis`: positive
/// when the turn is clockwise looking down `axis` from its tip (about Up: forward to right is +90).
/// 0 when either direction is ~zero; +180 for opposite directions.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

}  // namespace Engine
