/*
 * Finds the variable in its store, reads or updates it, and raises the change event only after an
 * update succeeded. Globals come from the current GlobalVariablesManager, locals through
 * LocalVariablesUtilities, and list calls go to the list itself once it is known to be alive.
 * Reset re-initialises the stores directly and bypasses the write path.
 */
#include "storyloom/variables/VariablesManager.h"

#include "platform/world/World.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/LocalVariablesUtilities.h"

namespace Storyloom::Variables {

VariablesEvents& VariablesManager::events() {
    Engine::World* world = Engine::World::Current();
    if (world) return world->Local<VariablesEvents>();
    // One set serves every call made without a World; listeners added to it are not carried over
    // to a World's own set.
    static VariablesEvents detached;  // nothing is ever raised without a World
    return detached;
}

Engine::Value VariablesManager::GetGlobal(const std::string& name) {
    GlobalVariablesManager* store = GlobalVariablesManager::Current();
    Variable* v = store ? store->Get(name) : nullptr;
    return v ? v->Get() : Engine::Value();
}

bool VariablesManager::SetGlobal(const std::string& name, const Engine::Value& value) {
    GlobalVariablesManager* store = GlobalVariablesManager::Current();
    Variable* v = store ? store->Get(name) : nullptr;
    if (!v || !v->Update(value)) return false;
    // Raised through the store's own pointer, not events(). If that is null, the value still
    // changes and the result is still true.
    if (store->events_) store->events_->OnChangeGlobal(name);
    return true;
}

Variable::DataType VariablesManager::GetGlobalType(const std::string& name, bool) {
    GlobalVariablesManager* store = GlobalVariablesManager::Current();
    Variable* v = store ? store->Get(name) : nullptr;
    return v ? v->GetDataType() : Variable::DataType::Null;
}

// Tells a missing global from one whose value is null, which GetGlobal cannot.
bool VariablesManager::ExistsGlobal(const std::string& name) {
    GlobalVariablesManager* store = GlobalVariablesManager::Current();
    return store && store->Get(name);
}

Engine::Value VariablesManager::GetLocal(const Engine::SceneObject* target, const std::string& name,
                                         bool inChildren) {
    Variable* v = LocalVariablesUtilities::Get(target, name, inChildren);
    return v ? v->Get() : Engine::Value();
}

bool VariablesManager::SetLocal(const Engine::SceneObject* target, const std::string& name,
                                const Engine::Value& value, bool inChildren) {
    Variable* v = LocalVariablesUtilities::Get(target, name, inChildren);
    if (!v || !v->Update(value)) return false;
    // Keyed by the target passed in, even if inChildren is set, so listeners must subscribe with
    // that same object.
    events().OnChangeLocal(target, name);
    return true;
}

Variable::DataType VariablesManager::GetLocalType(const Engine::SceneObject* target, const std::string& name,
                                                  bool inChildren) {
    Variable* v = LocalVariablesUtilities::Get(target, name, inChildren);
    return v ? v->GetDataType() : Variable::DataType::Null;
}

Variable* VariablesManager::GetListItem(ListVariables* list, ListVariables::Position position, int index) {
    return list && list->IsAlive() ? list->Get(position, index) : nullptr;
}

bool VariablesManager::ListPush(ListVariables* list, ListVariables::Position position, const Engine::Value& value) {
    // Push takes the value first; its index is fixed at 0.
    return list && list->IsAlive() && list->Push(value, position, 0);
}

bool VariablesManager::ListRemove(ListVariables* list, int index) {
    return list && list->IsAlive() && list->Remove(index);
}

void VariablesManager::ListClear(ListVariables* list) {
    if (!list || !list->IsAlive()) return;
    // Three elements go as 2, 1, 0. Counting down keeps the remaining indices valid while the list
    // shrinks.
    for (int i = list->Count() - 1; i >= 0; --i) list->Remove(i);
}

void VariablesManager::Reset() {
    if (GlobalVariablesManager* store = GlobalVariablesManager::Current()) store->RequireInit(true);
    // A copy: re-initialising a store does not change the register, but be safe against it.
    LocalVariables::Register stores = LocalVariables::REGISTER();
    for (auto& [gid, ref] : stores)
        if (LocalVariables* store = ref.Get()) store->RequireInit(true);
}

}  // namespace Storyloom::Variables
