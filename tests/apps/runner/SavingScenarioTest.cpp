// Saving, loading and scene changes as a designer builds them: scenes of tests/scenarios/saving run
// through the runner at 0.02 s a frame, the trace read as the designer would read it.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "SceneRun.h"
#include "SceneTrace.h"
#include "platform/scene/Scene.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/text/DateTimeFormat.h"
#include "platform/ui/Text.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"

namespace {

using Storyloom::Core::DataProviderDefault;
using Storyloom::Core::SaveLoadManager;

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/saving/" + file;
}

/// The lines a designer follows: without the per-action lines and the list bookkeeping.
std::vector<std::string> Story(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) {
        return l.find(R"x("kind":"action.run")x") != std::string::npos ||
               l.find(R"x("kind":"list.)x") != std::string::npos;
    });
    return lines;
}

/// A scene loaded as `storyloom run` loads it, saving into `store`.
struct Loaded {
    Loaded(const std::string& scene, std::shared_ptr<Engine::MemoryKeyValueStore> into)
        : loaded(Runner::LoadSceneFile(Scenario(scene), "", 0, false)), store(std::move(into)) {
        EXPECT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
        DataProviderDefault::SetStore(*loaded.world, store);
    }
    std::vector<std::string> Run(int frames) { return Story(Testing::RunTrace(*loaded.world, frames)); }
    const std::string& Label(const char* path) {
        return loaded.world->Find(path)->GetComponent<Engine::Text>()->text;
    }

    Runner::LoadedScene loaded;
    std::shared_ptr<Engine::MemoryKeyValueStore> store;
};

constexpr const char* kManager = "SaveLoadManager(singleton) (Storyloom.Core.SaveLoadManager)";

std::string Event(int frame, const std::string& time, const std::string& rest) {
    return R"x({"frame":)x" + std::to_string(frame) + R"x(,"time":)x" + time + "," + rest + "}";
}

