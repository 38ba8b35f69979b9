#include "storyloom/persistence/SaveActions.h"

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

namespace {

int Chosen(bool useCurrentProfile, int selectProfile) {
    return useCurrentProfile ? SaveLoadManager::ActiveProfile() : selectProfile;
}

/// A mark the load's callback sets. It lives in the action's routine, not in the action: a load
/// that restores scenes unloads the action's own object on the way.
using LoadMark = std::shared_ptr<bool>;

std::function<void()> Marking(const LoadMark& mark) {
    return [mark] { *mark = true; };
}

/// The wait's test, made once a frame; the action ends on the frame after the load is seen ended
/// (so on the next frame when the load ended within the call, never in the frame it started). A
/// load cut short without calling back (its manager gone) ends the wait too, once nothing is
/// loading any more.
bool LoadEnded(const LoadMark& mark) {
    return *mark || !SaveLoadManager::IsLoading();
}

}  // namespace

Engine::Routine ActionSaveGame::Execute(Engine::SceneObject*, const ActionArray&, int) {
    if (SaveLoadManager* manager = SaveLoadManager::Instance())
        manager->Save(Chosen(useCurrentProfile, selectProfile));
    co_yield 0;  // one frame, then the next action
}

Engine::Routine ActionLoadGame::Execute(Engine::SceneObject*, const ActionArray&, int) {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    if (!manager) {
        co_yield 0;
        co_return;
    }
    complete = false;
    const LoadMark mark = std::make_shared<bool>(false);
    manager->Load(Chosen(useCurrentProfile, selectProfile), Marking(mark));
    while (!LoadEnded(mark)) co_yield nullptr;
    complete = true;
    co_yield 0;
}

bool ActionLoadLastGame::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    if (manager && manager->savesData().GetLastSave()) return false;
    // Without a saved profile the manager would never call back: end now rather than wait for ever.
    Engine::Log::Warning("ActionLoadLastGame: no profile has been saved; nothing is loaded", this);
    complete = true;
    return true;
}

Engine::Routine ActionLoadLastGame::Execute(Engine::SceneObject*, const ActionArray&, int) {
    complete = false;
    const LoadMark mark = std::make_shared<bool>(false);
    if (SaveLoadManager* manager = SaveLoadManager::Instance()) manager->LoadLast(Marking(mark));
    while (!LoadEnded(mark)) co_yield nullptr;
    complete = true;
    co_yield 0;
}

bool ActionCurrentProfile::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    if (SaveLoadManager* manager = SaveLoadManager::Instance()) manager->SetCurrentProfile(profile);
    return true;
}

bool ActionDeleteProfile::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    if (SaveLoadManager* manager = SaveLoadManager::Instance()) manager->DeleteProfile(profile);
    return true;
}

namespace {
using Engine::TypeRegistrar;

const TypeRegistrar<ActionSaveGame, IAction> kActionSaveGame("Storyloom.Core.ActionSaveGame", [](auto& t) {
    t.Summary("Saves the game into the current profile (or selectProfile) and waits one frame.");
    t.Field("useCurrentProfile", &ActionSaveGame::useCurrentProfile);
    t.Field("selectProfile", &ActionSaveGame::selectProfile);
});
const TypeRegistrar<ActionLoadGame, IAction> kActionLoadGame("Storyloom.Core.ActionLoadGame", [](auto& t) {
    t.Summary("Loads the current profile (or selectProfile) and waits until the load has ended.");
    t.Field("useCurrentProfile", &ActionLoadGame::useCurrentProfile);
    t.Field("selectProfile", &ActionLoadGame::selectProfile);
    t.State("complete", &ActionLoadGame::complete);
});
const TypeRegistrar<ActionLoadLastGame, IAction> kActionLoadLastGame(
    "Storyloom.Core.ActionLoadLastGame", [](auto& t) {
        t.Summary(
            "Loads the profile saved last and waits until the load has ended; without one, ends at once.");
        t.State("complete", &ActionLoadLastGame::complete);
    });
const TypeRegistrar<ActionCurrentProfile, IAction> kActionCurrentProfile(
    "Storyloom.Core.ActionCurrentProfile", [](auto& t) {
        t.Summary("Makes a profile the current one for later saves and loads.");
        t.Field("profile", &ActionCurrentProfile::profile);
    });
const TypeRegistrar<ActionDeleteProfile, IAction> kActionDeleteProfile(
    "Storyloom.Core.ActionDeleteProfile", [](auto& t) {
        t.Summary("Deletes a profile's saved data and its entry in the profile list.");
        t.Field("profile", &ActionDeleteProfile::profile);
    });
}  // namespace

}  // namespace Storyloom::Core
