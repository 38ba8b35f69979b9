#pragma once
/// The play graph of a character's model: the base controller at the bottom, then a section of
/// states (looping poses or controllers on numbered layers, cross-faded by weight) and above it a
/// section of gestures (one-shot clips or controllers that fade in and out over everything):
///
///   base controller → states in → [state] … [state] → states out → gestures in → [gesture] … →
///   gestures out → the model's animator
///
/// Every entry owns a two-input layer mixer: input 0 is the chain below it (weight 1), input 1
/// its own player (its current weight, masked by its avatar mask). States are ordered by layer,
/// higher layers nearer the output; within a layer the newest is on top. Weights are kept in
/// 0..1 (one that is not a number changes nothing); a fade or transition time that is not a
/// finite number counts as 0, at once.
///
///   animation.Setup(animator, controller);
///   animation.CrossFadeGesture(wave, 1, nullptr, 0.2f, 0.3f);
///   animation.SetState(crouchClip, lowerBody, 1, 0.25f, 1, CharacterAnimation::Layer::Layer1);
///
/// One `CharacterAnimation` belongs to one character animator, which calls `Update()` every
/// frame; the graph is advanced by game time by the World's animation pass.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/PlayGraph.h"
#include "platform/core/Ref.h"
#include "platform/core/Result.h"

namespace Engine {
class AnimationClip;
class Animator;
class AnimatorController;
class AvatarMask;
}  // namespace Engine

namespace Storyloom::Characters {

class CharacterState;

class CharacterAnimation {
public:
    static constexpr float EPSILON = 0.01f;
    static constexpr const char* GRAPH_NAME = "Character Graph";
    static constexpr const char* ERR_NORTC = "No Runtime Controller found in Character Animation";

    enum class Layer { Layer1 = 0, Layer2 = 1, Layer3 = 2 };

    /// A float parameter handed to a controller gesture or state when it starts.
    struct Parameter {
        int id = 0;
        float value = 0;
        Parameter() = default;
        Parameter(int id, float value) : id(id), value(value) {}
        Parameter(std::string_view name, float value);
    };

    /// What states and gestures share: their fades, speed, weight and mask, their mixer and
    /// their player in the graph.
    class AnimEntryBase {
    public:
        virtual ~AnimEntryBase() = default;
        float fadeIn = 0, fadeOut = 0, speed = 1, weight = 1;
        std::shared_ptr<Engine::AvatarMask> avatarMask;
        Engine::PlayNode mixer;   ///< input 0: the chain below; input 1: `player`
        Engine::PlayNode player;  ///< a clip player or a controller player

    protected:
        friend class CharacterAnimation;
        CharacterAnimation* owner_ = nullptr;
    };

    /// A one-shot overlay; finished when its player is done or its freeze time has passed.
    class AnimGesture : public AnimEntryBase {
    public:
        double endFreezeTime = -100;
        /// Sets the mixer's weight from the player's time; true once finished.
        bool Update();
        /// With less than `extraTime` left, holds the last pose until `extraTime` from now.
        void StretchDuration(float extraTime);
        /// Ends `fadeOut` seconds from now at the latest, fading out over them.
        void Stop(float fadeOut);
    };
    class AnimGestureClip : public AnimGesture {};
    class AnimGestureRTC : public AnimGesture {};

    /// A persistent overlay on a layer; fades towards its weight, and out once stopped.
    class AnimState : public AnimEntryBase {
    public:
        int layer = 0;
        std::shared_ptr<Engine::AnimationClip> animationClip;
        std::shared_ptr<CharacterState> characterState;
        bool isDisposing = false;
        float currentWeight = 0;
        /// Moves the weight by the frame; true once it is to be removed.
        bool Update(float deltaTime);
        /// Fades out over `fadeOut` seconds and is removed.
        void Stop(float fadeOut);
        /// Ends `transition` seconds from now, at speed 1.
        void StretchDuration(float transition);
        /// Leaves the state once, when it is reset or replaced: `OnExit` runs the first time.
        void Exit();

    protected:
        /// A character state plays its exit clip.
        virtual void OnExit() {}

    private:
        bool exited_ = false;
    };
    class AnimStateClip : public AnimState {};
    class AnimStateRTC : public AnimState {};
    class AnimStateCharacter : public AnimStateRTC {
    public:
        CharacterAnimation* character = nullptr;

    protected:
        void OnExit() override;
    };

    CharacterAnimation() = default;
    ~CharacterAnimation();
    CharacterAnimation(const CharacterAnimation&) = delete;
    CharacterAnimation& operator=(const CharacterAnimation&) = delete;

