/*
 * Five ways to move a character, each keeping its last command in fields and acting on it in
 * Update. The target and follow systems can hand the character to a navigation agent and otherwise
 * walk straight with the capsule; the value Update returns names the mover in charge. Capsule
 * walks take speed and rotation from the wish first, then apply the animation constraints, then
 * move, and write the rotation last, because speed and turn are measured from the rotation the
 * frame began with. Dash, root movement and sliding shape the motion only in the directional and
 * tank systems.
 */
#include "storyloom/characters/LocomotionSystems.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"

namespace Storyloom::Characters {

namespace {

using LS = CharacterLocomotion::LOCOMOTION_SYSTEM;

Engine::NavigationWorld* NavigationOf(const CharacterLocomotion& l) {
    return l.character ? Engine::NavigationWorld::Find(l.character->GetWorld()) : nullptr;
}

// A straight walk towards `goal` never steps past it: the last step ends on it, at any frame rate.
glm::vec3 NotPast(const glm::vec3& horizontal, const glm::vec3& from, const glm::vec3& goal) {
    // A step of 0.12 m with 0.08 m left is scaled by 2/3. Height does not count towards the
    // distance left.
    const float left = glm::length(ILocomotionSystem::Flatten(goal - from));
    const float step = glm::length(horizontal);
    return step > left && step > 0.0f ? horizontal * (left / step) : horizontal;
}

}  // namespace

// The agent's counterpart of UpdateAnimationConstraints. KEEP_MOVEMENT pushes a resting agent
// forward by one frame's walk, 0.08 m at 4 m/s and 0.02 s. The callers clear isStopped earlier in
// the same frame, so this has to come after them, and the stop of KEEP_POSITION ends with the
// constraint.
void UpdateNavigationAnimationConstraints(CharacterLocomotion& l) {
    Engine::NavMeshAgent* agent = l.Agent();
    if (!agent) return;
    switch (l.animatorConstraint) {
        case CharacterLocomotion::ANIM_CONSTRAINT::KEEP_MOVEMENT:
            if (agent->GetVelocity() == glm::vec3(0.0f) && l.GetTransform())
                agent->Move(l.GetTransform()->Forward() * agent->speed * l.DeltaTime());
            break;
        case CharacterLocomotion::ANIM_CONSTRAINT::KEEP_POSITION:
            agent->isStopped = true;
            break;
        case CharacterLocomotion::ANIM_CONSTRAINT::NONE:
            break;
    }
}

// Directional -------------------------------------------------------------------------------------

void LocomotionSystemDirectional::SetDirection(const glm::vec3& direction, const TargetRotation*) {
    desiredDirection = direction;
}

ILocomotionSystem::LOCOMOTION_SYSTEM LocomotionSystemDirectional::Update() {
    ILocomotionSystem::Update();
    CharacterLocomotion& l = *characterLocomotion;
    ReleaseAgent();
    Engine::CharacterMover* mover = l.Mover();
    if (!mover || !mover->IsActiveAndEnabled()) return LS::CapsuleMover;

    glm::vec3 dir = desiredDirection;
    // Speed and rotation come from the player's wish before the constraints may replace it, so a
    // forced forward walk keeps the speed computed for the original direction.
    const float speed = CalculateSpeed(dir);
    glm::quat rot = UpdateRotation(dir);
    UpdateAnimationConstraints(dir, rot);
    UpdateSliding();
    // The length of the direction scales the speed up to 1: (0.5, 0, 0) at 4 m/s walks at 2 m/s,
    // and a longer vector than 1 gains nothing.
    glm::vec3 velocity = Engine::ClampMagnitude(Flatten(dir), 1.0f) * speed;
    if (isSliding) velocity = slideDirection;
    velocity += Engine::Vector::Up * l.FrameVerticalSpeed();
    if (isRootMoving) {
        // Vertical speed is passed separately because gravity influence scales it; the walk and
        // slide velocity are left out. Being tested first, root movement also wins over a dash in
        // the same frame.
        UpdateRootMovement(Engine::Vector::Up * l.FrameVerticalSpeed());
    } else if (DashFraction() > 0.0f) {
        MoveCapsule(DashFrameMotion(velocity) + GroundedDashDrop());
        rot = CurrentRotation();
    } else {
        MoveCapsule(velocity * l.DeltaTime());
    }
    SetRotationOfCharacter(rot);
    DisableAgent();
    return LS::CapsuleMover;
}

// Tank --------------------------------------------------------------------------------------------

void LocomotionSystemTank::SetDirection(const glm::vec3& direction, float turn) {
    desiredDirection = direction;
    rotationY = turn;
}

ILocomotionSystem::LOCOMOTION_SYSTEM LocomotionSystemTank::Update() {
    ILocomotionSystem::Update();
    CharacterLocomotion& l = *characterLocomotion;
    ReleaseAgent();
    glm::vec3 dir = desiredDirection;
    glm::quat turn = Engine::kIdentityRotation;
    const float speed = CalculateSpeed(dir);
    UpdateAnimationConstraints(dir, turn);
    glm::vec3 velocity = dir * speed;
    // The animation signal is the input itself; the turn of this frame uses the frame time.
    pivotSpeed = rotationY;
    // Input times degrees per second times frame time: 0.5 * 360 * 0.02 turns 3.6 degrees.
    // Multiplied on the right of the current rotation below, it turns about the character's own up
    // axis. A dash frame resets it to no turn, while pivotSpeed still reports the input.
    turn = Engine::AngleAxis(rotationY * l.angularSpeed * l.DeltaTime(), Engine::Vector::Up);
    UpdateSliding();
    if (isSliding) velocity = slideDirection;
    velocity += Engine::Vector::Up * l.FrameVerticalSpeed();
    if (isRootMoving) {
        UpdateRootMovement(Engine::Vector::Up * l.FrameVerticalSpeed());
    } else if (DashFraction() > 0.0f) {
        MoveCapsule(DashFrameMotion(velocity) + GroundedDashDrop());
        turn = Engine::kIdentityRotation;
    } else {
        MoveCapsule(velocity * l.DeltaTime());
    }
    SetRotationOfCharacter(CurrentRotation() * turn);
    DisableAgent();
    return LS::CapsuleMover;
}

// Rotation ----------------------------------------------------------------------------------------

void LocomotionSystemRotation::SetDirection(const glm::vec3& direction, const TargetRotation*) {
    desiredDirection = direction;
}

ILocomotionSystem::LOCOMOTION_SYSTEM LocomotionSystemRotation::Update() {
    ILocomotionSystem::Update();
    CharacterLocomotion& l = *characterLocomotion;
    ReleaseAgent();
    const glm::quat rot = UpdateRotation(desiredDirection);
    if (const Engine::Transform* transform = l.GetTransform()) {
        // The signal is measured before this frame's turn is written. For a unit direction 30
        // degrees to the right, d is 0.87 and the signal 0.5; at 150 degrees to the right d is
        // negative and the signal becomes 1. A zero direction gives d = 0 and no signal.
        const float d = glm::dot(transform->Forward(), desiredDirection);
        if (std::fabs(d) < 0.1f) {
            pivotSpeed = 0.0f;
        } else {
            pivotSpeed = glm::dot(transform->Right(), desiredDirection);
            // Behind: a full turn signal towards the nearer side.
            if (d < 0.0f) pivotSpeed = pivotSpeed >= 0.0f ? 1.0f : -1.0f;
        }
    }
    SetRotationOfCharacter(rot);
    MoveCapsule(Engine::Vector::Up * (l.FrameVerticalSpeed() * l.DeltaTime()));
    DisableAgent();
    return LS::CapsuleMover;
}

// Target ------------------------------------------------------------------------------------------

void LocomotionSystemTarget::SetTarget(const glm::vec3& position, const TargetRotation* rotation,
                                       float threshold, std::function<void()> callback) {
    // Needs Setup to have run, since the owner is used at once. Navigation is decided anew for
    // each target: it takes an agent, the permission, a path and the agent's acceptance of it, and
    // if one of these is lacking the straight walk remains. The goal moves onto the mesh when a
    // point lies within one metre.
    CharacterLocomotion& l = *characterLocomotion;
    move = true;
    usingNavigation = false;
    stopThreshold = std::max(STOP_THRESHOLD, threshold);
    onFinishCallback = std::move(callback);
    glm::vec3 goal = position;
    Engine::NavMeshAgent* agent = l.Agent();
    if (l.canUseNavigationMesh && agent) {
        if (Engine::NavigationWorld* navigation = NavigationOf(l)) {
            const Engine::NavMeshHit hit = navigation->SamplePosition(goal, 1.0f);
            if (hit.hit) goal = hit.position;
            if (navigation->CalculatePath(CharacterPosition(), goal, path)) {
                // A capsule system may have disabled the agent and switched off its control of
                // position and up axis, so these are restored before it gets the path.
                agent->SetEnabled(true);
                agent->updatePosition = true;
                agent->updateUpAxis = true;
                agent->isStopped = false;
                // An agent that cannot take the path (off the mesh) leaves the straight walk.
                usingNavigation = agent->SetPath(path);
            }
        }
    }
    targetPosition = goal;
    targetRotation = rotation ? *rotation : TargetRotation();
}

void LocomotionSystemTarget::SetTarget(const Engine::Ray& ray, uint32_t layerMask,
                                       const TargetRotation* rotation, float threshold,
                                       std::function<void()> callback) {
    Engine::QueryFilter filter;
    filter.layerMask = layerMask;
    const std::optional<Engine::RaycastHit> hit =
        Engine::Physics::Raycast(ray, Engine::kInfiniteDistance, filter);
    // A miss leaves the previous target and its callback in force; the new callback is dropped
    // without being called.
    if (!hit) return;
    hitBuffer = *hit;
    SetTarget(hit->point, rotation, threshold, std::move(callback));
}

void LocomotionSystemTarget::Stop(const TargetRotation* rotation, std::function<void()> callback) {
    // Targets the character's own position, with the threshold raised to STOP_THRESHOLD by
    // SetTarget. The callback therefore comes from a later Update through Stopping, not from this
    // call.
    SetTarget(CharacterPosition(), rotation, 0.0f, std::move(callback));
}

ILocomotionSystem::LOCOMOTION_SYSTEM LocomotionSystemTarget::Update() {
    ILocomotionSystem::Update();
    CharacterLocomotion& l = *characterLocomotion;
    const float dt = l.DeltaTime();
    Engine::NavMeshAgent* agent = l.Agent();
    // After arrival the system stays in place: it still applies vertical speed and keeps turning
    // for the face modes that look at something. The first such frame takes the character back
    // from the agent.
    if (!move) {
        if (usingNavigation) {
            DisableAgent();
            usingNavigation = false;
        }
        MoveCapsule(Engine::Vector::Up * (l.FrameVerticalSpeed() * dt));
        SetRotationOfCharacter(UpdateRotation(CharacterForward()));
        return LS::CapsuleMover;
    }
    if (usingNavigation && agent) {
        if (!agent->Enabled()) agent->SetEnabled(true);
        if (agent->PathPending()) return LS::NavigationMeshAgent;
        // Passing the character's own forward makes the turn angle 0, so the slowdown for sharp
        // turns does not apply while the agent steers.
        agent->speed = CalculateSpeed(CharacterForward());
        agent->angularSpeed = l.angularSpeed;
        agent->isStopped = false;
        agent->updateRotation = true;
        const float remaining = agent->RemainingDistance();
        if (agent->HasPath() && agent->PathStatus() == Engine::NavMeshPathStatus::Complete) {
            if (remaining <= stopThreshold) {
                Stopping();
            } else if (remaining <= stopThreshold + SLOW_THRESHOLD) {
                Slowing(remaining);
            } else {
                Moving();
            }
        } else {
            // No path left, or a partial one: it arrives at the reachable end.
            const float d =
                agent->HasPath()
                    ? std::min(Engine::Distance(CharacterPosition(), agent->PathEndPosition()), remaining)
                    : 0.0f;
            // Without a path d is 0, so the walk counts as arrived and the callback still runs
            // instead of waiting forever.
            if (d <= stopThreshold) {
                Stopping();
            } else {
                Moving();
            }
        }
        UpdateNavigationAnimationConstraints(l);
        return LS::NavigationMeshAgent;
    }

    DisableAgent();
    const glm::vec3 position = CharacterPosition();
    const glm::vec3 goal = Flatten(targetPosition) + Engine::Vector::Up * position.y;
    glm::vec3 dir = Engine::SafeNormalize(goal - position);
    const float speed = CalculateSpeed(dir);
    glm::quat rot = UpdateRotation(dir);
    UpdateAnimationConstraints(dir, rot);
    const glm::vec3 horizontal = NotPast(Flatten(dir) * (speed * dt), position, goal);
    MoveCapsule(horizontal + Engine::Vector::Up * (l.FrameVerticalSpeed() * dt));
    SetRotationOfCharacter(rot);
    // Measured after the move, so arrival is noticed in the same frame. Height is ignored: a
    // target straight above or below counts as reached.
    const float d = glm::length(Flatten(targetPosition - CharacterPosition()));
    if (d <= stopThreshold) {
        Stopping();
    } else if (d <= stopThreshold + SLOW_THRESHOLD) {
        Slowing(d);
    }
    return LS::CapsuleMover;
}

void LocomotionSystemTarget::Stopping() {
    CharacterLocomotion& l = *characterLocomotion;
    // The agent stops and no longer turns the character: the final rotation is the target's.
    if (Engine::NavMeshAgent* agent = l.Agent(); agent && agent->Enabled()) {
        agent->isStopped = true;
        agent->updateRotation = false;
    }
    move = false;
    if (targetRotation.hasRotation && l.faceDirection == FACE_DIRECTION::MovementDirection)
        SetRotationOfCharacter(targetRotation.rotation);
    // Last, and through a local: the callback may give a new command (a new target, or another
    // system that replaces this one).
    std::function<void()> callback = std::move(onFinishCallback);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly, and before
    // the call, so that a callback set by a new SetTarget is not wiped. If the callback switches
    // to another system, ChangeLocomotionSystem parks this one in retiredSystem_ and Update can
    // still return through it.
    onFinishCallback = nullptr;
    if (callback) callback();
}

void LocomotionSystemTarget::Slowing(float distance) {
    CharacterLocomotion& l = *characterLocomotion;
    glm::quat rot = UpdateRotation(CharacterForward());
    if (targetRotation.hasRotation && l.faceDirection == FACE_DIRECTION::MovementDirection)
        rot = targetRotation.rotation;
    // The turn into the final rotation takes this fraction of what is left each 60th of a
    // second, so it ends the same at any frame rate.
    const float perTick = std::clamp(1.0f - distance / (stopThreshold + SLOW_THRESHOLD), 0.0f, 1.0f);
    // With a threshold of 0.05 and 0.525 m left, perTick is 0.5. A 60 Hz frame then turns by 0.5
    // of the rest and a 30 Hz frame by 1 - 0.5 * 0.5 = 0.75, the same as two short frames. Only
    // the rotation is eased; the walking speed stays as it is.
    const float t = 1.0f - std::pow(1.0f - perTick, l.DeltaTime() * 60.0f);
    SetRotationOfCharacter(Engine::Slerp(CurrentRotation(), rot, t));
}

void LocomotionSystemTarget::Moving() {
    if (Engine::NavMeshAgent* agent = characterLocomotion->Agent())
        SetRotationOfCharacter(UpdateRotation(agent->DesiredVelocity()));
}

// Follow ------------------------------------------------------------------------------------------

void LocomotionSystemFollow::SetFollow(Engine::Transform* target, float minimum, float maximum) {
    targetTransform = Engine::Ref<Engine::SceneObject>(target ? &target->GetSceneObject() : nullptr);
    minRadius = minimum;
    maxRadius = maximum;
    // A new command starts in the standing state, so a character already inside maxRadius stays
    // where it is. Whether an agent is used is settled here and kept until the next SetFollow.
    isFollowing = false;
    usingNavigation = characterLocomotion->canUseNavigationMesh && characterLocomotion->Agent();
}

ILocomotionSystem::LOCOMOTION_SYSTEM LocomotionSystemFollow::Update() {
    ILocomotionSystem::Update();
    CharacterLocomotion& l = *characterLocomotion;
    const float dt = l.DeltaTime();
    Engine::SceneObject* target = targetTransform.Get();
    const glm::vec3 position = CharacterPosition();
    const float distance = target ? Engine::Distance(position, target->GetTransform().Position()) : -1.0f;
    // Two radii keep the character from starting and stopping at a single border. With 2 and 4 m
    // it stands until the target is more than 4 m away, then walks until it is within 2; at 3 m it
    // goes on with what it was doing. The distance of -1 for a missing target is never compared,
    // because !target is tested first.
    const bool stop =
        !target || (isFollowing && distance <= minRadius) || (!isFollowing && distance <= maxRadius);
    Engine::NavMeshAgent* agent = l.Agent();
    // Equality means the state is about to flip: following and told to stop, or standing and told
    // to go. It has to be read before isFollowing is written.
    if (isFollowing == stop) {
        Engine::Trace& trace = l.character->GetWorld().GetTrace();
        if (trace.Enabled()) trace.Emit("character.follow", l.character, {{"following", !stop}});
    }
    if (stop) {
        isFollowing = false;
        if (usingNavigation && agent) {
            if (!agent->Enabled()) agent->SetEnabled(true);
            agent->isStopped = true;
        } else {
            MoveCapsule(Engine::Vector::Up * (l.FrameVerticalSpeed() * dt));
        }
        return usingNavigation ? LS::NavigationMeshAgent : LS::CapsuleMover;
    }
    isFollowing = true;
    const glm::vec3 targetPosition = target->GetTransform().Position();
    if (usingNavigation && agent) {
        if (!agent->Enabled()) agent->SetEnabled(true);
        agent->updatePosition = true;
        agent->updateUpAxis = true;
        // The agent brakes to rest just inside the inner radius (where following stops) instead of
        // walking into the target.
        agent->stoppingDistance = std::max(0.0f, minRadius - 0.05f);
        if (Engine::NavigationWorld* navigation = NavigationOf(l)) {
            // The destination is refreshed each frame because the target moves. When no mesh point
            // lies within one metre of it, the agent keeps its former destination.
            const Engine::NavMeshHit hit = navigation->SamplePosition(targetPosition, 1.0f);
            if (hit.hit) agent->SetDestination(hit.position);
        }
        agent->speed = CalculateSpeed(CharacterForward());
        agent->angularSpeed = l.angularSpeed;
        agent->isStopped = false;
        agent->updateRotation = true;
        UpdateNavigationAnimationConstraints(l);
        return LS::NavigationMeshAgent;
    }
    DisableAgent();
    const glm::vec3 goal = Flatten(targetPosition) + Engine::Vector::Up * position.y;
    glm::vec3 dir = Engine::SafeNormalize(goal - position);
    const float speed = CalculateSpeed(dir);
    glm::quat rot = UpdateRotation(dir);
    UpdateAnimationConstraints(dir, rot);
    // The step is limited by the target's position, not by minRadius; the inner radius is checked
    // at the start of the next Update.
    const glm::vec3 horizontal = NotPast(Flatten(dir) * (speed * dt), position, goal);
    MoveCapsule(horizontal + Engine::Vector::Up * (l.FrameVerticalSpeed() * dt));
    SetRotationOfCharacter(rot);
    if (agent && agent->IsOnNavMesh()) agent->Warp(CharacterPosition());
    return LS::CapsuleMover;
}

}  // namespace Storyloom::Characters
