/*
 * Ties a character's movement, animation, physics pushes and saving together. A jump or dash goes
 * to characterLocomotion first and reaches the animator only once locomotion has accepted it.
 * Awake prepares locomotion, listens to the mover's collisions and registers with the save
 * manager, and OnDestroy withdraws from both. Loading checks a record completely before it touches
 * the character, and both loading and resetting end in Place. The constants at the end describe
 * the types and their design check to the type registry.
 */
#include "storyloom/characters/Character.h"

#include "storyloom/characters/CharacterAnimator.h"

#include <cfloat>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/math/Vector.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"
#include "storyloom/characters/ILocomotionSystem.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/internal/KnownMembers.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Characters {

using Core::RecordJson::Json;

bool Character::IsRagdoll() const {
    return false;  // no ragdoll is made for characters yet (see SetRagdoll)
}

bool Character::IsGrounded() const {
    // The flag is a float for blending, so it is compared with a tolerance; a value partway
    // between 0 and 1 does not count as grounded.
    return Engine::Approximately(characterState.isGrounded, 1.0f);
}

int Character::GetCharacterMotion() const {
    // Idle by the horizontal speed: the vertical part of a grounded character is its ground
    // contact, not motion.
    const glm::vec3 v = characterState.forwardSpeed;
    const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    if (horizontal < 0.01f) return 0;
    const CharacterLocomotion& l = characterLocomotion;
    // With runSpeed 4 the threshold is 2: a speed of 1.5 gives 1 and 2.5 gives 2. A character that
    // cannot run reports 1 however fast it moves.
    return l.canRun && horizontal > l.runSpeed * 0.5f ? 2 : 1;
}

CharacterAnimator* Character::GetCharacterAnimator() const {
    return animator.Get();
}

// Locomotion decides: a negative chain number means the jump was refused, and the animator is then
// left alone.
int Character::Jump() {
    const int chain = characterLocomotion.Jump();
    if (CharacterAnimator* a = animator.Get(); chain >= 0 && a) a->Jump(chain);
    return chain;
}

int Character::Jump(float force) {
    const int chain = characterLocomotion.Jump(force);
    if (CharacterAnimator* a = animator.Get(); chain >= 0 && a) a->Jump(0);
    return chain;
}

// The busy test comes before any effect, so a refused dash leaves no trace. The event comes last,
// so its listeners find locomotion and the animator already told.
bool Character::Dash(const glm::vec3& direction, float impulse, float duration, float drag) {
    if (characterLocomotion.isBusy) return false;
    characterLocomotion.Dash(direction, impulse, duration, drag);
    if (CharacterAnimator* a = animator.Get()) a->Dash();
    if (GetWorld().GetTrace().Enabled()) GetWorld().GetTrace().Emit("character.dash", this);
    onDash.Invoke();
    return true;
}

void Character::RootMovement(float impulse, float duration, float gravityInfluence,
                             const Engine::AnimationCurve& acForward, const Engine::AnimationCurve& acSides,
                             const Engine::AnimationCurve& acVertical) {
    characterLocomotion.RootMovement(impulse, duration, gravityInfluence, acForward, acSides, acVertical);
}

void Character::SetRagdoll(bool, bool) {
    // A ragdoll needs one made and initialised for this character; none exists, so the
    // character stays animated and the mover stays enabled.
}

// The base class wakes first, and the mover is asked for only after Setup. The starting place is
// taken before registration, so ResetData has somewhere to return to whatever the manager does
// from then on.
void Character::Awake() {
    GlobalID::Awake();
    characterLocomotion.Setup(*this);
    if (Engine::CharacterMover* mover = characterLocomotion.Mover()) {
        hitToken_ = mover->onControllerColliderHit.Subscribe(
            [this](const Engine::ControllerColliderHit& hit) { OnMoverHit(hit); });
    }
    initSaveData.position = GetTransform().Position();
    initSaveData.rotation = GetTransform().Rotation();
    if (save && !exitingApplication && !Core::SaveLoadManager::IsExiting()) {
        if (auto* manager = Core::SaveLoadManager::Instance()) {
            manager->Initialize(this, Core::SaveLoadManager::DEFAULT_PRIORITY, LimitSaveOnLoad());
            // Remembered so that OnDestroy withdraws only a character that did register; `save`
            // may have been changed in between.
            registered_ = true;
        }
    }
}

