// The designer's save, load and scene actions, conditions and igniters, run from real action lists
// on a World saving into memory.
#include <fstream>

#include "PersistenceFixture.h"
#include "platform/assets/SceneFileSource.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "platform/world/Application.h"
#include "storyloom/core/TestActions.h"
#include "storyloom/core/triggers/Trigger.h"
#include "storyloom/persistence/AppPaused.h"
#include "storyloom/persistence/GameProfileUI.h"
#include "storyloom/persistence/SaveActions.h"
#include "storyloom/persistence/SaveConditions.h"
#include "storyloom/persistence/SaveIgniters.h"
#include "storyloom/persistence/SceneActions.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"
#include "support/TempDir.h"

namespace PersistenceTest {
namespace {

using Json = nlohmann::json;
using Testing::AddAction;

/// The profile index, read from the store: only it, not the stored records, says a profile exists.
TEST_F(Persistence, HasSaveGameReadsTheProfileIndexOnly) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    ASSERT_TRUE(Manager().Save(2));
    ASSERT_TRUE(store->SetString("gamedata:05:c", R"({"value":1})"));  // data without an index entry
    auto* holder = Make("Menu");
    auto* has = holder->AddComponent<ConditionHasSaveGame>();
    struct Case {
        float profile;
        bool saved;
    } cases[] = {{2.0f, true}, {2.7f, true}, {3.0f, false}, {5.0f, false}, {0.0f, false}, {-2.0f, false}};
    for (const Case& c : cases) {
        has->profile.value = c.profile;
        EXPECT_EQ(has->Check(holder), c.saved) << c.profile;
    }
}

// Choosing and deleting profiles from a list: the deleted one is gone from the index at once (and
// from the store), the current one is what the list chose.
TEST_F(Persistence, CurrentAndDeleteProfileActions) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    ASSERT_TRUE(Manager().Save(1));
    ASSERT_TRUE(Manager().Save(4));
    Actions* list = Testing::MakeActions(*world, "Menu");
    AddAction<ActionDeleteProfile>(*list)->profile = 1;
    AddAction<ActionCurrentProfile>(*list)->profile = 7;
    list->Execute();
    EXPECT_FALSE(list->GetList()->isExecuting);
    EXPECT_EQ(SaveLoadManager::ActiveProfile(), 7);
    EXPECT_EQ(Manager().GetProfileInfo(1), nullptr);
    EXPECT_NE(Manager().GetProfileInfo(4), nullptr);
    EXPECT_EQ(Stored("gamedata:01:c"), "<missing>");
    EXPECT_EQ(Json::parse(Stored("gamedata:profiles"))["profiles"]["keys"], Json::array({4}));
}

// A save listener that is destroyed hears no more saves; one on another object still does. The
// load listener fires a frame after the load, not during it.
TEST_F(Persistence, SaveAndLoadIgnitersListenUntilTheyAreDestroyed) {
    Testing::Journal journal;
    auto listen = [&](const char* name, auto* igniterType) {
        using I = std::remove_pointer_t<decltype(igniterType)>;
        auto* object = Make(name);
        object->SetActive(false);  // set up before the trigger wakes, as a scene file does
        auto* trigger = object->AddComponent<Trigger>();
        Actions* actions = Testing::MakeActions(*world, std::string(name) + " actions");
        AddAction<Testing::RecordAction>(*actions, journal, name);
        trigger->items.push_back({Trigger::ItemOpts::Actions, {}, actions});
        auto* igniter = object->AddComponent<I>();
        igniter->SetEnabled(false);
        trigger->igniters.Set(Trigger::ALL_PLATFORMS_KEY, igniter);
        object->SetActive(true);
        return object;
    };
    auto* gone = listen("Gone", static_cast<IgniterOnSave*>(nullptr));
    listen("Stays", static_cast<IgniterOnSave*>(nullptr));
    listen("Loads", static_cast<IgniterOnLoad*>(nullptr));
    RunFrames(1);
    ASSERT_TRUE(Manager().Save(1));
    EXPECT_EQ(journal, (Testing::Journal{"Gone@Gone", "Stays@Stays"}));
    world->Destroy(gone);
    RunFrames(1);
    journal.clear();
    ASSERT_TRUE(Manager().Save(1));
    EXPECT_EQ(journal, (Testing::Journal{"Stays@Stays"}));
    journal.clear();
    Manager().Load(1);
    EXPECT_FALSE(SaveLoadManager::IsLoading());
    EXPECT_TRUE(journal.empty());
    RunFrames(1);
    EXPECT_EQ(journal, (Testing::Journal{"Loads@Loads"}));
}

