// A scene whose actions change a global and a local variable and save to a SQLite file; a second
// run of another scene with the same chest loads that file and finds the values again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/DataProviderDefault.h"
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

// Saveables without a gid in their scene file get one derived from the scene and their place in
// it, never from the World's random numbers: a run with another seed, or one that drew random
// numbers first, finds the same keys and so its saved state; siblings of one name, and two
// saveables on one object, still get keys of their own.
TEST(VariablesScenario, SaveablesWithoutGidFindTheirSaveInARunWithAnotherSeed) {
    Testing::TempDir dir;
    const std::string scene = (dir.Path() / "Vault.json").string();
    std::ofstream(scene) << R"({"format":1,"objects":[
        {"name":"Vault","children":[
          {"name":"Chest","components":[
            {"type":"Storyloom.Variables.MBVariable","id":"a","fields":{"variable":{"name":"gold","type":"Number"}}},
            {"type":"Storyloom.Variables.LocalVariables","fields":{"references":["a"]}},
            {"type":"Storyloom.Core.RememberTransform"},
            {"type":"Storyloom.Core.RememberActive"}]},
          {"name":"Chest","components":[
            {"type":"Storyloom.Variables.MBVariable","id":"b","fields":{"variable":{"name":"gold","type":"Number"}}},
            {"type":"Storyloom.Variables.LocalVariables","fields":{"references":["b"]}}]}]}]})";
    auto store = std::make_shared<Engine::MemoryKeyValueStore>();
    struct Run {
        std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
        std::vector<Engine::SceneObject*> chests;
        std::vector<std::string> keys;  // every saveable's unique name, in object and component order
        Run(const std::string& file, const std::shared_ptr<Engine::MemoryKeyValueStore>& store, uint32_t seed,
            int draws) {
            world->GetLogger().echoToStderr = false;
            world->SetRandomSeed(seed);
            for (int i = 0; i < draws; ++i) world->Random()();
            DataProviderDefault::SetStore(*world, store);
            Engine::Scene& s = world->CreateScene("Vault");
            world->SetActiveScene(&s);
            Engine::Problems problems;
            EXPECT_TRUE(Engine::SceneLoader().Load(*world, s, file, problems));
            EXPECT_EQ(problems, Engine::Problems{});
            world->Step(0.02f);  // saveables register on their first frame
            if (Engine::SceneObject* vault = world->Find("Vault"))
                for (Engine::Transform* child : vault->GetTransform().Children())
                    chests.push_back(&child->GetSceneObject());
            for (Engine::SceneObject* chest : chests)
                for (auto* saveable : chest->GetComponents<Storyloom::Core::GlobalID>())
                    keys.push_back(dynamic_cast<IGameSave*>(saveable)->GetUniqueName());
        }
        ~Run() {
            world->Quit();
            world.reset();
        }
    };
    std::vector<std::string> firstKeys;
    {
        Run first(scene, store, 0, 0);
        ASSERT_EQ(first.chests.size(), 2u);
        firstKeys = first.keys;
        VariablesManager::SetLocal(first.chests[0], "gold", 40, false);
        VariablesManager::SetLocal(first.chests[1], "gold", 7, false);
        first.chests[0]->GetTransform().SetPosition({3, 0, 1});
        ASSERT_TRUE(SaveLoadManager::Instance()->Save(1));
    }
    ASSERT_EQ(firstKeys.size(), 4u);
    EXPECT_EQ(std::set<std::string>(firstKeys.begin(), firstKeys.end()).size(), 4u);
    const std::string local = "variables:local:";
    EXPECT_NE(firstKeys[0].substr(local.size()), firstKeys[1]);  // the locals and the transform on one chest
    EXPECT_NE(firstKeys[1], firstKeys[2]);                       // two remembered states on one chest
    for (const std::string& key : firstKeys) EXPECT_NE(store->GetString("gamedata:01:" + key, ""), "") << key;

    Run second(scene, store, 99, 5);
    EXPECT_EQ(second.keys, firstKeys);
    SaveLoadManager::Instance()->Load(1);
    for (int i = 0; i < 5 && SaveLoadManager::IsLoading(); ++i) second.world->Step(0.02f);
    EXPECT_EQ(VariablesManager::GetLocal(second.chests[0], "gold", false), Engine::Value(40.0f));
    EXPECT_EQ(VariablesManager::GetLocal(second.chests[1], "gold", false), Engine::Value(7.0f));
    EXPECT_EQ(second.chests[0]->GetTransform().Position(), glm::vec3(3, 0, 1));
    EXPECT_EQ(Storyloom::Core::GlobalID::MissingIDs(*second.world).size(), 4u);
}

}  // namespace VariablesScenario
