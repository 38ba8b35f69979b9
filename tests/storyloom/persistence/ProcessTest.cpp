// Saves across processes: a round trip through a real SQLite file between two runs of the
// runner's library, and a child killed at random moments while it saves.
//
// The kill test runs STORYLOOM_KILL_ROUNDS rounds (default 200, a few seconds); set it higher to
// run longer, e.g. STORYLOOM_KILL_ROUNDS=5000 build/.../persistence_tests --gtest_filter='*Kill*'.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersistenceFixture.h"
#include "Runner.h"
#include "SceneRun.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "storyloom/persistence/RunSaveOptions.h"
#include "support/TempDir.h"

namespace PersistenceTest {

/// Test-only: at frame `saveAtFrame` moves its object to x = `moveToX` and saves `profile`.
struct MoveAndSave : Engine::Component {
    int saveAtFrame = -1;
    int profile = 1;
    float moveToX = 0;
    void Update() override {
        if (static_cast<int>(GetWorld().GetTime().FrameCount()) != saveAtFrame) return;
        GetTransform().SetPosition({moveToX, 0, 0});
        if (auto* manager = SaveLoadManager::Instance()) manager->Save(profile);
    }
};

/// Test-only: writes "test.position" with its object's x at frame `atFrame`.
struct ReportPosition : Engine::Component {
    int atFrame = 2;
    void Update() override {
        if (static_cast<int>(GetWorld().GetTime().FrameCount()) != atFrame) return;
        GetWorld().GetTrace().Emit("test.position", this, {{"x", GetTransform().Position().x}});
    }
};

const Engine::TypeRegistrar<MoveAndSave, Engine::Component> kMoveAndSave(
    "Test.Persist.MoveAndSave", [](auto& t) {
        t.Field("saveAtFrame", &MoveAndSave::saveAtFrame);
        t.Field("profile", &MoveAndSave::profile);
        t.Field("moveToX", &MoveAndSave::moveToX);
    });
const Engine::TypeRegistrar<ReportPosition, Engine::Component> kReport(
    "Test.Persist.ReportPosition", [](auto& t) { t.Field("atFrame", &ReportPosition::atFrame); });

namespace {

/// Runs `body` in a child process; its exit status (-1 when it did not exit normally).
template <class F>
int InChild(F body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// One runner run as `storyloom run scene [--save-db db] [--load N] --frames F --trace trace`, in a
/// child; with `home` set, the child's home folder is `home` and no other data folder is set, so
/// the default store is `home`/.local/share/storyloom/saves.sqlite.
int RunnerProcess(const std::string& scene, std::optional<std::string> db, std::optional<int> load,
                  int frames, const std::string& trace, const std::string& home = {}) {
    return InChild([&] {
        if (!home.empty()) {
            setenv("HOME", home.c_str(), 1);
            unsetenv("STORYLOOM_DATA_DIR");
            unsetenv("XDG_DATA_HOME");
        }
        Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
        if (!loaded.objects) return 3;
        RunSaveOptions save;
        save.saveDb = std::move(db);
        save.load = load;
        if (!ApplySaveStore(*loaded.world, save)) return 4;
        StartRunLoad(*loaded.world, save);
        Runner::RunOptions options;
        options.frames = frames;
        options.readable = false;
        std::ofstream traceFile(trace);
        std::ostringstream out;
        Runner::RunSummary summary = Runner::Run(*loaded.world, options, &traceFile, out);
        loaded.world->Quit();
        return summary.errors == 0 ? 0 : 1;
    });
}

std::vector<nlohmann::json> Events(const std::string& trace, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("kind", "") == kind) out.push_back(j);
    }
    return out;
}

TEST(SaveAcrossProcesses, SecondRunLoadsWhatTheFirstSavedToTheSqliteFile) {
    Testing::TempDir dir;
    const std::string scene = (dir.Path() / "roundtrip.json").string();
    std::ofstream(scene) << R"({"format":1,"objects":[{"name":"Crate","components":[
        {"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}},
        {"type":"Test.Persist.MoveAndSave","fields":{"saveAtFrame":3,"profile":1,"moveToX":7.5}},
        {"type":"Test.Persist.ReportPosition","fields":{"atFrame":5}}]}]})";
    const std::string db = (dir.Path() / "saves.sqlite").string();
    const std::string trace1 = (dir.Path() / "run1.jsonl").string();
    const std::string trace2 = (dir.Path() / "run2.jsonl").string();

    ASSERT_EQ(RunnerProcess(scene, db, std::nullopt, 6, trace1), 0);
    auto saves = Events(trace1, "save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["profile"], 1);

    // The second run has the same scene (the crate at x = 0, saving only at frame 3): it loads
    // profile 1 before its first frame and reports the restored position.
    std::ofstream(scene, std::ios::trunc) << R"({"format":1,"objects":[{"name":"Crate","components":[
        {"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}},
        {"type":"Test.Persist.ReportPosition","fields":{"atFrame":2}}]}]})";
    ASSERT_EQ(RunnerProcess(scene, db, 1, 3, trace2), 0);
    auto positions = Events(trace2, "test.position");
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0]["x"], 7.5);
}

