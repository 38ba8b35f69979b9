/*
 * Keeps a list of loaded scenes, one main and any number of additive, and turns it into JSON and
 * back. Add and Remove keep the list current; GetSaveData and OnLoad carry it through ToJson and
 * FromJson. Reading only fills the fields: Restore loads the scenes, passing the record through
 * Checked and then each name through LoadByName.
 */
#include "storyloom/persistence/ScenesData.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/routines/Step.h"
#include "platform/world/SceneManager.h"
#include "platform/world/World.h"
#include "storyloom/persistence/internal/KnownMembers.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

void ScenesData::Add(const std::string& name, Engine::LoadSceneMode mode) {
    if (mode == Engine::LoadSceneMode::Single) {
        // Assigned before the clear, so a `name` that refers to an element of the additive list is
        // still alive when copied.
        mainScene = name;
        additiveScenes.clear();
    } else {
        additiveScenes.push_back(name);
    }
}

void ScenesData::Remove(const std::string& name) {
    // The additive list is searched before the main scene: with main "A" and additive ["A"],
    // removing "A" drops the additive copy and "A" stays main.
    auto it = std::find(additiveScenes.begin(), additiveScenes.end(), name);
    if (it != additiveScenes.end()) {
        additiveScenes.erase(it);
    } else if (name == mainScene) {
        // The main scene went: the first remaining additive scene takes its place.
        if (additiveScenes.empty()) {
            mainScene.clear();
        } else {
            mainScene = additiveScenes.front();
            additiveScenes.erase(additiveScenes.begin());
        }
    }
}

SaveRecord ScenesData::GetSaveData() {
    return SaveRecord::FromJson(ToJson());
}

bool ScenesData::OnLoad(const SaveRecord& data) {
    // Passes no key, so unknown members go unreported on this path.
    return data.HasJson() && FromJson(data.Json(), *this);
}

std::string ScenesData::ToJson() const {
    Json root = Json::object();
    root["mainScene"] = mainScene;
    root["additiveScenes"] = additiveScenes;
    return RecordJson::Dump(root);
}

bool ScenesData::FromJson(const std::string& json, ScenesData& out, const std::string& key) {
    Json root;
    if (!RecordJson::Parse(json, root) || !root.is_object()) return false;
    if (!key.empty()) RecordJson::ReportUnknownMembers(root, {"mainScene", "additiveScenes"}, key);
    // Filled first and moved into `out` only at the end, so a member of the wrong type leaves
    // `out` untouched. A missing or null member counts as empty and does replace the old value.
    ScenesData read;
    if (auto it = root.find("mainScene"); it != root.end() && !it->is_null()) {
        if (!it->is_string()) return false;
        read.mainScene = *it;
    }
    if (auto it = root.find("additiveScenes"); it != root.end() && !it->is_null()) {
        if (!it->is_array()) return false;
        for (const auto& name : *it) {
            if (!name.is_string()) return false;
            read.additiveScenes.push_back(name.get<std::string>());
        }
    }
    out.mainScene = std::move(read.mainScene);
    out.additiveScenes = std::move(read.additiveScenes);
    return true;
}

namespace {

/// Loads `name` if the build list knows it; an empty or unknown name is logged and skipped.
bool LoadByName(const std::string& name, Engine::LoadSceneMode mode) {
    Engine::World* world = Engine::World::Current();
    if (!world) return false;
    Engine::SceneManager& scenes = world->GetSceneManager();
    if (name.empty() || scenes.BuildIndexOf(name) < 0) {
        Engine::Log::Warning("Restoring saved scenes: no scene named \"" + name +
                             "\" in the build list; skipped");
        return false;
    }
    return scenes.LoadScene(name, mode) != nullptr;
}

}  // namespace

ScenesData ScenesData::Checked(ScenesData record) {
    // Each scene is restored at most once (so the additive list is bounded by the build list): a
    // record listing a scene many times would load one more copy every frame.
    std::vector<std::string> seen;
    // Seeding with the main scene drops it from the additive list too: main "A" with ["B","A","B"]
    // gives ["B"] and two repeats.
    if (!record.mainScene.empty()) seen.push_back(record.mainScene);
    std::vector<std::string> additive;
    size_t repeats = 0;
    for (auto& name : record.additiveScenes) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            ++repeats;
            continue;
        }
        // Copied here before the next line moves the string away.
        seen.push_back(name);
        additive.push_back(std::move(name));
    }
    if (repeats > 0) {
        Engine::Log::Warning("Restoring saved scenes: the record lists " + std::to_string(repeats) +
                             " scene(s) more than once; each scene is loaded once");
    }
    record.additiveScenes = std::move(additive);
    return record;
}

// Taken by value so the coroutine owns the record; the loop's references into it must outlive each
// yield.
Engine::Routine ScenesData::Restore(ScenesData record) {
    record = Checked(std::move(record));
    // Yields only after a load that succeeded, so a skipped scene costs no frame and the additive
    // scenes are still tried.
    if (LoadByName(record.mainScene, Engine::LoadSceneMode::Single)) co_yield 0;
    for (const auto& name : record.additiveScenes) {
        if (LoadByName(name, Engine::LoadSceneMode::Additive)) co_yield 0;
    }
}

}  // namespace Storyloom::Core
