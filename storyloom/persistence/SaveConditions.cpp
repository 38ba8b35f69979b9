/*
 * Answers two yes-or-no questions, one from the save manager's profile index and one from the
 * world's scenes, and registers both condition types with their fields.
 */
#include "storyloom/persistence/SaveConditions.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

bool ConditionHasSaveGame::Check(Engine::SceneObject* target) {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    // Without a manager the answer is false. The number is read for the invoker, so 2.7 looks up
    // profile 2.
    return manager && manager->GetProfileInfo(profile.GetInt(target)) != nullptr;
}

bool ConditionSceneLoaded::Check(Engine::SceneObject*) {
    const Engine::Scene* scene = GetWorld().FindScene(sceneName);
    // Persistent scenes do not count, just as the save manager leaves them out of its scene
    // record.
    return scene && !scene->IsPersistent() && scene->IsLoaded();
}

namespace {
using Engine::TypeRegistrar;

const TypeRegistrar<ConditionHasSaveGame, ICondition> kConditionHasSaveGame(
    "Storyloom.Core.ConditionHasSaveGame", [](auto& t) {
        t.Summary("True when the profile has been saved (it is in the profile list).");
        t.Field("profile", &ConditionHasSaveGame::profile);
    });
const TypeRegistrar<ConditionSceneLoaded, ICondition> kConditionSceneLoaded(
    "Storyloom.Core.ConditionSceneLoaded", [](auto& t) {
        t.Summary("True when a scene of that name is loaded.");
        t.Field("sceneName", &ConditionSceneLoaded::sceneName);
        // Only reports the empty name; Check has no test of its own for it.
        t.Check([](const ConditionSceneLoaded& c, Engine::Problems& out) {
            if (c.sceneName.empty())
                out.push_back("sceneName: no scene name is given; the condition is always false");
        });
    });
}  // namespace

}  // namespace Storyloom::Core
