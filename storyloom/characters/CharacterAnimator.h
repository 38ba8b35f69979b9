#pragma once
/// Animates a character's model: every frame it turns the character's motion summary
/// (`Character::State`) into smoothed float parameters of the model's state machine, fires the
/// jump and land triggers, turns the model towards the heading, and runs the play graph of
/// states and gestures (`CharacterAnimation`) over the state machine.
///
/// Parameters the state machine is given each frame (names as the controller must declare them):
///   "MoveForward", "MoveSides", "Movement"   velocity in the model's axes ÷ run speed
///   "TurnSpeed"                              the active locomotion's turning signal
///   "IsGrounded", "IsSliding", "IsDashing"   0..1 flags of the motion summary
///   "VerticalSpeed"                          world vertical speed, m/s
///   "NormalX", "NormalY", "NormalZ"          ground normal in the character's axes
///   "LandForce"                              0..1 after a landing, decaying to 0
///   "TimeScale"                              game time scale × timeScaleCoefficient
///   "Jump", "Land" (triggers), "JumpChain" (integer)
/// Each float follows its target by critically damped smoothing (time-correct at any frame rate);
/// a result within ±0.01 of zero reads exactly 0.
///
/// The animator sits on the character's object; `animator` is the state machine of the model, a
/// child object. Attachments (props on bones) live on the model and survive `ChangeModel`.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"
#include "platform/math/Smoothing.h"
#include "platform/scene/Component.h"
#include "storyloom/characters/CharacterAnimation.h"
#include "storyloom/characters/CharacterAnimatorRotation.h"

namespace Engine {
class AnimationClip;
class Animator;
class Template;
class Transform;
}  // namespace Engine

namespace Storyloom::Characters {

class Character;
class CharacterAnimatorEvents;
class CharacterAttachments;
class CharacterState;

class CharacterAnimator : public Engine::Component {
public:
    static constexpr float NORMAL_SMOOTH = 0.1f;
    static constexpr float MAX_LAND_FORCE_SPEED = -10.0f;
    static constexpr float FLOAT_ERROR_MARGIN = 0.01f;
    static constexpr const char* LAYER_BASE = "Base";
    static constexpr const char* EXC_NO_CHARACTER =
        "No Character component found on the character animator's object";
    static constexpr const char* EXC_NO_ANIMATOR = "No Animator attached to the character animator";

    /// One smoothed float parameter.
    struct AnimFloat {
        bool setup = false;
        float value = 0;
        float velocity = 0;
        /// On first use the target itself; then critically damped smoothing towards it.
        float Get(float target, float smooth, float deltaTime);
        float Get(float target, const Engine::SmoothDampStep& step);
        void Set(float v) { value = v; }
    };

    /// The smoothed float parameters, in the order they are written.
    enum Param {
        MoveForward,
        MoveSides,
        TurnSpeed,
        Movement,
        IsGrounded,
        IsSliding,
        IsDashing,
        VerticalSpeed,
        NormalX,
        NormalY,
        NormalZ,
        LandForce,
        PARAM_COUNT
    };
    static const char* ParamName(Param p);
    /// The state machine's id of a parameter name (computed once).
    static int ParamId(Param p);

    // Designer data.
    Engine::Ref<Engine::Animator> animator;  ///< the model's state machine
    std::shared_ptr<CharacterState> defaultState;
    bool stiffBody = false;
    bool useFootIK = true;
    int footLayerMask = ~(1 << 2);  ///< every layer but layer 2
    bool useHandIK = true;
    bool useSmartHeadIK = true;
    bool useProceduralLanding = true;
    bool autoInitializeRagdoll = true;
    float ragdollMass = 80.0f;
    float stableTimeout = 0.5f;
    std::shared_ptr<Engine::AnimationClip> standFaceDown, standFaceUp;
    float timeScaleCoefficient = 1.0f;

    // Run-time data.
    Engine::Ref<Character> character;
    Engine::Ref<CharacterAnimatorEvents> animEvents;
    Engine::Ref<CharacterAttachments> characterAttachments;
    CharacterAnimation characterAnimation;
    CharacterAnimatorRotation characterRotation;
    std::array<AnimFloat, PARAM_COUNT> paramValues{};
    float rotationVelocity = 0;
    /// While set, replaces the after-update step (traversal uses it).
    std::function<void()> overrideLateUpdate;

