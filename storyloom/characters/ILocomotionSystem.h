#pragma once
/// A locomotion system turns one kind of movement request into one frame of motion of the
/// character's capsule mover (or navigation agent). `CharacterLocomotion` owns exactly one and
/// replaces it when a command of another kind arrives. The base carries what every kind shares:
/// dash and root-movement state, facing, speed, sliding down steep slopes and the animation
/// constraints.
///
/// Systems: LocomotionSystemDirectional (steer in a world direction), LocomotionSystemTank (move
/// along a direction while turning by an input), LocomotionSystemRotation (turn in place),
/// LocomotionSystemTarget (walk to a point, optionally over the navigation mesh, with an arrival
/// callback) and LocomotionSystemFollow (stay within a ring around a moving transform).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <typeinfo>

#include "platform/animation/AnimationClip.h"
#include "storyloom/characters/CharacterLocomotion.h"
#include "storyloom/characters/TargetRotation.h"
#include "storyloom/core/targets/TargetPosition.h"

namespace Storyloom::Characters {

/// Where a character looks while it moves, and the target the `Target` mode looks at.
struct DirectionData {
    CharacterLocomotion::FACE_DIRECTION direction = CharacterLocomotion::FACE_DIRECTION::MovementDirection;
    Core::TargetPosition target;

    DirectionData() = default;
    DirectionData(CharacterLocomotion::FACE_DIRECTION direction, const Core::TargetPosition& target)
        : direction(direction), target(target) {}
};

class ILocomotionSystem {
public:
    using LOCOMOTION_SYSTEM = CharacterLocomotion::LOCOMOTION_SYSTEM;
    using FACE_DIRECTION = CharacterLocomotion::FACE_DIRECTION;
    using TargetRotation = Characters::TargetRotation;
    using DirectionData = Characters::DirectionData;

    /// Flattens vectors onto the ground plane.
    static constexpr glm::vec3 HORIZONTAL_PLANE{1.0f, 0.0f, 1.0f};
    static constexpr const char* AXIS_MOUSE_X = "Mouse X";
    static constexpr const char* AXIS_MOUSE_Y = "Mouse Y";
    static constexpr float SLOW_THRESHOLD = 1.0f;   ///< metres before arrival where turning in starts
    static constexpr float STOP_THRESHOLD = 0.05f;  ///< metres, and the pointer-delta dead zone
    static constexpr float SLIDING_SMOOTH = 0.35f;  ///< seconds to settle into or out of sliding

    /// `v` on the ground plane (its vertical part dropped).
    static glm::vec3 Flatten(const glm::vec3& v) { return v * HORIZONTAL_PLANE; }

    CharacterLocomotion* characterLocomotion = nullptr;
    glm::vec3 aimDirection{0.0f};       ///< where the character looks (world)
    glm::vec3 movementDirection{0.0f};  ///< unit desired direction of the last turn, else the aim
    float pivotSpeed = 0.0f;            ///< turning signal for the animation layer
    bool isSliding = false;
    glm::vec3 slideDirection{0.0f};  ///< metres per second while sliding
    bool isDashing = false;
    glm::vec3 dashVelocity{0.0f};   ///< metres per second
    float dashStartTime = -100.0f;  ///< game seconds
    float dashDuration = 0.0f;      ///< seconds at full speed
    float dashDrag = 10.0f;
    bool isRootMoving = false;
    Engine::AnimationCurve rootMoveCurveForward, rootMoveCurveSides, rootMoveCurveVertical;
    float rootMoveDeltaForward = 0.0f, rootMoveDeltaSides = 0.0f, rootMoveDeltaVertical = 0.0f;
    float rootMoveStartTime = -100.0f;
    float rootMoveImpulse = 0.0f;   ///< metres
    float rootMoveGravity = 0.0f;   ///< 0..1
    float rootMoveDuration = 0.0f;  ///< seconds
    float slidingValue = 0.0f;      ///< smoothed 0..1
    float slidingSpeed = 0.0f;
    DirectionData cacheDirectionData;

