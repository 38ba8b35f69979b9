#pragma once
/// Names a direction an action uses, as a unit vector from the invoker: towards the player, the
/// camera, a transform (plus an offset), a fixed point or a variable's point, or the invoker's
/// own forward axis. Undefined directions (a missing reference, a zero-length difference) give
/// the zero vector. Without an invoker the origin is the world origin and CurrentDirection is
/// undefined.

#include <glm/vec3.hpp>
#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

namespace Storyloom::Core {

class TargetDirection {
public:
    enum class Target {
        Player = 0,
        Camera = 1,
        CurrentDirection = 2,
        Transform = 3,
        Point = 4,
        LocalVariable = 5,
        GlobalVariable = 6,
        ListVariable = 7
    };

    TargetDirection() = default;
    explicit TargetDirection(Target kind) : target(kind) {}

    /// A unit vector, or zero when undefined.
    glm::vec3 GetDirection(Engine::SceneObject* invoker, Engine::Space offsetSpace = Engine::Space::World) const;
    /// "Player", "Camera", "Current Direction", the transform's object name or "(none)", the
    /// point, the variable's label, or "(unknown)".
    std::string ToString() const;

    Target target = Target::CurrentDirection;
    glm::vec3 offset{0.0f};
    /// The object whose transform is used by the Transform kind.
    Engine::Ref<Engine::SceneObject> targetTransform;
    glm::vec3 targetPoint{0.0f};
    Variables::HelperLocalVariable local;
    Variables::HelperGlobalVariable global;
    Variables::HelperGetListVariable list;
};

}  // namespace Storyloom::Core
