#pragma once
/// Base of every collider component: a shape bound to its scene object that follows the object's
/// transform (position, rotation and lossy scale). A collider is in the physics world while it is
/// enabled and its object active; disabling, deactivating or destroying takes it out (volumes it
/// was in get their exit callback at the next fixed step).
///
/// A collider on an object with a Rigidbody, or below one (down to an object with a Rigidbody of
/// its own), is part of that body: its shape sits in the body at its object's pose relative to the
/// body's object, and follows that pose when it changes. Otherwise it is static (or moved by its
/// transform). With `isTrigger` it is a volume: it raises OnTriggerEnter/Stay/Exit
/// instead of colliding, and only against pairs where at least one side has a rigid body
/// (kinematic counts) or a character mover.
///
/// Settings are public fields; the physics world notices changes at its next sync (before each
/// physics step and before the first query of each frame phase).

#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace Engine {

class MeshCollider;
class PhysicsWorld;
class Rigidbody;

/// What a collider looks like, in the collider's own (unscaled) space. Compared to notice changes.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 size{1.0f};   ///< box: full extents
    float radius = 0.5f;    ///< sphere, capsule
    float height = 2.0f;    ///< capsule: end to end, including both caps
    int direction = 1;      ///< capsule: axis 0 = X, 1 = Y, 2 = Z
    const MeshCollider* mesh = nullptr;
    uint32_t meshVersion = 0;
    bool convex = false;    ///< mesh: use the convex hull of the vertices

    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    /// A volume that reports overlaps instead of colliding.
    bool isTrigger = false;
    /// Offset of the shape in the object's local space (scaled with it).
    glm::vec3 center{0.0f};

    virtual ColliderShape Shape() const = 0;

    /// The rigid body this collider is part of (on its object or the nearest above it), or null.
    Rigidbody* GetAttachedRigidbody() const;
    /// True while it takes part in the physics world.
    bool IsInPhysicsWorld() const { return slot_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    void* slot_ = nullptr;  ///< the physics world's record of this collider, while registered
};

}  // namespace Engine
