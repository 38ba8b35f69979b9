/*
 * Runs scene loads and unloads as actions and registers those actions with their editable fields.
 * Each run starts in InstantExecute, which reads and checks the scene name: returning true ends
 * the action there, returning false lets Execute carry on over the following frames. What Execute
 * needs is handed over in a member (`name_` or `scene_`), so it relies on InstantExecute having
 * run first. ActionLoadScenePlayer has no Execute of its own and does all its work in the first
 * step.
 */
#include "storyloom/persistence/SceneActions.h"

#include <memory>
#include <string>

#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/world/World.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"

namespace Storyloom::Core {

namespace {

/// The scene name, read for the invoker; empty (with a warning naming `action`) when it is empty
/// or not in the build list.
std::string BuildListName(const IAction& action, const Variables::StringProperty& property,
                          Engine::SceneObject* invoker, const char* operation) {
    std::string name = property.GetValue(invoker);
    SL_CHECK_V(!name.empty(), std::string(),
               std::string(operation) + ": no scene name is given; nothing is loaded", &action);
    // BuildIndexOf gives a negative number for a name that is not in the list; index 0 is a valid
    // scene.
    SL_CHECK_V(
        action.GetWorld().GetSceneManager().BuildIndexOf(name) >= 0, std::string(),
        std::string(operation) + ": no scene named '" + name + "' in the build list; nothing is loaded",
        &action);
    return name;
}

}  // namespace

bool ActionLoadScene::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // The name is resolved once and kept, so Execute loads exactly the name that was checked even
    // if the property would read differently by then.
    name_ = BuildListName(*this, sceneName, target, "ActionLoadScene");
    return name_.empty();
}

Engine::Routine ActionLoadScene::Execute(Engine::SceneObject*, const ActionArray&, int) {
    Engine::SceneManager& scenes = GetWorld().GetSceneManager();
    if (async) {
        // The operation lives in this routine's frame meanwhile; the wait holds a plain pointer
        // (a predicate that owns nothing is safe to copy and destroy in any order).
        const std::shared_ptr<Engine::SceneOperation> load = scenes.LoadSceneAsync(name_, mode);
        const Engine::SceneOperation* loading = load.get();
        co_yield Engine::Wait::Until([loading] { return loading->IsDone(); });
    } else {
        scenes.LoadScene(name_, mode);
    }
    co_yield 0;  // one frame, then the next action
}

bool ActionLoadScenePlayer::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    const std::string name = BuildListName(*this, sceneName, target, "ActionLoadScenePlayer");
    // Both paths return true, so the action ends in this same call whether or not a load was
    // requested.
    if (name.empty()) return true;
    // Stored once the content is being made and before it wakes: a load that cannot start leaves
    // no placement behind for some later player.
    GetWorld().GetSceneManager().LoadScene(
        name, Engine::LoadSceneMode::Single,
        [position = playerPosition, rotation = playerRotation](Engine::Scene&) {
            ScenePlayerPlacement::Store(position, rotation);
        });
    return true;
}

bool ActionUnloadSceneAsync::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // This name is checked against the loaded scenes, not the build list, since only a loaded
    // scene can be unloaded.
    const std::string name = sceneName.GetValue(target);
    SL_CHECK_V(!name.empty(), true, "ActionUnloadSceneAsync: no scene name is given; nothing is unloaded",
               this);
    Engine::Scene* scene = GetWorld().FindScene(name);
    SL_CHECK_V(scene, true,
               "ActionUnloadSceneAsync: no loaded scene named '" + name + "'; nothing is unloaded", this);
    // A handle is kept rather than the pointer, because the scene may be gone before Execute runs;
    // a stale handle simply matches nothing there.
    scene_ = scene->Handle();
    return false;
}

Engine::Routine ActionUnloadSceneAsync::Execute(Engine::SceneObject*, const ActionArray&, int) {
    std::shared_ptr<Engine::SceneOperation> unload;
    for (Engine::Scene* scene : GetWorld().LoadedScenes())
        if (scene->Handle() == scene_) unload = GetWorld().GetSceneManager().UnloadSceneAsync(*scene);
    // `unload` stays null when no loaded scene has the handle any more, and the wait is skipped.
    // Otherwise `unload` lives in the routine's frame and keeps the operation alive while the
    // predicate polls it through a plain pointer.
    if (const Engine::SceneOperation* unloading = unload.get())
        co_yield Engine::Wait::Until([unloading] { return unloading->IsDone(); });
    // This yield is reached with or without an unload, so the action never ends in the frame
    // Execute starts.
    co_yield 0;
}

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

/// A constant name left empty: the action could only ever warn and do nothing.
template <class A>
void CheckSceneName(const A& action, Engine::Problems& out) {
    // Only a constant can be judged before the action runs; a name that comes from another source
    // is known only once InstantExecute reads it.
    if (action.sceneName.optionIndex == Variables::PropertyOption::Value && action.sceneName.value.empty())
        out.push_back("sceneName: no scene name is given; the action does nothing");
}

const EnumRegistrar<Engine::LoadSceneMode> kLoadSceneMode("Engine.LoadSceneMode",
                                                          {{"Single", Engine::LoadSceneMode::Single},
                                                           {"Additive", Engine::LoadSceneMode::Additive}});

// Only the public settings are listed as fields. `name_` here and `scene_` in
// ActionUnloadSceneAsync are left out because each run sets them afresh. A new setting needs its
// own Field line.
const TypeRegistrar<ActionLoadScene, IAction> kActionLoadScene("Storyloom.Core.ActionLoadScene", [](auto& t) {
    t.Summary("Loads a scene by name, alone or beside the others, at once or over frames.");
    t.Field("sceneName", &ActionLoadScene::sceneName);
    t.Field("mode", &ActionLoadScene::mode);
    t.Field("async", &ActionLoadScene::async);
    t.Check(&CheckSceneName<ActionLoadScene>);
});
const TypeRegistrar<ActionLoadScenePlayer, IAction> kActionLoadScenePlayer(
    "Storyloom.Core.ActionLoadScenePlayer", [](auto& t) {
        t.Summary("Loads a scene alone and places the first player of the new scene.");
        t.Field("sceneName", &ActionLoadScenePlayer::sceneName);
        t.Field("playerPosition", &ActionLoadScenePlayer::playerPosition);
        t.Field("playerRotation", &ActionLoadScenePlayer::playerRotation).Unit("degrees");
        t.Check(&CheckSceneName<ActionLoadScenePlayer>);
    });
const TypeRegistrar<ActionUnloadSceneAsync, IAction> kActionUnloadSceneAsync(
    "Storyloom.Core.ActionUnloadSceneAsync", [](auto& t) {
        t.Summary("Unloads a loaded scene by name over the next frame and waits until it is gone.");
        t.Field("sceneName", &ActionUnloadSceneAsync::sceneName);
        t.Check(&CheckSceneName<ActionUnloadSceneAsync>);
    });
}  // namespace

}  // namespace Storyloom::Core
