#include "storyloom/characters/CharacterAnimatorEvents.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationClip.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/routines/Routine.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Characters {

namespace {

using Constraint = CharacterLocomotion::ANIM_CONSTRAINT;

// Holds the constraint for `seconds` of game time, then lets go, unless a later span of the
// same model still holds: overlapping spans hold through all of them. The character and the
// events component are held weakly: a character destroyed meanwhile ends the hold, and one whose
// model (with its events component) was replaced meanwhile is let go at this span's end.
Engine::Routine Hold(Engine::Ref<Character> character, Engine::Ref<CharacterAnimatorEvents> events,
                     Constraint constraint, float seconds) {
    if (std::isnan(seconds)) seconds = 0;  // a span of none, which lets go of nothing held
    const Engine::World* world = Engine::World::Current();
    const float start = world ? world->GetTime().GameTime() : 0.0f;
    const float end = start + seconds;
    if (CharacterAnimatorEvents* e = events.Get()) e->holdUntil = std::max(e->holdUntil, end);
    if (Character* c = character.Get()) c->characterLocomotion.SetAnimatorConstraint(constraint);
    while (character.Get() && world && world->GetTime().GameTime() - start < seconds) co_yield nullptr;
    if (const CharacterAnimatorEvents* e = events.Get(); e && e->holdUntil > end) co_return;
    if (Character* c = character.Get()) c->characterLocomotion.SetAnimatorConstraint(Constraint::NONE);
}

// Steps of clips blended in below the threshold are not heard.
bool Heard() {
    const Engine::AnimationEvent::Delivery& d = Engine::AnimationEvent::Current();
    return !d.event || d.weight >= CharacterAnimatorEvents::MIN_STEP_WEIGHT;
}

}  // namespace

void CharacterAnimatorEvents::Event_KeepPosition(const Engine::Value& timeout) {
    Core::RoutinesManager::Run(Hold(character, Engine::Ref<CharacterAnimatorEvents>(this),
                                    Constraint::KEEP_POSITION, timeout.AsNumber()));
}

void CharacterAnimatorEvents::Event_KeepMovement(const Engine::Value& timeout) {
    Core::RoutinesManager::Run(Hold(character, Engine::Ref<CharacterAnimatorEvents>(this),
                                    Constraint::KEEP_MOVEMENT, timeout.AsNumber()));
}

void CharacterAnimatorEvents::Event_BothSteps() {
    if (Character* c = character.Get(); c && Heard()) c->onStep.Invoke(CharacterLocomotion::STEP::Any);
}
void CharacterAnimatorEvents::Event_LeftStep() {
    if (Character* c = character.Get(); c && Heard()) c->onStep.Invoke(CharacterLocomotion::STEP::Left);
}
void CharacterAnimatorEvents::Event_RightStep() {
    if (Character* c = character.Get(); c && Heard()) c->onStep.Invoke(CharacterLocomotion::STEP::Right);
}

namespace {
const Engine::TypeRegistrar<CharacterAnimatorEvents, Engine::Component> kEvents(
    "Storyloom.Characters.CharacterAnimatorEvents", [](auto& t) {
        t.Summary(
            "Hears a character's animation events: footsteps, and spans that hold its position or movement.");
        t.Field("character", &CharacterAnimatorEvents::character);
        t.State("holdUntil", &CharacterAnimatorEvents::holdUntil);
        t.Message("Event_KeepPosition", &CharacterAnimatorEvents::Event_KeepPosition);
        t.Message("Event_KeepMovement", &CharacterAnimatorEvents::Event_KeepMovement);
        t.Message("Event_BothSteps", &CharacterAnimatorEvents::Event_BothSteps);
        t.Message("Event_LeftStep", &CharacterAnimatorEvents::Event_LeftStep);
        t.Message("Event_RightStep", &CharacterAnimatorEvents::Event_RightStep);
    });
}  // namespace

}  // namespace Storyloom::Characters
