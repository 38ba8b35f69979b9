#pragma once
/// Rotations as glm::quat, angles in degrees. Left-handed, Y up, Z forward, X right.
///   - `q * v` rotates v; `q1 * q2` applies q2 first, then q1.
///   - Positive yaw turns forward towards right: AngleAxis(90, Up) * Forward == Right.
///   - Euler angles (x pitch, y yaw, z roll) apply Z first, then X, then Y:
///     Euler(e) == AngleAxis(e.y, Up) * AngleAxis(e.x, Right) * AngleAxis(e.z, Forward).
///   - Angles read back from a rotation lie in [0, 360).
/// Every helper returns a unit quaternion and never NaN, also for zero vectors or zero quaternions.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/math/Vector.h"

namespace Engine {

inline constexpr glm::quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees, applied Z, then X, then Y.
glm::quat Euler(const glm::vec3& degrees);
glm::quat Euler(float x, float y, float z);

/// Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles(q)) is the rotation q.
/// x is taken in [0, 90] or [270, 360); at gimbal lock (x = 90 or 270) z is 0 and y carries the
/// whole turn about the vertical.
glm::vec3 EulerAngles(const glm::quat& q);

/// Rotation by `degrees` about `axis` (any length); the identity when the axis is ~zero.
glm::quat AngleAxis(float degrees, const glm::vec3& axis);

/// Rotation whose forward (+Z) is `forward` and whose up (+Y) lies in the plane of `forward` and
/// `up`. When forward is ~zero, `current` is returned unchanged. When `up` is ~zero or parallel to
/// forward, the up is taken from the rotation that turns `current` the least to face forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = Vector::Up,
                       const glm::quat& current = kIdentityRotation);

/// Shortest rotation turning direction `from` into direction `to`; the identity if either is ~zero.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);

/// Angle between two rotations, in degrees in [0, 180].
float Angle(const glm::quat& a, const glm::quat& b);

/// Turns `from` towards `to` by at most `maxDegrees` along the shortest way, never past `to`.
/// Returns `to` once within reach. A negative step turns away from `to`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

/// Spherical interpolation along the shortest way, t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
/// Spherical interpolation along the shortest way, t not clamped (extrapolates).
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
/// Normalised linear interpolation, t clamped to [0, 1]; b is negated first when dot(a, b) < 0 so
/// that the blend takes the shortest way.
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);

/// q scaled to unit length; the identity for a ~zero quaternion.
glm::quat SafeNormalize(const glm::quat& q);

/// Inverse rotation (the conjugate of the normalised q); the identity for a ~zero quaternion.
glm::quat Inverse(const glm::quat& q);

}  // namespace Engine
