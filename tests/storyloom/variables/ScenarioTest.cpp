// A scene whose actions change a global and a local variable and save to a SQLite file; a second
// run of another scene with the same chest loads that file and finds the values again.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/persistence/RunSaveOptions.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"
#include "storyloom/variables/VariablesManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace VariablesScenario {

using namespace Storyloom::Core;
using namespace Storyloom::Variables;

/// Writes `value` into `variable`, both resolved against the invoker.
struct SetVariable : IAction {
    VariableProperty variable;
    NumberProperty value;
    bool InstantExecute(Engine::SceneObject* target, const ActionArray&, int) override {
        variable.Set(Engine::Value(value.GetValue(target)), target);
        return true;
    }
};

/// Saves the game into `profile`.
struct SaveGame : IAction {
    int profile = 1;
    bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
        if (auto* saves = SaveLoadManager::Instance()) saves->Save(profile);
        return true;
    }
};

/// Runs an Actions list on its first frame, with this object as the invoker.
struct RunOnStart : Engine::Component {
    Engine::Ref<Actions> actions;
    void Start() override {
        if (Actions* a = actions.Get()) a->ExecuteWithTarget(GetSceneObject());
    }
};

const Engine::TypeRegistrar<SetVariable, IAction> kSet("Test.SetVariable", [](auto& t) {
    t.Field("variable", &SetVariable::variable);
    t.Field("value", &SetVariable::value);
});
const Engine::TypeRegistrar<SaveGame, IAction> kSave("Test.SaveGame",
                                                     [](auto& t) { t.Field("profile", &SaveGame::profile); });
const Engine::TypeRegistrar<RunOnStart, Engine::Component> kRun("Test.RunOnStart", [](auto& t) {
    t.Field("actions", &RunOnStart::actions);
});

namespace {

const std::string kFolder = std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/variables";

// One run: a World with the scene file, its resources and the SQLite save file; the variable
// events of the trace are collected as "scope name=value @object".
struct SceneRun {
    SceneRun(const std::string& scene, const std::string& saveDb, std::optional<int> load) {
        world = std::make_unique<Engine::World>();
        world->GetLogger().echoToStderr = false;
        log = std::make_unique<Testing::LogCapture>(world->GetLogger());
        resources = std::make_unique<Engine::Resources>(kFolder + "/Resources");
        world->GetTrace().SetSink([this](const Engine::TraceEvent& e) {
            if (e.kind != "variable.changed") return;
            std::string line = e.fields[0].second.ToString() + " " + e.fields[1].second.ToString() + "=" +
                               e.fields[2].second.ToString();
            changes.push_back(e.object.empty() ? line : line + " @" + e.object);
        });
        RunSaveOptions options;
        options.saveDb = saveDb;
        options.load = load;
        auto applied = ApplySaveStore(*world, options);
        EXPECT_TRUE(applied) << applied.Error();
        Engine::Scene& s = world->CreateScene(std::filesystem::path(scene).stem().string());
        world->SetActiveScene(&s);
        Engine::Problems problems;
        auto loaded = Engine::SceneLoader(resources.get()).Load(*world, s, kFolder + "/" + scene, problems);
        EXPECT_TRUE(loaded && problems.empty()) << (problems.empty() ? loaded.Error() : problems[0]);
        StartRunLoad(*world, options);
    }
    ~SceneRun() {
        world->Quit();
        log.reset();
        resources.reset();
        world.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(0.02f);
    }
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Testing::LogCapture> log;
    std::unique_ptr<Engine::Resources> resources;
    std::vector<std::string> changes;
};

}  // namespace

TEST(VariablesScenario, ChangedVariablesAreSavedToSqliteAndLoadedByASecondRun) {
    Testing::TempDir dir;
    const std::string db = (dir.Path() / "saves.db").string();
    {
        SceneRun first("save.scene.json", db, std::nullopt);
        first.Frames(2);
        // The property of the second action reads the global the first one just wrote; the third
        // write is refused (a number into a text) and raises nothing.
        EXPECT_EQ(first.changes, (std::vector<std::string>{"global score=5", "local hp=5 @Chest"}));
        EXPECT_EQ(VariablesManager::GetGlobal("title"), Engine::Value("Prologue"));
        EXPECT_TRUE(first.log->Errors().empty());
    }
    {
        // What the file holds: the saved variables only ("title" is not saved).
        auto store = Engine::SqliteKeyValueStore::Open(db);
        ASSERT_TRUE(store) << store.Error();
        const std::string global = (*store)->GetString("gamedata:01:variables:global", "");
        EXPECT_NE(global.find(R"("name":"score","save":true,"type":2,"tags":0)"), std::string::npos)
            << global;
        EXPECT_NE(global.find(R"("varNum":{"value":5})"), std::string::npos) << global;
        EXPECT_EQ(global.find("title"), std::string::npos) << global;
        const std::string local = (*store)->GetString("gamedata:01:variables:local:chest-0001", "");
        EXPECT_NE(local.find(R"("name":"hp")"), std::string::npos) << local;
        EXPECT_NE(local.find(R"("varNum":{"value":5})"), std::string::npos) << local;
    }
    {
        SceneRun second("load.scene.json", db, 1);
        second.Frames(4);
        ASSERT_FALSE(SaveLoadManager::IsLoading());
        Engine::SceneObject* chest = second.world->Find("Chest");
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(VariablesManager::GetLocal(chest, "hp", false), Engine::Value(5.0f));
        // The globals' store appears on first use and receives the loaded profile's record then.
        EXPECT_EQ(VariablesManager::GetGlobal("score"), Engine::Value(5.0f));
        EXPECT_EQ(VariablesManager::GetGlobal("title"), Engine::Value("Prologue"));
        EXPECT_EQ(second.changes, (std::vector<std::string>{"local hp=5 @Chest", "global score=5"}));
        EXPECT_TRUE(second.log->Errors().empty());
    }
}

}  // namespace VariablesScenario
