#pragma once
/// Names the character an action, condition or component acts on: the player, the invoker, a
/// fixed character, or the character of an object held by a variable. The character found last
/// is kept (weakly) so that asking again for the same object searches no components; a source
/// that gives nothing resolves to no character and forgets it.
///
///   TargetCharacter who(TargetCharacter::Target::Invoker);
///   if (Characters::Character* c = who.GetCharacter(invoker)) c->Jump();

#include <string>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

namespace Engine {
class SceneObject;
}
namespace Storyloom::Characters {
class Character;
}

namespace Storyloom::Core {

class TargetCharacter {
public:
    enum class Target {
        Player = 0,
        Invoker = 1,
        Character = 2,
        LocalVariable = 3,
        GlobalVariable = 4,
        ListVariable = 5
    };
    using ChangeEvent = Engine::Event<>;

    TargetCharacter() = default;
    explicit TargetCharacter(Target kind) : target(kind) {}

    /// The character, or null.
    Characters::Character* GetCharacter(Engine::SceneObject* invoker);
    /// The editor label: "Player", "Invoker", the character's object name or "(none)",
    /// "local[name]", "global[name]", "(unknown)".
    std::string ToString() const;

    Target target = Target::Character;
    Engine::Ref<Characters::Character> character;
    Variables::HelperLocalVariable local;
    Variables::HelperGlobalVariable global;
    Variables::HelperGetListVariable list;
    int cacheInstanceID = 0;   ///< the cached character's object
    int cacheCharacterID = 0;  ///< the invoker the cache was found from
    Engine::Ref<Characters::Character> cacheCharacter;
    ChangeEvent eventChangeVariable;

private:
    /// The first character on `object` or below it, else on it or above it.
    static Characters::Character* Find(Engine::SceneObject& object);
};

}  // namespace Storyloom::Core
