// The SQLite store across processes. The test binary runs itself again as the child: a static
// initialiser sees STORYLOOM_STORAGE_CHILD, does the child's work and exits before the tests start,
// so the child is a fresh process (no SQLite state inherited through fork).
//
// STORYLOOM_KILL_ROUNDS sets how many times the kill test kills a writing child (default 40).

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/SqliteKeyValueStore.h"
#include "support/TempDir.h"

extern char** environ;

using Engine::IKeyValueStore;
using Engine::SqliteKeyValueStore;
using Engine::WriteBatch;

namespace {

constexpr const char* kRoleVariable = "STORYLOOM_STORAGE_CHILD";
constexpr const char* kFileVariable = "STORYLOOM_STORAGE_FILE";
constexpr int kBatchKeys = 100;

// The value of key `index` written by batch `round`: round-specific text of varied length, so that a
// batch spans several pages and a torn write would show.
std::string RoundText(int round, int index) {
    return "round " + std::to_string(round) + " key " + std::to_string(index) + " " +
           std::string(static_cast<std::size_t>(index * 37 % 300), '#');
}

std::string BatchKey(int index) {
    return "batch:" + std::to_string(index);
}

[[noreturn]] void ChildFail(const std::string& message) {
    std::fprintf(stderr, "storage child: %s\n", message.c_str());
    std::_Exit(1);
}

std::unique_ptr<SqliteKeyValueStore> ChildOpen(const char* path) {
    auto opened = SqliteKeyValueStore::Open(path ? path : "");
    if (!opened) ChildFail(opened.Error());
    return std::move(*opened);
}

// Writes a few values of each type, single and batched, then exits.
[[noreturn]] void ChildWrite(const char* path) {
    auto store = ChildOpen(path);
    for (auto result : {store->SetString("shared", "from child \xE2\x9C\x93"), store->SetInt("int", -7),
                        store->SetFloat("float", 0.1f)}) {
        if (!result) ChildFail(result.Error());
    }
    WriteBatch batch;
    for (int i = 0; i < kBatchKeys; ++i) batch.SetString(BatchKey(i), RoundText(1, i));
    if (auto result = store->Commit(batch); !result) ChildFail(result.Error());
    store.reset();
    std::_Exit(0);
}

// Commits numbered batches until killed, continuing from the round already stored. Batch r sets
// every batch key to RoundText(r, i), "round" to r, "half" to r / 2, and sets "odd" for odd rounds
// and deletes it for even ones. After each commit returns, r goes to standard output.
[[noreturn]] void ChildLoop(const char* path) {
    auto store = ChildOpen(path);
    WriteBatch batch;
    for (int round = store->GetInt("round", 0) + 1;; ++round) {
        batch.Clear();
        for (int i = 0; i < kBatchKeys; ++i) batch.SetString(BatchKey(i), RoundText(round, i));
        if (round % 2) {
            batch.SetInt("odd", round);
        } else {
            batch.DeleteKey("odd");
        }
        batch.SetFloat("half", static_cast<float>(round) * 0.5f).SetInt("round", round);
        if (auto result = store->Commit(batch); !result) ChildFail(result.Error());
        if (::write(STDOUT_FILENO, &round, sizeof round) != static_cast<ssize_t>(sizeof round))
            ChildFail("cannot report a round");
    }
}

bool RunChildIfAsked() {
    const char* role = std::getenv(kRoleVariable);
    if (!role) return false;
    const char* path = std::getenv(kFileVariable);
    if (std::strcmp(role, "write") == 0) ChildWrite(path);
    if (std::strcmp(role, "loop") == 0) ChildLoop(path);
    ChildFail(std::string("unknown role ") + role);
}

[[maybe_unused]] const bool kIsChild = RunChildIfAsked();

struct Child {
    pid_t pid = -1;
    int output = -1;  ///< read end of the child's standard output
};

// Starts this test binary again as a child in `role` on the store file `path`.
Child Spawn(const std::string& role, const std::string& path) {
    Child child;
    char exe[4096];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return child;
    exe[length] = '\0';

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind(kRoleVariable, 0) != 0 && entry.rfind(kFileVariable, 0) != 0) env.push_back(entry);
    }
    env.push_back(std::string(kRoleVariable) + "=" + role);
    env.push_back(std::string(kFileVariable) + "=" + path);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {exe, nullptr};

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const int rc = posix_spawn(&child.pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (rc != 0) {
        ::close(pipeEnds[0]);
        child.pid = -1;
        return child;
    }
    child.output = pipeEnds[0];
    return child;
}

