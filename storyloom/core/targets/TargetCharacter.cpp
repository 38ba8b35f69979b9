#include "storyloom/core/targets/TargetCharacter.h"

#include "platform/scene/SceneObject.h"
#include "storyloom/characters/Character.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/targets/TargetSceneObject.h"

namespace Storyloom::Core {

using Characters::Character;

Character* TargetCharacter::Find(Engine::SceneObject& object) {
    if (Character* below = object.GetComponentInChildren<Character>()) return below;
    return object.GetComponentInParent<Character>();
}

Character* TargetCharacter::GetCharacter(Engine::SceneObject* invoker) {
    Character* found = nullptr;
    switch (target) {
        case Target::Player: {
            HookPlayer* hook = HookPlayer::Instance();
            found = hook && hook->GetSceneObject() && hook->GetSceneObject()->IsAlive()
                        ? hook->Get<Character>()
                        : nullptr;
            break;
        }
        case Target::Invoker: {
            if (!invoker || !invoker->IsAlive()) break;
            found = cacheCharacter.Get();
            if (!found || invoker->GetInstanceID() != cacheCharacterID) {
                found = Find(*invoker);
                cacheCharacterID = invoker->GetInstanceID();
            }
            break;
        }
        case Target::Character:
            found = character.Get();
            break;
        case Target::LocalVariable:
        case Target::GlobalVariable:
        case Target::ListVariable: {
            const Engine::Value value = target == Target::LocalVariable    ? local.Get(invoker)
                                        : target == Target::GlobalVariable ? global.Get(nullptr)
                                                                           : list.Get(invoker);
            Engine::SceneObject* object = SceneObjectOf(value);
            if (!object) break;
            // The same object as last time: its character, if it still exists, without a search.
            found = object->GetInstanceID() == cacheInstanceID ? cacheCharacter.Get() : nullptr;
            if (!found) found = Find(*object);
            break;
        }
    }
    cacheCharacter = Engine::Ref<Character>(found);
    cacheInstanceID = found && found->GetSceneObject() ? found->GetSceneObject()->GetInstanceID() : 0;
    if (!found && target == Target::Invoker) cacheCharacterID = 0;
    return found;
}

std::string TargetCharacter::ToString() const {
    switch (target) {
        case Target::Player:
            return "Player";
        case Target::Invoker:
            return "Invoker";
        case Target::Character: {
            const Character* c = character.Get();
            return c && c->GetSceneObject() ? c->GetSceneObject()->name : "(none)";
        }
        case Target::LocalVariable:
            return FillLabel(TargetSceneObject::NAME_LOCAL, local.name);
        case Target::GlobalVariable:
            return FillLabel(TargetSceneObject::NAME_GLOBAL, global.name);
        case Target::ListVariable:
            break;
    }
    return "(unknown)";
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using TC = TargetCharacter::Target;
const Engine::EnumRegistrar<TC> kTarget("Storyloom.Core.TargetCharacter.Target",
                                        {{"Player", TC::Player},
                                         {"Invoker", TC::Invoker},
                                         {"Character", TC::Character},
                                         {"LocalVariable", TC::LocalVariable},
                                         {"GlobalVariable", TC::GlobalVariable},
                                         {"ListVariable", TC::ListVariable}});

const Engine::TypeRegistrar<TargetCharacter> kTargetCharacter("Storyloom.Core.TargetCharacter", [](auto& t) {
    t.Summary("Names a character: the player, the invoker, a fixed one, or one a variable holds.");
    t.Field("target", &TargetCharacter::target);
    t.Field("character", &TargetCharacter::character);
    t.Field("local", &TargetCharacter::local);
    t.Field("global", &TargetCharacter::global);
    t.Field("list", &TargetCharacter::list);
});

}  // namespace
}  // namespace Storyloom::Core
