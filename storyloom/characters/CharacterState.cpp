/*
 * Answers which animation controller belongs to a character state, and plays the state's optional
 * gestures on entering and leaving. The state's type selects the controller, and a small table
 * gives the type's name and the name of the matching field as text. The methods here change
 * nothing in the state; gestures go to the `CharacterAnimation` passed in. Adding a type means
 * extending the switch, the table and the enum registration together.
 */
#include "storyloom/characters/CharacterState.h"

#include <iterator>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AvatarMask.h"
#include "storyloom/characters/CharacterAnimation.h"

namespace Storyloom::Characters {

// The result is null when the chosen field is empty or the type is outside the enum; no other
// controller is substituted.
std::shared_ptr<Engine::AnimatorController> CharacterState::GetRuntimeAnimatorController() const {
    switch (type) {
        case StateType::Simple:
            return rtcSimple;
        case StateType::Locomotion:
            return rtcLocomotion;
        case StateType::Other:
            return rtcOther;
    }
    return nullptr;
}

namespace {
struct TypeNames {
    const char* type;
    const char* controllerField;
};
// Rows are found by the enum's numeric value, so their order has to follow it.
constexpr TypeNames kTypeNames[] = {
    {"Simple", "rtcSimple"}, {"Locomotion", "rtcLocomotion"}, {"Other", "rtcOther"}};
// A negative value turns into a huge index through the cast, so the single comparison covers both
// ends. Anything out of range gets the first row, Simple.
const TypeNames& NamesOf(CharacterState::StateType type) {
    const auto i = static_cast<size_t>(type);
    return i < std::size(kTypeNames) ? kTypeNames[i] : kTypeNames[0];
}
}  // namespace

const char* CharacterState::TypeName(StateType type) {
    return NamesOf(type).type;
}
const char* CharacterState::ControllerField(StateType type) {
    return NamesOf(type).controllerField;
}

// Without an enter clip nothing is played, and the mask is then ignored.
void CharacterState::StartState(CharacterAnimation& animation) const {
    if (enterClip)
        animation.PlayGesture(enterClip, enterAvatarMask, GESTURE_FADE_IN, GESTURE_FADE_OUT, GESTURE_SPEED);
}

void CharacterState::ExitState(CharacterAnimation& animation) const {
    if (exitClip)
        animation.PlayGesture(exitClip, exitAvatarMask, GESTURE_FADE_IN, GESTURE_FADE_OUT, GESTURE_SPEED);
}

}  // namespace Storyloom::Characters

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using ST = CharacterState::StateType;

const EnumRegistrar<ST> kStateType("Storyloom.Characters.CharacterState.StateType",
                                   {{"Simple", ST::Simple},
                                    {"Locomotion", ST::Locomotion},
                                    {"Other", ST::Other}});

// The three controller field names must stay equal to the strings in `kTypeNames`, or
// `ControllerField` would name a field that is not registered.
const TypeRegistrar<CharacterState, Engine::Asset> kCharacterState(
    "Storyloom.Characters.CharacterState", [](auto& t) {
        t.Summary("Names the animation controller of a character state and its enter and exit gestures.");
        t.Field("type", &CharacterState::type);
        t.Field("rtcSimple", &CharacterState::rtcSimple);
        t.Field("rtcLocomotion", &CharacterState::rtcLocomotion);
        t.Field("rtcOther", &CharacterState::rtcOther);
        t.Field("enterClip", &CharacterState::enterClip);
        t.Field("enterAvatarMask", &CharacterState::enterAvatarMask);
        t.Field("exitClip", &CharacterState::exitClip);
        t.Field("exitAvatarMask", &CharacterState::exitAvatarMask);
    });

}  // namespace
}  // namespace Storyloom::Characters
