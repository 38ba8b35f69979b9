#include "storyloom/persistence/RememberActive.h"

#include <vector>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

namespace {

std::string ToJson(RememberActive::State state) {
    Json root = Json::object();
    root["state"] = static_cast<int>(state);
    return RecordJson::Dump(root);
}

/// Objects destroyed this frame, with the state they had: if their scene turns out to be
/// unloading, the manager's record goes back to that state.
struct Departures {
    struct Entry {
        const Engine::Scene* scene;
        uint64_t frame;
        std::string name;
        RememberActive::State state;
    };
    std::vector<Entry> entries;
};

}  // namespace

void RememberActive::Awake() {
    GlobalID::Awake();
    defaultState = GetSceneObject()->ActiveSelf();
}

void RememberActive::TrackActiveFlag() {
    if (isDestroyed || !GetSceneObject()) return;
    state = GetSceneObject()->ActiveSelf() ? State::Active : State::Inactive;
}

void RememberActive::OnEnable() { TrackActiveFlag(); }
void RememberActive::OnDisable() { TrackActiveFlag(); }

void RememberActive::OnDestroy() {
    if (!InPlay()) return;
    State had = state;
    state = State::Destroyed;
    if (Engine::SceneObject* object = GetSceneObject(); object && object->GetScene()) {
        Engine::World& world = GetWorld();
        auto& list = world.Local<Departures>().entries;
        uint64_t frame = world.GetTime().FrameCount();
        std::erase_if(list, [&](const Departures::Entry& e) { return e.frame != frame; });
        list.push_back({object->GetScene(), frame, gid, had});
    }
    RememberBase::OnDestroy();
}

void RememberActive::OnSceneUnloaded(Engine::Scene& scene) {
    Engine::World* world = Engine::World::Current();
    if (!world) return;
    auto& list = world->Local<Departures>().entries;
    uint64_t frame = world->GetTime().FrameCount();
    SaveLoadManager* manager = SaveLoadManager::Existing();
    for (const auto& entry : list) {
        if (entry.scene == &scene && entry.frame == frame && manager)
            manager->ReplaceCachedRecord(entry.name, ToJson(entry.state));
    }
    std::erase_if(list, [&](const Departures::Entry& e) { return e.scene == &scene || e.frame != frame; });
}

SaveRecord RememberActive::GetSaveData() { return SaveRecord::FromJson(ToJson(state)); }

void RememberActive::ResetData() {
    if (isDestroyed || !GetSceneObject()) return;
    GetSceneObject()->SetActive(defaultState);
}

bool RememberActive::OnLoad(const SaveRecord& data) {
    if (isDestroyed || !GetSceneObject() || !data.HasJson()) return true;
    Json root;
    if (!RecordJson::Parse(data.Json(), root) || !root.is_object()) return false;
    auto it = root.find("state");
    if (it == root.end()) return true;  // a missing member keeps the current state
    if (!it->is_number_integer()) return false;
    int value = it->get<int>();
    switch (value) {
        case 0: GetSceneObject()->SetActive(true); break;
        case 1: GetSceneObject()->SetActive(false); break;
        case 2: GetWorld().Destroy(GetSceneObject()); break;
        default: return false;
    }
    return true;
}

namespace {
const Engine::EnumRegistrar<RememberActive::State> kState("Storyloom.Core.RememberActive.State",
                                                          {{"Active", RememberActive::State::Active},
                                                           {"Inactive", RememberActive::State::Inactive},
                                                           {"Destroyed", RememberActive::State::Destroyed}});
const Engine::TypeRegistrar<RememberActive, RememberBase> kRememberActive("Storyloom.Core.RememberActive", [](auto& t) {
    t.Field("defaultState", &RememberActive::defaultState);
    t.Field("state", &RememberActive::state);
});
}  // namespace

}  // namespace Storyloom::Core
