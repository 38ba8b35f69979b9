#pragma once
/// Names the character an action, condition or component acts on: the player's, the invoker's
/// (on it or below it, else above it), a fixed character, or the one of an object a variable
/// holds. It remembers the character it found for the object it searched from, so repeated calls
/// search components once; the memory is a weak handle, checked on every call, so a destroyed
/// character is searched for again (one being destroyed this frame is passed over at once, so
/// the next live one is found). A source that gives nothing resolves to no character and clears
/// the memory.
///
///   TargetCharacter who(TargetCharacter::Target::Invoker);
///   if (Characters::Character* c = who.GetCharacter(invoker)) c->Jump();

#include <string>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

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
    /// A parameterless callback list; the resolver never invokes it.
    using ChangeEvent = Engine::Event<>;

    TargetCharacter() = default;
    explicit TargetCharacter(Target kind) : target(kind) {}

    /// The character, or null.
    Characters::Character* GetCharacter(Engine::SceneObject* invoker);
    /// The editor label: "Player", "Invoker", the character's object name or "(none)",
    /// "local[name]", "global[name]", "list[position]".
    std::string ToString() const;

    Target target = Target::Character;
    Engine::Ref<Characters::Character> character;
    Variables::HelperLocalVariable local;
    Variables::HelperGlobalVariable global;
    Variables::HelperGetListVariable list;
    /// The scene object of the character found last (0: none).
    int cacheInstanceID = 0;
    /// The object the last search started from (the invoker, or the variable's object).
    int cacheCharacterID = 0;
    Engine::Ref<Characters::Character> cacheCharacter;
    ChangeEvent eventChangeVariable;

private:
    /// The character found from `from` (remembered while `from` stays the same object).
    Characters::Character* SearchFrom(Engine::SceneObject& from);
};

}  // namespace Storyloom::Core
