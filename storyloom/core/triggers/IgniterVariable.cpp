/*
 * Connects an igniter to the change events of one variable. Start subscribes and records the kind,
 * key and token; OnDestroy uses exactly that record to unsubscribe, so the three must be set
 * together. StoreInto is a separate helper that writes a value into a variable field.
 */
#include "storyloom/core/triggers/IgniterVariable.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Core {

using Kind = Variables::VariableProperty::GetVarType;

void StoreInto(const Variables::VariableProperty& store, const Engine::Value& value, Engine::SceneObject* invoker) {
    // An unset store field (no variable named) stores nothing.
    if (store.GetVariableType() != Kind::ListVariable && store.GetVariableID().empty()) return;
    // A list has no name to test, so the presence of its object decides whether there is anywhere
    // to write.
    if (store.GetVariableType() == Kind::ListVariable && !store.GetListVariableSceneObject(invoker)) return;
    store.Set(value, invoker);
}

void IgniterVariable::Start() {
    auto& events = Variables::VariablesManager::events();
    // The callbacks hold this handle instead of the raw pointer, so one that arrives after the
    // igniter is gone does nothing.
    Engine::Ref<IgniterVariable> self(this);
    auto fire = [self](const std::string&) {
        if (auto* s = self.Get()) s->ExecuteTrigger();
    };
    // Copied because variable is a public field: if its kind changed later, OnDestroy would search
    // the wrong listener map.
    subscribedKind_ = variable.GetVariableType();
    switch (subscribedKind_) {
        case Kind::GlobalVariable:
            subscribedKey_ = variable.GetVariableID();
            token_ = events.SetOnChangeGlobal(fire, subscribedKey_);
            break;
        case Kind::LocalVariable: {
            Engine::SceneObject* watched = variable.GetLocalVariableSceneObject(GetSceneObject());
            // Leaves the token at 0, which tells OnDestroy that nothing was subscribed.
            if (!watched) return;
            subscribedKey_ = Variables::VariablesEvents::GetLocalID(watched, variable.GetVariableID());
            token_ = events.SetOnChangeLocal(fire, watched, variable.GetVariableID());
            break;
        }
        case Kind::ListVariable: {
            Engine::SceneObject* watched = variable.GetListVariableSceneObject(GetSceneObject());
            if (!watched) return;
            subscribedKey_ = Variables::VariablesEvents::GetListID(watched);
            token_ = events.StartListenListAny(
                [self](int, const Engine::Value&, const Engine::Value&) {
                    if (auto* s = self.Get()) s->ExecuteTrigger();
                },
                watched);
            break;
        }
    }
}

namespace {

// Uses find because indexing the map would insert an empty entry for a key that is already gone.
template <class E>
void Unsubscribe(std::unordered_map<std::string, E>& listeners, const std::string& key, uint64_t token) {
    auto it = listeners.find(key);
    if (it != listeners.end()) it->second.Unsubscribe(token);
}

}  // namespace

void IgniterVariable::OnDestroy() {
    if (!token_ || GetWorld().IsQuitting()) return;
    auto& events = Variables::VariablesManager::events();
    // Globals and locals share one listener map and differ only in their keys; lists have their
    // own.
    if (subscribedKind_ == Kind::ListVariable)
        Unsubscribe(events.onListAny, subscribedKey_, token_);
    else
        Unsubscribe(events.onVariableChange, subscribedKey_, token_);
    // A second call then stops at the token test.
    token_ = 0;
}

namespace {
const Engine::TypeRegistrar<IgniterVariable, Igniter> kIgniterVariable(
    "Storyloom.Core.IgniterVariable", [](auto& t) { t.Field("variable", &IgniterVariable::variable); });
}

}  // namespace Storyloom::Core
