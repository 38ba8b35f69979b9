#pragma once
/// A designer-bound callback list: the form in which scene and template files wire an event to
/// behaviour ("when this button is clicked, call Execute on the Actions of the object Door").
/// Each entry names a target object, a component type by its registered name and a method that
/// type registers as a by-name message (`t.Message(...)`, see Messages.h), with an optional
/// constant argument.
///
/// A field of this type is an array of entries in files, copied with its object (targets inside
/// the copied tree point at the copies), listed by the catalogue, and checked on load with
/// `CheckCallbacks` from the owning type's `t.Check(...)`:
///
///   "onClick": [{"target": "Door", "component": "Storyloom.Core.Actions", "method": "Execute"},
///               {"target": "Lamp", "component": "Game.Lamp", "method": "SetLevel", "argument": 0.5}]

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace Engine {

class SceneObject;

struct CallbackEntry {
    /// The object whose components are called.
    Ref<SceneObject> target;
    /// The qualified registered name of the component type called ("Storyloom.Core.Actions").
    std::string component;
    /// A method that type registers by name.
    std::string method;
    /// Passed to the method; null passes the argument the list was invoked with instead.
    Value argument;
};

class CallbackList : public std::vector<CallbackEntry> {
public:
    using std::vector<CallbackEntry>::vector;

    /// Calls each entry's method, in order, on every live component of its target that is of the
    /// entry's type (or derives from it), with the entry's constant argument or else `argument`.
    /// An entry whose target is gone, whose type is unknown or not a component, or whose method
    /// that type does not register does nothing. Returns how many calls were made. Entries added
    /// while the list runs are called from the next invocation on.
    int Invoke(const Value& argument = {}) const;
};

/// The argument a list passes for an object (null for none), and the object an argument holds
/// (null when it holds none): how events hand on their invoker and how methods take it.
Value ObjectArgument(SceneObject* object);
SceneObject* ObjectOf(const Value& argument);

/// Adds one "field[i]: what is wrong" line to `out` for every entry of `list` that cannot call
/// anything: no target, a type name that is unknown or names no component type, a method the
/// type does not register, a target that has no component of that type.
void CheckCallbacks(const CallbackList& list, std::string_view field, Problems& out);

}  // namespace Engine
