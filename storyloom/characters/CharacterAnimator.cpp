/*
 * Drives a character's model from the character's motion. Each frame `Update()` makes sure the
 * model carries its helper components, ages the play graph, turns the model towards the requested
 * rotation and writes the smoothed parameters to the state machine; `LateUpdate()` can then adjust
 * bones. Jumps, dashes and landings arrive between frames as direct calls or through the `onLand`
 * subscription, and leave their mark in the triggers or in `paramValues`, which the next update
 * smooths onwards. `Awake()` links character, model and graph, `OnDestroy()` undoes that, and
 * `ChangeModel()` repeats the setup on a new model while carrying over controller and attachments.
 */
#include "storyloom/characters/CharacterAnimator.h"

#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/assets/Instantiate.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/math/Smoothing.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/CharacterAnimatorEvents.h"
#include "storyloom/characters/CharacterAttachments.h"
#include "storyloom/characters/CharacterState.h"

namespace Storyloom::Characters {

namespace {

// Indexed by `Param`, so the order must match the enum: entry 7 is "VerticalSpeed" because
// `VerticalSpeed` is 7. A name out of place would send a value to the wrong parameter without any
// compile error.
constexpr const char* kParamNames[CharacterAnimator::PARAM_COUNT] = {
    "MoveForward", "MoveSides",     "TurnSpeed", "Movement", "IsGrounded", "IsSliding",
    "IsDashing",   "VerticalSpeed", "NormalX",   "NormalY",  "NormalZ",    "LandForce"};

const int kJump = Engine::Animator::StringToHash("Jump");
const int kJumpChain = Engine::Animator::StringToHash("JumpChain");
const int kLand = Engine::Animator::StringToHash("Land");
const int kTimeScale = Engine::Animator::StringToHash("TimeScale");

// Turns `v` about the vertical axis; positive degrees take +Z towards +X, so 90 turns (0, 0, 1)
// into (1, 0, 0).
glm::vec3 YawAbout(float degrees, const glm::vec3& v) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) * v;
}

}  // namespace

const char* CharacterAnimator::ParamName(Param p) {
    return kParamNames[p];
}

namespace {
// Hashed once during static initialisation, so the per-frame writes pass integers instead of
// hashing twelve names. `kParamNames` is a compile-time constant and is therefore ready before
// this runs.
const std::array<int, CharacterAnimator::PARAM_COUNT> kParamIds = [] {
    std::array<int, CharacterAnimator::PARAM_COUNT> out{};
    for (int i = 0; i < CharacterAnimator::PARAM_COUNT; ++i)
        out[static_cast<size_t>(i)] = Engine::Animator::StringToHash(kParamNames[i]);
    return out;
}();
}  // namespace

int CharacterAnimator::ParamId(Param p) {
    return kParamIds[static_cast<size_t>(p)];
}

float CharacterAnimator::AnimFloat::Get(float target, float smooth, float deltaTime) {
    return Get(target, Engine::PrepareSmoothDamp(smooth, deltaTime));
}

float CharacterAnimator::AnimFloat::Get(float target, const Engine::SmoothDampStep& step) {
    // Starting on the target avoids a visible ramp from 0 on the first frame. `Dash()` and
    // `OnLand()` set `setup` themselves so that this branch does not overwrite the value they
    // force.
    if (!setup) {
        setup = true;
        value = target;
        velocity = 0;
    } else if (value != target || velocity != 0) {  // a settled follower stays put
        value = Engine::SmoothDamp(value, target, velocity, step);
    }
    // The snapped value is stored, not just returned: a follower heading for 0 that reaches 0.009
    // becomes exactly 0, and once its velocity is 0 as well the smoothing above is skipped.
    if (value > -FLOAT_ERROR_MARGIN && value < FLOAT_ERROR_MARGIN) value = 0;
    return value;
}

