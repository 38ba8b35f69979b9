#pragma once
/// Joints between the Rigidbody on this object and `connectedBody` (or a fixed point in the world
/// when that is null). The joint is made when both bodies are in the physics world and keeps the
/// relative pose they have at that moment as its rest pose. Anchor and axes are in this object's
/// local space. Angles in degrees.

#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Engine {

class Rigidbody;

class Joint : public Component {
public:
    ~Joint() override;

    /// The other body, or null for the world.
    Ref<Rigidbody> connectedBody;
    /// Pivot in this object's local space.
    glm::vec3 anchor{0.0f};
    /// Main axis in local space: the hinge axis, or the twist axis of a character joint.
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    /// Let the two joined bodies collide with each other.
    bool enableCollision = false;

    /// True while the joint acts in the simulation.
    bool IsActive() const { return slot_ != nullptr && built_; }

    void OnEnable() override;
    void OnDisable() override;

    enum class Kind : uint8_t { Fixed, Hinge, Character };
    virtual Kind GetKind() const = 0;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    void* slot_ = nullptr;
    bool built_ = false;
};

/// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
public:
    Kind GetKind() const override { return Kind::Fixed; }
};

/// Turns about `axis` only, optionally within [minAngle, maxAngle] degrees of the rest pose.
class HingeJoint : public Joint {
public:
    bool useLimits = false;
    float minAngle = -45.0f;  ///< degrees, >= -180
    float maxAngle = 45.0f;   ///< degrees, <= 180

    Kind GetKind() const override { return Kind::Hinge; }
};

/// A ball joint with limits, for limbs: twist about `axis` within [lowTwistLimit, highTwistLimit],
/// swing about `swingAxis` within ±swing1Limit and about the third axis within ±swing2Limit.
class CharacterJoint : public Joint {
public:
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwistLimit = -20.0f;  ///< degrees, -180..0
    float highTwistLimit = 70.0f;  ///< degrees, 0..180
    float swing1Limit = 40.0f;     ///< degrees, 0..180
    float swing2Limit = 40.0f;     ///< degrees, 0..180

    Kind GetKind() const override { return Kind::Character; }
};

}  // namespace Engine