// Profile 2 was saved long ago. A save of profile 3 chosen by number (not the current profile)
// makes 3 current: the next save "to the current profile" goes to 3 as well, and the slot that
// shows profile 2 keeps its old date through both. The save of profile 2 then shows its new date.
// Before every save, the listener's instant actions have run.
TEST(SavingScenario, SavesByNumberMakeThatProfileCurrentAndTheSlotFollowsOnlyItsOwnProfile) {
    auto store = std::make_shared<Engine::MemoryKeyValueStore>();
    ASSERT_TRUE(store->SetString("gamedata:profiles",
                                 R"x({"profiles":{"keys":[2],"values":[{"date":"01/02/2020 10:00:00",)x"
                                 R"x("utc":"2020-01-02T10:00:00.0000000Z"}]}})x"));
    Loaded run("profiles.scene.json", store);
    const std::string aboutToSave =
        R"x("kind":"log","object":"Listener","level":"info","message":"about to save")x";
    const std::string fired =
        R"x("kind":"igniter.fired","object":"Listener (Storyloom.Core.IgniterOnSave)","invoker":"Listener")x";
    const std::string start =
        R"x("kind":"igniter.fired","object":"Saves (Storyloom.Core.IgniterStart)","invoker":"Saves")x";
    auto save = [](int profile) {
        return std::string(R"x("kind":"save","object":")x") + kManager + R"x(","profile":)x" +
               std::to_string(profile);
    };

    EXPECT_EQ(
        run.Run(2),
        (std::vector<std::string>{
            Event(1, "0.02", start),
            Event(1, "0.02", fired),
            Event(1, "0.02", aboutToSave),
            Event(1, "0.02", save(3)),
            Event(2, "0.04", R"x("kind":"log","object":"Saves","level":"info","message":"profile 3 saved")x"),
            Event(2, "0.04", fired),
            Event(2, "0.04", aboutToSave),
            Event(2, "0.04", save(3)),
        }));
    EXPECT_EQ(SaveLoadManager::ActiveProfile(), 3);
    EXPECT_EQ(run.Label("Slot/Number"), "02");
    EXPECT_EQ(run.Label("Slot/Date"), "02/01/2020 10:00");

    EXPECT_EQ(run.Run(10),
              (std::vector<std::string>{
                  Event(10, "0.19999999", fired),
                  Event(10, "0.19999999", aboutToSave),
                  Event(10, "0.19999999", save(2)),
                  Event(11, "0.22",
                        R"x("kind":"log","object":"Saves","level":"info","message":"profile 2 saved")x"),
              }));
    const auto* entry = SaveLoadManager::Instance()->GetProfileInfo(2);
    ASSERT_NE(entry, nullptr);
    Engine::DateTime saved;
    ASSERT_TRUE(Engine::TryParseDateTime(entry->date, Engine::Culture::Current(), saved));
    EXPECT_GT(saved.year, 2020);
    EXPECT_EQ(run.Label("Slot/Date"), Engine::FormatDateTime(saved, "dd/MM/yyyy HH:mm").ValueOr("?"));
}

// Nothing was ever saved: loading "the last game" says so and ends in the frame it started. The
// load of profile 1 has no scenes to restore and ends within its call, yet the action still ends
// only on the next frame, when the load listener (one frame after the load) fires too.
TEST(SavingScenario, LoadsWaitAFrameEvenWhenTheLoadEndsAtOnceAndNoLastGameEndsAtOnce) {
    Loaded run("load.scene.json", std::make_shared<Engine::MemoryKeyValueStore>());
    EXPECT_EQ(
        run.Run(4),
        (std::vector<std::string>{
            Event(
                1, "0.02",
                R"x("kind":"igniter.fired","object":"Loads (Storyloom.Core.IgniterStart)","invoker":"Loads")x"),
            Event(
                1, "0.02",
                R"x("kind":"log","object":"Loads (Storyloom.Core.ActionLoadLastGame)","level":"warning","message":"ActionLoadLastGame: no profile has been saved; nothing is loaded")x"),
            Event(1, "0.02",
                  R"x("kind":"log","object":"Loads","level":"info","message":"no last game to load")x"),
            Event(1, "0.02", std::string(R"x("kind":"load","object":")x") + kManager + R"x(","profile":1)x"),
            Event(
                2, "0.04",
                R"x("kind":"igniter.fired","object":"Listener (Storyloom.Core.IgniterOnLoad)","invoker":"Listener")x"),
            Event(2, "0.04",
                  R"x("kind":"log","object":"Listener","level":"info","message":"a load has ended")x"),
            Event(2, "0.04",
                  R"x("kind":"log","object":"Loads","level":"info","message":"profile 1 loaded")x"),
        }));
}

// The saved game (profile 1, the current one) was in the cellar with the attic beside it. Loading
// it replaces the scene the loading list lives in; the list waits through the whole restoration
// and goes on only on the frame after the load has ended.
TEST(SavingScenario, ALoadThatRestoresScenesKeepsItsListWaitingToTheEnd) {
    auto store = std::make_shared<Engine::MemoryKeyValueStore>();
    ASSERT_TRUE(store->SetString("gamedata:profiles",
                                 R"x({"profiles":{"keys":[1],"values":[{"date":"01/02/2020 10:00:00"}]}})x"));
    ASSERT_TRUE(store->SetString("gamedata:01:scenes-data",
                                 R"x({"mainScene":"cellar","additiveScenes":["attic"]})x"));
    Loaded run("homecoming.scene.json", store);
    SaveLoadManager::Instance()->SetCurrentProfile(1);
    std::vector<std::string> story = run.Run(10);
    std::erase_if(story, [](const std::string& l) {
        return l.find(R"x("kind":"log")x") == std::string::npos &&
               l.find(R"x("kind":"load")x") == std::string::npos;
    });
    ASSERT_EQ(story.size(), 4u);
    EXPECT_NE(story[0].find("the cellar is lit"), std::string::npos) << story[0];
    EXPECT_NE(story[1].find("the attic is lit"), std::string::npos) << story[1];
    const std::string load = story[2], home = story[3];
    ASSERT_NE(load.find(R"x("kind":"load")x"), std::string::npos) << load;
    ASSERT_NE(home.find("the saved rooms are back"), std::string::npos) << home;
    auto frame = [](const std::string& l) { return std::stoi(l.substr(9)); };
    EXPECT_GT(frame(load), 1);
    EXPECT_EQ(frame(home), frame(load) + 1);
    std::vector<std::string> loaded;
    for (Engine::Scene* scene : run.loaded.world->LoadedScenes()) loaded.push_back(scene->Name());
    EXPECT_EQ(loaded, (std::vector<std::string>{"cellar", "attic"}));
}

// The hall loads the cellar beside it at once (the action ends exactly one frame later), the
// attic in the background, unloads the cellar, refuses a scene that does not exist, then loads
// the cellar alone in the background: the hall and the attic go, the list runs on to its end.
TEST(SavingScenario, ScenesLoadBesideOrInsteadAtOnceOrOverFramesAndUnload) {
    Loaded run("hall.scene.json", std::make_shared<Engine::MemoryKeyValueStore>());
    auto lit = [](const char* room) {
        return std::string(R"x("kind":"log","object":")x") + room +
               R"x( lamp","level":"info","message":"the )x" + (room[0] == 'C' ? "cellar" : "attic") +
               R"x( is lit")x";
    };
    std::vector<std::string> story = run.Run(10);
    std::erase_if(story, [](const std::string& l) { return l.find("igniter.fired") != std::string::npos; });
    EXPECT_EQ(
        story,
        (std::vector<std::string>{
            Event(1, "0.02", lit("Cellar")),
            Event(
                2, "0.04",
                R"x("kind":"log","object":"Doors","level":"info","message":"cellar loaded beside the hall")x"),
            Event(4, "0.08", lit("Attic")),
            Event(
                4, "0.08",
                R"x("kind":"log","object":"Doors","level":"info","message":"attic loaded in the background")x"),
            Event(6, "0.12", R"x("kind":"log","object":"Doors","level":"info","message":"cellar unloaded")x"),
            Event(
                6, "0.12",
                R"x("kind":"log","object":"Doors (Storyloom.Core.ActionLoadScene)","level":"warning","message":"ActionLoadScene: no scene named 'garden' in the build list; nothing is loaded")x"),
            Event(8, "0.16", lit("Cellar")),
            Event(8, "0.16", R"x("kind":"log","object":"","level":"info","message":"cellar loaded alone")x"),
        }));
    std::vector<std::string> loaded;
    for (Engine::Scene* scene : run.loaded.world->LoadedScenes()) loaded.push_back(scene->Name());
    EXPECT_EQ(loaded, (std::vector<std::string>{"cellar"}));
}

// The stairs first name a scene that does not exist (nothing is loaded and no placement is left
// for a later player), then take the player up to the attic: its player stands where the action
// says, turned as it says, and the placement is used up.
TEST(SavingScenario, LoadingAScenePlacesItsFirstPlayerOnceTheLoadHasStarted) {
    Loaded run("travel.scene.json", std::make_shared<Engine::MemoryKeyValueStore>());
    std::vector<std::string> story = run.Run(2);
    std::erase_if(story, [](const std::string& l) { return l.find("igniter.fired") != std::string::npos; });
    EXPECT_EQ(
        story,
        (std::vector<std::string>{
            Event(
                1, "0.02",
                R"x("kind":"log","object":"Stairs (Storyloom.Core.ActionLoadScenePlayer)","level":"warning","message":"ActionLoadScenePlayer: no scene named 'garden' in the build list; nothing is loaded")x"),
            Event(1, "0.02", R"x("kind":"player.placed","object":"Player","position":[3.0,0.5,4.0])x"),
            Event(1, "0.02", R"x("kind":"log","object":"","level":"info","message":"up the stairs")x"),
            Event(1, "0.02",
                  R"x("kind":"log","object":"Attic lamp","level":"info","message":"the attic is lit")x"),
        }));
    Engine::SceneObject* player = run.loaded.world->Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetScene()->Name(), "attic");
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    EXPECT_LT(glm::length(player->GetTransform().Rotation() - turned), 1e-5f);
    EXPECT_FALSE(Storyloom::Core::ScenePlayerPlacement::Current()->active);
}