void CharacterAnimator::PrepareSteps(float dt) {
    // `stepsDt_` starts at -1, which no frame time equals, so the first frame prepares the steps.
    // At a steady frame time the later calls return here.
    if (dt == stepsDt_) return;
    stepsDt_ = dt;
    // The first argument is the smooth time in seconds. Dashing reacts fastest at 0.05, while the
    // landing force lingers with 2.0.
    steps_[SmoothQuick] = Engine::PrepareSmoothDamp(0.1f, dt);
    steps_[SmoothSlow] = Engine::PrepareSmoothDamp(0.2f, dt);
    steps_[SmoothDash] = Engine::PrepareSmoothDamp(0.05f, dt);
    steps_[SmoothLand] = Engine::PrepareSmoothDamp(2.0f, dt);
}

// Uses the same clock, and the same fallback of 0 without a world, as the time `Update()` hands to
// `characterRotation`, so rotation requests and their playback share one timeline.
float CharacterAnimator::Now() const {
    const Engine::World* world = Engine::World::Current();
    return world ? world->GetTime().GameTime() : 0.0f;
}

// --- life -----------------------------------------------------------------------------------

std::shared_ptr<Engine::AnimatorController> CharacterAnimator::BaseController() const {
    // The default state's controller takes precedence; without a state, or when the state yields
    // no controller, the model's own is used. The result is null when neither exists, and the
    // graph setup then fails with an error.
    if (defaultState)
        if (auto controller = defaultState->GetRuntimeAnimatorController()) return controller;
    const Engine::Animator* model = animator.Get();
    return model ? model->controller : nullptr;
}

void CharacterAnimator::SetupGraph() {
    // Returning quietly is enough here: a missing model is reported by `Ready()` on the first
    // update.
    Engine::Animator* model = animator.Get();
    if (!model) return;
    // Root motion is switched off so that clips do not move the model's object away from the
    // character, whose own motion is what the parameters describe.
    model->applyRootMotion = false;
    if (auto result = characterAnimation.Setup(model, BaseController()); !result)
        Engine::Log::Error(result.Error(), this);
}

void CharacterAnimator::Awake() {
    // The model is a child: the first state machine below is it, unless one is named.
    if (!animator.Get())
        animator =
            Engine::Ref<Engine::Animator>(GetSceneObject()->GetComponentInChildren<Engine::Animator>(true));
    character = Engine::Ref<Character>(GetSceneObject()->GetComponent<Character>());
    if (Character* c = character.Get()) {
        // The link goes both ways: the character can reach its animator, and landings come back
        // through the subscription. The callback captures `this`, so the token has to be kept and
        // given up in `OnDestroy()`.
        c->animator = Engine::Ref<CharacterAnimator>(this);
        landToken_ = c->onLand.Subscribe([this](float verticalSpeed) { OnLand(verticalSpeed); });
    }
    // Comes last because it needs the model found above. It runs even without a character, so the
    // base controller can still play.
    SetupGraph();
}

// The model's object is destroyed with the frame; never the animator's own object, which is
// already on its way out or stays for its other components.
void CharacterAnimator::DestroyModel() {
    if (Engine::Animator* model = animator.Get()) {
        Engine::SceneObject& object = *model->GetSceneObject();
        // Skipping an object that is already being destroyed keeps this harmless when the
        // character's whole hierarchy goes at once.
        if (&object != GetSceneObject() && !object.IsDestroying()) object.GetWorld().Destroy(&object);
    }
}

// The play graph goes, and the model with it.
void CharacterAnimator::OnDestroy() {
    if (Character* c = character.Get()) {
        // A token of 0 means that no subscription was made in `Awake()`.
        if (landToken_) c->onLand.Unsubscribe(landToken_);
        // The link is cleared only if it still points here, so a different animator that has taken
        // over the character keeps its place.
        if (c->animator.Get() == this) c->animator.Reset();
    }
    // The graph is freed before the model because it outputs to the model's animator.
    characterAnimation.Destroy();
    DestroyModel();
}

// A missing character or state machine is said once; the frame step waits for them.
bool CharacterAnimator::Ready(const Character* c, const Engine::Animator* model) {
    // The character is tested first, so when both are missing only that error appears until a
    // character is present. The flags are not cleared again: each message is logged at most once
    // in this component's life, even if the model is lost a second time.
    if (!c) {
        if (!warnedNoCharacter_) Engine::Log::Error(EXC_NO_CHARACTER, this);
        warnedNoCharacter_ = true;
        return false;
    }
    if (!model) {
        if (!warnedNoAnimator_) Engine::Log::Error(EXC_NO_ANIMATOR, this);
        warnedNoAnimator_ = true;
        return false;
    }
    return true;
}

