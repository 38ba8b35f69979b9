#pragma once
/// The facade over the three variable stores: read and write globals by name, locals by object
/// and name, list elements by position, and raise the change events (`events()`).
///
///   VariablesManager::SetGlobal("score", 10);
///   float score = VariablesManager::GetGlobal("score").AsNumber();
///   VariablesManager::SetLocal(door, "isOpen", true, /*inChildren=*/false);
///
/// Missing names and objects read as null (type Null) and make writes do nothing; a value the
/// variable's type refuses changes nothing. No event is raised then.

#include <string>

#include "platform/core/Value.h"
#include "storyloom/variables/ListVariables.h"
#include "storyloom/variables/Variable.h"
#include "storyloom/variables/VariablesEvents.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Variables {

class VariablesManager {
public:
    /// The change events of the current World (a detached set without a World).
    static VariablesEvents& events();

    static Engine::Value GetGlobal(const std::string& name);
    /// True when the global exists and took the value (the change event was raised).
    static bool SetGlobal(const std::string& name, const Engine::Value& value);
    static Variable::DataType GetGlobalType(const std::string& name, bool inChildren = false);
    static bool ExistsGlobal(const std::string& name);

    static Engine::Value GetLocal(const Engine::SceneObject* target, const std::string& name, bool inChildren);
    static bool SetLocal(const Engine::SceneObject* target, const std::string& name, const Engine::Value& value,
                         bool inChildren);
    static Variable::DataType GetLocalType(const Engine::SceneObject* target, const std::string& name,
                                           bool inChildren);

    /// The element at a position, or null (also for a null list).
    static Variable* GetListItem(ListVariables* list, ListVariables::Position position, int index = 0);
    static bool ListPush(ListVariables* list, ListVariables::Position position, const Engine::Value& value);
    static bool ListRemove(ListVariables* list, int index);
    /// Removes every element, from the last index down to 0 (one remove event each).
    static void ListClear(ListVariables* list);

    /// Every global back to its designed value and every live local store and list back to its
    /// designed entries. Raises no change events.
    static void Reset();
};

}  // namespace Storyloom::Variables
