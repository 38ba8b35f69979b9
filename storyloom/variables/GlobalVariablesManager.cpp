#include "storyloom/variables/GlobalVariablesManager.h"

#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/VariableRecords.h"
#include "storyloom/variables/VariablesEvents.h"

namespace Storyloom::Variables {

namespace {
// The live store of the World that was current at the last lookup. Every read and write of a
// global goes through here, and Instance() pays a type-keyed lookup in the World's locals; the
// store clears this itself when it is destroyed, so the pointer never outlives it.
struct CurrentCache {
    Engine::World* world = nullptr;
    GlobalVariablesManager* store = nullptr;
};
thread_local CurrentCache gCurrent;
}  // namespace

GlobalVariablesManager::~GlobalVariablesManager() {
    Forget();
}

void GlobalVariablesManager::Forget() {
    if (gCurrent.store == this) gCurrent = {};
}

GlobalVariablesManager* GlobalVariablesManager::Current() {
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    if (gCurrent.world == world && gCurrent.store) return gCurrent.store;
    GlobalVariablesManager* store = Instance();
    if (store) gCurrent = {world, store};
    return store;
}

void GlobalVariablesManager::OnCreate() {
    events_ = &GetWorld().Local<VariablesEvents>();
    RequireInit(false);
}

void GlobalVariablesManager::OnDestroy() {
    Forget();
    Singleton<GlobalVariablesManager>::OnDestroy();
}

void GlobalVariablesManager::RequireInit(bool force) {
    if (built_ && !force) return;
    std::vector<const Variable*> designs;
    if (auto database = DatabaseVariables::Load(); database && database->variables) {
        designs.reserve(database->variables->references.size());
        for (const auto& asset : database->variables->references)
            if (asset) designs.push_back(&asset->variable);
    }
    Records::Build(variables_, index_, designs);  // the first definition of a name wins
    built_ = true;
    // Registered only once the store exists: the save manager may hand over a record at once.
    if (!igamesaveInitialized) {
        igamesaveInitialized = true;
        if (auto* saves = Core::SaveLoadManager::Instance())
            saves->Initialize(this, Core::SaveLoadManager::DEFAULT_PRIORITY, false);
    }
}

Variable* GlobalVariablesManager::Get(const std::string& name) {
    if (!built_) RequireInit(false);
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &variables_[it->second];
}

std::vector<std::string> GlobalVariablesManager::GetNames() {
    RequireInit(false);
    std::vector<std::string> names;
    names.reserve(variables_.size());
    for (const Variable& v : variables_) names.push_back(v.name);
    return names;
}

std::string GlobalVariablesManager::GetSaveDataType() const {
    return "Storyloom.Variables.DatabaseVariables.Container";
}

Core::SaveRecord GlobalVariablesManager::GetSaveData() {
    RequireInit(false);
    std::vector<const Variable*> saved;
    for (const Variable& v : variables_)
        if (v.save && v.CanSave()) saved.push_back(&v);
    return Core::SaveRecord::FromJson(Records::Write(saved));
}

bool GlobalVariablesManager::OnLoad(const Core::SaveRecord& data) {
    RequireInit(false);
    std::vector<Records::Loaded> loaded;
    if (!data.HasJson() || !Records::Read(data.Json(), loaded, GetUniqueName())) return false;
    size_t cursor = 0;
    for (const Records::Loaded& l : loaded) {
        Variable* designed = Records::Find(variables_, index_, l.variable.name, cursor);
        if (!designed || !Records::Apply(l, *designed)) continue;
        if (events_) events_->OnChangeGlobal(l.variable.name);  // a listener may rebuild the store
    }
    return true;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<GlobalVariablesManager, Engine::Component> kGlobalVariablesManager(
    "Storyloom.Variables.GlobalVariablesManager", [](auto&) {});

}  // namespace
}  // namespace Storyloom::Variables
