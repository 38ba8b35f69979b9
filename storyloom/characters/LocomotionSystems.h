#pragma once
/// The five locomotion systems (see ILocomotionSystem.h). Each is made by
/// `CharacterLocomotion::ChangeLocomotionSystem` when a command of its kind arrives.

#include <functional>
#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "storyloom/characters/ILocomotionSystem.h"

namespace Storyloom::Characters {

/// Steers along a world direction; its length (clamped to 1) scales the speed.
class LocomotionSystemDirectional : public ILocomotionSystem {
public:
    glm::vec3 desiredDirection{0.0f};

    LOCOMOTION_SYSTEM Update() override;
    void OnDiscard() override {}
    /// The rotation argument is not used.
    void SetDirection(const glm::vec3& direction, const TargetRotation* rotation = nullptr);
};

/// Moves along a direction (not flattened, not clamped) while turning by `rotationY` (-1..1).
class LocomotionSystemTank : public ILocomotionSystem {
public:
    glm::vec3 desiredDirection{0.0f};
    float rotationY = 0.0f;

    LOCOMOTION_SYSTEM Update() override;
    void OnDiscard() override {}
    void SetDirection(const glm::vec3& direction, float rotationY);
};

/// Turns in place towards a direction; only gravity moves the capsule.
class LocomotionSystemRotation : public ILocomotionSystem {
public:
    glm::vec3 desiredDirection{0.0f};

    LOCOMOTION_SYSTEM Update() override;
    void OnDiscard() override {}
    void SetDirection(const glm::vec3& direction, const TargetRotation* rotation = nullptr);
};

/// Walks to a point, over the navigation mesh when allowed and a path exists, else in a straight
/// line; turns into the requested final rotation during the last metre and runs the arrival
/// callback once.
class LocomotionSystemTarget : public ILocomotionSystem {
public:
    bool move = false;
    bool usingNavigation = false;
    Engine::NavMeshPath path;
    glm::vec3 targetPosition{0.0f};
    TargetRotation targetRotation;
    float stopThreshold = STOP_THRESHOLD;  ///< metres, at least 0.05
    std::function<void()> onFinishCallback;
    Engine::RaycastHit hitBuffer;

    LOCOMOTION_SYSTEM Update() override;
    void OnDiscard() override {}
    void SetTarget(const glm::vec3& position, const TargetRotation* rotation, float stopThreshold,
                   std::function<void()> callback);
    /// One ray cast against `layerMask`; a miss changes nothing.
    void SetTarget(const Engine::Ray& ray, uint32_t layerMask, const TargetRotation* rotation,
                   float stopThreshold, std::function<void()> callback);
    void Stop(const TargetRotation* rotation, std::function<void()> callback);

private:
    void Stopping();
    void Slowing(float distance);
    void Moving();
};

/// Starts following once the target is farther than `maxRadius` and stops within `minRadius`.
class LocomotionSystemFollow : public ILocomotionSystem {
public:
    bool isFollowing = false;
    bool usingNavigation = false;
    Engine::Ref<Engine::SceneObject> targetTransform;
    float minRadius = 0.0f;  ///< metres
    float maxRadius = 0.0f;  ///< metres

    LOCOMOTION_SYSTEM Update() override;
    void OnDiscard() override {}
    void SetFollow(Engine::Transform* target, float minRadius, float maxRadius);
};

/// Target and follow systems: the animation constraints applied to the agent.
void UpdateNavigationAnimationConstraints(CharacterLocomotion& locomotion);

}  // namespace Storyloom::Characters
