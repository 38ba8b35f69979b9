#pragma once
/// A rigid body: the colliders (not triggers) on its object and on its descendants, down to any
/// descendant with a Rigidbody of its own, become one body that the simulation moves (dynamic) or
/// that follows the transform and pushes others (kinematic). Mass and inertia come from all of
/// them; the centre of mass stays at the object's position. Volumes in the same subtree ride
/// along. A dynamic body writes its pose back to the transform after each physics step; setting
/// the transform moves (teleports) it. Without a collider the body still moves but touches nothing.
///
/// Units: kg, world units, seconds, degrees only where named. Settings are public fields, noticed
/// before each physics step; velocities and forces go straight to the body.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace Engine {

enum class ForceMode : uint8_t {
    Force,           ///< newtons, applied over the next physics step (mass counts)
    Acceleration,    ///< world units per second², over the next step (mass ignored)
    Impulse,         ///< newton seconds, at once (mass counts)
    VelocityChange,  ///< world units per second, at once (mass ignored)
};

/// Axes a body may not move along or turn about (bit flags, combine with |).
namespace RigidbodyConstraints {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kFreezePositionX = 1u << 1;
inline constexpr uint32_t kFreezePositionY = 1u << 2;
inline constexpr uint32_t kFreezePositionZ = 1u << 3;
inline constexpr uint32_t kFreezeRotationX = 1u << 4;
inline constexpr uint32_t kFreezeRotationY = 1u << 5;
inline constexpr uint32_t kFreezeRotationZ = 1u << 6;
inline constexpr uint32_t kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
inline constexpr uint32_t kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
inline constexpr uint32_t kFreezeAll = kFreezePosition | kFreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass = 1.0f;          ///< kg, > 0 (smaller values count as 1e-7)
    float drag = 0.0f;          ///< per second: each step scales velocity by 1 - drag × dt (>= 0)
    float angularDrag = 0.05f;  ///< per second, the same for angular velocity
    bool useGravity = true;
    /// Moved by its transform or MovePosition/MoveRotation, not by forces; pushes dynamic bodies.
    bool isKinematic = false;
    uint32_t constraints = RigidbodyConstraints::kNone;

    /// World units per second.
    glm::vec3 GetVelocity() const;
    void SetVelocity(const glm::vec3& velocity);
    /// Radians per second about each world axis.
    glm::vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& angularVelocity);
    /// Velocity of the body at a world point (linear plus the turn about its centre).
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    /// Newton metres (Force), about world axes.
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    /// A force applied at a world point, which also turns the body.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// Pushes the body away from an explosion at `center`, through its centre of mass (no turn).
    /// The push points from `center`, lowered by `upwardsModifier` world units, to the body's
    /// position (straight up when they meet); its size falls linearly from `force` at the centre
    /// to 0 at `radius`. A body farther than `radius` is not pushed; a radius of 0 or less pushes
    /// with the full force at any distance.
    void AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    /// Kinematic: the body travels to this pose during the next physics step (and pushes what is
    /// in the way). Dynamic: it is placed there before the next step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);
    /// The body's pose in the simulation (the transform's when it is not in the world).
    glm::vec3 GetPosition() const;
    glm::quat GetRotation() const;

    /// Bodies at rest fall asleep and stop being simulated until something touches or moves them.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    /// The simulation body with the current settings applied (opaque here).
    void* CurrentBody();
    void* slot_ = nullptr;  ///< the physics world's record of this body, while registered
    // Kept while the body is not in the world and applied when it enters.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
};

}  // namespace Engine
