#pragma once
/// Fires when the referenced variable changes: a global of that name, a local on its object, or
/// any element of a list. Subscribes on its first frame, unsubscribes when destroyed (not while
/// the application quits).

#include "storyloom/core/triggers/Igniter.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Core {

class IgniterVariable : public Igniter {
public:
    Variables::VariableProperty variable;

    void Start() override;
    void OnDestroy() override;

private:
    uint64_t token_ = 0;
    Variables::VariableProperty::GetVarType subscribedKind_ = Variables::VariableProperty::GetVarType::GlobalVariable;
    /// The events key of the subscription, kept as text: the watched object may be gone before
    /// this igniter is, and the subscription must still go.
    std::string subscribedKey_;
};

/// Writes `value` into `store` before a trigger runs, when the store field names a variable.
void StoreInto(const Variables::VariableProperty& store, const Engine::Value& value, Engine::SceneObject* invoker);

}  // namespace Storyloom::Core