// Labels of a profile slot as the designer formats them; a format that cannot be used leaves the
// label as it was and names the component.
TEST_F(Persistence, ProfileSlotFormatsNumberAndDate) {
    ASSERT_TRUE(store->SetString("gamedata:profiles",
                                 R"({"profiles":{"keys":[3],"values":[{"date":"12/24/2026 18:05:09"}]}})"));
    struct Case {
        const char* formatProfile;
        const char* formatDate;
        const char* number;
        const char* date;
    } cases[] = {
        {"{0:00}", "dd/MM/yyyy HH:mm", "03", "24/12/2026 18:05"},
        {"Slot {0}", "yyyy-MM-dd", "Slot 3", "2026-12-24"},
        {"{0:D3}", "HH:mm:ss", "003", "18:05:09"},
        {"{1}", "dd/MM/yyyy HH:mm", "(before)", "24/12/2026 18:05"},
        {"{0:00}", "MMM", "03", "(before)"},
    };
    for (const Case& c : cases) {
        auto* slot = Make("Slot");
        auto* number = slot->AddComponent<Engine::Text>();
        auto* date = Make("Date", &slot->GetTransform())->AddComponent<Engine::Text>();
        number->text = date->text = "(before)";
        auto* ui = slot->AddComponent<GameProfileUI>();
        ui->profile.value = 2.6f;  // the nearest whole number: 3
        ui->textProfile = number;
        ui->textDate = date;
        ui->formatProfile = c.formatProfile;
        ui->formatDate = c.formatDate;
        log.Clear();
        RunFrames(1);
        EXPECT_EQ(number->text, c.number) << c.formatProfile;
        EXPECT_EQ(date->text, c.date) << c.formatDate;
        const bool bad = std::string(c.number) == "(before)" || std::string(c.date) == "(before)";
        ASSERT_EQ(log.Warnings().size(), bad ? 1u : 0u) << c.formatProfile << " " << c.formatDate;
        if (bad) {
            EXPECT_EQ(log.Entries()[0].object, "Slot (Storyloom.Core.GameProfileUI)");
        }
        world->Destroy(slot);
        RunFrames(1);
    }
}

/// Scenes from files in a folder, all in the build list.
class SceneActionsWorld : public Persistence {
protected:
    SceneActionsWorld() {
        for (const char* name : {"Hall", "Cellar"})
            std::ofstream(dir.Path() / (std::string(name) + ".json"))
                << R"({"format":1,"objects":[{"name":")" << name
                << R"( player","components":[{"type":"Storyloom.Core.HookPlayer"}]}]})";
        auto& scenes = world->GetSceneManager();
        scenes.SetSource(std::make_shared<Engine::SceneFileSource>(nullptr, dir.Path()));
        for (const char* name : {"Hall", "Cellar"}) scenes.AddToBuildList(name, std::string(name) + ".json");
        scenes.AddToBuildList("Lost", "Lost.json");  // listed, but its file is gone
        scenes.LoadScene("Hall");
    }
    Testing::TempDir dir;
};

// A scene counts as loaded only once its content is alive: not while it loads in the background,
// and no longer once unloaded. The persistent area and an empty name never count.
TEST_F(SceneActionsWorld, SceneLoadedFollowsTheLoadAndTheUnload) {
    auto* asker = world->CreateObjectInScene("Asker", world->PersistentScene());
    auto* loaded = asker->AddComponent<ConditionSceneLoaded>();
    auto check = [&](const std::string& name) {
        loaded->sceneName = name;
        return loaded->Check(asker);
    };
    auto op = world->GetSceneManager().LoadSceneAsync("Cellar", Engine::LoadSceneMode::Additive);
    EXPECT_TRUE(check("Hall"));
    EXPECT_FALSE(check("Cellar"));
    while (!op->IsDone()) RunFrames(1);
    EXPECT_TRUE(check("Cellar"));
    auto unload = world->GetSceneManager().UnloadSceneAsync(*world->FindScene("Cellar"));
    EXPECT_TRUE(check("Cellar"));
    RunFrames(1);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(unload->GetScene(), nullptr);
    EXPECT_FALSE(check("Cellar"));
    EXPECT_FALSE(check(world->PersistentScene().Name()));
    EXPECT_FALSE(check(""));
}

