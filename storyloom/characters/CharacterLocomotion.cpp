/*
 * Holds a character's movement settings, vertical speed and jump chain, and leaves the way it
 * moves to one current locomotion system, which the movement calls choose. Setup comes first, as
 * it binds the owner, its capsule mover and its navigation agent. Each frame Update runs the
 * current system, learns from it whether the capsule or the agent is in charge, and from that
 * works out ground contact, vertical speed and the state published on the character. Jump only
 * sets the vertical speed and the chain, which later frames carry on. The end of the code
 * registers the enums and fields with the type registry.
 */
#include "storyloom/characters/CharacterLocomotion.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/ILocomotionSystem.h"
#include "storyloom/characters/LocomotionSystems.h"

namespace Storyloom::Characters {

TargetRotation::TargetRotation(bool has, const glm::vec3& direction) : hasRotation(has) {
    // A direction of almost no length gives nothing to look along, so `rotation` keeps its initial
    // value while hasRotation still says true.
    if (has && glm::length(direction) > Engine::kTinyLength) rotation = Engine::LookRotation(direction);
}

CharacterLocomotion::CharacterLocomotion() = default;
CharacterLocomotion::~CharacterLocomotion() = default;

CharacterLocomotion::CharacterLocomotion(const CharacterLocomotion& other) {
    *this = other;
}

// The designer's fields; the run-time bindings stay (a copy is set up by its own character).
CharacterLocomotion& CharacterLocomotion::operator=(const CharacterLocomotion& other) {
    if (this == &other) return *this;
    isControllable = other.isControllable;
    isBusy = other.isBusy;
    runSpeed = other.runSpeed;
    angularSpeed = other.angularSpeed;
    gravity = other.gravity;
    maxFallSpeed = other.maxFallSpeed;
    canRun = other.canRun;
    canJump = other.canJump;
    jumpForce = other.jumpForce;
    jumpTimes = other.jumpTimes;
    timeBetweenJumps = other.timeBetweenJumps;
    pushForce = other.pushForce;
    terrainNormal = other.terrainNormal;
    verticalSpeed = other.verticalSpeed;
    overrideFaceDirection = other.overrideFaceDirection;
    overrideFaceDirectionTarget = other.overrideFaceDirectionTarget;
    faceDirection = other.faceDirection;
    faceDirectionTarget = other.faceDirectionTarget;
    canUseNavigationMesh = other.canUseNavigationMesh;
    useGravity = other.useGravity;
    return *this;
}

Engine::CharacterMover* CharacterLocomotion::Mover() const {
    return capsuleMover.Get();
}
Engine::NavMeshAgent* CharacterLocomotion::Agent() const {
    return navigationAgent.Get();
}
Engine::Transform* CharacterLocomotion::GetTransform() const {
    // Null before Setup has run or when the owner has no scene object, so callers test it before
    // use.
    return character && character->GetSceneObject() ? &character->GetTransform() : nullptr;
}
float CharacterLocomotion::Now() const {
    return character ? character->GetWorld().GetTime().GameTime() : 0.0f;
}
float CharacterLocomotion::DeltaTime() const {
    return character ? character->GetWorld().GetTime().DeltaTime() : 0.0f;
}

CharacterLocomotion::FACE_DIRECTION CharacterLocomotion::EffectiveFaceDirection() const {
    // The cast needs both enums to give the same facing the same number.
    return overrideFaceDirection == OVERRIDE_FACE_DIRECTION::None
               ? faceDirection
               : static_cast<FACE_DIRECTION>(overrideFaceDirection);
}

float CharacterLocomotion::FrameVerticalSpeed() const {
    // Gravity is added after the move; the frame's average speed is the start speed plus half of
    // what the frame adds, which makes jump heights and falls the same at any frame rate.
    float v = useGravity ? verticalSpeed + 0.5f * gravity * DeltaTime() : verticalSpeed;
    // With gravity −10, a start speed of 0 and a frame of 0.1 s, v is −0.5, so the frame falls
    // 0.05 m, which equals ½ · 10 · 0.1². The cap ignores the sign of maxFallSpeed and takes the
    // falling direction from gravity; speed against gravity, as in a jump, is not limited.
    const float terminal = std::fabs(maxFallSpeed);
    return gravity > 0.0f ? std::min(v, terminal) : std::max(v, -terminal);
}

void CharacterLocomotion::Setup(Character& owner) {
    character = &owner;
    // Both clocks start now. The first ground contact counts as a landing only if it comes later
    // than the coyote time plus a frame, and the first jump has to wait timeBetweenJumps from
    // here.
    lastGroundTime = Now();
    lastJumpTime = Now();
    capsuleMover =
        Engine::Ref<Engine::CharacterMover>(owner.GetSceneObject()->GetComponent<Engine::CharacterMover>());
    currentLocomotionType = LOCOMOTION_SYSTEM::CapsuleMover;
    GenerateNavigationAgent();
    // Puts a system in place with no direction to walk, so that Update has one to run from the
    // first frame.
    ActivateDirectional(glm::vec3(0.0f));
}

void CharacterLocomotion::GenerateNavigationAgent() {
    if (!canUseNavigationMesh || !character || !character->GetSceneObject()) return;
    Engine::SceneObject& object = *character->GetSceneObject();
    Engine::NavMeshAgent* agent = object.GetComponent<Engine::NavMeshAgent>();
    // An agent already on the object is reused, so calling this again does not add a second one.
    if (!agent) agent = object.AddComponent<Engine::NavMeshAgent>();
    if (!agent) return;
    // The agent is told not to write the transform, so that it does not compete with the
    // locomotion systems over position and facing.
    agent->updatePosition = false;
    agent->updateRotation = false;
    agent->updateUpAxis = false;
    if (Engine::CharacterMover* mover = Mover()) {
        // The size is copied once, here. Later changes of height have to go through ChangeHeight
        // to keep the mover and the agent alike.
        agent->radius = mover->radius;
        agent->height = mover->height;
    }
    agent->acceleration = ACCELERATION;
    navigationAgent = Engine::Ref<Engine::NavMeshAgent>(agent);
}

void CharacterLocomotion::Update() {
    if (!character) return;
    // The capsule is the fallback for a frame without a current system.
    currentLocomotionType = LOCOMOTION_SYSTEM::CapsuleMover;
    if (currentLocomotionSystem) currentLocomotionType = currentLocomotionSystem->Update();
    bool grounded = false;
    if (currentLocomotionType == LOCOMOTION_SYSTEM::CapsuleMover) {
        Engine::CharacterMover* mover = Mover();
        grounded = mover && mover->IsGrounded();
    } else if (currentLocomotionType == LOCOMOTION_SYSTEM::NavigationMeshAgent) {
        Engine::NavMeshAgent* agent = Agent();
        // Under the agent the character counts as standing, except while it crosses an off-mesh
        // link. Having no agent counts as standing too.
        grounded = !agent || !agent->IsOnOffMeshLink();
    }
    // The vertical speed goes first because it renews lastGroundTime, which the state update then
    // compares with the current time.
    UpdateVerticalSpeed(grounded);
    UpdateCharacterState(currentLocomotionType);
    // Released only here, once the current system's Update has returned, so the retired system
    // outlives that call.
    retiredSystem_.reset();
}

void CharacterLocomotion::UpdateVerticalSpeed(bool isGrounded) {
    const float now = Now();
    const float dt = DeltaTime();
    if (useGravity) verticalSpeed += gravity * dt;
    if (isGrounded) {
        // Only airborne spells longer than the coyote time count as a landing.
        if (now - lastGroundTime > dt + JUMP_COYOTE_TIME) {
            // On a character that stays on the ground lastGroundTime is one frame old at this
            // point, which is why the test above adds dt to the coyote time.
            Engine::Trace& trace = character->GetWorld().GetTrace();
            if (trace.Enabled()) trace.Emit("character.land", character, {{"verticalSpeed", verticalSpeed}});
            // Listeners get the speed of the impact, since the clamp for standing comes only
            // afterwards.
            character->onLand.Invoke(verticalSpeed);
        }
        // Any ground contact ends the chain, including one after a hop too short to count as a
        // landing.
        jumpChain = 0;
        lastGroundTime = now;
        // Keeps gravity from piling up frame after frame while the character stands: a speed below
        // MAX_GROUND_VSPEED is raised to it, and a higher one, such as that of a jump just begun,
        // is kept.
        verticalSpeed = std::max(verticalSpeed, MAX_GROUND_VSPEED);
    }
    const float terminal = std::fabs(maxFallSpeed);
    verticalSpeed = gravity > 0.0f ? std::min(verticalSpeed, terminal) : std::max(verticalSpeed, -terminal);
}

void CharacterLocomotion::UpdateCharacterState(LOCOMOTION_SYSTEM locomotionSystem) {
    Engine::Transform* transform = GetTransform();
    if (!transform) return;
    const float now = Now();
    glm::vec3 velocity(0.0f);
    bool grounded = true;
    Engine::CharacterMover* mover = Mover();
    if (locomotionSystem == LOCOMOTION_SYSTEM::CapsuleMover) {
        velocity = mover ? mover->GetVelocity() : glm::vec3(0.0f);
        // The published state stays grounded for GROUND_TIME_OFFSET after the last contact, so a
        // brief gap does not flicker into a fall. Update's own ground test for the capsule has no
        // such grace.
        grounded = (mover && mover->IsGrounded()) || now - lastGroundTime < GROUND_TIME_OFFSET;
    } else if (locomotionSystem == LOCOMOTION_SYSTEM::NavigationMeshAgent) {
        Engine::NavMeshAgent* agent = Agent();
        velocity = agent ? agent->GetVelocity() : glm::vec3(0.0f);
        // When the agent reports no motion at all, the mover may still have been moved, so its
        // velocity is used instead.
        if (velocity == glm::vec3(0.0f) && mover) velocity = mover->GetVelocity();
        if (agent && agent->IsOnOffMeshLink()) grounded = now - lastGroundTime < GROUND_TIME_OFFSET;
    }
    // In the character's own axes x is sideways and z is forward, so the state does not depend on
    // where the character faces in the world.
    const glm::vec3 local = transform->InverseTransformDirection(velocity);
    Character::State& state = character->characterState;
    state.forwardSpeed = local;
    // This is an angle in radians and not a speed: 0 straight ahead, and about 0.785 for equal
    // motion along x and z. Standing still also gives 0.
    state.sidesSpeed = std::atan2(local.x, local.z);
    // The measured world velocity, which can differ from the verticalSpeed member, for example
    // when the ground stops a fall.
    state.verticalSpeed = velocity.y;
    const ILocomotionSystem* system = currentLocomotionSystem.get();
    state.pivotSpeed = system ? system->pivotSpeed : 0.0f;
    state.isGrounded = grounded ? 1.0f : 0.0f;
    state.isSliding = system && system->isSliding ? 1.0f : 0.0f;
    state.isDashing = system && system->isDashing ? 1.0f : 0.0f;
    state.normal = terrainNormal;
}

// Like the movement calls below, this makes its own system the current one and then hands it the
// order, so the latest call decides how the character moves.
void CharacterLocomotion::ActivateDirectional(const glm::vec3& direction) {
    ChangeLocomotionSystem<LocomotionSystemDirectional>().SetDirection(direction);
}

void CharacterLocomotion::SetDirectionalDirection(const glm::vec3& direction,
                                                  const TargetRotation* rotation) {
    ChangeLocomotionSystem<LocomotionSystemDirectional>().SetDirection(direction, rotation);
}

void CharacterLocomotion::SetTankDirection(const glm::vec3& direction, float rotationY) {
    ChangeLocomotionSystem<LocomotionSystemTank>().SetDirection(direction, rotationY);
}

void CharacterLocomotion::SetRotation(const glm::vec3& direction) {
    ChangeLocomotionSystem<LocomotionSystemRotation>().SetDirection(direction);
}

void CharacterLocomotion::SetTarget(const glm::vec3& position, const TargetRotation* rotation,
                                    float stopThreshold, Callback callback) {
    ChangeLocomotionSystem<LocomotionSystemTarget>().SetTarget(position, rotation, stopThreshold,
                                                               std::move(callback));
}

void CharacterLocomotion::SetTarget(const Engine::Ray& ray, uint32_t layerMask,
                                    const TargetRotation* rotation, float stopThreshold, Callback callback) {
    ChangeLocomotionSystem<LocomotionSystemTarget>().SetTarget(ray, layerMask, rotation, stopThreshold,
                                                               std::move(callback));
}

void CharacterLocomotion::FollowTarget(Engine::Transform* target, float minRadius, float maxRadius) {
    ChangeLocomotionSystem<LocomotionSystemFollow>().SetFollow(target, minRadius, maxRadius);
}

// Stopping is an order to the target system, which accepts a final rotation and a callback.
void CharacterLocomotion::Stop(const TargetRotation* rotation, Callback callback) {
    ChangeLocomotionSystem<LocomotionSystemTarget>().Stop(rotation, std::move(callback));
}

void CharacterLocomotion::Dash(const glm::vec3& direction, float impulse, float duration, float drag) {
    // Ends the walking, target or follow order and leaves the directional system current, which
    // the next line relies on. RootMovement does the same.
    SetDirectionalDirection(glm::vec3(0.0f));
    currentLocomotionSystem->Dash(direction, impulse, duration, drag);
}

void CharacterLocomotion::RootMovement(float impulse, float duration, float gravityInfluence,
                                       const Engine::AnimationCurve& acForward,
                                       const Engine::AnimationCurve& acSides,
                                       const Engine::AnimationCurve& acVertical) {
    SetDirectionalDirection(glm::vec3(0.0f));
    currentLocomotionSystem->RootMovement(impulse, duration, gravityInfluence, acForward, acSides,
                                          acVertical);
}

int CharacterLocomotion::Jump() {
    return Jump(jumpForce);
}

// Returns the number of the jump in its chain, or −1 when refused. With jumpTimes 2, a ground jump
// returns 1, an air jump 2, and a further one is refused because 2 < 2 fails. After walking off a
// ledge, past the coyote time, the chain is still 0, so two air jumps remain. With jumpTimes 0
// only ground jumps are possible.
int CharacterLocomotion::Jump(float force) {
    if (!character) return -1;
    const float now = Now();
    Engine::CharacterMover* mover = Mover();
    // Within the coyote time after leaving the ground a jump is a ground jump, but only while no
    // jump was made since: otherwise a jump followed at once by another would skip the air-jump
    // count.
    bool grounded = mover && mover->IsGrounded();
    if (!grounded) grounded = jumpChain == 0 && now < lastGroundTime + JUMP_COYOTE_TIME;
    // The time comparison is strict, so even with timeBetweenJumps at 0 a second jump at the same
    // game time is refused.
    const bool allowed =
        canJump && now > lastJumpTime + timeBetweenJumps && (grounded || jumpChain < jumpTimes);
    if (!allowed) return -1;
    // The speed is replaced and not added to, so an air jump made while falling starts as fast as
    // one from the ground.
    verticalSpeed = force;
    lastJumpTime = now;
    Engine::Trace& trace = character->GetWorld().GetTrace();
    if (trace.Enabled()) trace.Emit("character.jump", character, {{"chain", jumpChain}});
    // Listeners get the chain before it is raised: 0 for the first jump, for which the caller gets
    // 1.
    character->onJump.Invoke(jumpChain);
    jumpChain += 1;
    return jumpChain;
}

void CharacterLocomotion::Teleport(const glm::vec3& position) {
    Engine::Transform* transform = GetTransform();
    if (!transform) return;
    if (currentLocomotionType == LOCOMOTION_SYSTEM::CapsuleMover) {
        transform->SetPosition(position);
    } else if (currentLocomotionType == LOCOMOTION_SYSTEM::NavigationMeshAgent) {
        transform->SetPosition(position);
        // The agent does not write the transform, so it has to be told of the new place separately
        // or the two would disagree.
        if (Engine::NavMeshAgent* agent = Agent()) agent->Warp(position);
    }
}

void CharacterLocomotion::Teleport(const glm::vec3& position, const glm::quat& rotation) {
    Engine::Transform* transform = GetTransform();
    if (!transform) return;
    Teleport(position);
    transform->SetRotation(rotation);
    // Standing, facing the new way: no direction to walk, and the facing as the last wish.
    SetDirectionalDirection(glm::vec3(0.0f));
    // Written to the system that the call above made current, so GetMovementDirection gives the
    // new facing from now on.
    currentLocomotionSystem->movementDirection = rotation * Engine::Vector::Forward;
}

void CharacterLocomotion::ChangeHeight(float height) {
    if (Engine::CharacterMover* mover = Mover()) {
        mover->height = height;
        // Half the height keeps the bottom of the capsule at the object's origin: a height of 1.8
        // puts the centre at 0.9, so it reaches from 0 to 1.8.
        mover->center = Engine::Vector::Up * (height * 0.5f);
    }
    if (Engine::NavMeshAgent* agent = Agent()) agent->height = height;
}

void CharacterLocomotion::SetIsControllable(bool value) {
    // Setting the same value again neither stops the character nor raises the event, so listeners
    // hear changes only.
    if (value == isControllable) return;
    isControllable = value;
    // Losing control cancels the order in progress. Regaining it does not bring that order back.
    if (!value) SetDirectionalDirection(glm::vec3(0.0f));
    if (character) character->onIsControllable.Invoke(value);
}

glm::vec3 CharacterLocomotion::GetAimDirection() const {
    return currentLocomotionSystem ? currentLocomotionSystem->aimDirection : glm::vec3(0.0f);
}

glm::vec3 CharacterLocomotion::GetMovementDirection() const {
    return currentLocomotionSystem ? currentLocomotionSystem->movementDirection : glm::vec3(0.0f);
}

void CharacterLocomotion::CheckDesign(std::vector<std::string>& out) const {
    // Compares signs only: a jumpForce of 5 with gravity −10 passes, while −5 with −10 is
    // reported. A zero on either side has no direction and is let through.
    if (canJump && jumpForce != 0.0f && gravity != 0.0f && (jumpForce > 0.0f) == (gravity > 0.0f))
        out.push_back(
            "characterLocomotion.jumpForce: points the same way as gravity; a jump pushes the character "
            "into the ground");
    if (maxFallSpeed == 0.0f && useGravity && gravity != 0.0f)
        out.push_back("characterLocomotion.maxFallSpeed: is 0, so the character never falls");
}

}  // namespace Storyloom::Characters

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using CL = CharacterLocomotion;

