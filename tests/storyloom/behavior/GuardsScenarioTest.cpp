// Two guards share one graph file: both patrol, the one whose walk brings it within 4 m of the
// player chases it. Run through the runner's library, its trace read as a designer reads it; a
// save in the middle of the chase and a load in a new run bring back the guards' variables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "storyloom/behavior/Behavior.h"
#include "storyloom/persistence/RunSaveOptions.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

const char* kScene = "tests/scenarios/behavior/guards.scene.json";

struct GuardsRun {
    Runner::LoadedScene loaded;
    std::unique_ptr<Testing::LogCapture> log;
    std::vector<nlohmann::json> events;

    /// "frame guard node from>to", for the node changes of the run.
    std::vector<std::string> NodeChanges(const std::string& node) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e["kind"] != "behaviorNode" || e["node"] != node) continue;
            const std::string object = e["object"];
            out.push_back(std::to_string(e["frame"].get<int>()) + " " + object.substr(0, object.find(" (")) +
                          " " + e["from"].get<std::string>() + ">" + e["to"].get<std::string>());
        }
        return out;
    }
    Storyloom::Behavior::Behavior* Guard(const std::string& name) const {
        for (Engine::SceneObject* object : loaded.world->AllObjects())
            if (object->name == name) return object->GetComponent<Storyloom::Behavior::Behavior>();
        return nullptr;
    }
    bool Alert(const std::string& guard) const { return Guard(guard)->Get("alert")->Get().AsBool(); }
};

GuardsRun RunGuards(const std::string& db, std::optional<int> load, int frames) {
    GuardsRun run;
    run.loaded = Runner::LoadSceneFile(kScene, "", 0, /*echoLog=*/false);
    EXPECT_TRUE(run.loaded.objects) << run.loaded.objects.Error();
    EXPECT_TRUE(run.loaded.problems.empty()) << run.loaded.problems[0];
    run.log = std::make_unique<Testing::LogCapture>(run.loaded.world->GetLogger());
    Storyloom::Core::RunSaveOptions save;
    save.saveDb = db;
    save.load = load;
    EXPECT_TRUE(Storyloom::Core::ApplySaveStore(*run.loaded.world, save));
    Runner::RunOptions options;
    options.frames = frames;
    options.readable = false;
    std::ostringstream trace, out;
    Runner::Run(*run.loaded.world, options, &trace, out,
                [&] { Storyloom::Core::StartRunLoad(*run.loaded.world, save); });
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) run.events.push_back(nlohmann::json::parse(line));
    return run;
}

TEST(GuardsScenario, TheGuardThatComesNearChasesTheOtherPatrols) {
    Testing::TempDir dir;
    GuardsRun run = RunGuards(dir.File("saves.sqlite"), std::nullopt, 60);
    EXPECT_EQ(run.NodeChanges("Chase"),
              (std::vector<std::string>{
                  "1 North guard None>Fail", "1 East guard None>Fail",  // nobody near at first
                  "21 North guard Fail>Running",                        // the walk brought it within 4 m
                  "54 North guard Running>Success",                     // caught up: the chase ends
                  "54 East guard None>Fail",                            // East's patrol is over: a new round
                  "55 North guard None>Running",  // a new round: still near, chase again
              }));
    EXPECT_EQ(run.NodeChanges("Patrol"),
              (std::vector<std::string>{"1 North guard None>Running", "1 East guard None>Running",
                                        "21 North guard Running>None",  // the chase aborts the patrol
                                        "53 East guard Running>Success", "54 East guard None>Running"}));
    EXPECT_TRUE(run.Alert("North guard"));
    EXPECT_FALSE(run.Alert("East guard"));
    EXPECT_TRUE(run.log->Warnings().empty()) << run.log->Warnings()[0];
}

TEST(GuardsScenario, SaveMidChaseAndLoadBringBackTheGuardsVariablesAndStartTheirGraphsAfresh) {
    Testing::TempDir dir;
    const std::string db = dir.File("saves.sqlite");
    {
        GuardsRun run = RunGuards(db, std::nullopt, 30);
        Storyloom::Behavior::Behavior* north = run.Guard("North guard");
        ASSERT_EQ(north->GetState(1), Storyloom::Behavior::Node::Return::Running);
        ASSERT_TRUE(run.Alert("North guard"));
        ASSERT_TRUE(Storyloom::Core::SaveLoadManager::Instance()->Save(1));
        run.loaded.world->Quit();
    }
    GuardsRun after = RunGuards(db, 1, 1);
    EXPECT_TRUE(after.Alert("North guard")) << "the blackboard's values are the behaviour's local variables";
    EXPECT_FALSE(after.Alert("East guard"));
    // Node states are not saved: the graphs start from None, the guards from their places.
    EXPECT_EQ(after.NodeChanges("Chase"),
              (std::vector<std::string>{"1 North guard None>Fail", "1 East guard None>Fail"}));
    EXPECT_TRUE(after.log->Warnings().empty()) << after.log->Warnings()[0];
}

}  // namespace