// Names that cannot be loaded or unloaded end the actions in the frame they start, each with a
// warning naming the action; nothing is loaded and no placement is left behind, not even by a
// listed scene whose file cannot be read (its load never starts).
TEST_F(SceneActionsWorld, UnknownOrEmptySceneNamesEndAtOnce) {
    auto* runner = world->CreateObjectInScene("Runner", world->PersistentScene());
    auto* actions = runner->AddComponent<Actions>();
    actions->actionsList = runner->AddComponent<IActionsList>();
    auto add = [&](auto* action) {
        actions->actionsList->actions.push_back(Engine::Ref<IAction>(action));
        return action;
    };
    add(runner->AddComponent<ActionLoadScene>())->sceneName.value = "Garden";
    add(runner->AddComponent<ActionLoadScene>());
    add(runner->AddComponent<ActionLoadScenePlayer>())->sceneName.value = "Garden";
    add(runner->AddComponent<ActionLoadScenePlayer>())->sceneName.value = "Lost";
    add(runner->AddComponent<ActionUnloadSceneAsync>())->sceneName.value = "Cellar";
    add(runner->AddComponent<ActionUnloadSceneAsync>());
    actions->Execute();
    EXPECT_FALSE(actions->GetList()->isExecuting);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "ActionLoadScene: no scene named 'Garden' in the build list; nothing is loaded",
                  "ActionLoadScene: no scene name is given; nothing is loaded",
                  "ActionLoadScenePlayer: no scene named 'Garden' in the build list; nothing is loaded",
                  "ActionUnloadSceneAsync: no loaded scene named 'Cellar'; nothing is unloaded",
                  "ActionUnloadSceneAsync: no scene name is given; nothing is unloaded",
              }));
    EXPECT_EQ(ScenePlayerPlacement::Current(), nullptr);
    ASSERT_EQ(world->LoadedScenes().size(), 1u);
    EXPECT_EQ(world->LoadedScenes()[0]->Name(), "Hall");
}

// The scene manager refuses to unload what is not a loaded scene, at once, instead of waiting a
// frame to find nothing there.
TEST_F(SceneActionsWorld, UnloadingAnUnloadedSceneIsRefusedAtOnce) {
    Engine::Scene& hall = *world->FindScene("Hall");
    world->GetSceneManager().UnloadScene(hall);
    auto again = world->GetSceneManager().UnloadSceneAsync(hall);
    EXPECT_TRUE(again->IsDone());
    auto persistent = world->GetSceneManager().UnloadSceneAsync(world->PersistentScene());
    EXPECT_TRUE(persistent->IsDone());
    EXPECT_EQ(log.Warnings().size(), 2u);
    EXPECT_EQ(log.Warnings()[0], "UnloadSceneAsync: 'Hall' is not a loaded scene");
}

// The overlay's state as the host reports focus and pause, in the order a platform sends them.
TEST_F(Persistence, PauseOverlayFollowsEachHostEvent) {
    auto* overlay = Make("Overlay")->AddComponent<AppPaused>();
    Engine::Application& app = Engine::Application::Of(*world);
    RunFrames(1);
    EXPECT_TRUE(overlay->isPaused);
    struct Case {
        const char* what;
        bool focus;
        bool value;
        bool paused;
    } cases[] = {
        {"focus gained", true, true, false}, {"paused", false, true, true},
        {"resumed", false, false, false},    {"focus lost", true, false, true},
        {"focus back", true, true, false},
    };
    for (const Case& c : cases) {
        if (c.focus)
            app.SetFocused(c.value);
        else
            app.SetPaused(c.value);
        EXPECT_EQ(overlay->isPaused, c.paused) << c.what;
    }
}

// Input files name focus and pause as booleans; anything else is refused with the entry.
TEST(InputFileHostEvents, FocusAndPauseTakeBooleans) {
    EXPECT_TRUE(
        Engine::ScriptedInputSource::Parse(R"([{"frame":1,"focus":true},{"frame":2,"pause":false}])"));
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"([{"frame":1,"focus":1}])",
         "input: entry 0 (line 1): 'focus' must be true or false, not a number"},
        {R"([{"frame":1,"pause":"yes"}])",
         "input: entry 0 (line 1): 'pause' must be true or false, not a string"},
    };
    for (const Case& c : cases) {
        auto parsed = Engine::ScriptedInputSource::Parse(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.Error(), c.error);
    }
}

}  // namespace
}  // namespace PersistenceTest