    // Gestures and states (see CharacterAnimation).
    void PlayGesture(std::shared_ptr<Engine::AnimationClip> clip, float speed,
                     std::shared_ptr<Engine::AvatarMask> avatarMask, float transitionIn, float transitionOut);
    void CrossFadeGesture(std::shared_ptr<Engine::AnimationClip> clip, float speed,
                          std::shared_ptr<Engine::AvatarMask> avatarMask, float transitionIn,
                          float transitionOut);
    void CrossFadeGesture(std::shared_ptr<Engine::AnimatorController> controller, float speed,
                          std::shared_ptr<Engine::AvatarMask> avatarMask, float transitionIn,
                          float transitionOut,
                          const std::vector<CharacterAnimation::Parameter>& parameters = {});
    void StopGesture(float transitionOut);
    void SetState(std::shared_ptr<CharacterState> state, std::shared_ptr<Engine::AvatarMask> avatarMask,
                  float weight, float time, float speed, CharacterAnimation::Layer layer,
                  const std::vector<CharacterAnimation::Parameter>& parameters = {});
    void SetState(std::shared_ptr<Engine::AnimatorController> controller,
                  std::shared_ptr<Engine::AvatarMask> avatarMask, float weight, float time, float speed,
                  CharacterAnimation::Layer layer, bool syncTime,
                  const std::vector<CharacterAnimation::Parameter>& parameters = {});
    void SetState(std::shared_ptr<Engine::AnimationClip> clip, std::shared_ptr<Engine::AvatarMask> avatarMask,
                  float weight, float time, float speed, CharacterAnimation::Layer layer);
    void ResetState(float time, CharacterAnimation::Layer layer);
    void ChangeStateWeight(CharacterAnimation::Layer layer, float weight);
    std::shared_ptr<CharacterState> GetState(CharacterAnimation::Layer layer) const;
    void ResetControllerTopology(std::shared_ptr<Engine::AnimatorController> controller);

    // What the character tells it.
    /// "JumpChain" = `jumpChain`, then the "Jump" trigger.
    void Jump(int jumpChain = 0);
    /// "IsDashing" at 1 at once.
    void Dash();
    /// A landing at `verticalSpeed` (m/s, negative when falling).
    void OnLand(float verticalSpeed);

    void SetVisibility(bool visible);
    void SetStiffBody(bool value) { stiffBody = value; }
    void SetRotation(const glm::quat& rotation);
    void SetRotationPitch(float degrees);
    void SetRotationYaw(float degrees);
    void SetRotationRoll(float degrees);
    glm::quat GetCurrentRotation() const { return characterRotation.GetCurrentRotation(); }
    glm::quat GetTargetRotation() const { return characterRotation.GetTargetRotation(); }
    /// The head bone of a humanoid model, else this component's own transform.
    Engine::Transform* GetHeadTransform() const;
    CharacterAttachments* GetCharacterAttachments() const;
    void SetCharacterAttachments(CharacterAttachments* attachments);

    /// Replaces the model with a copy of `model` (kept name, local zero pose), plays the
    /// character's controller on it and carries the attachments over to the same bones.
    void ChangeModel(const std::shared_ptr<Engine::Template>& model);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::AnimatorController> BaseController() const;
    void SetupGraph();
    bool Ready(const Character* c, const Engine::Animator* model);
    void EnsureCompanions();
    void DestroyModel();
    float Now() const;

    /// The smoothing steps of this frame's time, one per smooth time the parameters use,
    /// prepared again only when the frame time changes.
    enum Smooth { SmoothQuick, SmoothSlow, SmoothDash, SmoothLand, SMOOTH_COUNT };
    void PrepareSteps(float dt);
    std::array<Engine::SmoothDampStep, SMOOTH_COUNT> steps_{};
    float stepsDt_ = -1.0f;

    uint64_t landToken_ = 0;
    glm::quat modelRotation_{2, 0, 0, 0};  ///< what the model was turned to last (none yet)
    float modelYaw_ = 0;
    bool warnedNoCharacter_ = false;
    bool warnedNoAnimator_ = false;
};

}  // namespace Storyloom::Characters