// Waits for the child to end; returns its wait status.
int Wait(Child& child) {
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads the next round the child reports; false once its output has closed.
bool ReadRound(Child& child, int& round) {
    char buffer[sizeof(int)];
    std::size_t filled = 0;
    while (filled < sizeof buffer) {
        const ssize_t n = ::read(child.output, buffer + filled, sizeof buffer - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        filled += static_cast<std::size_t>(n);
    }
    std::memcpy(&round, buffer, sizeof round);
    return true;
}

// Reads every round the child reported until its output closes; `last` when it reported no more.
int LastReportedRound(Child& child, int last = 0) {
    for (int round = 0; ReadRound(child, round);) last = round;
    ::close(child.output);
    return last;
}

TEST(SqliteKeyValueStoreProcesses, ParentReadsWhatAChildWrote) {
    Testing::TempDir dir;
    const std::string path = dir.File("shared.db");
    auto opened = SqliteKeyValueStore::Open(path);
    ASSERT_TRUE(opened) << opened.Error();
    IKeyValueStore& parent = **opened;
    ASSERT_TRUE(parent.SetString("shared", "from parent"));
    EXPECT_EQ(parent.GetString("shared"), "from parent");

    Child child = Spawn("write", path);
    ASSERT_GT(child.pid, 0) << "cannot start the child process";
    LastReportedRound(child);
    const int status = Wait(child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    // The parent's connection, open all along, and a fresh one both see the child's writes.
    auto fresh = SqliteKeyValueStore::Open(path);
    ASSERT_TRUE(fresh) << fresh.Error();
    const IKeyValueStore* readers[] = {&parent, fresh->get()};
    for (const IKeyValueStore* store : readers) {
        EXPECT_EQ(store->GetString("shared"), "from child \xE2\x9C\x93");
        EXPECT_EQ(store->GetInt("int"), -7);
        EXPECT_EQ(store->GetFloat("float"), 0.1f);
        for (int i = 0; i < kBatchKeys; ++i) EXPECT_EQ(store->GetString(BatchKey(i)), RoundText(1, i)) << i;
    }
}

// Checks that the store holds batch `round` whole (round 0: no batch yet) and returns that round.
int ExpectOneWholeBatch(const IKeyValueStore& store) {
    const int round = store.GetInt("round", 0);
    int torn = 0;
    for (int i = 0; i < kBatchKeys; ++i) {
        const std::string value = store.GetString(BatchKey(i), "<missing>");
        if (value != (round ? RoundText(round, i) : "<missing>")) ++torn;
    }
    EXPECT_EQ(torn, 0) << "keys of another round than " << round;
    EXPECT_EQ(store.HasKey("odd"), round % 2 == 1) << round;
    EXPECT_EQ(store.GetInt("odd", -1), round % 2 ? round : -1);
    EXPECT_EQ(store.GetFloat("half", -1.0f), round ? static_cast<float>(round) * 0.5f : -1.0f) << round;
    return round;
}

// A child commits batch after batch and is killed at a random moment; every time, the file opens and
// holds exactly one whole batch: the last one the child reported, or the one after it (committed
// but not yet reported). A commit that returned is never lost to a kill.
TEST(SqliteKeyValueStoreProcesses, KillMidWriteLeavesTheLastCompletedBatchWhole) {
    int rounds = 40;
    if (const char* text = std::getenv("STORYLOOM_KILL_ROUNDS"); text && std::atoi(text) > 0)
        rounds = std::atoi(text);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);

    Testing::TempDir dir;
    const std::string path = dir.File("killed.db");
    int stored = 0;  // the round found after the previous kill
    int roundsWithWrites = 0;
    for (int k = 0; k < rounds; ++k) {
        SCOPED_TRACE(testing::Message() << "kill " << k + 1 << " of " << rounds);
        Child child = Spawn("loop", path);
        ASSERT_GT(child.pid, 0) << "cannot start the child process";
        // Every other kill waits for the first completed batch, so it lands while batches are being
        // written; the others may also land while the child opens the file and recovers it.
        int reported = 0;
        if (k % 2 == 0) ReadRound(child, reported);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child.pid, SIGKILL);
        reported = LastReportedRound(child, reported);
        const int status = Wait(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself, status " << status;

        auto opened = SqliteKeyValueStore::Open(path);
        ASSERT_TRUE(opened) << opened.Error();
        const int found = ExpectOneWholeBatch(**opened);
        if (reported) {
            ++roundsWithWrites;
            EXPECT_GE(found, reported);
            EXPECT_LE(found, reported + 1);
        } else {
            EXPECT_GE(found, stored);
            EXPECT_LE(found, stored + 1);
        }
        stored = found;
    }
    // Half the kills at least must land while the child writes, or the test shows nothing.
    EXPECT_GE(roundsWithWrites, rounds / 2);
    std::printf("%d kills, %d while writing, %d batches committed\n", rounds, roundsWithWrites, stored);
}

}  // namespace