const EnumRegistrar<CL::ANIM_CONSTRAINT> kAnimConstraint(
    "Storyloom.Characters.CharacterLocomotion.ANIM_CONSTRAINT",
    {{"NONE", CL::ANIM_CONSTRAINT::NONE},
     {"KEEP_MOVEMENT", CL::ANIM_CONSTRAINT::KEEP_MOVEMENT},
     {"KEEP_POSITION", CL::ANIM_CONSTRAINT::KEEP_POSITION}});
const EnumRegistrar<CL::LOCOMOTION_SYSTEM> kLocomotionSystem(
    "Storyloom.Characters.CharacterLocomotion.LOCOMOTION_SYSTEM",
    {{"CapsuleMover", CL::LOCOMOTION_SYSTEM::CapsuleMover},
     {"NavigationMeshAgent", CL::LOCOMOTION_SYSTEM::NavigationMeshAgent}});
const EnumRegistrar<CL::FACE_DIRECTION> kFaceDirection(
    "Storyloom.Characters.CharacterLocomotion.FACE_DIRECTION",
    {{"MovementDirection", CL::FACE_DIRECTION::MovementDirection},
     {"CameraDirection", CL::FACE_DIRECTION::CameraDirection},
     {"Target", CL::FACE_DIRECTION::Target},
     {"GroundPlaneCursor", CL::FACE_DIRECTION::GroundPlaneCursor},
     {"GroundPlaneCursorDelta", CL::FACE_DIRECTION::GroundPlaneCursorDelta}});