TEST(SaveAcrossProcesses, KilledWhileSavingTheLastCompletedSaveLoadsWhole) {
    const char* env = std::getenv("STORYLOOM_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 200;
    constexpr int kRecords = 40;
    Testing::TempDir dir;
    const std::string db = (dir.Path() / "kill.sqlite").string();
    std::mt19937 random(12345);
    int completedSeen = 0, killedMidRun = 0;

    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Engine::World world;
            if (!DataProviderDefault::SetStorePath(world, db)) _exit(7);
            std::vector<std::unique_ptr<Counter>> counters;
            for (int i = 0; i < kRecords; ++i) {
                counters.push_back(std::make_unique<Counter>("item:" + std::to_string(i), 0));
                SaveLoadManager::Instance()->Initialize(counters.back().get());
            }
            for (int value = round * 100000 + 1;; ++value) {
                for (auto& c : counters) c->value = value;
                if (!SaveLoadManager::Instance()->Save(1)) _exit(5);
                // Told only once the save returned: it must survive the kill.
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(6);
            }
        }
        close(fds[1]);
        // Every other round waits for a first completed save before the random delay, so that
        // kills also land after completed saves on a slow machine (sanitizers, 2 cores), where
        // a child may not finish one save within the delay.
        int acked = 0;
        if (round % 2 == 1) {
            int v = 0;
            if (read(fds[0], &v, sizeof v) == sizeof v) acked = v;
        }
        usleep(std::uniform_int_distribution<int>(0, 6000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killedMidRun;
        for (int v; read(fds[0], &v, sizeof v) == sizeof v;) acked = v;
        close(fds[0]);

        // Open the file as a restarted game would and load the profile.
        Engine::World world;
        Testing::LogCapture quiet(world.GetLogger());
        ASSERT_TRUE(DataProviderDefault::SetStorePath(world, db));
        std::vector<std::unique_ptr<Counter>> counters;
        for (int i = 0; i < kRecords; ++i) {
            counters.push_back(std::make_unique<Counter>("item:" + std::to_string(i), -1));
            SaveLoadManager::Instance()->Initialize(counters.back().get());
        }
        ASSERT_NE(DataProviderDefault::Store(), nullptr) << "round " << round;
        SaveLoadManager::Instance()->Load(1);
        ASSERT_FALSE(SaveLoadManager::IsLoading());
        ASSERT_TRUE(quiet.Errors().empty()) << "round " << round << ": " << quiet.Errors()[0];

        const int loaded = counters[0]->value;
        for (auto& c : counters) ASSERT_EQ(c->value, loaded) << "round " << round << ": a torn save";
        if (acked > 0) {
            ++completedSeen;
            // The last completed save, or the one after it if it committed before the kill.
            EXPECT_TRUE(loaded == acked || loaded == acked + 1)
                << "round " << round << ": " << loaded << " vs " << acked;
            ASSERT_NE(SaveLoadManager::Instance()->GetProfileInfo(1), nullptr);
        }
    }
    EXPECT_GE(killedMidRun, rounds * 9 / 10);
    EXPECT_GT(completedSeen, 0);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The profile numbers listed in the index of the SQLite file `db`.
std::vector<int> ListedProfiles(const std::string& db) {
    auto opened = Engine::SqliteKeyValueStore::Open(db);
    EXPECT_TRUE(opened) << opened.Error();
    if (!opened) return {};
    SavesData index;
    EXPECT_TRUE(index.FromJson((*opened)->GetString(SavesData::STORE_KEYFMT, "")));
    std::vector<int> listed;
    for (const auto& [number, entry] : index.profiles) listed.push_back(number);
    return listed;
}

// The default store holds profile 5; a run pointed at another file saves profile 1 there: the
// file lists only its own profile, and the default store is neither read into it nor changed. A
// home without a data folder gets none.
TEST(SaveAcrossProcesses, SaveDbFileNeverSeesOrTouchesTheDefaultStore) {
    Testing::TempDir dir;
    const std::string home = (dir.Path() / "home").string();
    const std::string freshHome = (dir.Path() / "fresh-home").string();
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(freshHome);
    const std::string defaultDb = home + "/.local/share/storyloom/saves.sqlite";
    const std::string scene = (dir.Path() / "saver.json").string();
    const std::string trace = (dir.Path() / "run.jsonl").string();
    auto writeScene = [&](int profile) {
        std::ofstream(scene, std::ios::trunc) << R"({"format":1,"objects":[{"name":"Crate","components":[
            {"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}},
            {"type":"Test.Persist.MoveAndSave","fields":{"saveAtFrame":2,"profile":)"
                                              << profile << R"(,"moveToX":1}}]}]})";
    };

    writeScene(5);
    ASSERT_EQ(RunnerProcess(scene, std::nullopt, std::nullopt, 3, trace, home), 0);
    ASSERT_EQ(ListedProfiles(defaultDb), (std::vector<int>{5}));
    const std::string before = FileBytes(defaultDb);

    writeScene(1);
    const std::string given = (dir.Path() / "given.sqlite").string();
    ASSERT_EQ(RunnerProcess(scene, given, std::nullopt, 3, trace, home), 0);
    EXPECT_EQ(Events(trace, "save").size(), 1u);
    EXPECT_EQ(ListedProfiles(given), (std::vector<int>{1}));
    EXPECT_EQ(FileBytes(defaultDb), before);
    EXPECT_EQ(ListedProfiles(defaultDb), (std::vector<int>{5}));

    ASSERT_EQ(RunnerProcess(scene, (dir.Path() / "other.sqlite").string(), std::nullopt, 3, trace, freshHome),
              0);
    EXPECT_FALSE(std::filesystem::exists(freshHome + "/.local"));
}

// Two processes on one file, each with the index read before the other saved: A saves profile 1,
// then B saves profile 3. Both stay listed (B merges the stored index inside its transaction).
TEST(SaveAcrossProcesses, TwoProcessesSavingDifferentProfilesBothStayListed) {
    Testing::TempDir dir;
    const std::string db = (dir.Path() / "shared.sqlite").string();
    struct Child {
        pid_t pid = -1;
        int ready[2];
        int go[2];
    };
    auto start = [&](Child& child, int profile) {
        ASSERT_EQ(pipe(child.ready), 0);
        ASSERT_EQ(pipe(child.go), 0);
        child.pid = fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid != 0) return;
        Engine::World world;
        world.GetLogger().echoToStderr = false;
        if (!DataProviderDefault::SetStorePath(world, db)) _exit(7);
        Counter counter("counter", profile);
        SaveLoadManager::Instance()->Initialize(&counter);
        const char count = static_cast<char>(SaveLoadManager::Instance()->GetSavesCount());
        char go = 0;
        if (write(child.ready[1], &count, 1) != 1 || read(child.go[0], &go, 1) != 1) _exit(6);
        _exit(SaveLoadManager::Instance()->Save(profile) ? 0 : 5);
    };
    auto finish = [](Child& child) {
        const char go = 1;
        EXPECT_EQ(write(child.go[1], &go, 1), 1);
        int status = 0;
        waitpid(child.pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    Child a, b;
    start(a, 1);
    start(b, 3);
    for (Child* child : {&a, &b}) {
        char count = -1;
        ASSERT_EQ(read(child->ready[0], &count, 1), 1);
        EXPECT_EQ(count, 0);  // both read the index while it was empty
    }
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    EXPECT_EQ(ListedProfiles(db), (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace PersistenceTest