void CharacterAnimator::EnsureCompanions() {
    // Dereferences `animator` without a test, so callers must have a live model. Called every
    // frame, it does real work only when one of the two references is empty, as after `Awake()` or
    // a change of model.
    Engine::SceneObject& model = *animator->GetSceneObject();
    if (!animEvents.Get()) {
        CharacterAnimatorEvents* events = model.GetComponent<CharacterAnimatorEvents>();
        if (!events) events = model.AddComponent<CharacterAnimatorEvents>();
        // The character is set on a component that was already on the model too, not just on a new
        // one.
        if (events) events->character = character;
        animEvents = Engine::Ref<CharacterAnimatorEvents>(events);
    }
    if (!characterAttachments.Get()) {
        CharacterAttachments* attachments = model.GetComponent<CharacterAttachments>();
        if (!attachments) {
            attachments = model.AddComponent<CharacterAttachments>();
            // Only a newly added component is set up here; one already present on the model is
            // adopted as it is.
            if (attachments) attachments->Setup(animator.Get());
        }
        characterAttachments = Engine::Ref<CharacterAttachments>(attachments);
    }
}

// --- the frame ------------------------------------------------------------------------------

void CharacterAnimator::Update() {
    Engine::Animator* model = animator.Get();
    // A hidden model skips the whole step: parameters, rotation smoothing and the removal of
    // finished states and gestures all wait until it is active again. A null model passes on to
    // `Ready()`, which reports it.
    if (model && !model->GetSceneObject()->ActiveInHierarchy()) return;
    Character* owner = character.Get();
    if (!Ready(owner, model)) return;
    Character& c = *owner;
    const Engine::World* world = Engine::World::Current();
    const float dt = world ? world->GetTime().DeltaTime() : 0.0f;
    const float timeScale = world ? world->GetTime().TimeScale() : 1.0f;
    const float now = world ? world->GetTime().GameTime() : 0.0f;
    const Character::State& state = c.GetCharacterState();

    // Must follow `Ready()`, which guarantees the model it dereferences.
    EnsureCompanions();
    characterAnimation.Update();

    characterRotation.Update(now);
    const float yaw = characterRotation.y.value;

    // The velocity as the turned model sees it.
    glm::vec3 v(0.0f);
    // A disabled character, or one slower than 0.01, counts as standing still, so tiny residual
    // speeds do not stir the movement parameters.
    if (c.Enabled() && glm::length(state.forwardSpeed) >= FLOAT_ERROR_MARGIN) v = state.forwardSpeed;
    // Undoes the extra yaw: with yaw 90 a velocity of (1, 0, 0) becomes (0, 0, 1), so the model is
    // seen walking forward rather than sideways. The yaw used is the rotation's current value, not
    // the more slowly smoothed yaw of the model below.
    if (yaw != 0) v = YawAbout(-yaw, v);

    // The model keeps its pose on a ragdoll; otherwise it turns to the extra rotation, its yaw
    // smoothed. A model turned only as this left it needs no reading back of its yaw.
    if (!c.IsRagdoll()) {
        Engine::Transform& t = model->GetTransform();
        // Taking the remembered yaw avoids converting the quaternion back to angles. If anything
        // else has turned the model, the comparison fails and its real yaw is read.
        // `modelRotation_` starts with a length of 2, which no rotation has, so the first frame
        // reads it too.
        const float current =
            t.LocalRotation() == modelRotation_ ? modelYaw_ : Engine::EulerAngles(t.LocalRotation()).y;
        float smoothed = current;
        // The smoothing also runs while there is velocity left, so a turn passing through its
        // target is not cut short. Once both are settled the call is skipped.
        if (current != yaw || rotationVelocity != 0)
            smoothed = Engine::SmoothDampAngle(current, yaw, rotationVelocity, 1.0f, dt);
        const CharacterAnimatorRotation& r = characterRotation;
        // With no pitch or roll a single turn about the vertical axis gives the rotation, which
        // spares the full Euler conversion in the common case.
        const glm::quat turned = r.x.value == 0 && r.z.value == 0
                                     ? glm::angleAxis(glm::radians(smoothed), glm::vec3(0, 1, 0))
                                     : Engine::Euler(r.x.value, smoothed, r.z.value);
        // Writing only on a change leaves a settled transform untouched. The rotation is then read
        // back, so that next frame's exact comparison is against what the transform really holds.
        if (turned != t.LocalRotation()) t.SetLocalRotation(turned);
        modelRotation_ = t.LocalRotation();
        modelYaw_ = smoothed;
    }

    const float runSpeed = c.characterLocomotion.runSpeed;
    // Scales speed to the run speed: 2 forward at a run speed of 4 gives a target of 0.5. A run
    // speed of 0 leaves the velocity unscaled instead of dividing by zero.
    if (runSpeed != 0) v /= runSpeed;
    // Must come before the first `follow` call, which reads these steps.
    PrepareSteps(dt);
    auto follow = [&](Param p, float target, Smooth smooth) {
        return paramValues[static_cast<size_t>(p)].Get(target, steps_[smooth]);
    };
    // Listed in enum order from `MoveForward` (0) to `VerticalSpeed` (7), because the loop below
    // uses one index for both the value and its parameter id. A new entry has to go in the same
    // place in both.
    const float values[] = {
        follow(MoveForward, v.z, SmoothQuick),
        follow(MoveSides, v.x, SmoothSlow),
        follow(TurnSpeed, state.pivotSpeed, SmoothQuick),
        follow(Movement, glm::length(glm::vec3(v.x, 0, v.z)), SmoothQuick),
        follow(IsGrounded, state.isGrounded, SmoothQuick),
        follow(IsSliding, state.isSliding, SmoothQuick),
        follow(IsDashing, state.isDashing, SmoothDash),
        follow(VerticalSpeed, state.verticalSpeed, SmoothSlow),
    };
    for (int p = MoveForward; p <= VerticalSpeed; ++p)
        model->SetFloat(ParamId(static_cast<Param>(p)), values[p]);
    model->SetFloat(kTimeScale, timeScale * timeScaleCoefficient);
    // The target is always 0: `OnLand()` raises the value and this line lets it decay over the
    // following frames.
    model->SetFloat(ParamId(LandForce), follow(LandForce, 0, SmoothLand));

    glm::vec3 n(0, 1, 0);
    // The ground normal counts only when `isGrounded` is within 0.01 of 1; otherwise the target is
    // straight up, so the model levels out in the air. The normal is brought into the character's
    // axes, not those of the turned model.
    if (std::fabs(state.isGrounded - 1.0f) < FLOAT_ERROR_MARGIN)
        n = c.GetTransform().InverseTransformDirection(state.normal);
    // The normals reuse the 0.1 step prepared for `SmoothQuick`; changing the constant alone would
    // have no effect on them, so the build stops instead.
    static_assert(NORMAL_SMOOTH == 0.1f, "the normal follows at the quick smooth time");
    model->SetFloat(ParamId(NormalX), follow(NormalX, n.x, SmoothQuick));
    model->SetFloat(ParamId(NormalY), follow(NormalY, n.y, SmoothQuick));
    model->SetFloat(ParamId(NormalZ), follow(NormalZ, n.z, SmoothQuick));
}

