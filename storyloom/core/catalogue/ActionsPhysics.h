#pragma once
/// Physics from action lists: push a rigid body (`ActionPhysics`), change its mass, gravity use
/// and kind (`ActionRigidbody`), blow up an explosion (`ActionExplosion`), set the world's
/// gravity (`ActionGravity`) and store what the pointer points at (`ActionStoreRaycastMouse`).
/// Without the object or its rigid body they do nothing and finish.

#include <glm/vec3.hpp>

#include "platform/physics/Rigidbody.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Core {

/// Adds `force` to the object's rigid body; in self space the vector is in the body's own axes.
class ActionPhysics : public IAction {
public:
    glm::vec3 force{0.0f};
    TargetSceneObject target;
    Engine::ForceMode forceMode = Engine::ForceMode::Impulse;
    Engine::Space spaceMode = Engine::Space::Self;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Sets, in this order, the mass, the gravity use and the kinematic flag of the object's rigid
/// body, each only when its change flag is on.
class ActionRigidbody : public IAction {
public:
    TargetSceneObject target;
    bool changeMass = false;
    Variables::NumberProperty mass{1.0f};  ///< kg
    bool changeUseGravity = false;
    Variables::BoolProperty useGravity{true};
    bool changeIsKinematic = false;
    Variables::BoolProperty isKinematic{true};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Pushes every rigid body with a solid collider in the sphere away from its centre, once per
/// body, as an impulse that falls from `force` at the centre to 0 at `radius`.
class ActionExplosion : public IAction {
public:
    /// True: the centre is this action's own object; false: `position` for the invoker.
    bool useActionPosition = true;
    TargetPosition position{TargetPosition::Target::Invoker};
    Variables::NumberProperty radius{5.0f};  ///< world units
    Variables::NumberProperty force{10.0f};  ///< newton seconds at the centre

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Sets the gravity of the physics world.
class ActionGravity : public IAction {
public:
    Variables::Vector3Property gravity{glm::vec3(0.0f, -9.81f, 0.0f)};  ///< world units per second²

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Casts a ray from the camera hook's camera through the pointer; on a hit stores the point and
/// the hit collider's object, on a miss stores nothing.
class ActionStoreRaycastMouse : public IAction {
public:
    Variables::VariableProperty storePoint;
    Variables::VariableProperty storeSceneObject;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