// The overlay shows "Game paused" from the start until the application first has the focus, and
// again whenever it is paused or loses the focus; a repeated pause changes nothing.
TEST(SavingScenario, PauseOverlayFollowsFocusAndPauseFromTheInputFile) {
    auto label = [](bool shown) {
        return std::string(
                   R"x("kind":"overlay.label","object":"Overlay (AppPaused)","text":"Game paused","shown":)x") +
               (shown ? "true" : "false") + R"x(,"position":[100.0,100.0],"size":[50.0,30.0])x";
    };
    EXPECT_EQ(Testing::SceneTraceLines(Scenario("paused.scene.json"), 10, Scenario("paused.input.json")),
              (std::vector<std::string>{
                  Event(1, "0.02", label(true)),
                  Event(3, "0.06", R"x("kind":"application.focus","object":"","focused":true)x"),
                  Event(3, "0.06", label(false)),
                  Event(5, "0.099999994", R"x("kind":"application.pause","object":"","paused":true)x"),
                  Event(5, "0.099999994", label(true)),
                  Event(7, "0.14", R"x("kind":"application.pause","object":"","paused":false)x"),
                  Event(7, "0.14", label(false)),
                  Event(9, "0.17999999", R"x("kind":"application.focus","object":"","focused":false)x"),
                  Event(9, "0.17999999", label(true)),
              }));
}

}  // namespace
