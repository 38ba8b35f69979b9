/*
 * Implements the glm vector helpers: lengths, steps, projections, blends and angles. The 2D and 3D
 * overloads of normalising, stepping and clamping share one template each, so they cannot drift
 * apart. Divisions by a length come after a test that rules out zero, and kTinyLength decides
 * where a direction stops counting.
 */
#include "platform/math/Vector.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/math/Angles.h"

namespace Engine {

namespace {

template <typename V>
V SafeNormalizeT(const V& v) {
    const float length = glm::length(v);
    return length < kTinyLength ? V(0.0f) : v / length;
}

template <typename V>
V MoveTowardsT(const V& current, const V& target, float maxDistanceDelta) {
    const V delta = target - current;
    const float distance = glm::length(delta);
    // The zero test comes first because a negative step fails the second comparison even at the
    // target, and the division below would then be 0 / 0. Otherwise a step of 2 from the origin
    // towards (3, 0, 4), 5 away, gives (1.2, 0, 1.6).
    if (distance == 0.0f || distance <= maxDistanceDelta) return target;
    return current + delta / distance * maxDistanceDelta;
}

template <typename V>
V ClampMagnitudeT(const V& v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    const float length = glm::length(v);
    // Past this return the length is greater than a limit of at least 0, so it can be divided by.
    if (length <= maxLength) return v;
    return v / length * maxLength;
}

}  // namespace

glm::vec3 SafeNormalize(const glm::vec3& v) {
    return SafeNormalizeT(v);
}
glm::vec2 SafeNormalize(const glm::vec2& v) {
    return SafeNormalizeT(v);
}

float Distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(b - a);
}
float Distance(const glm::vec2& a, const glm::vec2& b) {
    return glm::length(b - a);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    return MoveTowardsT(current, target, maxDistanceDelta);
}
glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta) {
    return MoveTowardsT(current, target, maxDistanceDelta);
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
    return ClampMagnitudeT(v, maxLength);
}
glm::vec2 ClampMagnitude(const glm::vec2& v, float maxLength) {
    return ClampMagnitudeT(v, maxLength);
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
    const float lengthSquared = glm::dot(onNormal, onNormal);
    // The limit is squared because lengthSquared is, which spares a square root. Dividing by the
    // squared length below also makes up for an onNormal that is not a unit vector.
    if (lengthSquared < kTinyLength * kTinyLength) return Vector::Zero;
    return onNormal * (glm::dot(v, onNormal) / lengthSquared);
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
    const float lengthSquared = glm::dot(planeNormal, planeNormal);
    if (lengthSquared < kTinyLength * kTinyLength) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / lengthSquared);
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}
glm::vec2 LerpUnclamped(const glm::vec2& a, const glm::vec2& b, float t) {
    return a + (b - a) * t;
}

// atan2 of |cross| and dot keeps small and near-180 angles accurate, where acos of the cosine
// loses most of its digits in single precision.
float Angle(const glm::vec3& from, const glm::vec3& to) {
    if (glm::length(from) < kTinyLength || glm::length(to) < kTinyLength) return 0.0f;
    const float radians = std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to));
    return glm::degrees(radians);
}

float Angle(const glm::vec2& from, const glm::vec2& to) {
    if (glm::length(from) < kTinyLength || glm::length(to) < kTinyLength) return 0.0f;
    // The z component of the 3D cross product; its sign tells the direction of the turn, and the
    // abs below drops it to keep the angle unsigned.
    const float cross = from.x * to.y - from.y * to.x;
    return glm::degrees(std::atan2(std::abs(cross), glm::dot(from, to)));
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    // Only the sign of the dot product below is used, so axis may have any length. Opposite
    // directions have a zero cross product, which is not below 0, and so give +180.
    const float angle = Angle(from, to);
    // With X right, Y up and Z forward, cross(forward, right) = up: a clockwise turn seen from the
    // axis tip gives a cross product along the axis.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

}  // namespace Engine
