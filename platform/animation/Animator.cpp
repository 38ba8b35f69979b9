/*
 * Plays a state machine or an attached graph on a model, maps the avatar's bones to scene objects
 * and lays IK over the animated pose. Evaluate first takes back last frame's IK rotations, then
 * collects the weighted clip samples and lets their curves drive parameters. RunIK follows later
 * in the frame: handlers set goals, SolveGoals turns the bones, and the results are remembered for
 * the next Evaluate to undo. Parameter and layer calls go through Parameters(), which picks the
 * graph's controller or the animator's own. Bones are bound lazily and held as weak handles, so
 * they may vanish at any time.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/PlayGraph.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Check.h"
#include "platform/math/Rotation.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {
// NaN and both infinities give 0, so a bad weight switches the effect off; even positive infinity
// doesn't become 1.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
// An out-of-range goal falls back to index 0, the left foot, which keeps the goals_ accesses in
// bounds.
int GoalIndex(AvatarIKGoal goal) {
    const int i = static_cast<int>(goal);
    return i >= 0 && i < 4 ? i : 0;
}
struct Limb {
    HumanBodyBones upper, lower, end;
};
// Rows follow the order of AvatarIKGoal, since goal numbers index this table. SolveGoals also
// relies on the two legs coming first to choose the bend direction.
constexpr Limb kLimbs[4] = {
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand},
};
}  // namespace

// --- parameters ----------------------------------------------------------------------------------

ControllerPlayback* Animator::Parameters() {
    // A graph without a controller player doesn't take over parameter calls; they still reach the
    // animator's own state machine.
    if (PlayGraph* g = graph_.Get()) {
        if (ControllerPlayback* c = g->OutputController()) return c;
    }
    // `controller` is a public field that can be swapped at any moment, so the change is noticed
    // here, on the next use, and the new state machine is bound then.
    if (own_.Controller() != controller.get()) own_.Bind(controller);
    return &own_;
}

void Animator::WarnMissing(const char* call, int id, std::string_view name,
                           AnimatorControllerParameterType type) {
    // The list is keyed by id alone: once an id has been reported by one setter, another setter
    // failing on the same id stays silent.
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    const ControllerPlayback* p = Parameters();
    // The overloads taking only an id pass an empty name, so the message falls back to the number.
    const std::string what = name.empty() ? "id " + std::to_string(id) : "\"" + std::string(name) + "\"";
    const std::string machine = p->Controller() ? "state machine " + p->Controller()->LogName()
                                                : "animator, which has no state machine";
    Log::Warning(std::string(call) + ": no " + ToString(type) + " parameter " + what + " in the " + machine +
                     "; nothing changes",
                 this);
}

void Animator::SetFloat(int id, float value, std::string_view name) {
    if (!Parameters()->SetFloat(id, value))
        WarnMissing("SetFloat", id, name, AnimatorControllerParameterType::Float);
}
void Animator::SetInteger(int id, int value, std::string_view name) {
    if (!Parameters()->SetInteger(id, value))
        WarnMissing("SetInteger", id, name, AnimatorControllerParameterType::Int);
}
void Animator::SetBool(int id, bool value, std::string_view name) {
    if (!Parameters()->SetBool(id, value))
        WarnMissing("SetBool", id, name, AnimatorControllerParameterType::Bool);
}
void Animator::SetTrigger(int id, std::string_view name) {
    if (!Parameters()->SetTrigger(id))
        WarnMissing("SetTrigger", id, name, AnimatorControllerParameterType::Trigger);
}
void Animator::ResetTrigger(int id) {
    // Unlike the setters, this ignores the result and gives no warning for an unknown trigger.
    Parameters()->ResetTrigger(id);
}
float Animator::GetFloat(int id) const {
    return Parameters()->GetFloat(id);
}
int Animator::GetInteger(int id) const {
    return Parameters()->GetInteger(id);
}
bool Animator::GetBool(int id) const {
    return Parameters()->GetBool(id);
}
bool Animator::HasParameter(std::string_view name, AnimatorControllerParameterType type) const {
    return Parameters()->HasParameter(StringToHash(name), type);
}

// --- layers and states ---------------------------------------------------------------------------

int Animator::layerCount() const {
    return Parameters()->LayerCount();
}
float Animator::GetLayerWeight(int layer) const {
    return Parameters()->LayerWeight(layer);
}
void Animator::SetLayerWeight(int layer, float weight) {
    ControllerPlayback* p = Parameters();
    SL_CHECK(layer >= 0 && layer < p->LayerCount(),
             "SetLayerWeight: no layer " + std::to_string(layer) + " (the state machine has " +
                 std::to_string(p->LayerCount()) + "); nothing changes",
             this);
    p->SetLayerWeight(layer, weight);
}
int Animator::GetLayerIndex(std::string_view name) const {
    return Parameters()->LayerIndex(name);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    ControllerPlayback* p = Parameters();
    const AnimatorController* c = p->Controller();
    // The controller and the layer range are tested before layers[layer] is read; if either test
    // fails the index stays -1, the same value that stands for a state not found.
    const int index = c && layer >= 0 && layer < p->LayerCount() ? c->layers[layer].FindState(state) : -1;
    SL_CHECK(index >= 0, "Play: no state \"" + std::string(state) + "\" in layer " + std::to_string(layer),
             this);
    p->Play(layer, index, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedOffset) {
    ControllerPlayback* p = Parameters();
    const AnimatorController* c = p->Controller();
    const int index = c && layer >= 0 && layer < p->LayerCount() ? c->layers[layer].FindState(state) : -1;
    SL_CHECK(index >= 0,
             "CrossFade: no state \"" + std::string(state) + "\" in layer " + std::to_string(layer), this);
    p->CrossFade(layer, index, duration, normalizedOffset);
}

std::string Animator::CurrentStateName(int layer) const {
    const ControllerPlayback* p = Parameters();
    const int s = p->CurrentState(layer);
    // A negative state index means there is no current state, and the controller isn't touched in
    // that case.
    return s >= 0 ? p->Controller()->layers[layer].states[s].name : std::string();
}

bool Animator::IsInTransition(int layer) const {
    return Parameters()->IsInTransition(layer);
}

// Samples are matched by clip name, so several samples of one clip, or of different clips sharing
// a name, add up: body weights 0.3 and 0.5 give 0.8. The sum isn't clamped.
float Animator::ClipWeight(std::string_view clipName, AvatarMaskBodyPart part) const {
    const int p = static_cast<int>(part);
    if (p < 0 || p >= kBodyPartCount) return 0.0f;
    float sum = 0.0f;
    for (const ClipSample& s : samples_)
        if (s.clip->name == clipName) sum += s.weights[p];
    return sum;
}

PlayGraph* Animator::DrivingGraph() const {
    return graph_.Get();
}

void Animator::AttachGraph(PlayGraph* graph) {
    graph_ = Ref<PlayGraph>(graph);
}

void Animator::DetachGraph(PlayGraph* graph) {
    // Only the graph currently attached can detach itself; a late call from a graph that was
    // already replaced leaves its successor in place.
    if (graph_.Get() == graph) graph_.Reset();
}

// --- humanoid ------------------------------------------------------------------------------------

void Animator::EnsureBound() const {
    // Binding is repeated only when the avatar pointer changes. Editing the same avatar or
    // rearranging the model's objects goes unnoticed until Rebind is called.
    if (bound_ && boundAvatar_ == avatar.get()) return;
    const_cast<Animator*>(this)->BindBones();
}

void Animator::Rebind() {
    own_.Bind(controller);
    BindBones();
}

void Animator::BindBones() {
    bones_.fill(Ref<SceneObject>());
    boundAvatar_ = avatar.get();
    // Set before the early return below, so an animator without an avatar counts as bound and
    // doesn't repeat the work on each query.
    bound_ = true;
    human_ = false;
    // The held bits refer to slots of the old bone map. Kept across a rebind, they could apply a
    // stored rotation to a different object.
    ikHeld_ = 0;
    if (!avatar || !GetSceneObject()) return;
    for (const HumanBone& b : avatar->bones) {
        const int i = static_cast<int>(b.bone);
        // Bone numbers come from avatar data, so entries outside the array are skipped. If a bone
        // is listed twice, the later entry overwrites the earlier one.
        if (i < 0 || i >= kHumanBoneCount) continue;
        Transform* t = b.path.empty() ? nullptr : GetTransform().Find(b.path);
        bones_[i] = t ? Ref<SceneObject>(&t->GetSceneObject()) : Ref<SceneObject>();
    }
    human_ = true;
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (IsRequiredBone(static_cast<HumanBodyBones>(i)) && !bones_[i]) human_ = false;
}

// human_ only records the state at binding time. The required bones are checked again because
// their objects may have been destroyed since, which empties the weak handles.
bool Animator::isHuman() const {
    EnsureBound();
    if (!human_) return false;
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (IsRequiredBone(static_cast<HumanBodyBones>(i)) && !bones_[i]) return false;
    return true;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    EnsureBound();
    const int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    SceneObject* o = bones_[i].Get();
    return o ? &o->GetTransform() : nullptr;
}

// --- IK goals ------------------------------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& position) {
    goals_[GoalIndex(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation) {
    goals_[GoalIndex(goal)].rotation = SafeNormalize(rotation);
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    goals_[GoalIndex(goal)].positionWeight = Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[GoalIndex(goal)].rotationWeight = Clamp01(weight);
}
glm::vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)].position;
}
glm::quat Animator::GetIKRotation(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)].rotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)].rotationWeight;
}
void Animator::SetLookAtPosition(const glm::vec3& position) {
    lookAtPosition_ = position;
}
void Animator::SetLookAtWeight(float weight) {
    lookAtWeight_ = Clamp01(weight);
}

// --- the frame -----------------------------------------------------------------------------------

void Animator::OnEnable() {
    // Binding comes before registration, so the animator has its bones and a restarted state
    // machine by its first evaluation.
    Rebind();
    AnimationSystem::Of(GetWorld()).Add(this);
    registered_ = true;
}

void Animator::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    // Find is used rather than Of, so disabling an animator doesn't create an animation system in
    // a World that has none.
    if (AnimationSystem* s = AnimationSystem::Find(GetWorld())) s->Remove(this);
}

void Animator::RestoreAnimatedPose() {
    // Bones IK turned last frame go back to their animated pose, unless a script turned them since.
    for (int i = 0; i < kHumanBoneCount && ikHeld_; ++i) {
        // One bit per bone in a 32-bit mask: kHumanBoneCount must not exceed 32, or this shift is
        // undefined.
        const uint32_t bit = 1u << i;
        if (!(ikHeld_ & bit)) continue;
        ikHeld_ &= ~bit;
        SceneObject* o = bones_[i].Get();
        // Exact equality works here because ikWritten_ was read back from the transform after
        // solving. Any difference means something else has set the rotation, and that value is
        // kept.
        if (o && o->GetTransform().LocalRotation() == ikWritten_[i])
            o->GetTransform().SetLocalRotation(ikBase_[i]);
    }
}

void Animator::Evaluate(float dt) {
    EnsureBound();
    // The IK rotations must be undone before anything new is sampled; otherwise the next IK pass
    // would take last frame's result as its animated pose and build on it.
    RestoreAnimatedPose();
    samples_.clear();
    const BodyWeights whole = UniformWeights(1.0f);
    PlayGraph* g = graph_.Get();
    // The graph was already advanced by the AnimationSystem, so it is only collected here and
    // `speed` has no effect on it. The animator's own state machine doesn't advance while a graph
    // with a valid output drives.
    if (g && g->IsValid(g->OutputRoot())) {
        g->Collect(g->OutputRoot(), whole, samples_);
    } else {
        if (own_.Controller() != controller.get()) own_.Bind(controller);
        // With dt 0.02 and speed 1.5 the state machine advances by 0.03. A NaN or infinite speed
        // counts as 0 and freezes it.
        own_.Advance(dt * (std::isfinite(speed) ? speed : 0.0f));
        own_.Collect(whole, samples_);
    }
    // Curves are written after collecting, so a float they drive can influence transitions from
    // the next advance on, not this one.
    Parameters()->ApplyCurves(samples_);
}

// Saves a bone's animated rotation before IK first turns it. Later calls in the same pass return
// early, so when several layers move one bone, ikBase_ still holds the rotation from before the
// first. Call it before changing the bone.
void Animator::Touch(HumanBodyBones bone) {
    const int i = static_cast<int>(bone);
    const uint32_t bit = 1u << i;
    if (ikTouched_ & bit) return;
    if (SceneObject* o = bones_[i].Get()) {
        ikTouched_ |= bit;
        ikBase_[i] = o->GetTransform().LocalRotation();
    }
}

void Animator::ResetGoals() {
    for (int g = 0; g < 4; ++g) {
        Goal& goal = goals_[g];
        goal.positionWeight = goal.rotationWeight = 0.0f;
        // If the end bone is missing, the goal keeps its old position and rotation, but its
        // weights are already 0.
        if (Transform* end = GetBoneTransform(kLimbs[g].end)) {
            goal.position = end->Position();
            goal.rotation = end->Rotation();
        }
    }
    lookAtWeight_ = 0.0f;
    if (Transform* head = GetBoneTransform(HumanBodyBones::Head))
        lookAtPosition_ = head->Position() + head->Forward();
}

void Animator::SolveGoals() {
    const glm::vec3 forward = GetTransform().Forward();
    for (int g = 0; g < 4; ++g) {
        Goal& goal = goals_[g];
        const Limb& limb = kLimbs[g];
        Transform* upper = GetBoneTransform(limb.upper);
        Transform* lower = GetBoneTransform(limb.lower);
        Transform* end = GetBoneTransform(limb.end);
        if (upper && lower && end) {
            // Taken before the position solve, which moves the limb; the rotation blend below has
            // to start from the orientation the hand or foot had on entry.
            const glm::quat animated = end->Rotation();
            if (goal.positionWeight > 0.0f) {
                // The weight moves the target rather than the solved result: with the foot at
                // height 0.1, a goal at 0.5 and weight 0.25, the limb is solved for 0.2.
                const glm::vec3 target =
                    end->Position() + (goal.position - end->Position()) * goal.positionWeight;
                Touch(limb.upper);
                Touch(limb.lower);
                Touch(limb.end);
                // Knees bend forward, elbows back.
                SolveTwoBoneIK(*upper, *lower, *end, target, g < 2 ? forward : -forward);
            }
            if (goal.rotationWeight > 0.0f) {
                Touch(limb.end);
                end->SetRotation(Slerp(animated, goal.rotation, goal.rotationWeight));
            }
        }
        // Weights are used up even when the limb lacks a bone, so a goal set for one layer isn't
        // solved again for the next unless its handler sets a weight again.
        goal.positionWeight = goal.rotationWeight = 0.0f;
    }
    if (lookAtWeight_ > 0.0f) {
        if (GetBoneTransform(HumanBodyBones::Head)) {
            Touch(HumanBodyBones::Head);
            SolveLookAt(*GetBoneTransform(HumanBodyBones::Head), lookAtPosition_, lookAtWeight_);
        }
        lookAtWeight_ = 0.0f;
    }
}

void Animator::RunIK() {
    const ControllerPlayback* p = Parameters();
    if (!p->Controller() || !p->HasIKPass()) return;
    // A handler may destroy this animator. The handle lives on the stack, so it can still be
    // tested after the members are gone.
    Ref<Animator> self(this);
    ikTouched_ = 0;
    ResetGoals();
    // Holds the controller for the whole loop: a handler may assign another one, and the layers
    // being walked must outlive that.
    const std::shared_ptr<AnimatorController> keep = p->SharedController();
    for (size_t layer = 0; layer < keep->layers.size(); ++layer) {
        if (!keep->layers[layer].iKPass) continue;
        // Handlers may add, disable or destroy components: a snapshot of weak handles.
        handlers_.clear();
        SceneObject* owner = GetSceneObject();
        for (size_t i = 0; i < owner->ComponentCount(); ++i)
            if (dynamic_cast<IAnimatorIKHandler*>(owner->ComponentAt(i)))
                handlers_.emplace_back(owner->ComponentAt(i));
        for (size_t i = 0; i < handlers_.size(); ++i) {
            Component* h = handlers_[i].Get();
            // Checked right before each call, since an earlier handler may have disabled or
            // destroyed this one.
            if (h && h->IsActiveAndEnabled())
                dynamic_cast<IAnimatorIKHandler*>(h)->OnAnimatorIK(static_cast<int>(layer));
            // Nothing below may run once the animator is gone, because handlers_, the goals and
            // the masks are its members.
            if (!self) return;
        }
        SolveGoals();
    }
    // Results are recorded once, after the last layer, so ikWritten_ holds the final rotation that
    // RestoreAnimatedPose compares with next frame.
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const uint32_t bit = 1u << i;
        if (!(ikTouched_ & bit)) continue;
        if (SceneObject* o = bones_[i].Get()) {
            ikWritten_[i] = o->GetTransform().LocalRotation();
            ikHeld_ |= bit;
        }
    }
}

// --- registration --------------------------------------------------------------------------------

namespace {

void CheckAnimator(const Animator& a, Problems& out) {
    if (a.controller) {
        // Problems go to a separate list first, so that each line can be prefixed with the
        // controller's name.
        Problems own;
        a.controller->Check(own);
        for (std::string& line : own) out.push_back("controller: " + a.controller->LogName() + ": " + line);
    }
    if (a.avatar) {
        bool human = true;
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const auto bone = static_cast<HumanBodyBones>(i);
            const HumanBone* named = nullptr;
            // The search runs on after a match, so the last entry for a bone wins, as it does in
            // BindBones.
            for (const HumanBone& b : a.avatar->bones)
                if (b.bone == bone) named = &b;
            // Paths are resolved directly on the model instead of through the bound bones, so the
            // check works without binding and leaves the animator unchanged.
            const bool found = named && !named->path.empty() && a.GetTransform().Find(named->path);
            if (found) continue;
            // A missing optional bone doesn't stop the model from being humanoid. It is reported
            // only if the avatar names it; an unnamed optional bone produces no line.
            if (IsRequiredBone(bone)) human = false;
            if (named)
                out.push_back(std::string("avatar: bone ") + BoneName(bone) + ": no object at \"" +
                              named->path + "\" below the model" +
                              (IsRequiredBone(bone) ? "" : " (optional; skipped)"));
            else if (IsRequiredBone(bone))
                out.push_back(std::string("avatar: bone ") + BoneName(bone) +
                              ": not named (a required bone)");
        }
        if (!human) out.push_back("avatar: required bones are missing; the model is not humanoid (no IK)");
    }
}

// Registers the component with its four editable fields and attaches CheckAnimator as its
// validation step.
const TypeRegistrar<Animator, Component> kAnimator("Engine.Animator", [](auto& t) {
    t.Summary("Plays a parameter state machine (or a play graph) on a model; bone map and IK.");
    t.Field("controller", &Animator::controller);
    t.Field("avatar", &Animator::avatar);
    t.Field("speed", &Animator::speed);
    t.Field("applyRootMotion", &Animator::applyRootMotion);
    t.Check(&CheckAnimator);
});

}  // namespace

}  // namespace Engine
