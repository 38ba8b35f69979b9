#pragma once
/// Change notifications of the variable stores, by key: a global's key is its name, a local
/// variable's "local:{0}:{1}" (owner's instance id, variable name), a list's "list:{0}" (the list
/// object's instance id). Keys exist only for subscriptions during a run and are never stored.
///
///   auto token = VariablesManager::events().SetOnChangeGlobal([](const std::string& n) { ... }, "score");
///   VariablesManager::events().RemoveChangeGlobal(token, "score");
///
/// Listeners may add or remove listeners while they are called (see Engine::Event). List events
/// carry (index, previous element, new element); no operation raises `onListChg`.

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Event.h"
#include "platform/core/Value.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Variables {

using VarEvent = Engine::Event<const std::string&>;
using ListEvent = Engine::Event<int, const Engine::Value&, const Engine::Value&>;
/// Identifies a subscription; 0 is never a live one (returned for a null object).
using EventToken = uint64_t;

class VariablesEvents {
public:
    EventToken SetOnChangeGlobal(VarEvent::Callback action, const std::string& name);
    bool RemoveChangeGlobal(EventToken token, const std::string& name);
    EventToken SetOnChangeLocal(VarEvent::Callback action, const Engine::SceneObject* object,
                                const std::string& name);
    bool RemoveChangeLocal(EventToken token, const Engine::SceneObject* object, const std::string& name);

    EventToken StartListenListAny(ListEvent::Callback action, const Engine::SceneObject* list);
    EventToken StartListenListChg(ListEvent::Callback action, const Engine::SceneObject* list);
    EventToken StartListenListAdd(ListEvent::Callback action, const Engine::SceneObject* list);
    EventToken StartListenListRmv(ListEvent::Callback action, const Engine::SceneObject* list);
    bool StopListenListAny(EventToken token, const Engine::SceneObject* list);
    bool StopListenListChg(EventToken token, const Engine::SceneObject* list);
    bool StopListenListAdd(EventToken token, const Engine::SceneObject* list);
    bool StopListenListRmv(EventToken token, const Engine::SceneObject* list);

    /// Calls the listeners of the key with the variable name (and traces "variable.changed").
    void OnChangeGlobal(const std::string& name);
    void OnChangeLocal(const Engine::SceneObject* object, const std::string& name);
    /// `onListAdd` with (index, null, element), then `onListAny` with the same.
    void OnListAdd(const Engine::SceneObject* list, int index, const Engine::Value& element);
    /// `onListRmv` with (index, element, null), then `onListAny` with the same.
    void OnListRemove(const Engine::SceneObject* list, int index, const Engine::Value& element);

    static std::string GetLocalID(const Engine::SceneObject* object, std::string_view name);
    static std::string GetListID(const Engine::SceneObject* object);

    std::unordered_map<std::string, VarEvent> onVariableChange;
    std::unordered_map<std::string, ListEvent> onListAny;
    std::unordered_map<std::string, ListEvent> onListChg;
    std::unordered_map<std::string, ListEvent> onListAdd;
    std::unordered_map<std::string, ListEvent> onListRmv;
};

}  // namespace Storyloom::Variables
