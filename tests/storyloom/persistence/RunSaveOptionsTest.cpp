// The runner's save options (--save-db, --profile, --load) through the runner's library, as
// `storyloom run` uses them.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Runner.h"
#include "SceneRun.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "storyloom/persistence/RunSaveOptions.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace PersistenceTest {
namespace {

using Storyloom::Core::RunSaveOptions;

struct SavedRun {
    Runner::LoadedScene loaded;
    std::unique_ptr<Testing::LogCapture> log;
    std::string trace;
};

// Loads `scene`, applies the options and runs `frames` frames; `applied` gets ApplySaveStore's
// message (empty when it succeeded, and then the run happened).
SavedRun RunWith(const std::string& scene, const RunSaveOptions& save, std::string& applied, int frames = 2) {
    SavedRun run;
    run.loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
    run.log = std::make_unique<Testing::LogCapture>(run.loaded.world->GetLogger());
    auto result = Storyloom::Core::ApplySaveStore(*run.loaded.world, save);
    applied = result ? "" : result.Error();
    if (!result) return run;
    Runner::RunOptions options;
    options.frames = frames;
    options.readable = false;
    std::ostringstream trace, out;
    Runner::Run(*run.loaded.world, options, &trace, out,
                [&] { Storyloom::Core::StartRunLoad(*run.loaded.world, save); });
    run.trace = trace.str();
    return run;
}

class RunSaveOptionsTest : public testing::Test {
protected:
    RunSaveOptionsTest() {
        std::ofstream(scene) << R"({"format":1,"objects":[{"name":"Crate","components":[
            {"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}}]}]})";
    }
    Testing::TempDir dir;
    const std::string scene = dir.File("crate.json");
};

// A save file the run cannot use stops it before its first frame (`storyloom run` exits 2 with the
// message), and nothing is created beside it.
TEST_F(RunSaveOptionsTest, BadSaveFilesStopTheRunWithAMessage) {
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A file a newer build wrote: our layout, a higher schema version.
    const std::string newer = dir.File("newer.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT "
                     "ROWID; PRAGMA user_version = 9",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"", "--save-db: cannot open key-value store: the file path is empty"},
        {pipe, "--save-db: cannot open key-value store '" + pipe + "': not a regular file"},
        {dir.File("missing/saves.sqlite"), "--save-db: cannot open key-value store '" +
                                               dir.File("missing/saves.sqlite") +
                                               "': unable to open database file"},
        {newer,
         "--save-db: cannot open key-value store '" + newer +
             "': the file has schema version 9, newer than this build reads (1); it was left unchanged"},
    };
    for (const Case& c : cases) {
        RunSaveOptions save;
        save.saveDb = c.path;
        std::string applied;
        RunWith(scene, save, applied);
        EXPECT_EQ(applied, c.message);
        EXPECT_FALSE(std::filesystem::exists(c.path + "-journal")) << c.path;
    }
}

// --load of a profile the file never saved still loads (every saved object keeps its initial
// state) and says so; the load shows in the trace.
TEST_F(RunSaveOptionsTest, LoadingAProfileNeverSavedWarns) {
    RunSaveOptions save;
    save.saveDb = dir.File("saves.sqlite");
    save.load = 4;
    std::string applied;
    SavedRun run = RunWith(scene, save, applied);
    ASSERT_EQ(applied, "");
    EXPECT_EQ(run.log->Warnings(), (std::vector<std::string>{
                                       "--load 4: that profile was never saved; every saved object keeps its "
                                       "initial state"}));
    EXPECT_NE(run.trace.find(R"("kind":"load")"), std::string::npos) << run.trace;
}

// Without --save-db, a default store that cannot be opened makes --load an error, and no load is
// traced as if it had happened.
TEST_F(RunSaveOptionsTest, LoadFromAStoreThatCannotBeOpenedIsNotTraced) {
    std::ofstream(dir.File("not-a-folder")) << "x";
    const char* previous = std::getenv("STORYLOOM_DATA_DIR");
    const std::string kept = previous ? previous : "";
    setenv("STORYLOOM_DATA_DIR", dir.File("not-a-folder/data").c_str(), 1);
    RunSaveOptions save;
    save.load = 1;
    std::string applied;
    SavedRun run = RunWith(scene, save, applied);
    if (previous)
        setenv("STORYLOOM_DATA_DIR", kept.c_str(), 1);
    else
        unsetenv("STORYLOOM_DATA_DIR");
    ASSERT_EQ(applied, "");
    EXPECT_EQ(run.trace.find(R"("kind":"load")"), std::string::npos) << run.trace;
    ASSERT_FALSE(run.log->Errors().empty());
    EXPECT_EQ(run.log->Errors().back(),
              "Load of profile 1: the save store cannot be opened; nothing was loaded");
}

// Through the runner: a remembered object whose gid is a record name of the framework's own
// ("variables:global", "scenes-data") is not saved, with a warning naming it, and the framework's
// records stay whole.
TEST_F(RunSaveOptionsTest, RememberedObjectsCannotTakeTheFrameworksRecordNames) {
    std::ofstream(scene, std::ios::trunc) << R"({"format":1,"objects":[
        {"name":"Impostor","components":[{"type":"Storyloom.Core.RememberTransform","fields":{"gid":"variables:global"}}]},
        {"name":"Scenery","components":[{"type":"Storyloom.Core.RememberActive","fields":{"gid":"scenes-data"}}]},
        {"name":"Saver","components":[{"type":"Test.Persist.MoveAndSave","fields":{"saveAtFrame":2,"profile":1}}]}]})";
    RunSaveOptions save;
    save.saveDb = dir.File("saves.sqlite");
    std::string applied;
    SavedRun run = RunWith(scene, save, applied, 3);
    ASSERT_EQ(applied, "");
    std::vector<std::string> refused;
    for (const std::string& w : run.log->Warnings())
        if (w.find("this object is not saved") != std::string::npos) refused.push_back(w);
    EXPECT_EQ(refused.size(), 2u) << ::testing::PrintToString(run.log->Warnings());
    auto stored = Engine::SqliteKeyValueStore::Open(*save.saveDb);
    ASSERT_TRUE(stored) << stored.Error();
    EXPECT_EQ((*stored)->GetString("gamedata:01:variables:global", "").find("position"), std::string::npos);
    EXPECT_EQ((*stored)->GetString("gamedata:01:scenes-data", ""),
              R"({"mainScene":"crate","additiveScenes":[]})");
}

