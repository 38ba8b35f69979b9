/*
 * Turns a target choice into a character, or null when there is none or it is being destroyed. The
 * player and fixed choices read a hook or a stored reference; the invoker and variable choices
 * yield an object, from which the hierarchy is searched. Each lookup writes its outcome to the
 * cache fields, which let a repeated search from the same object return at once. The choice also
 * has a text label, and the record is registered at the end.
 */
#include "storyloom/core/targets/TargetCharacter.h"

#include "storyloom/characters/Character.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/targets/TargetSceneObject.h"

namespace Storyloom::Core {

namespace {

using Characters::Character;

// The first character on `object` that is not being destroyed: one destroyed this frame is still
// there until the frame ends, and must not hide the next one.
Character* LiveOn(const Engine::SceneObject& object) {
    // Components are tried in their order on the object, and the cast also accepts classes derived
    // from Character.
    for (size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<Character*>(object.ComponentAt(i)); c && !c->IsDestroying()) return c;
    return nullptr;
}

// On the object or below it, among active objects (depth first, as components are found).
Character* LiveBelow(const Engine::SceneObject& object) {
    // An inactive object ends the search of its whole branch, since its children are inactive in
    // the hierarchy too.
    if (!object.ActiveInHierarchy()) return nullptr;
    if (Character* c = LiveOn(object)) return c;
    for (const Engine::Transform* child : object.GetTransform().Children())
        if (Character* c = LiveBelow(child->GetSceneObject())) return c;
    return nullptr;
}

// On the object or above it.
Character* LiveAbove(const Engine::SceneObject& object) {
    // Starts at the object itself and does not test for activity, so a character on an inactive
    // object, passed over by LiveBelow, is still found here.
    for (const Engine::Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (Character* c = LiveOn(t->GetSceneObject())) return c;
    return nullptr;
}

}  // namespace

Characters::Character* TargetCharacter::SearchFrom(Engine::SceneObject& from) {
    Characters::Character* cached = cacheCharacter.Get();
    // The key is the object the search began from, not the one holding the character. If a search
    // from object 12 found a character on its parent, object 7, the cache answers for 12 and a
    // search from 7 runs afresh.
    if (cached && !cached->IsDestroying() && from.GetInstanceID() == cacheCharacterID) return cached;
    // Below the object first (a character on a child is its own), then above it.
    Characters::Character* found = LiveBelow(from);
    if (!found) found = LiveAbove(from);
    // Recorded even when nothing was found; GetCharacter sets it back to 0 in that case.
    cacheCharacterID = from.GetInstanceID();
    return found;
}

Characters::Character* TargetCharacter::GetCharacter(Engine::SceneObject* invoker) {
    Characters::Character* result = nullptr;
    switch (target) {
        case Target::Player:
            if (HookPlayer* hook = HookPlayer::Instance()) result = hook->Get<Characters::Character>();
            break;
        case Target::Invoker:
            // An invoker that is missing, dead or being destroyed leaves the result null.
            if (invoker && invoker->IsAlive() && !invoker->IsDestroying()) result = SearchFrom(*invoker);
            break;
        case Target::Character:
            result = character.Get();
            break;
        case Target::LocalVariable:
        case Target::GlobalVariable:
        case Target::ListVariable: {
            // Local and list variables are looked up relative to the invoker; global ones need no
            // object and get null.
            const Engine::Value value = target == Target::LocalVariable    ? local.Get(invoker)
                                        : target == Target::GlobalVariable ? global.Get(nullptr)
                                                                           : list.Get(invoker);
            // A value that yields no object, or one being destroyed, also leaves the result null.
            if (Engine::SceneObject* held = SceneObjectOf(value); held && !held->IsDestroying())
                result = SearchFrom(*held);
            break;
        }
    }
    // SearchFrom skips dying characters by itself, but the player and fixed choices bypass it and
    // are tested only here.
    if (result && result->IsDestroying()) result = nullptr;
    cacheCharacter = Engine::Ref<Characters::Character>(result);
    if (!result) cacheCharacterID = 0;
    // This is the ID of the object that holds the character, so in the example of objects 12 and 7
    // it is 7, while cacheCharacterID is 12.
    cacheInstanceID = result && result->GetSceneObject() ? result->GetSceneObject()->GetInstanceID() : 0;
    return result;
}

// Describes the choice without resolving it: variables show their names, not the character they
// hold, and the caches stay untouched.
std::string TargetCharacter::ToString() const {
    switch (target) {
        case Target::Player:
            return "Player";
        case Target::Invoker:
            return "Invoker";
        case Target::Character: {
            const Characters::Character* c = character.Get();
            return c && c->GetSceneObject() ? c->GetSceneObject()->name : "(none)";
        }
        case Target::LocalVariable:
            return FillLabel(TargetSceneObject::NAME_LOCAL, local.name);
        case Target::GlobalVariable:
            return FillLabel(TargetSceneObject::NAME_GLOBAL, global.name);
        case Target::ListVariable:
            // A list is labelled by the position it selects, not by a name.
            return FillLabel("list[{0}]", Variables::PositionName(list.select));
    }
    // Reached only when target holds a value that no case names.
    return "(unknown)";
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using TC = TargetCharacter::Target;

const EnumRegistrar<TC> kCharacterTarget("Storyloom.Core.TargetCharacter.Target",
                                         {{"Player", TC::Player},
                                          {"Invoker", TC::Invoker},
                                          {"Character", TC::Character},
                                          {"LocalVariable", TC::LocalVariable},
                                          {"GlobalVariable", TC::GlobalVariable},
                                          {"ListVariable", TC::ListVariable}});

const TypeRegistrar<TargetCharacter> kTargetCharacter("Storyloom.Core.TargetCharacter", [](auto& t) {
    t.Summary("Names a character: the player's, the invoker's, a fixed one, or one a variable holds.");
    t.Field("target", &TargetCharacter::target);
    t.Field("character", &TargetCharacter::character);
    t.Field("local", &TargetCharacter::local);
    t.Field("global", &TargetCharacter::global);
    t.Field("list", &TargetCharacter::list);
    // The lookup results are registered as State, apart from the Field entries that make up the
    // choice itself.
    t.State("cacheInstanceID", &TargetCharacter::cacheInstanceID);
    t.State("cacheCharacterID", &TargetCharacter::cacheCharacterID);
    t.State("cacheCharacter", &TargetCharacter::cacheCharacter);
});

}  // namespace
}  // namespace Storyloom::Core
