#pragma once
/// Names a point (and a rotation) an action uses: the player's or camera's position, the
/// invoker's, a transform's, a fixed point, or a variable holding a point or an object. An
/// `offset` is added for the player, camera, invoker and transform kinds.
///
/// Offset space: World adds `offset` as it is; Self rotates it by the reference object first
/// (the invoker kind always adds it in world axes). Missing references give the zero point.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

namespace Storyloom::Core {

class TargetPosition {
public:
    enum class Target {
        Player = 0,
        Camera = 1,
        Invoker = 2,
        Transform = 3,
        Position = 4,
        LocalVariable = 5,
        GlobalVariable = 6,
        ListVariable = 7
    };

    TargetPosition() = default;
    explicit TargetPosition(Target kind) : target(kind) {}

    /// The point, in world space. Without an invoker the Invoker kind gives the zero point.
    glm::vec3 GetPosition(Engine::SceneObject* invoker, Engine::Space offsetSpace = Engine::Space::World) const;
    /// The player's, the transform's or a variable-held object's rotation; otherwise the
    /// invoker's (identity without an invoker).
    glm::quat GetRotation(Engine::SceneObject* invoker) const;
    /// "Player", "Invoker", the transform's object name or "(none)", the point, the variable's
    /// label ("local[name]", "global[name]", "list[First]"), or "(unknown)" (also for Camera).
    std::string ToString() const;

    Target target = Target::Position;
    glm::vec3 offset{0.0f};
    /// The object whose transform is used by the Transform kind.
    Engine::Ref<Engine::SceneObject> targetTransform;
    glm::vec3 targetPosition{0.0f};
    Variables::HelperLocalVariable local;
    Variables::HelperGlobalVariable global;
    Variables::HelperGetListVariable list;

private:
    Engine::Value VariableValue(Engine::SceneObject* invoker) const;
};

/// The point of a variable's value: a 3-vector as it is, a scene object's position, else zero.
glm::vec3 PointOf(const Engine::Value& value);

}  // namespace Storyloom::Core
