/*
 * Gives event watchers their common way to fire: the shorter ExecuteTrigger overloads in the
 * header all lead to the two-argument one here, which picks the invoker, writes a trace and runs
 * the trigger. A trigger must have been assigned first, or firing does nothing.
 */
#include "storyloom/core/triggers/Igniter.h"

#include "platform/core/Check.h"
#include "platform/physics/Collider.h"
#include "platform/world/World.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/triggers/Trigger.h"

namespace Storyloom::Core {

// Built on the first call and shared afterwards, so the returned reference stays valid for callers
// without depending on static initialization order.
const Engine::Parameters& Igniter::NO_OBJECT() {
    static const Engine::Parameters empty;
    return empty;
}

void Igniter::Setup(Trigger* owner) { trigger = owner; }

void Igniter::Awake() {
    const Trigger* t = trigger.Get();
    SL_CHECK(!t || t->Lists(this),
             "its trigger (" + Engine::LogNameOf(t) +
                 ") does not list it among its igniters, so it never enables it",
             this);
}

void Igniter::ExecuteTrigger(Engine::SceneObject* target, const Engine::Parameters& parameters) {
    if (!target) target = GetSceneObject();
    Trigger* t = trigger.Get();
    if (!t) return;
    Engine::Trace& trace = GetWorld().GetTrace();
    // Emitted before Execute, so the firing precedes whatever the trigger's own run adds to the
    // trace.
    if (trace.Enabled()) trace.Emit("igniter.fired", this, {{"invoker", target ? target->name : std::string()}});
    t->Execute(target, parameters);
}

// Compares instance IDs; a missing hook, hook object or argument gives false.
bool Igniter::IsPlayer(const Engine::SceneObject* object) {
    HookPlayer* player = HookPlayer::Instance();
    return player && object && player->GetSceneObject() &&
           player->GetSceneObject()->GetInstanceID() == object->GetInstanceID();
}

bool Igniter::IsColliderPlayer(const Engine::Collider* collider) {
    return collider && IsPlayer(collider->GetSceneObject());
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<Igniter, Component> kIgniter("Storyloom.Core.Igniter", [](auto& t) {
    t.Field("trigger", &Igniter::trigger);
    t.State("isExitingApplication", &Igniter::isExitingApplication);
});

}  // namespace
}  // namespace Storyloom::Core