void Character::Update() {
    if (!IsRagdoll()) characterLocomotion.Update();
}

// The collision handler captures `this`, so it has to be unsubscribed before the object goes. A
// token of 0 stands for no subscription.
void Character::OnDestroy() {
    if (Engine::CharacterMover* mover = characterLocomotion.Mover(); mover && hitToken_)
        mover->onControllerColliderHit.Unsubscribe(hitToken_);
    hitToken_ = 0;
    if (registered_ && !exitingApplication && !Core::SaveLoadManager::IsExiting()) {
        if (auto* manager = Core::SaveLoadManager::Existing()) manager->OnDestroyIGameSave(this);
    }
}

// Runs for each collision the mover reports: it notes the ground's normal and pushes loose bodies.
// With pushForce at zero it returns at once, so terrainNormal is not updated either.
void Character::OnMoverHit(const Engine::ControllerColliderHit& hit) {
    CharacterLocomotion& l = characterLocomotion;
    if (l.pushForce < FLT_MIN) return;
    const float angle = Engine::Angle(hit.normal, Engine::Vector::Up);
    if (angle < 90.0f) l.terrainNormal = hit.normal;
    // Surfaces within 5 degrees of level are not pushed, so walking on top of a body does not
    // shove it; neither are surfaces that face downwards. A slope of 30 degrees is both noted as
    // terrain and pushed.
    if (angle < 5.0f || angle > 90.0f) return;
    Engine::Rigidbody* body = hit.rigidbody;
    if (!body || body->isKinematic || !hit.controller) return;
    // The push goes with the walk the character asked for (a capsule held up by the body barely
    // moves, and how little depends on the frame rate), its vertical part with the capsule's own.
    // It is a force for the next physics step, scaled by the frame's share of that step: frames
    // shorter than a step push less each, so the push does not grow with the frame rate.
    Engine::World& world = GetWorld();
    const float step = world.GetTime().FixedDeltaTime();
    // Both the share and the force divide by the step, so a zero step has to stop here.
    if (step <= 0.0f) return;
    const float share = world.GetTime().DeltaTime() / step;
    glm::vec3 velocity = l.requestedVelocity;
    velocity.y = hit.controller->GetVelocity().y;
    // With pushForce 1, a step of 0.02 s and a frame of 0.01 s, the share is 0.5 and the factor 1
    // / 0.02 * 0.5 = 25. Two such frames add up to 50 within one step, the same as a single frame
    // of 0.02 s.
    body->AddForceAtPosition(velocity * (l.pushForce / step * share), hit.point);
}

// Moves the transform and then warps an enabled agent to the same point, so the two do not
// disagree about where the character stands. Locomotion's speeds are left as they are.
void Character::Place(const glm::vec3& position, const glm::quat& rotation) {
    Engine::Transform& transform = GetTransform();
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    if (Engine::NavMeshAgent* agent = characterLocomotion.Agent(); agent && agent->Enabled())
        agent->Warp(position);
}

// The writer is shared, so the text is handed out as a string of its own. The member names must
// match those OnLoad looks up.
std::string Character::ToJson(const SaveData& data) {
    Core::RecordJson::Writer& w = Core::RecordJson::SharedWriter();
    w.BeginObject()
        .Key("position")
        .Vector3(data.position)
        .Key("rotation")
        .Quaternion(data.rotation)
        .EndObject();
    return w.Text();
}

Core::SaveRecord Character::GetSaveData() {
    if (!GetSceneObject()) return {};
    return Core::SaveRecord::FromJson(ToJson({GetTransform().Position(), GetTransform().Rotation()}));
}

void Character::ResetData() {
    if (!GetSceneObject()) return;
    Place(initSaveData.position, initSaveData.rotation);
}