// Through the runner: a run that loaded profile 1 saves into profile 2, whose key list was
// tampered to name profile 1's record; profile 1 keeps it.
TEST_F(RunSaveOptionsTest, SavingAnotherProfileLeavesTheLoadedProfilesRecords) {
    std::ofstream(scene, std::ios::trunc) << R"({"format":1,"objects":[{"name":"Crate","components":[
        {"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}},
        {"type":"Test.Persist.MoveAndSave","fields":{"saveAtFrame":2,"profile":1,"moveToX":3}}]}]})";
    RunSaveOptions save;
    save.saveDb = dir.File("saves.sqlite");
    std::string applied;
    RunWith(scene, save, applied, 3);
    ASSERT_EQ(applied, "");
    {
        auto stored = Engine::SqliteKeyValueStore::Open(*save.saveDb);
        ASSERT_TRUE(stored) << stored.Error();
        ASSERT_TRUE((*stored)->SetString("gamedata:02:key-references", R"({"keys":["gamedata:01:crate"]})"));
    }
    std::ofstream(scene, std::ios::trunc) << R"({"format":1,"objects":[{"name":"Crate","components":[
        {"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}},
        {"type":"Test.Persist.MoveAndSave","fields":{"saveAtFrame":3,"profile":2,"moveToX":8}}]}]})";
    save.load = 1;
    RunWith(scene, save, applied, 4);
    ASSERT_EQ(applied, "");
    auto stored = Engine::SqliteKeyValueStore::Open(*save.saveDb);
    ASSERT_TRUE(stored) << stored.Error();
    EXPECT_NE((*stored)->GetString("gamedata:01:crate", "").find(R"("x":3)"), std::string::npos);
    EXPECT_NE((*stored)->GetString("gamedata:02:crate", "").find(R"("x":8)"), std::string::npos);
}

}  // namespace
}  // namespace PersistenceTest
