#pragma once
/// A state machine running: the parameter values and, per layer, the current state, its time and
/// the cross-fade in progress. The animator owns one for its own controller; each controller
/// player of a play graph owns one. Advancing and collecting allocate nothing: the tables that
/// resolve names to indices are built once, when a controller is bound.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/ClipSample.h"

namespace Engine {

class ControllerPlayback {
public:
    /// Starts `controller` from its defaults: parameters at their default values, each layer in
    /// its default state at time 0, layer weights at their defaults.
    void Bind(std::shared_ptr<AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }
    const std::shared_ptr<AnimatorController>& SharedController() const { return controller_; }

    // Parameters by id (ParameterId(name)). Setters return false when there is no parameter of
    // that id and type (nothing changes); getters then give 0 / false.
    int ParameterIndex(int id) const;
    bool SetFloat(int id, float value);
    bool SetInteger(int id, int value);
    bool SetBool(int id, bool value);
    bool SetTrigger(int id);
    bool ResetTrigger(int id);
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    bool GetBool(int id) const;  ///< bools and triggers
    bool HasParameter(int id, AnimatorControllerParameterType type) const;

    // Layers.
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    /// The first layer's weight is always 1.
    float LayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    int LayerIndex(std::string_view name) const;
    /// Some layer has an IK pass.
    bool HasIKPass() const { return hasIKPass_; }

    // States.
    int CurrentState(int layer) const;
    /// The state being faded to, or -1.
    int NextState(int layer) const;
    bool IsInTransition(int layer) const { return NextState(layer) >= 0; }
    /// 0..1 through the cross-fade; 0 when none.
    float TransitionProgress(int layer) const;
    /// Seconds the current state has played (speed applied).
    float StateTime(int layer) const;
    /// Plays of the current state's clip (1 = once through).
    float NormalizedTime(int layer) const;
    /// Jumps to `state` at `normalizedTime`, ending any cross-fade.
    bool Play(int layer, int state, float normalizedTime = 0.0f);
    /// Cross-fades to `state` over `duration` seconds.
    bool CrossFade(int layer, int state, float duration, float normalizedOffset = 0.0f);

    /// Puts the current state of every layer at `seconds` of play (times its speed), as if it had
    /// played that long; a cross-fade in progress goes on.
    void SetStateTimes(float seconds);
    /// Advances every layer by `dt` seconds: state times, cross-fades, then the transitions of each
    /// layer's current state (at most one per layer and frame; triggers that fire one are reset).
    void Advance(float dt);
    /// Appends the clips of every layer to `out`, scaled part by part by `scale`: the first layer
    /// as it is, each further layer overriding the parts its mask lets through by its weight.
    void Collect(const BodyWeights& scale, std::vector<ClipSample>& out) const;
    /// Float parameters named like a curve of the clips in `samples` take the blended curve
    /// value: the weighted sum, divided by the total weight when that exceeds 1.
    void ApplyCurves(const std::vector<ClipSample>& samples);

private:
    struct Param {
        int id;
        AnimatorControllerParameterType type;
        float f;
        int i;
        bool b;
    };
    struct Condition {
        int param;  ///< -1: the condition names no parameter of a fitting type; it never holds
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int destination;  ///< -1: no such state; it never fires
        int conditionBegin, conditionEnd;
        const AnimatorStateTransition* data;
    };
    struct StateSlot {
        int transitionBegin, transitionEnd;
    };
    struct Playing {
        int state = -1;
        float time = 0.0f, previous = 0.0f;
        bool fresh = true;
    };
    struct Layer {
        int stateBegin = 0;  ///< into states_
        float weight = 0.0f;
        BodyWeights mask{};
        Playing current, next;
        float elapsed = 0.0f, duration = 0.0f;
    };

    const AnimatorState& StateData(int layer, int state) const;
    float ClipLength(int layer, int state) const;
    bool Holds(const Condition& c) const;
    void Start(int layer, Playing& slot, int state, float normalizedTime);
    void CheckTransitions(int layer);
    Param* Find(int id, AnimatorControllerParameterType type);

    std::shared_ptr<AnimatorController> controller_;
    std::vector<Param> params_;
    std::vector<Layer> layers_;
    std::vector<StateSlot> states_;
    std::vector<Transition> transitions_;
    std::vector<Condition> conditions_;
    std::vector<float> curveSums_;
    bool hasIKPass_ = false;
};

}  // namespace Engine
