/*
 * Keeps `state` in step with the object's active flag as the component is enabled and disabled,
 * and saves it as a single number. Awake notes the flag the object started with, which ResetData
 * puts back. OnDestroy settles the final state before the base class hands the object to the save
 * manager, and OnLoad turns a stored number back into an active, inactive or destroyed object.
 */
#include "storyloom/persistence/RememberActive.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/internal/KnownMembers.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

namespace {

// State::Inactive gives {"state":1}.
std::string ToJson(RememberActive::State state) {
    return RecordJson::SharedWriter()
        .BeginObject()
        .Key("state")
        .Int(static_cast<int>(state))
        .EndObject()
        .Text();
}

}  // namespace

void RememberActive::Awake() {
    GlobalID::Awake();
    defaultState = GetSceneObject()->ActiveSelf();
}

void RememberActive::TrackActiveFlag() {
    // Once the base OnDestroy has set `isDestroyed`, a later enable or disable callback can no
    // longer overwrite `Destroyed`.
    if (isDestroyed || !GetSceneObject()) return;
    // Reads the flag itself instead of trusting which callback ran, so a disable that leaves the
    // flag on is still recorded as Active.
    state = GetSceneObject()->ActiveSelf() ? State::Active : State::Inactive;
}

void RememberActive::OnEnable() {
    TrackActiveFlag();
}
void RememberActive::OnDisable() {
    TrackActiveFlag();
}

void RememberActive::OnDestroy() {
    // When the game is quitting the state stays as it was, so shutdown does not count as
    // destruction.
    if (!InPlay()) return;
    // An object that goes with its scene's unload is not destroyed: it is remembered in the state
    // it had, for when the scene comes back.
    Engine::SceneObject* object = GetSceneObject();
    const Engine::Scene* scene = object ? object->GetScene() : nullptr;
    // An object without a scene counts as destroyed. This must precede the base call, which passes
    // this object to the manager for its latest record.
    if (!scene || !scene->IsUnloading()) state = State::Destroyed;
    RememberBase::OnDestroy();
}

SaveRecord RememberActive::GetSaveData() {
    return SaveRecord::FromJson(ToJson(state));
}

void RememberActive::ResetData() {
    if (isDestroyed || !GetSceneObject()) return;
    GetSceneObject()->SetActive(defaultState);
}

bool RememberActive::OnLoad(const SaveRecord& data) {
    // Returns true because false would tell the manager that the record does not fit, causing a
    // reset and an error.
    if (isDestroyed || !GetSceneObject() || !data.HasJson()) return true;
    Json root;
    if (!RecordJson::Parse(data.Json(), root) || !root.is_object()) return false;
    RecordJson::ReportUnknownMembers(root, {"state"}, GetUniqueName(), this);
    auto it = root.find("state");
    if (it == root.end()) return true;  // a missing member keeps the current state
    // A string or a fraction such as 1.5 is refused before the object is touched.
    if (!it->is_number_integer()) return false;
    int value = it->get<int>();
    // These numbers are the values of `State` as ToJson writes them; renumbering the enum would
    // change the meaning of existing saves.
    switch (value) {
        case 0:
            GetSceneObject()->SetActive(true);
            break;
        case 1:
            GetSceneObject()->SetActive(false);
            break;
        case 2:
            // A stored 2 removes the object again when its scene has brought it back.
            GetWorld().Destroy(GetSceneObject());
            break;
        default:
            return false;
    }
    return true;
}

namespace {
// Records hold the number, not these names.
const Engine::EnumRegistrar<RememberActive::State> kState("Storyloom.Core.RememberActive.State",
                                                          {{"Active", RememberActive::State::Active},
                                                           {"Inactive", RememberActive::State::Inactive},
                                                           {"Destroyed", RememberActive::State::Destroyed}});
const Engine::TypeRegistrar<RememberActive, RememberBase> kRememberActive(
    "Storyloom.Core.RememberActive", [](auto& t) {
        t.Field("defaultState", &RememberActive::defaultState);
        t.Field("state", &RememberActive::state);
    });
}  // namespace

}  // namespace Storyloom::Core