    ILocomotionSystem() = default;
    ILocomotionSystem(const ILocomotionSystem&) = delete;
    ILocomotionSystem& operator=(const ILocomotionSystem&) = delete;
    virtual ~ILocomotionSystem() = default;

    /// One frame; returns the mover it used. The base version advances dash and root movement and
    /// returns CapsuleMover; every system calls it first.
    virtual LOCOMOTION_SYSTEM Update();
    /// Called when the system is replaced.
    virtual void OnDiscard() = 0;
    virtual void UpdateAnimationConstraints(glm::vec3& targetDirection, glm::quat& targetRotation);
    virtual void UpdateSliding();

    void Setup(CharacterLocomotion& owner) { characterLocomotion = &owner; }
    void Dash(const glm::vec3& direction, float impulse, float duration, float drag);
    void RootMovement(float impulse, float duration, float gravityInfluence,
                      const Engine::AnimationCurve& acForward, const Engine::AnimationCurve& acSides,
                      const Engine::AnimationCurve& acVertical);

    /// The face direction in force (the override when set), kept in cacheDirectionData.
    const DirectionData& GetFaceDirection();
    /// The rotation the character should have this frame when it wants to go along
    /// `targetDirection` (zero: no wish), by the face direction in force.
    glm::quat UpdateRotation(const glm::vec3& targetDirection);
    /// Top speed for going along `targetDirection`: sharp turns slow to at least half.
    float CalculateSpeed(const glm::vec3& targetDirection, bool isGrounded = true) const;

    /// The dash's displacement over this frame (metres), and the part of the frame it covers (0: no
    /// dash this frame). The dash's path is integrated exactly, so it is the same at any frame rate.
    glm::vec3 DashMotion() const { return dashMotion_; }
    float DashFraction() const { return dashFraction_; }

protected:
    /// Moves the capsule by this frame's piece of the root movement plus `verticalMovement` ×
    /// gravity influence × frame time.
    void UpdateRootMovement(const glm::vec3& verticalMovement);
    /// The horizontal motion of a dashing frame: the dash's piece, and the walk `walkVelocity`
    /// over the part of the frame after the dash ended.
    glm::vec3 DashFrameMotion(const glm::vec3& walkVelocity) const;
    /// The downward motion that keeps a grounded character on the ground during this frame's dash.
    glm::vec3 GroundedDashDrop() const;
    /// Disables an enabled agent (capsule systems own the character while they run).
    void DisableAgent();
    /// Tells an agent not to drive the position or the up axis.
    void ReleaseAgent();
    /// Moves the capsule by `motion` (world metres); false without an enabled mover.
    bool MoveCapsule(const glm::vec3& motion);
    void SetRotationOfCharacter(const glm::quat& rotation);
    glm::quat CurrentRotation() const;
    glm::vec3 CharacterPosition() const;
    glm::vec3 CharacterForward() const;

private:
    float dashElapsed_ = 0.0f;  ///< seconds since the dash started, advanced by each update
    float dashRate_ = 0.0f;     ///< decay rate per second
    float dashSpeed_ = 0.0f;    ///< full speed, metres per second
    float dashEnd_ = 0.0f;      ///< seconds after the start when the dash ends
    glm::vec3 dashAxis_{0.0f};  ///< unit direction
    glm::vec3 dashMotion_{0.0f};
    float dashFraction_ = 0.0f;
    float rootMoveAppliedT_ = 0.0f;  ///< normalised time of the last applied piece
};

template <class T>
T& CharacterLocomotion::ChangeLocomotionSystem() {
    if (currentLocomotionSystem && typeid(*currentLocomotionSystem) == typeid(T))
        return static_cast<T&>(*currentLocomotionSystem);
    if (currentLocomotionSystem) currentLocomotionSystem->OnDiscard();
    auto next = std::make_unique<T>();
    T& system = *next;
    retiredSystem_ = std::move(currentLocomotionSystem);
    currentLocomotionSystem = std::move(next);
    system.Setup(*this);
    return system;
}

}  // namespace Storyloom::Characters
