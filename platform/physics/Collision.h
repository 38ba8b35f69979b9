#pragma once
/// What OnCollisionEnter/Stay/Exit receive: the other side of the contact and its contact points.
/// Each receiver gets its own view: `collider` is always the other one, normals point from the
/// other collider towards the receiver's. Valid only during the callback.

#include <vector>

#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};   ///< world position, midway between the two surfaces
    glm::vec3 normal{0.0f};  ///< unit, from the other collider towards this one
    float separation = 0.0f; ///< negative when the shapes overlap, in world units
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;    ///< the other collider
    Rigidbody* rigidbody = nullptr;  ///< the other collider's rigid body, or null
    /// Velocity of the other side minus this side's, taken before the step that found the
    /// contact (world units per second). Zero on exit.
    glm::vec3 relativeVelocity{0.0f};
    /// Empty on exit.
    std::vector<ContactPoint> contacts;

    SceneObject* GetSceneObject() const;
    Transform* GetTransform() const;
    size_t ContactCount() const { return contacts.size(); }
};

}  // namespace Engine
