/*
 * Holds one scene object's variables as run-time copies of its designed entries, finds them by
 * name, and turns them into a save record and back. Get, Start, GetSaveData and OnLoad go through
 * Initialize first, so whichever comes first enters the store in the World's register and builds
 * the copies. OnLoad lays saved values over those copies and announces each applied change.
 * OnDestroy undoes the registration and tells the save manager.
 */
#include "storyloom/variables/LocalVariables.h"

#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/variables/VariableRecords.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

LocalVariables::Register& LocalVariables::REGISTER() {
    static Register detached;  // without a World nothing registers; callers still get a map
    Engine::World* world = Engine::World::Current();
    if (!world) {
        // The fallback map is emptied on each such call, so an entry written through one call is
        // gone by the next.
        detached.clear();
        return detached;
    }
    struct Slot {
        Register map;
    };
    return world->Local<Slot>().map;
}

std::string LocalVariables::GetUniqueName() const {
    return "variables:local:" + gid;
}

std::string LocalVariables::GetSaveDataType() const {
    return "Storyloom.Variables.DatabaseVariables.Container";
}

void LocalVariables::Initialize(bool force) {
    if (!registered_) {
        // The latest store with a gid owns the entry; an older one removes it only if it still is its own.
        REGISTER()[gid] = Engine::Ref<LocalVariables>(this);
        registered_ = true;
    }
    RequireInit(force);
}

void LocalVariables::RequireInit(bool force) {
    // With force the copies are built again from the designs, which is how ResetData drops values
    // changed at run time. Null references are skipped, so there can be fewer designs than
    // references.
    if (initalized && !force) return;
    initalized = true;
    std::vector<const Variable*> designs;
    designs.reserve(references.size());
    for (const auto& ref : references)
        if (const MBVariable* entry = ref.Get()) designs.push_back(&entry->variable);
    Records::Build(variables_, index_, designs);
}

Variable* LocalVariables::Get(const std::string& name) {
    Initialize(false);
    auto it = index_.find(name);
    // The pointer leads into variables_, so do not keep it across a forced RequireInit.
    return it == index_.end() ? nullptr : &variables_[it->second];
}

void LocalVariables::RegisterSave() {
    if (auto* saves = Core::SaveLoadManager::Instance())
        saves->Initialize(this, Core::SaveLoadManager::DEFAULT_PRIORITY, false);
}

void LocalVariables::Start() {
    Initialize(false);
    RegisterSave();
}

void LocalVariables::OnDestroy() {
    if (exitingApplication || Core::SaveLoadManager::IsExiting()) return;
    Register& reg = REGISTER();
    // An entry whose store no longer exists is erased too, while one taken over by a newer store
    // with the same gid stays.
    if (auto it = reg.find(gid); it != reg.end() && (it->second.Get() == this || !it->second)) reg.erase(it);
    if (auto* saves = Core::SaveLoadManager::Existing()) saves->OnDestroyIGameSave(this);
}

Core::SaveRecord LocalVariables::GetSaveData() {
    Initialize(false);
    std::vector<const Variable*> saved;
    for (const Variable& v : variables_)
        if (v.save && v.CanSave()) saved.push_back(&v);
    return Core::SaveRecord::FromJson(Records::Write(saved));
}

bool LocalVariables::OnLoad(const Core::SaveRecord& data) {
    Initialize(false);
    std::vector<Records::Loaded> loaded;
    // Returning false here leaves the current values as they were. Past this point, a record that
    // matches no variable or cannot be applied is skipped without failing the load.
    if (!data.HasJson() || !Records::Read(data.Json(), loaded, GetUniqueName())) return false;
    size_t cursor = 0;
    for (const Records::Loaded& l : loaded) {
        Variable* designed = Records::Find(variables_, index_, l.variable.name, cursor);
        if (!designed || !Records::Apply(l, *designed)) continue;
        VariablesManager::events().OnChangeLocal(GetSceneObject(), l.variable.name);
    }
    return true;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<LocalVariables, Core::GlobalID> kLocalVariables("Storyloom.Variables.LocalVariables",
                                                                    [](auto& t) {
                                                                        t.Field("references",
                                                                                &LocalVariables::references);
                                                                    });

}  // namespace
}  // namespace Storyloom::Variables
