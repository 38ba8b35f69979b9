/*
 * Poses bones by turning them in place. The two-bone solver works out where the middle joint must
 * lie for the end to reach the target, then swings the upper bone and after it the lower. The
 * look-at turns a single bone's forward axis towards a point by a weighted share.
 */
#include "platform/animation/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {
// The part of `v` at right angles to the unit vector `axis`.
glm::vec3 Perpendicular(const glm::vec3& v, const glm::vec3& axis) {
    return v - axis * glm::dot(v, axis);
}
}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const glm::vec3& target,
                    const glm::vec3& bendHint) {
    const glm::vec3 a = upper.Position();
    const glm::vec3 b = lower.Position();
    const glm::vec3 c = end.Position();
    const glm::quat endRotation = end.Rotation();
    const float l1 = Distance(a, b);
    const float l2 = Distance(b, c);
    // Both lengths end up as divisors or directions below, so a collapsed limb keeps its pose.
    if (l1 < kTinyLength || l2 < kTinyLength) return;

    const glm::vec3 toTarget = target - a;
    float d = glm::length(toTarget);
    const glm::vec3 dir = d > kTinyLength ? toTarget / d : SafeNormalize(c - a);
    if (dir == Vector::Zero) return;
    // A hair inside the reachable range keeps the law of cosines away from its edges.
    const float margin = 1e-5f * (l1 + l2);
    // With both bones 0.5 long, a target 2 away gives d = 0.99999, an almost straight limb
    // pointing at it.
    d = std::clamp(d, std::fabs(l1 - l2) + margin, l1 + l2 - margin);

    // The bend: where the middle joint lies off the line from root to end, else the hint.
    const glm::vec3 limb = SafeNormalize(c - a);
    glm::vec3 bend = SafeNormalize(Perpendicular(b - a, limb));
    // A middle joint less than 0.1% of l1 off the line gives no dependable direction.
    if (bend == Vector::Zero || glm::length(Perpendicular(b - a, limb)) < 1e-3f * l1) bend = bendHint;
    bend = SafeNormalize(Perpendicular(bend, dir));
    if (bend == Vector::Zero) bend = SafeNormalize(Perpendicular(bendHint, dir));
    // The direction cannot be parallel to both Forward and Up, so one of these last two yields a
    // bend.
    if (bend == Vector::Zero) bend = SafeNormalize(Perpendicular(Vector::Forward, dir));
    if (bend == Vector::Zero) bend = SafeNormalize(Perpendicular(Vector::Up, dir));

    // For l1 = l2 = 0.5 and d = 0.8, cosA is 0.8 and sinA 0.6, putting the knee 0.4 along dir and
    // 0.3 along bend.
    const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    const glm::vec3 knee = a + l1 * (cosA * dir + sinA * bend);
    const glm::vec3 reach = a + dir * d;

    upper.SetRotation(FromToRotation(b - a, knee - a) * upper.Rotation());
    // Read again because turning the upper bone has moved both joints.
    const glm::vec3 bNow = lower.Position();
    const glm::vec3 cNow = end.Position();
    lower.SetRotation(FromToRotation(cNow - bNow, reach - bNow) * lower.Rotation());
    // Undoes the turn the end picked up from the bones above it.
    end.SetRotation(endRotation);
}

void SolveLookAt(Transform& bone, const glm::vec3& target, float weight) {
    const float w = std::clamp(weight, 0.0f, 1.0f);
    if (w <= 0.0f) return;
    const glm::vec3 toTarget = target - bone.Position();
    const glm::quat turn = FromToRotation(bone.Forward(), toTarget);
    bone.SetRotation(Slerp(kIdentityRotation, turn, w) * bone.Rotation());
}

}  // namespace Engine
