#pragma once
/// The animator: the component on a model object that plays a state machine (or a play graph
/// routed to it), holds the humanoid bone map and runs the IK pass. Each frame, after Update and
/// the frame's routines, the World's AnimationSystem evaluates every enabled animator:
///   1. the state machine (or the graph) advances by game time × `speed`; the clips in play and
///      their weights per body part are `CurrentClips()`; curves drive float parameters;
///   2. animation events whose time was passed are delivered by method name to the components
///      on the model object (AnimationEvent::Current() carries the clip's blend weight);
///   3. for each layer with an IK pass, in layer order, the IK goals are reset to the animated
///      pose, components on the model implementing IAnimatorIKHandler hear OnAnimatorIK(layer),
///      and the goals they set are solved on the bone transforms (two-bone IK for feet and hands,
///      look-at for the head).
/// Then LateUpdate runs. IK is an overlay: bones it turned are given back their animated pose
/// at the next evaluation, unless something else changed them meanwhile.
///
/// Parameters are set by name or by id (StringToHash). A name the state machine lacks (or of
/// another type) changes nothing; the animator warns once per name.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/Avatar.h"
#include "platform/animation/ClipSample.h"
#include "platform/animation/ControllerPlayback.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Engine {

class PlayGraph;
class Transform;

/// Implement on a component of the model object to set IK goals during the IK pass.
class IAnimatorIKHandler {
public:
    virtual ~IAnimatorIKHandler() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    std::shared_ptr<Avatar> avatar;
    float speed = 1.0f;  ///< multiplies game time for the state machine
    bool applyRootMotion = false;

    static int StringToHash(std::string_view name) { return ParameterId(name); }

    // Parameters.
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int id, float value) { SetFloat(id, value, {}); }
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int id, int value) { SetInteger(id, value, {}); }
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int id, bool value) { SetBool(id, value, {}); }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void SetTrigger(int id) { SetTrigger(id, {}); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    bool HasParameter(std::string_view name, AnimatorControllerParameterType type) const;

    // Layers and states (of the state machine parameter calls reach).
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    /// 0..1; the first layer stays at 1. An index out of range changes nothing.
    void SetLayerWeight(int layer, float weight);
    int GetLayerIndex(std::string_view name) const;
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    void CrossFade(std::string_view state, float duration, int layer = 0, float normalizedOffset = 0.0f);
    /// Name of the layer's current state; empty when none.
    std::string CurrentStateName(int layer) const;
    bool IsInTransition(int layer) const;

    // What plays.
    /// The clips of the last evaluation with their weights per body part.
    const std::vector<ClipSample>& CurrentClips() const { return samples_; }
    /// The summed weight of the clips named `clipName` for one body part at the last evaluation.
    float ClipWeight(std::string_view clipName, AvatarMaskBodyPart part = AvatarMaskBodyPart::Body) const;
    /// The graph routed to this animator, or null.
    PlayGraph* DrivingGraph() const;
    /// Where parameter and layer calls go: the first controller player of the driving graph, else
    /// the animator's own state machine.
    ControllerPlayback* Parameters();
    const ControllerPlayback* Parameters() const { return const_cast<Animator*>(this)->Parameters(); }

    // Humanoid.
    /// Every required bone of the avatar is bound.
    bool isHuman() const;
    /// The bone's transform, or null (no avatar, an optional bone absent, a bone destroyed).
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    /// Binds the avatar's bone paths again (after the model's objects changed) and starts the
    /// state machine afresh from its defaults (as enabling the animator does).
    void Rebind();

    // IK (meaningful during OnAnimatorIK; goals start each pass at the animated pose, weight 0).
    void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position);
    void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation);
    /// 0..1: 0 keeps the animated pose, 1 reaches the goal, between blends.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
    glm::quat GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const glm::vec3& position);
    /// 0..1: how far the head turns towards the look-at position.
    void SetLookAtWeight(float weight);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    friend class PlayGraph;
    struct Goal {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float positionWeight = 0.0f, rotationWeight = 0.0f;
    };

    void SetFloat(int id, float value, std::string_view name);
    void SetInteger(int id, int value, std::string_view name);
    void SetBool(int id, bool value, std::string_view name);
    void SetTrigger(int id, std::string_view name);
    void WarnMissing(const char* call, int id, std::string_view name, AnimatorControllerParameterType type);
    void EnsureBound() const;
    void BindBones();
    void AttachGraph(PlayGraph* graph);
    void DetachGraph(PlayGraph* graph);

    /// Steps 1 and 2 of the frame (events are queued by the system).
    void Evaluate(float dt);
    /// Step 3.
    void RunIK();
    void ResetGoals();
    void SolveGoals();
    void Touch(HumanBodyBones bone);
    void RestoreAnimatedPose();

    ControllerPlayback own_;
    Ref<PlayGraph> graph_;
    std::vector<ClipSample> samples_;
    std::vector<int> warned_;
    std::vector<Ref<Component>> handlers_;

    mutable const Avatar* boundAvatar_ = nullptr;
    mutable bool bound_ = false;
    mutable bool human_ = false;
    mutable std::array<Ref<SceneObject>, kHumanBoneCount> bones_{};

    std::array<Goal, 4> goals_{};
    glm::vec3 lookAtPosition_{0.0f};
    float lookAtWeight_ = 0.0f;
    std::array<glm::quat, kHumanBoneCount> ikBase_{}, ikWritten_{};
    uint32_t ikTouched_ = 0;  ///< bit per bone turned by this frame's IK
    uint32_t ikHeld_ = 0;     ///< bit per bone whose IK pose is held from the last frame
    bool registered_ = false;
};

}  // namespace Engine