// Apart from None, the entries have to match FACE_DIRECTION in meaning and number, because
// EffectiveFaceDirection casts from one to the other.
const EnumRegistrar<CL::OVERRIDE_FACE_DIRECTION> kOverrideFaceDirection(
    "Storyloom.Characters.CharacterLocomotion.OVERRIDE_FACE_DIRECTION",
    {{"None", CL::OVERRIDE_FACE_DIRECTION::None},
     {"MovementDirection", CL::OVERRIDE_FACE_DIRECTION::MovementDirection},
     {"CameraDirection", CL::OVERRIDE_FACE_DIRECTION::CameraDirection},
     {"Target", CL::OVERRIDE_FACE_DIRECTION::Target},
     {"GroundPlaneCursor", CL::OVERRIDE_FACE_DIRECTION::GroundPlaneCursor},
     {"GroundPlaneCursorDelta", CL::OVERRIDE_FACE_DIRECTION::GroundPlaneCursorDelta}});
const EnumRegistrar<CL::STEP> kStep("Storyloom.Characters.CharacterLocomotion.STEP",
                                    {{"Any", CL::STEP::Any},
                                     {"Left", CL::STEP::Left},
                                     {"Right", CL::STEP::Right}});

// Settings are registered through Field and values such as verticalSpeed or jumpChain, which
// change during play, through State. A new setting needs a line here and one in the assignment
// operator, or copies will lack it.
const TypeRegistrar<CharacterLocomotion> kCharacterLocomotion(
    "Storyloom.Characters.CharacterLocomotion", [](auto& t) {
        t.Summary("The movement model of a character: speeds, gravity, jumps and facing.");
        t.Field("isControllable", &CL::isControllable);
        t.State("isBusy", &CL::isBusy);
        t.Field("runSpeed", &CL::runSpeed).Unit("metres per second").Min(0);
        t.Field("angularSpeed", &CL::angularSpeed).Unit("degrees per second").Min(0);
        t.Field("gravity", &CL::gravity).Unit("metres per second squared");
        // No minimum here, since the code takes the absolute value. Gravity and jumpForce have
        // none either, because their signs give the direction.
        t.Field("maxFallSpeed", &CL::maxFallSpeed).Unit("metres per second");
        t.Field("canRun", &CL::canRun);
        t.Field("canJump", &CL::canJump);
        t.Field("jumpForce", &CL::jumpForce).Unit("metres per second");
        t.Field("jumpTimes", &CL::jumpTimes).Min(0);
        t.Field("timeBetweenJumps", &CL::timeBetweenJumps).Unit("seconds").Min(0);
        t.Field("pushForce", &CL::pushForce).Min(0);
        t.State("terrainNormal", &CL::terrainNormal);
        t.State("verticalSpeed", &CL::verticalSpeed);
        t.Field("overrideFaceDirection", &CL::overrideFaceDirection);
        t.Field("overrideFaceDirectionTarget", &CL::overrideFaceDirectionTarget);
        t.Field("faceDirection", &CL::faceDirection);
        t.Field("faceDirectionTarget", &CL::faceDirectionTarget);
        t.Field("canUseNavigationMesh", &CL::canUseNavigationMesh);
        t.State("lastGroundTime", &CL::lastGroundTime);
        t.State("lastJumpTime", &CL::lastJumpTime);
        t.State("jumpChain", &CL::jumpChain);
        t.State("animatorConstraint", &CL::animatorConstraint);
        t.State("currentLocomotionType", &CL::currentLocomotionType);
        t.Field("useGravity", &CL::useGravity);
    });

}  // namespace
}  // namespace Storyloom::Characters
