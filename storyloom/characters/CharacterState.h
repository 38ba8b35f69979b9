#pragma once
/// A data asset naming an animation-controller override for a character state (Simple and
/// Locomotion states override the character's controller, Other states bring their own), with the
/// gestures played when the state is entered and left.

#include <memory>

#include "platform/animation/AnimationClip.h"
#include "platform/assets/Asset.h"

namespace Engine {
class AnimatorController;
class AvatarMask;
}  // namespace Engine

namespace Storyloom::Characters {

class CharacterAnimation;

class CharacterState : public Engine::Asset {
public:
    enum class StateType { Simple = 0, Locomotion = 1, Other = 2 };

    StateType type = StateType::Simple;
    std::shared_ptr<Engine::AnimatorController> rtcSimple;      ///< controller override
    std::shared_ptr<Engine::AnimatorController> rtcLocomotion;  ///< controller override
    std::shared_ptr<Engine::AnimatorController> rtcOther;       ///< controller
    std::shared_ptr<Engine::AnimationClip> enterClip;
    std::shared_ptr<Engine::AvatarMask> enterAvatarMask;
    std::shared_ptr<Engine::AnimationClip> exitClip;
    std::shared_ptr<Engine::AvatarMask> exitAvatarMask;

    /// The controller of this state's type.
    std::shared_ptr<Engine::AnimatorController> GetRuntimeAnimatorController() const;
    /// "Simple", "Locomotion" or "Other"; and the field holding that type's controller.
    static const char* TypeName(StateType type);
    static const char* ControllerField(StateType type);
    /// Plays the enter clip (masked) as a gesture on `animation`, when there is one.
    void StartState(CharacterAnimation& animation) const;
    /// Plays the exit clip (masked) as a gesture on `animation`, when there is one.
    void ExitState(CharacterAnimation& animation) const;

    /// Gesture fades (seconds) and speed of the enter and exit clips.
    static constexpr float GESTURE_FADE_IN = 0.15f;
    static constexpr float GESTURE_FADE_OUT = 0.15f;
    static constexpr float GESTURE_SPEED = 1.0f;
};

}  // namespace Storyloom::Characters
