#include "platform/math/Rotation.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

#include "platform/math/Angles.h"

namespace Engine {

namespace {

// Below this squared length a quaternion has no usable rotation in it.
constexpr float kTinyQuaternionSquared = 1e-12f;

// Above this |sin| the forward is treated as parallel to up.
constexpr float kParallelSine = 1e-5f;

}  // namespace

glm::quat SafeNormalize(const glm::quat& q) {
    const float lengthSquared = glm::dot(q, q);
    if (!(lengthSquared > kTinyQuaternionSquared)) return kIdentityRotation;
    return q / std::sqrt(lengthSquared);
}

glm::quat Inverse(const glm::quat& q) {
    return glm::conjugate(SafeNormalize(q));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    const glm::vec3 unit = SafeNormalize(axis);
    if (unit == Vector::Zero) return kIdentityRotation;
    return glm::angleAxis(glm::radians(degrees), unit);
}

glm::quat Euler(const glm::vec3& degrees) {
    return AngleAxis(degrees.y, Vector::Up) * AngleAxis(degrees.x, Vector::Right) *
           AngleAxis(degrees.z, Vector::Forward);
}

glm::quat Euler(float x, float y, float z) {
    return Euler(glm::vec3(x, y, z));
}

// The matrix of Ry * Rx * Rz (column vectors, m_rc for row r, column c) has
//   m02 = sy cx,  m12 = -sx,  m22 = cy cx,  m10 = cx sz,  m11 = cx cz,
// and with cx = 0 (gimbal lock) and z = 0: m00 = cy, m20 = -sy.
// The elements are built in double from the quaternion so that angles near the lock keep
// their digits.
glm::vec3 EulerAngles(const glm::quat& rotation) {
    const glm::quat q = SafeNormalize(rotation);
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double pitch = std::atan2(-m12, cosX);
    double yaw = 0.0, roll = 0.0;
    if (cosX > 1e-6) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        yaw = std::atan2(-m20, m00);
    }
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return {WrapAngle360(static_cast<float>(pitch * kToDegrees)),
            WrapAngle360(static_cast<float>(yaw * kToDegrees)),
            WrapAngle360(static_cast<float>(roll * kToDegrees))};
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (a == Vector::Zero || b == Vector::Zero) return kIdentityRotation;
    return SafeNormalize(glm::rotation(a, b));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up, const glm::quat& current) {
    const glm::vec3 f = SafeNormalize(forward);
    if (f == Vector::Zero) return current;
    const glm::vec3 u = SafeNormalize(up);
    const glm::vec3 side = glm::cross(u, f);  // left-handed: cross(up, forward) = right
    const float sine = glm::length(side);
    if (u == Vector::Zero || sine < kParallelSine) {
        // No usable up: keep as much of the current orientation as facing forward allows.
        const glm::quat start = SafeNormalize(current);
        return SafeNormalize(FromToRotation(start * Vector::Forward, f) * start);
    }
    const glm::vec3 right = side / sine;
    const glm::vec3 trueUp = glm::cross(f, right);
    return SafeNormalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

// The angle of the relative rotation a^-1 * b from its vector part and scalar part: atan2 keeps
// small angles exact where acos of the dot product would round them to zero.
float Angle(const glm::quat& a, const glm::quat& b) {
    const glm::quat d = glm::conjugate(SafeNormalize(a)) * SafeNormalize(b);
    const float half = std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::abs(d.w));
    return glm::degrees(2.0f * half);
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    return SafeNormalize(glm::slerp(SafeNormalize(a), SafeNormalize(b), t));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    const glm::quat from = SafeNormalize(a);
    glm::quat to = SafeNormalize(b);
    if (glm::dot(from, to) < 0.0f) to = -to;
    const float s = Clamp01(t);
    return SafeNormalize(from * (1.0f - s) + to * s);
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || angle <= maxDegrees) {
        // Land on `to` bit for bit so that callers can compare against it to know they arrived.
        return std::abs(glm::dot(to, to) - 1.0f) < 1e-4f ? to : SafeNormalize(to);
    }
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

}  // namespace Engine