// Every path returns true, a rejected record included; rejection shows as a warning in the log.
// Place is called only after all checks have passed, so a bad rotation cannot leave a half-applied
// position.
bool Character::OnLoad(const Core::SaveRecord& data) {
    if (!GetSceneObject() || IsDestroying() || !data.HasJson()) return true;
    // A record that is not a character's leaves the character where it is.
    Json root;
    // Starts from the current place, so a member the record lacks keeps its present value: a
    // record with only a position moves the character without turning it.
    SaveData read{GetTransform().Position(), GetTransform().Rotation()};
    bool fits = Core::RecordJson::Parse(data.Json(), root) && root.is_object();
    if (fits) {
        if (auto it = root.find("position"); it != root.end())
            fits = Core::RecordJson::ReadVector3(*it, read.position);
        // Testing `fits` first keeps a failed position from being overwritten by a rotation that
        // reads well.
        if (auto it = root.find("rotation"); fits && it != root.end())
            fits = Core::RecordJson::ReadQuaternion(*it, read.rotation);
    }
    if (!fits) {
        Engine::Log::Warning(
            "Character.OnLoad: the record of " + GetUniqueName() +
                " is not a character's position and rotation; the character stays where it is",
            this);
        return true;
    }
    Core::RecordJson::ReportUnknownMembers(root, {"position", "rotation"}, GetUniqueName(), this);
    const bool finite =
        std::isfinite(read.position.x) && std::isfinite(read.position.y) && std::isfinite(read.position.z);
    // One length covers all four components: a NaN or infinity in any of them makes it non-finite.
    // The lower limit keeps the division below away from zero.
    const float length = glm::length(read.rotation);
    if (!finite || !std::isfinite(length) || length < 1e-5f) {
        Engine::Log::Warning(
            "Character.OnLoad: the saved position or rotation of " + GetUniqueName() +
                " is not finite (or the rotation has no length); the character stays where it is",
            this);
        return true;
    }
    // Dividing by the length gives a unit rotation: a saved (0, 0, 0, 2) has length 2 and becomes
    // (0, 0, 0, 1).
    Place(read.position, read.rotation / length);
    return true;
}

}  // namespace Storyloom::Characters

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {

using Engine::TypeRegistrar;

// Constructed for its side effect during static initialisation; nothing else here refers to the
// constant. The names given as strings are separate from the members, so renaming a member does
// not rename its field.
const TypeRegistrar<Character::State> kState("Storyloom.Characters.Character.State", [](auto& t) {
    t.Summary("The frame's motion of a character, as the animation layer reads it.");
    t.Field("forwardSpeed", &Character::State::forwardSpeed).Unit("metres per second");
    t.Field("sidesSpeed", &Character::State::sidesSpeed).Unit("radians");
    t.Field("pivotSpeed", &Character::State::pivotSpeed);
    t.Field("targetLock", &Character::State::targetLock);
    t.Field("isGrounded", &Character::State::isGrounded).Range(0, 1);
    t.Field("isSliding", &Character::State::isSliding).Range(0, 1);
    t.Field("isDashing", &Character::State::isDashing).Range(0, 1);
    t.Field("verticalSpeed", &Character::State::verticalSpeed).Unit("metres per second");
    t.Field("normal", &Character::State::normal);
});

// This type name is the same string that GetSaveDataType returns, so the two have to change
// together.
const TypeRegistrar<Character::SaveData> kSaveData("Storyloom.Characters.Character.SaveData", [](auto& t) {
    t.Summary("The saved place of a character: position and rotation.");
    t.Field("position", &Character::SaveData::position);
    t.Field("rotation", &Character::SaveData::rotation);
});

const TypeRegistrar<Character, Core::GlobalID> kCharacter("Storyloom.Characters.Character", [](auto& t) {
    t.Summary("A character that walks, runs, jumps, dashes and slides through its capsule mover.");
    t.Field("characterLocomotion", &Character::characterLocomotion);
    t.State("characterState", &Character::characterState);
    t.Field("save", &Character::save);
    t.State("initSaveData", &Character::initSaveData);
    // Adds locomotion's own design problems first, then reports a missing mover. A character
    // without a scene object skips the second test, having nothing to search.
    t.Check([](const Character& self, Engine::Problems& out) {
        self.characterLocomotion.CheckDesign(out);
        const Engine::SceneObject* object = self.GetSceneObject();
        if (object && !object->GetComponent<Engine::CharacterMover>())
            out.push_back(
                "characterLocomotion: the object has no Engine.CharacterMover; the character cannot move");
    });
});

}  // namespace
}  // namespace Storyloom::Characters
