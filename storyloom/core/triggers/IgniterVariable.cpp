#include "storyloom/core/triggers/IgniterVariable.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Core {

using Kind = Variables::VariableProperty::GetVarType;

void StoreInto(const Variables::VariableProperty& store, const Engine::Value& value, Engine::SceneObject* invoker) {
    // An unset store field (no variable named) stores nothing.
    if (store.GetVariableType() != Kind::ListVariable && store.GetVariableID().empty()) return;
    if (store.GetVariableType() == Kind::ListVariable && !store.GetListVariableSceneObject(invoker)) return;
    store.Set(value, invoker);
}

void IgniterVariable::Start() {
    auto& events = Variables::VariablesManager::events();
    Engine::Ref<IgniterVariable> self(this);
    subscribedKind_ = variable.GetVariableType();
    switch (subscribedKind_) {
        case Kind::GlobalVariable:
            subscribedName_ = variable.GetVariableID();
            token_ = events.SetOnChangeGlobal(
                [self](const std::string&) {
                    if (auto* s = self.Get()) s->ExecuteTrigger();
                },
                subscribedName_);
            break;
        case Kind::LocalVariable:
            subscribedName_ = variable.GetVariableID();
            subscribedObject_ = variable.GetLocalVariableSceneObject(GetSceneObject());
            token_ = events.SetOnChangeLocal(
                [self](const std::string&) {
                    if (auto* s = self.Get()) s->ExecuteTrigger();
                },
                subscribedObject_.Get(), subscribedName_);
            break;
        case Kind::ListVariable:
            subscribedObject_ = variable.GetListVariableSceneObject(GetSceneObject());
            if (!subscribedObject_) return;
            token_ = events.StartListenListAny(
                [self](int, const Engine::Value&, const Engine::Value&) {
                    if (auto* s = self.Get()) s->ExecuteTrigger();
                },
                subscribedObject_.Get());
            break;
    }
}

void IgniterVariable::OnDestroy() {
    if (!token_ || GetWorld().IsQuitting()) return;
    auto& events = Variables::VariablesManager::events();
    switch (subscribedKind_) {
        case Kind::GlobalVariable: events.RemoveChangeGlobal(token_, subscribedName_); break;
        case Kind::LocalVariable: events.RemoveChangeLocal(token_, subscribedObject_.Get(), subscribedName_); break;
        case Kind::ListVariable: events.StopListenListAny(token_, subscribedObject_.Get()); break;
    }
    token_ = 0;
}

namespace {
const Engine::TypeRegistrar<IgniterVariable, Igniter> kIgniterVariable(
    "Storyloom.Core.IgniterVariable", [](auto& t) { t.Field("variable", &IgniterVariable::variable); });
}

}  // namespace Storyloom::Core