void CharacterAnimator::LateUpdate() {
    // The override replaces the stiff-body step as well, and is called even when there is no
    // model.
    if (overrideLateUpdate) {
        overrideLateUpdate();
        return;
    }
    Engine::Animator* model = animator.Get();
    if (!stiffBody || !model) return;
    using Bone = Engine::HumanBodyBones;
    Engine::Transform* spine = model->GetBoneTransform(Bone::Spine);
    Engine::Transform* hips = model->GetBoneTransform(Bone::Hips);
    // Multiplying by the inverse of the hips' rotation counters the sway they pass up: with an
    // unrotated spine directly under the hips, hips × spine × inverse hips gives no rotation at
    // all.
    if (spine && hips) spine->SetLocalRotation(spine->LocalRotation() * glm::inverse(hips->LocalRotation()));
    // The bones above lose their own animated rotation entirely (the quaternion is the identity, w
    // first). Bones the model does not have are skipped.
    for (Bone bone : {Bone::Chest, Bone::UpperChest, Bone::Neck})
        if (Engine::Transform* t = model->GetBoneTransform(bone)) t->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

// --- what the character tells it --------------------------------------------------------------

void CharacterAnimator::Jump(int jumpChain) {
    if (Engine::Animator* model = animator.Get()) {
        // The chain number is set before the trigger, so a transition fired by the jump already
        // finds it in place.
        model->SetInteger(kJumpChain, jumpChain);
        model->SetTrigger(kJump);
    }
}

void CharacterAnimator::Dash() {
    AnimFloat& dashing = paramValues[IsDashing];
    // Marks the follower as started; otherwise its first `Get` would jump to the target and drop
    // the 1 set here. From 1 it then follows `isDashing`, falling quickly if that is 0.
    dashing.setup = true;
    dashing.value = 1;
    dashing.velocity = 0;
}

void CharacterAnimator::OnLand(float verticalSpeed) {
    // With procedural landing off, neither the force nor the "Land" trigger is given.
    if (!useProceduralLanding) return;
    AnimFloat& force = paramValues[LandForce];
    force.setup = true;
    // Maps speed 0 to 0 and -10 to 1, so landing at -5 gives a force of 0.5. As both ends of the
    // range run downwards, faster falls give greater force.
    force.value = Engine::InverseLerp(0.0f, MAX_LAND_FORCE_SPEED, verticalSpeed);
    force.velocity = 0;
    if (Engine::Animator* model = animator.Get()) model->SetTrigger(kLand);
}

void CharacterAnimator::SetVisibility(bool visible) {
    // Deactivates the model's object rather than this component's, so the character itself goes on
    // running while `Update()` returns early.
    if (Engine::Animator* model = animator.Get()) model->GetSceneObject()->SetActive(visible);
}

void CharacterAnimator::SetRotation(const glm::quat& rotation) {
    // Here and in the three setters below only the request is recorded, stamped with the game
    // time; the model turns during later updates.
    characterRotation.SetQuaternion(rotation, Now());
}
void CharacterAnimator::SetRotationPitch(float degrees) {
    characterRotation.SetPitch(degrees, Now());
}
void CharacterAnimator::SetRotationYaw(float degrees) {
    characterRotation.SetYaw(degrees, Now());
}
void CharacterAnimator::SetRotationRoll(float degrees) {
    characterRotation.SetRoll(degrees, Now());
}

Engine::Transform* CharacterAnimator::GetHeadTransform() const {
    const Engine::Animator* model = animator.Get();
    // Bones are asked for only on a humanoid model. Falling back to this transform means callers
    // get a usable pointer in either case.
    if (model && model->isHuman())
        if (Engine::Transform* head = model->GetBoneTransform(Engine::HumanBodyBones::Head)) return head;
    return &GetTransform();
}

CharacterAttachments* CharacterAnimator::GetCharacterAttachments() const {
    return characterAttachments.Get();
}
void CharacterAnimator::SetCharacterAttachments(CharacterAttachments* attachments) {
    characterAttachments = Engine::Ref<CharacterAttachments>(attachments);
}

// --- gestures and states --------------------------------------------------------------------

void CharacterAnimator::PlayGesture(std::shared_ptr<Engine::AnimationClip> clip, float speed,
                                    std::shared_ptr<Engine::AvatarMask> avatarMask, float transitionIn,
                                    float transitionOut) {
    // The argument order differs from the graph's: speed comes second here but last there, with
    // the mask moved ahead of the transition times. The neighbouring gesture calls reorder in the
    // same way.
    characterAnimation.PlayGesture(std::move(clip), std::move(avatarMask), transitionIn, transitionOut,
                                   speed);
}
void CharacterAnimator::CrossFadeGesture(std::shared_ptr<Engine::AnimationClip> clip, float speed,
                                         std::shared_ptr<Engine::AvatarMask> avatarMask, float transitionIn,
                                         float transitionOut) {
    characterAnimation.CrossFadeGesture(std::move(clip), std::move(avatarMask), transitionIn, transitionOut,
                                        speed);
}
void CharacterAnimator::CrossFadeGesture(std::shared_ptr<Engine::AnimatorController> controller, float speed,
                                         std::shared_ptr<Engine::AvatarMask> avatarMask, float transitionIn,
                                         float transitionOut,
                                         const std::vector<CharacterAnimation::Parameter>& parameters) {
    characterAnimation.CrossFadeGesture(std::move(controller), std::move(avatarMask), transitionIn,
                                        transitionOut, speed, parameters);
}
void CharacterAnimator::StopGesture(float transitionOut) {
    characterAnimation.StopGesture(transitionOut);
}
void CharacterAnimator::SetState(std::shared_ptr<CharacterState> state,
                                 std::shared_ptr<Engine::AvatarMask> avatarMask, float weight, float time,
                                 float speed, CharacterAnimation::Layer layer,
                                 const std::vector<CharacterAnimation::Parameter>& parameters) {
    characterAnimation.SetState(std::move(state), std::move(avatarMask), weight, time, speed, layer,
                                parameters);
}
void CharacterAnimator::SetState(std::shared_ptr<Engine::AnimatorController> controller,
                                 std::shared_ptr<Engine::AvatarMask> avatarMask, float weight, float time,
                                 float speed, CharacterAnimation::Layer layer, bool syncTime,
                                 const std::vector<CharacterAnimation::Parameter>& parameters) {
    characterAnimation.SetState(std::move(controller), std::move(avatarMask), weight, time, speed, layer,
                                syncTime, parameters);
}
void CharacterAnimator::SetState(std::shared_ptr<Engine::AnimationClip> clip,
                                 std::shared_ptr<Engine::AvatarMask> avatarMask, float weight, float time,
                                 float speed, CharacterAnimation::Layer layer) {
    characterAnimation.SetState(std::move(clip), std::move(avatarMask), weight, time, speed, layer);
}
void CharacterAnimator::ResetState(float time, CharacterAnimation::Layer layer) {
    characterAnimation.ResetState(time, layer);
}
void CharacterAnimator::ChangeStateWeight(CharacterAnimation::Layer layer, float weight) {
    characterAnimation.ChangeStateWeight(layer, weight);
}
std::shared_ptr<CharacterState> CharacterAnimator::GetState(CharacterAnimation::Layer layer) const {
    return characterAnimation.GetState(layer);
}
void CharacterAnimator::ResetControllerTopology(std::shared_ptr<Engine::AnimatorController> controller) {
    // The method returns nothing, so a failed switch shows up only in the log.
    if (auto result = characterAnimation.ResetControllerTopology(std::move(controller)); !result)
        Engine::Log::Error(result.Error(), this);
}

// --- a new model ----------------------------------------------------------------------------

void CharacterAnimator::ChangeModel(const std::shared_ptr<Engine::Template>& model) {
    if (!model) return;
    struct Held {
        Engine::HumanBodyBones bone;
        Engine::Ref<Engine::SceneObject> instance;
        glm::vec3 position;
        glm::quat rotation;
    };
    // What the old model holds lets go first (keeping its place in the world), so that it is
    // not destroyed with the model; it goes back on its bone at the pose it was attached with.
    std::vector<Held> held;
    // Objects already being destroyed are left out. Collecting finishes before anything is
    // detached, so the attachment lists are not walked while their instances are being moved.
    if (CharacterAttachments* attachments = characterAttachments.Get()) {
        for (const auto& [bone, list] : attachments->attachments())
            for (const auto& a : list)
                if (Engine::SceneObject* instance = a.instance.Get(); instance && !instance->IsDestroying())
                    held.push_back({bone, a.instance, a.locPosition, a.locRotation});
        for (const Held& h : held) h.instance->GetTransform().SetParent(nullptr, true);
    }
    // The old companions live until the end of the frame along with their model. Without emptying
    // both references, `EnsureCompanions()` would find them still alive and add nothing to the new
    // model.
    characterAttachments = {};
    animEvents = {};
    // The character's controller carries over to the new model.
    std::shared_ptr<Engine::AnimatorController> controller = characterAnimation.RuntimeController();
    characterAnimation.Destroy();
    DestroyModel();
    // Left empty until a new state machine is found, so after an early return below `Update()`
    // finds no model and stops at `Ready()`.
    animator = {};

    Engine::SceneObject* instance = Engine::Instantiate(*model, &GetTransform());
    if (!instance) return;
    instance->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    instance->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    // Searches below the new instance only; a search from the character's object could still find
    // the old model, which remains until the end of the frame.
    animator = Engine::Ref<Engine::Animator>(instance->GetComponentInChildren<Engine::Animator>(true));
    if (!animator.Get()) {
        Engine::Log::Error(EXC_NO_ANIMATOR, this);
        return;
    }
    animator->applyRootMotion = false;
    // Does not go through `SetupGraph()`, because that would start from the base controller and
    // lose one chosen later with `ResetControllerTopology()`. The base controller serves only when
    // none was carried over.
    if (auto result = characterAnimation.Setup(animator.Get(), controller ? controller : BaseController());
        !result)
        Engine::Log::Error(result.Error(), this);
    EnsureCompanions();
    // Has to follow `EnsureCompanions()`, which provides the attachments component on the new
    // model. Each reference is tested again, and the local pose recorded earlier is used, not the
    // world pose kept while detached.
    for (const Held& h : held)
        if (h.instance.Get())
            characterAttachments->Attach(h.bone, h.instance.Get(), h.position, h.rotation,
                                         CharacterAttachments::Space::Self);
}

namespace {
// A namespace-scope constant whose constructor does the registration, so no explicit call is
// needed.
const Engine::TypeRegistrar<CharacterAnimator, Engine::Component> kCharacterAnimator(
    "Storyloom.Characters.CharacterAnimator", [](auto& t) {
        t.Summary(
            "Animates a character's model from its motion: smoothed parameters, jump and land, states and "
            "gestures.");
        t.Field("animator", &CharacterAnimator::animator);
        t.Field("defaultState", &CharacterAnimator::defaultState);
        t.Field("stiffBody", &CharacterAnimator::stiffBody);
        t.Field("useFootIK", &CharacterAnimator::useFootIK);
        t.Field("footLayerMask", &CharacterAnimator::footLayerMask);
        t.Field("useHandIK", &CharacterAnimator::useHandIK);
        t.Field("useSmartHeadIK", &CharacterAnimator::useSmartHeadIK);
        t.Field("useProceduralLanding", &CharacterAnimator::useProceduralLanding);
        t.Field("autoInitializeRagdoll", &CharacterAnimator::autoInitializeRagdoll);
        t.Field("ragdollMass", &CharacterAnimator::ragdollMass).Unit("kilograms").Min(0);
        t.Field("stableTimeout", &CharacterAnimator::stableTimeout).Unit("seconds").Min(0);
        t.Field("standFaceDown", &CharacterAnimator::standFaceDown);
        t.Field("standFaceUp", &CharacterAnimator::standFaceUp);
        t.Field("timeScaleCoefficient", &CharacterAnimator::timeScaleCoefficient);
        // Reports setup problems without changing anything. Both tests mirror the run-time
        // fallbacks: `BaseController()` turning to the model's controller, and `Awake()` searching
        // the children when no animator is named.
        t.Check([](const CharacterAnimator& a, Engine::Problems& out) {
            if (const CharacterState* state = a.defaultState.get();
                state && !state->GetRuntimeAnimatorController())
                out.push_back(
                    std::string("defaultState: the character state has no controller for its type ") +
                    CharacterState::TypeName(state->type) + " (" +
                    CharacterState::ControllerField(state->type) +
                    "); the model plays its own state machine");
            const Engine::SceneObject* object = a.GetSceneObject();
            if (!a.animator.Get() && !(object && object->GetComponentInChildren<Engine::Animator>(true)))
                out.push_back(
                    "animator: no state machine is set or found on the model; the character is not animated");
        });
    });
}  // namespace

}  // namespace Storyloom::Characters
