#pragma once
/// A final rotation a movement command may ask for: a character walking to a point turns into it
/// during its last metre and stands in it on arrival. Without `hasRotation` the character keeps
/// the facing it arrives with.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Storyloom::Characters {

struct TargetRotation {
    bool hasRotation = false;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    TargetRotation() = default;
    /// `rotation` looks along `direction` when `hasRotation` and the direction is not zero, else it
    /// is the identity.
    TargetRotation(bool hasRotation, const glm::vec3& direction);
};

}  // namespace Storyloom::Characters
