/*
 * Delivers change notifications for variables and lists to listeners kept in maps from a string
 * key to an event. Subscribing creates the key's entry, while unsubscribing and raising only look
 * it up. Each notification first writes a trace record if the current World has tracing on, then
 * builds the key and calls the listeners. Globals and locals share one map and are told apart by
 * key, whereas lists have a map for each kind of change.
 */
#include "storyloom/variables/VariablesEvents.h"

#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/LocalVariablesUtilities.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Variables {

namespace {

template <class E>
EventToken Listen(std::unordered_map<std::string, E>& map, const std::string& key, typename E::Callback cb) {
    // The first subscription to a key creates its event. Stop leaves the entry in place when its
    // last listener goes, so the empty() checks below are shortcuts for maps that were never
    // subscribed to.
    return map[key].Subscribe(std::move(cb));
}

template <class E>
bool Stop(std::unordered_map<std::string, E>& map, const std::string& key, EventToken token) {
    auto it = map.find(key);
    return it != map.end() && it->second.Unsubscribe(token);
}

// Callers spell out A: deduced from the arguments it would be a plain std::string or Value, which
// clashes with the reference types in the map's event.
template <class... A>
void Raise(std::unordered_map<std::string, Engine::Event<A...>>& map, const std::string& key, A... args) {
    auto it = map.find(key);
    // A listener may subscribe under a new key and so rehash the map. That moves no element, so
    // the event being invoked stays where it is.
    if (it != map.end()) it->second.Invoke(args...);
}

Engine::Trace* ActiveTrace() {
    Engine::World* world = Engine::World::Current();
    // Null both without a World and with tracing off, so callers build the trace values only when
    // they will be used.
    return world && world->GetTrace().Enabled() ? &world->GetTrace() : nullptr;
}

}  // namespace

// Id 42 and name "score" give "local:42:score". The name comes last, so colons inside it cannot
// blur where the id ends.
std::string VariablesEvents::GetLocalID(const Engine::SceneObject* object, std::string_view name) {
    std::string key = "local:";
    key += std::to_string(object ? object->GetInstanceID() : 0);
    key += ':';
    key += name;
    return key;
}

std::string VariablesEvents::GetListID(const Engine::SceneObject* object) {
    return "list:" + std::to_string(object ? object->GetInstanceID() : 0);
}

EventToken VariablesEvents::SetOnChangeGlobal(VarEvent::Callback action, const std::string& name) {
    return Listen(onVariableChange, name, std::move(action));
}
// The token is looked up under this name only, so pass the name used to subscribe.
bool VariablesEvents::RemoveChangeGlobal(EventToken token, const std::string& name) {
    return Stop(onVariableChange, name, token);
}
EventToken VariablesEvents::SetOnChangeLocal(VarEvent::Callback action, const Engine::SceneObject* object,
                                             const std::string& name) {
    // Refused before a key is made; otherwise the listener would sit under id 0.
    if (!object) return 0;
    return Listen(onVariableChange, GetLocalID(object, name), std::move(action));
}
bool VariablesEvents::RemoveChangeLocal(EventToken token, const Engine::SceneObject* object, const std::string& name) {
    // The key is built again from the object's id, so the object must still exist when its
    // listener is removed.
    return object && Stop(onVariableChange, GetLocalID(object, name), token);
}

// Defines the start and stop pair for one list map; a null list yields token 0 or false.
#define STORYLOOM_LIST_LISTENERS(Suffix, map)                                                            \
    EventToken VariablesEvents::StartListenList##Suffix(ListEvent::Callback action,                    \
                                                        const Engine::SceneObject* list) {             \
        return list ? Listen(map, GetListID(list), std::move(action)) : 0;                             \
    }                                                                                                  \
    bool VariablesEvents::StopListenList##Suffix(EventToken token, const Engine::SceneObject* list) {  \
        return list && Stop(map, GetListID(list), token);                                              \
    }
STORYLOOM_LIST_LISTENERS(Any, onListAny)
STORYLOOM_LIST_LISTENERS(Chg, onListChg)
STORYLOOM_LIST_LISTENERS(Add, onListAdd)
STORYLOOM_LIST_LISTENERS(Rmv, onListRmv)
#undef STORYLOOM_LIST_LISTENERS

void VariablesEvents::OnChangeGlobal(const std::string& name) {
    // Tracing comes before the listener check, so changes nobody listens to are recorded too. The
    // value is read back from the store, hence this must be called after the write.
    if (Engine::Trace* trace = ActiveTrace()) {
        GlobalVariablesManager* store = GlobalVariablesManager::Existing();
        Variable* v = store ? store->Get(name) : nullptr;
        trace->Emit("variable.changed", nullptr,
                    {{"scope", Engine::Value("global")}, {"name", Engine::Value(name)},
                     {"value", v ? v->Get() : Engine::Value()}});
    }
    if (onVariableChange.empty()) return;
    Raise<const std::string&>(onVariableChange, name, name);
}

void VariablesEvents::OnChangeLocal(const Engine::SceneObject* object, const std::string& name) {
    if (!object) return;
    if (Engine::Trace* trace = ActiveTrace()) {
        // Looked up with inChildren on, whichever flag the writer used; a variable not found is
        // traced with a null value.
        Variable* v = LocalVariablesUtilities::Get(object, name, true);
        trace->Emit("variable.changed", object,
                    {{"scope", Engine::Value("local")}, {"name", Engine::Value(name)},
                     {"value", v ? v->Get() : Engine::Value()}});
    }
    if (onVariableChange.empty()) return;
    // The key holds the id of the object passed in, but listeners receive just the variable name.
    Raise<const std::string&>(onVariableChange, GetLocalID(object, name), name);
}

void VariablesEvents::OnListAdd(const Engine::SceneObject* list, int index, const Engine::Value& element) {
    if (!list) return;
    if (Engine::Trace* trace = ActiveTrace())
        trace->Emit("list.added", list, {{"index", Engine::Value(index)}, {"value", element}});
    // Both maps count, because onListAny listeners hear additions as well; the key is built only
    // if one of them has entries.
    if (onListAdd.empty() && onListAny.empty()) return;
    const std::string key = GetListID(list);
    const Engine::Value none;
    Raise<int, const Engine::Value&, const Engine::Value&>(onListAdd, key, index, none, element);
    Raise<int, const Engine::Value&, const Engine::Value&>(onListAny, key, index, none, element);
}

void VariablesEvents::OnListRemove(const Engine::SceneObject* list, int index, const Engine::Value& element) {
    if (!list) return;
    if (Engine::Trace* trace = ActiveTrace())
        trace->Emit("list.removed", list, {{"index", Engine::Value(index)}, {"value", element}});
    if (onListRmv.empty() && onListAny.empty()) return;
    const std::string key = GetListID(list);
    const Engine::Value none;
    // The element is passed by reference to both rounds of listeners, so the caller must keep it
    // alive until this returns.
    Raise<int, const Engine::Value&, const Engine::Value&>(onListRmv, key, index, element, none);
    Raise<int, const Engine::Value&, const Engine::Value&>(onListAny, key, index, element, none);
}

}  // namespace Storyloom::Variables