    /// Builds the graph on `animator` with `controller` at its base (the animator's own when
    /// null). Fails with ERR_NORTC, and builds nothing, when there is no controller.
    Engine::Result<void> Setup(Engine::Animator* animator,
                               std::shared_ptr<Engine::AnimatorController> controller = nullptr);
    /// Switches the base controller, dropping every state and gesture.
    Engine::Result<void> ResetControllerTopology(std::shared_ptr<Engine::AnimatorController> controller);
    /// Frees the graph.
    void Destroy();

    /// Removes finished states, then finished gestures; called once per frame.
    void Update();

    // Gestures.
    void PlayGesture(std::shared_ptr<Engine::AnimationClip> clip, std::shared_ptr<Engine::AvatarMask> mask,
                     float fadeIn, float fadeOut, float speed);
    void CrossFadeGesture(std::shared_ptr<Engine::AnimationClip> clip,
                          std::shared_ptr<Engine::AvatarMask> mask, float fadeIn, float fadeOut, float speed);
    void CrossFadeGesture(std::shared_ptr<Engine::AnimatorController> controller,
                          std::shared_ptr<Engine::AvatarMask> mask, float fadeIn, float fadeOut, float speed,
                          const std::vector<Parameter>& parameters = {});
    void StopGesture(float fadeOut);

    // States.
    void SetState(std::shared_ptr<CharacterState> state, std::shared_ptr<Engine::AvatarMask> mask,
                  float weight, float time, float speed, Layer layer,
                  const std::vector<Parameter>& parameters = {});
    void SetState(std::shared_ptr<Engine::AnimatorController> controller,
                  std::shared_ptr<Engine::AvatarMask> mask, float weight, float time, float speed,
                  Layer layer, bool syncTime = false, const std::vector<Parameter>& parameters = {});
    void SetState(std::shared_ptr<Engine::AnimationClip> clip, std::shared_ptr<Engine::AvatarMask> mask,
                  float weight, float time, float speed, Layer layer);
    /// Every state on `layer` plays its exit and fades out over `time`.
    void ResetState(float time, Layer layer);
    /// Every state on `layer` fades to `weight`.
    void ChangeStateWeight(Layer layer, float weight);
    /// The character state of the newest state on `layer`, or null.
    std::shared_ptr<CharacterState> GetState(Layer layer) const;

    /// Where a state on `layer` goes: the index in `states` of the first state at or below it
    /// (the list's length when there is none), with that state and the nearest above.
    struct Surrounding {
        size_t index = 0;
        AnimState* previous = nullptr;
        AnimState* next = nullptr;
    };
    Surrounding GetSurroundingStates(int layer) const;

    Engine::PlayGraph* Graph() const { return graph_.Get(); }
    Engine::PlayNode RuntimeControllerPlayable() const { return runtimeControllerPlayable_; }
    std::shared_ptr<Engine::AnimatorController> RuntimeController() const { return runtimeController_; }
    /// Higher layers first; within a layer the newest first.
    const std::vector<std::unique_ptr<AnimState>>& States() const { return states_; }
    /// Oldest first.
    const std::vector<std::unique_ptr<AnimGesture>>& Gestures() const { return gestures_; }

private:
    template <class T>
    std::unique_ptr<T> Make(std::shared_ptr<Engine::AvatarMask> mask, float fadeIn, float fadeOut,
                            float speed, float weight);
    void AddGesture(std::unique_ptr<AnimGesture> gesture);
    void InsertState(std::unique_ptr<AnimState> state, int layer, float time);
    void StartController(Engine::PlayNode player, const std::vector<Parameter>& parameters);
    double BaseTime() const;
    void Rewire();
    void Retire(AnimEntryBase& entry);
    void FreeRetired();
    double Now() const;

    Engine::Ref<Engine::PlayGraph> graph_;
    Engine::Ref<Engine::Animator> animator_;
    std::shared_ptr<Engine::AnimatorController> runtimeController_;
    Engine::PlayNode runtimeControllerPlayable_;
    Engine::PlayNode mixerStatesInput_, mixerStatesOutput_, mixerGesturesInput_, mixerGesturesOutput_;
    std::vector<std::unique_ptr<AnimState>> states_;
    std::vector<std::unique_ptr<AnimGesture>> gestures_;
    /// Nodes of removed entries, disconnected at once and freed a frame later.
    std::vector<Engine::PlayNode> retired_, retiring_;
};

}  // namespace Storyloom::Characters
