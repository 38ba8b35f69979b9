#pragma once
/// Receives the animation events placed in a character's clips (on the model object, beside its
/// state machine): footsteps, and spans during which the animation holds the character in place
/// or keeps its movement.
///
/// Events by name: "Event_KeepPosition" and "Event_KeepMovement" (float: seconds),
/// "Event_BothSteps", "Event_LeftStep", "Event_RightStep". A step counts only from a clip
/// blended in at weight 0.4 or more, so steps of a walk fading out under a run are not heard.
/// Hold spans that overlap hold the character until the last of them ends.

#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/scene/Component.h"

namespace Storyloom::Characters {

class Character;

class CharacterAnimatorEvents : public Engine::Component {
public:
    static constexpr float MIN_STEP_WEIGHT = 0.4f;

    Engine::Ref<Character> character;
    /// Game time at which the last of the running hold spans ends (run-time).
    float holdUntil = 0;

    void Event_KeepPosition(const Engine::Value& timeout);
    void Event_KeepMovement(const Engine::Value& timeout);
    void Event_BothSteps();
    void Event_LeftStep();
    void Event_RightStep();
};

}  // namespace Storyloom::Characters
