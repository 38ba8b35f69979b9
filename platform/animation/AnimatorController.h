#pragma once
/// The parameter state machine as a data asset: named parameters (float, int, bool, trigger),
/// layers (weight, avatar mask, IK pass) and in each layer states that play a clip at a speed,
/// with transitions that fire on parameter conditions and/or an exit time and cross-fade over a
/// number of seconds. The running side is `ControllerPlayback`, which reads the layers, states and
/// transitions when it is bound: change them before an animator first plays the controller (or call
/// the animator's `Rebind`), never while it plays.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AvatarMask.h"
#include "platform/assets/Asset.h"
#include "platform/core/Result.h"

namespace Engine {

/// The numbers are those scene files and designers' data use for the parameter kinds.
enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
const char* ToString(AnimatorControllerParameterType type);

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// If / IfNot test a bool or a trigger (If only, for triggers); Greater / Less a float or an int;
/// Equals / NotEqual an int.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

/// Whether `mode` can test a parameter of `type` (as the list above says).
bool ConditionFits(AnimatorConditionMode mode, AnimatorControllerParameterType type);

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorStateTransition {
    std::string destinationState;
    /// Every condition must hold (none: only the exit time decides).
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = one play of its clip) at which the transition
    /// may fire; below 1 it is offered again on each loop.
    float exitTime = 1.0f;
    float duration = 0.25f;  ///< cross-fade, seconds
    float offset = 0.0f;     ///< normalised start time in the destination
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> motion;  ///< null: the state holds no clip
    float speed = 1.0f;
    std::vector<AnimatorStateTransition> transitions;  ///< checked in order; the first that holds fires
};

struct AnimatorControllerLayer {
    std::string name = "Base Layer";
    /// The first layer always plays at weight 1; the others override it by this weight.
    float defaultWeight = 0.0f;
    std::shared_ptr<AvatarMask> avatarMask;  ///< null: the whole body
    /// Components on the model hear OnAnimatorIK for this layer (see Animator).
    bool iKPass = false;
    std::string defaultState;  ///< empty: the first state
    std::vector<AnimatorState> states;

    /// Index of the state named `name`, or -1.
    int FindState(std::string_view name) const;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    /// Index of the parameter named `name` (of any type), or -1.
    int FindParameter(std::string_view name) const;
    /// What a state machine would do wrong with this data, one "field: what is wrong" line each:
    /// a transition to a state the layer lacks, a condition on a missing parameter or one of the
    /// wrong kind, a transition that could never fire or would fire every frame.
    void Check(Problems& out) const;
};

/// The id of a parameter name (`Animator::StringToHash`): the same in every run.
int ParameterId(std::string_view name);

}  // namespace Engine
