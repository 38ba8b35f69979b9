#pragma once
/// Analytic two-bone IK on transforms: turns a limb's upper and lower bones so that its end bone
/// (foot or hand) reaches a point, the middle joint (knee or elbow) bending in the plane the limb
/// already bends in, or towards `bendHint` when the limb is straight. A point out of reach
/// stretches the limb straight towards it; one too close folds it as far as the bone lengths
/// allow. Only rotations change; the end bone's world rotation is kept.

#include <glm/vec3.hpp>

namespace Engine {

class Transform;

void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const glm::vec3& target,
                    const glm::vec3& bendHint);

/// Turns `bone` so that its forward (+Z) turns towards `target` by `weight` (0..1).
void SolveLookAt(Transform& bone, const glm::vec3& target, float weight);

}  // namespace Engine
