/*
 * Holds what the locomotion systems share: a timed dash, a curve-driven root movement, facing,
 * speed, slope sliding and the writes to capsule, transform and agent. Dash and RootMovement
 * record a request; the base Update then advances the dash and leaves this frame's share in
 * dashMotion_ and dashFraction_. Derived systems read that share through DashFrameMotion and
 * GroundedDashDrop, so the base Update has to run first in a frame. UpdateRotation and
 * CalculateSpeed return values for the caller to apply through SetRotationOfCharacter and
 * MoveCapsule.
 */
#include "storyloom/characters/ILocomotionSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input/Input.h"
#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/math/Smoothing.h"
#include "platform/math/Vector.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/core/hooks/IHook.h"

namespace Storyloom::Characters {

namespace {

bool IsZero(const glm::vec3& v) {
    return glm::length(v) <= Engine::kTinyLength;
}

// The dash's decay rate per second whose per-frame factor at 60 frames per second is
// 1 / (1 + drag / 60): the dash of a 60 Hz game, independent of the frame rate.
float DashRate(float drag) {
    // Setting exp(-rate / 60) equal to 1 / (1 + drag / 60) gives this logarithm: drag 10 becomes a
    // rate of about 9.25, and a 60th of a second keeps 0.857 of the speed. A drag of zero or below
    // gives rate 0, and Dash then gets a speed of 0.
    return drag > 0.0f ? 60.0f * std::log1p(drag / 60.0f) : 0.0f;
}

Engine::Camera* CameraOfHook() {
    if (auto* hook = Core::HookCamera::Instance()) return hook->Get<Engine::Camera>();
    return nullptr;
}

}  // namespace

ILocomotionSystem::LOCOMOTION_SYSTEM ILocomotionSystem::Update() {
    const float dt = characterLocomotion->DeltaTime();
    // Root movement ends once its last piece (t = 1) has been applied.
    if (isRootMoving && rootMoveAppliedT_ >= 1.0f) isRootMoving = false;

    dashMotion_ = glm::vec3(0.0f);
    dashFraction_ = 0.0f;
    const bool wasDashing = isDashing;
    if (isDashing) {
        // The dash's speed over time: full for its duration, then an exponential decay until it is
        // no faster than running. This frame moves the exact integral of it over the frame.
        const float a = dashElapsed_;
        // The frame is cut at dashEnd_: with 0.35 s elapsed, an end at 0.366 s and a frame of 0.02
        // s, the dash moves for 0.016 s and dashFraction_ becomes 0.8.
        const float b = std::min(dashElapsed_ + dt, dashEnd_);
        if (dt <= 0.0f || a >= dashEnd_) {
            isDashing = false;
            dashVelocity = glm::vec3(0.0f);
        } else {
            // Distance from the start of the dash to second s: full speed up to dashDuration, then
            // the integral of the decay. At 18.5 m/s for 0.2 s with rate 9.25, s = 0.3 gives 3.7 +
            // 2 * (1 - exp(-0.925)), about 4.9 m.
            auto distanceUntil = [&](float s) {
                const float full = std::min(s, dashDuration);
                float d = dashSpeed_ * full;
                if (s > dashDuration && dashRate_ > 0.0f)
                    d += dashSpeed_ / dashRate_ * (1.0f - std::exp(-dashRate_ * (s - dashDuration)));
                return d;
            };
            dashMotion_ = dashAxis_ * (distanceUntil(b) - distanceUntil(a));
            dashFraction_ = (b - a) / dt;
            dashElapsed_ += dt;
            const float after = std::max(0.0f, dashElapsed_ - dashDuration);
            dashVelocity = dashAxis_ * (dashSpeed_ * std::exp(-dashRate_ * after));
            if (dashElapsed_ >= dashEnd_) {
                isDashing = false;
                dashVelocity = glm::vec3(0.0f);
            }
        }
    }
    if (wasDashing && !isDashing) {
        Engine::Trace& trace = characterLocomotion->character->GetWorld().GetTrace();
        if (trace.Enabled()) trace.Emit("character.dash.end", characterLocomotion->character);
    }
    return LOCOMOTION_SYSTEM::CapsuleMover;
}

// Starts a dash or replaces a running one, with its clock back at 0. Speed is impulse times decay
// rate, so the decaying tail alone would cover |impulse| metres if it were never cut off: impulse
// 2 with drag 10 gives about 18.5 m/s. A negative impulse flips the axis.
void ILocomotionSystem::Dash(const glm::vec3& direction, float impulse, float duration, float drag) {
    isDashing = true;
    dashStartTime = characterLocomotion->Now();
    dashDuration = std::max(0.0f, duration);
    dashDrag = drag;
    dashAxis_ = Engine::SafeNormalize(direction);
    dashRate_ = DashRate(drag);
    dashSpeed_ = std::fabs(impulse) * dashRate_;
    if (impulse < 0.0f) dashAxis_ = -dashAxis_;
    dashVelocity = dashAxis_ * dashSpeed_;
    dashElapsed_ = 0.0f;
    // The dash ends when it is no faster than running (or at once when it never was).
    const float endSpeed = std::max(characterLocomotion->runSpeed, Engine::kTinyLength);
    // Drag 0 takes this branch because its speed is 0, which keeps a zero dashRate_ out of the
    // division below. A zero direction ends here too.
    if (dashSpeed_ <= endSpeed || IsZero(dashAxis_)) {
        dashEnd_ = 0.0f;
    } else {
        // Solves dashSpeed_ * exp(-rate * x) = endSpeed for x: from 18.5 m/s down to a run speed
        // of 4 at rate 9.25 takes ln(4.625) / 9.25, about 0.166 s after the full-speed part.
        dashEnd_ = dashDuration + std::log(dashSpeed_ / endSpeed) / dashRate_;
    }
}

// Only stores the request; the motion happens in UpdateRootMovement while isRootMoving is set. The
// curves give running totals along each axis, not speeds, so the three deltas start at 0 and hold
// what has been applied so far.
void ILocomotionSystem::RootMovement(float impulse, float duration, float gravityInfluence,
                                     const Engine::AnimationCurve& acForward,
                                     const Engine::AnimationCurve& acSides,
                                     const Engine::AnimationCurve& acVertical) {
    isRootMoving = true;
    rootMoveImpulse = impulse;
    rootMoveStartTime = characterLocomotion->Now();
    rootMoveGravity = gravityInfluence;
    rootMoveDuration = duration;
    rootMoveCurveForward = acForward;
    rootMoveCurveSides = acSides;
    rootMoveCurveVertical = acVertical;
    rootMoveDeltaForward = 0.0f;
    rootMoveDeltaSides = 0.0f;
    rootMoveDeltaVertical = 0.0f;
    rootMoveAppliedT_ = 0.0f;
}

// The returned reference is to a cache that the next call overwrites. The cast carries the number
// across, so the override modes must have the same values as the face directions they stand for.
const DirectionData& ILocomotionSystem::GetFaceDirection() {
    const CharacterLocomotion& l = *characterLocomotion;
    if (l.overrideFaceDirection == CharacterLocomotion::OVERRIDE_FACE_DIRECTION::None) {
        cacheDirectionData.direction = l.faceDirection;
        cacheDirectionData.target = l.faceDirectionTarget;
    } else {
        cacheDirectionData.direction = static_cast<FACE_DIRECTION>(l.overrideFaceDirection);
        cacheDirectionData.target = l.overrideFaceDirectionTarget;
    }
    return cacheDirectionData;
}

// Turns from the current rotation by at most angularSpeed times the frame time: 360 degrees per
// second over 0.02 s allows 7.2 degrees. The aim starts as the character's forward and changes
// once a mode finds something to look at. Directions are flattened before the turn, so looking up
// or down does not tilt the character.
glm::quat ILocomotionSystem::UpdateRotation(const glm::vec3& targetDirection) {
    Engine::Transform* transform = characterLocomotion->GetTransform();
    if (!transform) return Engine::kIdentityRotation;
    const glm::quat current = transform->Rotation();
    aimDirection = transform->Forward();
    movementDirection = IsZero(targetDirection) ? aimDirection : glm::normalize(targetDirection);
    const float maxDegrees = characterLocomotion->angularSpeed * characterLocomotion->DeltaTime();
    const glm::vec3 position = transform->Position();
    auto turnTowards = [&](const glm::vec3& direction) {
        const glm::vec3 flat = Flatten(direction);
        if (IsZero(flat)) return current;
        return Engine::RotateTowards(current, Engine::LookRotation(flat, Engine::Vector::Up, current),
                                     maxDegrees);
    };

    const DirectionData& face = GetFaceDirection();
    switch (face.direction) {
        case FACE_DIRECTION::MovementDirection: {
            if (IsZero(Flatten(targetDirection))) return current;
            const glm::quat look = Engine::LookRotation(Flatten(targetDirection), Engine::Vector::Up, current);
            aimDirection = look * Engine::Vector::Forward;
            return Engine::RotateTowards(current, look, maxDegrees);
        }
        case FACE_DIRECTION::CameraDirection: {
            Engine::Camera* camera = CameraOfHook();
            if (!camera || !camera->GetSceneObject()) return current;
            aimDirection = camera->GetTransform().Forward();
            return turnTowards(aimDirection);
        }
        case FACE_DIRECTION::Target: {
            const glm::vec3 p = face.target.GetPosition(characterLocomotion->character->GetSceneObject());
            aimDirection = p - position;
            return turnTowards(aimDirection);
        }
        case FACE_DIRECTION::GroundPlaneCursor: {
            Engine::World& world = characterLocomotion->character->GetWorld();
            Engine::Camera* camera = CameraOfHook();
            if (!camera) camera = Engine::Camera::main(world);
            if (!camera) return current;
            const Engine::Ray ray = camera->ScreenPointToRay(Engine::Input::Of(world).mousePosition());
            const Engine::Plane plane(Engine::Vector::Up, position);
            float enter = 0.0f;
            if (!plane.Raycast(ray, enter)) return current;
            const glm::vec3 q = Engine::MoveTowards(position, ray.GetPoint(enter), 1.0f);
            const glm::vec3 flat = Flatten(q - position);
            if (IsZero(flat)) return current;
            const glm::quat look = Engine::LookRotation(flat, Engine::Vector::Up, current);
            aimDirection = look * Engine::Vector::Forward;
            return Engine::RotateTowards(current, look, maxDegrees);
        }
        case FACE_DIRECTION::GroundPlaneCursorDelta: {
            Engine::World& world = characterLocomotion->character->GetWorld();
            Engine::Input& input = Engine::Input::Of(world);
            glm::vec3 v(input.GetAxisRaw(AXIS_MOUSE_X), 0.0f, input.GetAxisRaw(AXIS_MOUSE_Y));
            // The dead zone compares the squared length, so the pointer has to move by more than
            // about 0.22 axis units in one frame.
            if (glm::dot(v, v) <= STOP_THRESHOLD) return current;
            // Turned by the camera; without one the pointer has no ground direction.
            Engine::Camera* camera = CameraOfHook();
            if (!camera) camera = Engine::Camera::main(world);
            if (!camera || !camera->GetSceneObject()) return current;
            v = Engine::SafeNormalize(Flatten(camera->GetTransform().TransformDirection(v)));
            if (IsZero(v)) return current;
            const glm::quat look = Engine::LookRotation(v, Engine::Vector::Up, current);
            aimDirection = look * Engine::Vector::Forward;
            return Engine::RotateTowards(current, look, maxDegrees);
        }
    }
    return current;
}

// Half of runSpeed without canRun. When the character faces where it moves, the angle still to
// turn lowers it further: at 4 m/s, 45 degrees gives 4 * 0.75 = 3 m/s, and 90 degrees or more
// gives 2. The angle is measured from the current rotation, so call this before writing the new
// one.
float ILocomotionSystem::CalculateSpeed(const glm::vec3& targetDirection, bool) const {
    const CharacterLocomotion& l = *characterLocomotion;
    float speed = l.canRun ? l.runSpeed : l.runSpeed * 0.5f;
    const Engine::Transform* transform = l.GetTransform();
    if (transform && l.EffectiveFaceDirection() == FACE_DIRECTION::MovementDirection &&
        !IsZero(Flatten(targetDirection))) {
        const glm::quat current = transform->Rotation();
        const float angle =
            Engine::Angle(current, Engine::LookRotation(Flatten(targetDirection), Engine::Vector::Up, current));
        speed *= std::clamp(1.0f - angle / 180.0f, 0.5f, 1.0f);
    }
    return speed;
}

// Overrules the wish through both reference arguments. KEEP_MOVEMENT fills a missing direction
// with the character's forward; KEEP_POSITION puts the current rotation back, so this has to run
// after UpdateRotation to hold the turn as well.
void ILocomotionSystem::UpdateAnimationConstraints(glm::vec3& targetDirection, glm::quat& targetRotation) {
    Engine::Transform* transform = characterLocomotion->GetTransform();
    if (!transform) return;
    switch (characterLocomotion->animatorConstraint) {
        case CharacterLocomotion::ANIM_CONSTRAINT::KEEP_MOVEMENT:
            if (IsZero(targetDirection)) targetDirection = transform->Forward();
            break;
        case CharacterLocomotion::ANIM_CONSTRAINT::KEEP_POSITION:
            targetDirection = glm::vec3(0.0f);
            targetRotation = transform->Rotation();
            break;
        case CharacterLocomotion::ANIM_CONSTRAINT::NONE:
            break;
    }
}

void ILocomotionSystem::UpdateSliding() {
    CharacterLocomotion& l = *characterLocomotion;
    const Engine::CharacterMover* mover = l.Mover();
    const float slope = Engine::Angle(Engine::Vector::Up, l.terrainNormal);
    const bool steep = l.character->IsGrounded() && mover && slope > mover->slopeLimit;
    // slidingSpeed is the smoothing's own velocity and must survive between frames. The value has
    // to climb past 0.5, so a brief touch of a steep slope does not start a slide.
    slidingValue =
        Engine::SmoothDamp(slidingValue, steep ? 1.0f : 0.0f, slidingSpeed, SLIDING_SMOOTH, l.DeltaTime());
    isSliding = slidingValue > 0.5f;
    if (isSliding) {
        const glm::vec3 n = Engine::SafeNormalize(l.terrainNormal);
        const glm::vec3 down = Engine::Vector::Down;
        // Mirrors straight down at the slope's surface, giving a unit vector away from the hill: a
        // 60 degree slope with normal (0.87, 0.5, 0) yields (0.87, -0.5, 0), then scaled by
        // runSpeed.
        slideDirection = (down - 2.0f * glm::dot(down, n) * n) * l.runSpeed;
    } else {
        slideDirection = glm::vec3(0.0f);
    }
}

// Each curve is read as a total at time t and the part already applied is subtracted: with impulse
// 3, a forward curve going from 0.2 to 0.5 moves 0.9 m. Pieces are turned by the rotation of the
// moment, so turning on the way bends the path. A duration of 0 or less applies the whole movement
// in one frame.
void ILocomotionSystem::UpdateRootMovement(const glm::vec3& verticalMovement) {
    CharacterLocomotion& l = *characterLocomotion;
    Engine::Transform* transform = l.GetTransform();
    if (!transform) return;
    // The last piece is applied at t = 1 even when the frame that reaches it ends later.
    const float t = rootMoveDuration > 0.0f
                        ? std::clamp((l.Now() - rootMoveStartTime) / rootMoveDuration, 0.0f, 1.0f)
                        : 1.0f;
    const float f = rootMoveCurveForward.Evaluate(t) * rootMoveImpulse;
    const float s = rootMoveCurveSides.Evaluate(t) * rootMoveImpulse;
    const float v = rootMoveCurveVertical.Evaluate(t) * rootMoveImpulse;
    const glm::vec3 local(s - rootMoveDeltaSides, v - rootMoveDeltaVertical, f - rootMoveDeltaForward);
    const glm::vec3 motion =
        transform->TransformDirection(local) + verticalMovement * rootMoveGravity * l.DeltaTime();
    MoveCapsule(motion);
    rootMoveDeltaForward = f;
    rootMoveDeltaSides = s;
    rootMoveDeltaVertical = v;
    rootMoveAppliedT_ = t;
}

glm::vec3 ILocomotionSystem::DashFrameMotion(const glm::vec3& walkVelocity) const {
    return dashMotion_ + walkVelocity * (characterLocomotion->DeltaTime() * (1.0f - dashFraction_));
}

glm::vec3 ILocomotionSystem::GroundedDashDrop() const {
    // A dash carries no vertical speed; on the ground it still keeps to it (down steps and slopes),
    // so that the character does not count as airborne through a dash along the floor.
    const Engine::CharacterMover* mover = characterLocomotion->Mover();
    if (!mover || !mover->IsGrounded()) return glm::vec3(0.0f);
    // Upward speed is cut to 0 so that only a drop remains. It is scaled by dashFraction_ because
    // the rest of the frame gets its vertical speed through the walk velocity given to
    // DashFrameMotion.
    const float down = std::min(characterLocomotion->FrameVerticalSpeed(), 0.0f);
    return Engine::Vector::Up * (down * characterLocomotion->DeltaTime() * dashFraction_);
}

void ILocomotionSystem::DisableAgent() {
    if (Engine::NavMeshAgent* agent = characterLocomotion->Agent(); agent && agent->Enabled())
        agent->SetEnabled(false);
}

void ILocomotionSystem::ReleaseAgent() {
    if (Engine::NavMeshAgent* agent = characterLocomotion->Agent()) {
        agent->updatePosition = false;
        agent->updateUpAxis = false;
    }
}

// requestedVelocity is overwritten by each call, so a frame's motion should arrive in one call.
// Without an active mover it keeps its former value, and a frame of zero length records zero
// instead of dividing.
bool ILocomotionSystem::MoveCapsule(const glm::vec3& motion) {
    Engine::CharacterMover* mover = characterLocomotion->Mover();
    if (!mover || !mover->IsActiveAndEnabled()) return false;
    const float dt = characterLocomotion->DeltaTime();
    characterLocomotion->requestedVelocity = dt > 0.0f ? motion / dt : glm::vec3(0.0f);
    mover->Move(motion);
    return true;
}

void ILocomotionSystem::SetRotationOfCharacter(const glm::quat& rotation) {
    // An unchanged rotation is not written: writing marks the transform (and the capsule) moved.
    Engine::Transform* transform = characterLocomotion->GetTransform();
    if (transform && transform->Rotation() != rotation) transform->SetRotation(rotation);
}

glm::quat ILocomotionSystem::CurrentRotation() const {
    const Engine::Transform* transform = characterLocomotion->GetTransform();
    return transform ? transform->Rotation() : Engine::kIdentityRotation;
}

glm::vec3 ILocomotionSystem::CharacterPosition() const {
    const Engine::Transform* transform = characterLocomotion->GetTransform();
    return transform ? transform->Position() : glm::vec3(0.0f);
}

glm::vec3 ILocomotionSystem::CharacterForward() const {
    const Engine::Transform* transform = characterLocomotion->GetTransform();
    return transform ? transform->Forward() : Engine::Vector::Forward;
}

}  // namespace Storyloom::Characters
