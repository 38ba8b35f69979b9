// Hostile and careless files through the runner's library: each file is made here (a few KB to
// a few MB), loaded (and run) in a child process under a memory limit, and must end with a clear
// message and exit status within a bound on time and peak memory. Nothing crashes, nothing hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "Runner.h"
#include "SceneRun.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/DateTimeFormat.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A data asset that refers to the next one, and a component that holds the first of a chain.
struct ChainLink : Engine::Asset {
    // Links form a chain by resource path: loading Chain/0 asks for Chain/1, and so on until the
    // loader's limit on chained assets stops it.
    std::shared_ptr<ChainLink> next;
};
struct ChainHolder : Engine::Component {
    std::shared_ptr<ChainLink> first;
    // Given in the scene file as an object path, such as Room19999, so the loader has to look it
    // up among the scene's objects.
    Engine::Ref<Engine::SceneObject> target;
    std::shared_ptr<Engine::Template> prefab;
};
// Registration runs during static initialization, before any test body, so the loader already
// knows the type and field names that the JSON written below uses.
const Engine::TypeRegistrar<ChainLink, Engine::Asset> kChainLink("Test.ChainLink", [](auto& t) {
    t.Field("next", &ChainLink::next);
});
const Engine::TypeRegistrar<ChainHolder, Engine::Component> kChainHolder("Test.ChainHolder", [](auto& t) {
    t.Field("first", &ChainHolder::first);
    t.Field("target", &ChainHolder::target);
    t.Field("prefab", &ChainHolder::prefab);
});

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested first, while Clang answers through __has_feature. That query needs
// its own nested #if, because a preprocessor without __has_feature cannot parse the call even
// behind a defined() check.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What the child reports: the exit status the runner gives, and its first message.
struct Outcome {
    int exit = 0;
    std::string message;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// `storyloom validate SCENE`: 0 without problems, 1 with, 2 for a file that cannot be read or
// parsed; the problems, a line each, are the message.
Outcome Validate(const std::string& scene) {
    // A null objects pointer means the file gave no scene at all. It is tested before the problem
    // list, since such a file has problems too and must give 2, not 1.
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    const auto& problems = loaded.problems;
    return {!loaded.objects    ? 2
            : problems.empty() ? 0
                               : 1,
            problems.empty() ? "no problems" : Lines(problems)};
}

// `storyloom run SCENE [--input FILE] --frames N`: 2 for a scene or input file that cannot be
// used; otherwise 1 after a run with problems or errors. The message is the problems, the input
// file's error, or the warnings of the run.
Outcome RunScene(const std::string& scene, const std::string& input, int frames) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    const auto& problems = loaded.problems;
    // Must come before any use of loaded.world: without objects there is no scene to run.
    if (!loaded.objects) return {2, Lines(problems)};
    std::string error;
    if (!input.empty() && !Runner::AttachInputFile(*loaded.world, input, error)) return {2, error};
    // Capture starts after loading, so it holds what attaching leaves to the run itself; problems
    // of the load are reported from the list instead.
    Testing::LogCapture log(loaded.world->GetLogger());
    Runner::RunOptions options;
    options.frames = frames;
    options.dt = 0.02f;
    options.readable = false;
    std::ostringstream out;
    Runner::RunSummary summary = Runner::Run(*loaded.world, options, nullptr, out);
    // Warnings alone leave the status at 0. The case with 80,000 fingers relies on this: it
    // expects 0 and still finds its warning in the message.
    int exit = summary.errors == 0 && problems.empty() ? 0 : 1;
    return {exit, !problems.empty() ? Lines(problems) : Lines(log.Warnings())};
}

// What the parent saw of the child.
struct Child {
    // Also requires exit status 0 and some text from the pipe; outcome is filled in just when this
    // is true.
    bool exited = false;  ///< ended by itself (not by a signal, not killed for taking too long)
    // Stays 0 when the parent kills the child for taking too long, which lets the caller tell a
    // timeout from a crash.
    int signal = 0;
    Outcome outcome;
    double seconds = 0;
    long peakKb = 0;
};

// Runs `body` in a child process under a memory limit and a time limit.
Child RunInChild(const std::function<Outcome()>& body, size_t memoryLimitBytes, double killAfterSeconds) {
    // The pipe carries the outcome back, because after fork the child's memory is a separate copy
    // and nothing it assigns is visible to the parent.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The sanitizers reserve far more address space than they use: no limit there.
        if (!kSanitized) {
            // RLIMIT_AS bounds address space, not resident memory, so a runaway allocation fails
            // in the child instead of exhausting the machine. Peak resident memory is measured
            // separately, through rusage.
            rlimit limit{memoryLimitBytes, memoryLimitBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        Outcome o = body();
        // The parent reads the pipe after the child has ended, so the whole text must fit in the
        // pipe's buffer, 65,536 bytes by default on Linux. Cutting the message to 64,000 leaves
        // room for the status line; a longer write would block until the time limit killed the
        // child.
        std::string text = std::to_string(o.exit) + "\n" + o.message.substr(0, 64000);
        if (write(fds[1], text.data(), text.size()) < 0) _exit(120);
        close(fds[1]);
        // _exit skips static destructors, exit handlers and the flushing of stdio buffers copied
        // from the parent, and keeps the child from returning into the test framework and running
        // the remaining tests a second time.
        _exit(0);
    }
    // The parent must drop its copy of the write end, or the read loop below would never see end
    // of file.
    close(fds[1]);
    Child child;
    std::string text;
    char buffer[4096];
    rusage usage{};
    int status = 0;
    while (true) {
        // WNOHANG returns 0 while the child runs, which leaves the loop free to check the clock.
        // wait4 is used because it reaps the child and hands over that one child's resource usage
        // in the same call.
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > killAfterSeconds) {
            kill(pid, SIGKILL);  // only the child this test started
            // Waits without WNOHANG so that the killed child is reaped and leaves no zombie. The
            // result goes back with exited false and signal 0.
            wait4(pid, &status, 0, &usage);
            close(fds[0]);
            child.seconds = elapsed;
            return child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes; the bounds check divides by 1024 to compare megabytes.
    child.peakKb = usage.ru_maxrss;
    child.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty();
    child.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (child.exited) {
        // The first newline ends the status; later ones belong to the message. "2\nbad\n" gives
        // exit 2 and message "bad\n".
        size_t line = text.find('\n');
        child.outcome.exit = std::stoi(text.substr(0, line));
        child.outcome.message = text.substr(line + 1);
    }
    return child;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before anything loads it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Repeat(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// A chain of objects, each the only child of the one before.
std::string DeepChildren(size_t levels) {
    // Each level opens an object and an array, so it costs two levels of JSON nesting. With the
    // outer two, 999 levels reach 2000 and the next brace is one too many: column 13 + 999 * 27 +
    // 1 = 26987, the position expected below.
    return "{\"objects\": [" + Repeat("{\"name\": \"n\", \"children\": [", levels) + "{\"name\": \"leaf\"}" +
           Repeat("]}", levels) + "]}";
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        // A valid scene for the cases whose hostile part is the input file, so that the load
        // succeeds and the input reader is reached.
        Write(dir.Path() / "good.scene.json", R"({"format": 1, "objects": [{"name": "A"}]})");
    }
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
    Testing::TempDir dir;
};

TEST_F(HostileInput, EveryFileEndsWithAMessageWithinBoundsOfTimeAndMemory) {
    const fs::path root = dir.Path();
    const std::string good = Path("good.scene.json");

    // Scenes.
    Write(root / "deep.scene.json", DeepChildren(10000));
    // 600 object levels make about 1,200 JSON levels, under the parser's 2000 but over the 500 for
    // objects. The file therefore parses and gives status 1, where deep.scene.json gives 2.
    Write(root / "deepish.scene.json", DeepChildren(600));
    Write(root / "format2.scene.json", R"({"format": 2, "objects": []})");
    Write(root / "huge-number.scene.json",
          "{\"objects\": [{\"name\": \"A\",\n  \"transform\": {\"position\": [1e400, 0, 0]}}]}");
    {
        // 20,000 objects with the same mistake, and one reference by path among them.
        std::string objects;
        for (int i = 0; i < 20000; ++i)
            objects += "{\"name\": \"Room" + std::to_string(i) + "\", \"colour\": 1},";
        // Closes the list after the trailing comma of the loop, and points at the last room, the
        // furthest one for a lookup that goes through the objects in order.
        objects +=
            "{\"name\": \"Holder\", \"components\": [{\"type\": \"Test.ChainHolder\", \"fields\": "
            "{\"target\": \"Room19999\"}}]}";
        Write(root / "repeated.scene.json", "{\"objects\": [" + objects + "]}");
    }
    {
        // 499 levels of objects with long names, each with an unknown member: every message
        // would repeat a path of 499 long names.
        std::string name(200, 'x');
        // 499 levels plus the leaf stay within the limit of 500, so no object is skipped. The
        // deepest path alone is about 100,000 characters. Ten messages are told and 499 - 10 = 489
        // are counted.
        Write(root / "longpaths.scene.json",
              "{\"objects\": [" + Repeat("{\"name\": \"" + name + "\", \"colour\": 1, \"children\": [", 499) +
                  "{\"name\": \"leaf\"}" + Repeat("]}", 499) + "]}");
    }
    {
        // 3,500 assets, each referring to the next.
        for (int i = 0; i < 3500; ++i)
            Write(root / "Resources" / "Chain" / (std::to_string(i) + ".json"),
                  "{\"type\": \"Test.ChainLink\", \"fields\": {\"next\": \"Chain/" + std::to_string(i + 1) +
                      "\"}}");
        // Chain/0 to Chain/99 are the 100 assets that may load, so the failure is reported at the
        // next field of Chain/99.json, long before the chain's real end.
        Write(
            root / "chain.scene.json",
            R"({"objects": [{"name": "Holder", "components": [{"type": "Test.ChainHolder", "fields": {"first": "Chain/0"}}]}]})");
    }
    {
        // A template whose objects nest 10,000 deep.
        Write(root / "Resources" / "Deep.json", "{\"type\": \"Engine.Template\", \"objects\": [" +
                                                    Repeat("{\"name\": \"n\", \"children\": [", 10000) +
                                                    Repeat("]}", 10000) + "]}");
        Write(
            root / "template.scene.json",
            R"({"objects": [{"name": "Holder", "components": [{"type": "Test.ChainHolder", "fields": {"prefab": "Deep"}}]}]})");
    }
    // A sparse file past the size limit: refused before it is read.
    {
        std::ofstream(root / "big.scene.json");
        // Extending the file by its size alone writes no data, so 300 MB costs little time or disk
        // on a file system with sparse files. 300 * 2^20 is the 314572800 in the expected message.
        fs::resize_file(root / "big.scene.json", uintmax_t(300) << 20);
        std::ofstream(root / "big.input.json");
        fs::resize_file(root / "big.input.json", uintmax_t(100) << 20);
    }

    // Input files.
    Write(root / "nested.input.json", Repeat("[", 200000) + Repeat("]", 200000));
    Write(root / "nested-entry.input.json",
          "{\"events\": [{\"frame\": 1, \"down\": \"E\"},\n " + Repeat("[", 1500) + Repeat("]", 1500) + "]}");
    // 1e30 is a valid double but far past the largest frame accepted, 4611686018427387904, which
    // is 2^62. It has to be refused while it is still a double, as converting it to a 64-bit
    // integer would be undefined.
    Write(root / "frame.input.json", R"([{"frame": 1e30, "down": "E"}])");
    Write(root / "time.input.json", R"([{"time": 1e300, "down": "E"}])");
    {
        std::string touches;
        // All fingers go down in frame 1. Numbers 0 to 31 fill the 32 places, so finger 32 is the
        // first one ignored and the one the expected warning names.
        for (int f = 0; f < 80000; ++f)
            touches += "{\"frame\": 1, \"touch\": {\"finger\": " + std::to_string(f) +
                       ", \"phase\": \"Began\", \"position\": [10, 10]}},";
        touches += R"({"frame": 2, "down": "E"})";
        Write(root / "touches.input.json", "[" + touches + "]");
    }
    const std::string fifo = Path("fifo.input.json");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A reader that opened it before checking the file type would hang and show up as a timeout.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoScene = Path("fifo.scene.json");
    ASSERT_EQ(mkfifo(fifoScene.c_str(), 0600), 0);

    struct Case {
        const char* what;
        // Called in the child, never in the parent. Capturing locals by reference works because
        // fork copies the whole address space, including this stack frame.
        std::function<Outcome()> body;
        int exit;
        std::string message;  ///< contained in the child's message
        double seconds;       ///< at most, in a debug build
        long peakMb;          ///< at most
    };
    const std::string deep = Path("deep.scene.json");
    const Case cases[] = {
        {"children 10,000 levels deep (validate)", [&] { return Validate(deep); }, 2,
         "deep.scene.json: line 1, column 26987: arrays and objects nest deeper than 2000 levels", 5, 300},
        {"children 10,000 levels deep (run)", [&] { return RunScene(deep, "", 5); }, 2,
         "nest deeper than 2000 levels", 5, 300},
        {"children 600 levels deep", [&] { return Validate(Path("deepish.scene.json")); }, 1,
         "children: objects nest deeper than 500 levels; the deeper objects are skipped", 5, 300},
        {"an unknown format version", [&] { return RunScene(Path("format2.scene.json"), "", 5); }, 2,
         "format2.scene.json: format: this build reads scene format 1, not 2", 5, 300},
        {"a number past a double", [&] { return Validate(Path("huge-number.scene.json")); }, 2,
         "huge-number.scene.json: line 2, column 30: the number 1e400 is too large (beyond the range of a "
         "double)",
         5, 300},
        {"20,000 objects with one mistake each", [&] { return RunScene(Path("repeated.scene.json"), "", 3); },
         1, "repeated.scene.json: Room0: colour: unknown object property (skipped)", 10, 400},
        {"a mistake at each of 499 levels of long names",
         [&] { return Validate(Path("longpaths.scene.json")); }, 1,
         "longpaths.scene.json: ... and 489 more like this", 10, 400},
        {"a chain of 3,500 assets", [&] { return Validate(Path("chain.scene.json")); }, 1,
         "Chain/99.json: Test.ChainLink.next: missing resource \"Chain/100\" (it is reached through a chain "
         "of "
         "more than 100 assets referring to one another)",
         20, 400},
        {"a scene that is a FIFO with no writer", [&] { return RunScene(fifoScene, "", 5); }, 2,
         "fifo.scene.json: the scene file is not a regular file", 5, 300},
        {"a template nested 10,000 deep", [&] { return Validate(Path("template.scene.json")); }, 1,
         "template.scene.json: Holder: Test.ChainHolder.prefab: missing resource \"Deep\" (Deep.json: line "
         "1, "
         "column 27014: arrays and objects nest deeper than 2000 levels)",
         5, 300},
        {"a scene file of 300 MB", [&] { return Validate(Path("big.scene.json")); }, 2,
         "big.scene.json: the scene file is too large (314572800 bytes; the limit is 268435456)", 5, 300},
        {"input nested 200,000 deep", [&] { return RunScene(good, Path("nested.input.json"), 5); }, 2,
         "nested.input.json: line 1, column 2001: arrays and objects nest deeper than 2000 levels", 5, 300},
        {"an input entry nested 1,500 deep",
         [&] { return RunScene(good, Path("nested-entry.input.json"), 5); }, 2,
         "nested-entry.input.json: entry 1 (line 2): an entry must be an object, not an array", 5, 300},
        {"an input frame of 1e30", [&] { return RunScene(good, Path("frame.input.json"), 5); }, 2,
         "frame.input.json: entry 0 (line 1): 'frame' must be a whole number up to 4611686018427387904 (got "
         "1e+30)",
         5, 300},
        {"an input time of 1e300", [&] { return RunScene(good, Path("time.input.json"), 5); }, 2,
         "time.input.json: entry 0 (line 1): 'time' must be at most 10000000 seconds (got 1e+300)", 5, 300},
        {"an input file of 100 MB", [&] { return RunScene(good, Path("big.input.json"), 5); }, 2,
         "big.input.json: the input file is too large (104857600 bytes; the limit is 67108864)", 5, 300},
        {"input from /dev/zero", [&] { return RunScene(good, "/dev/zero", 5); }, 2,
         "/dev/zero: the input file is not a regular file", 5, 300},
        {"input from a FIFO with no writer", [&] { return RunScene(good, fifo, 5); }, 2,
         "fifo.input.json: the input file is not a regular file", 5, 300},
        {"80,000 fingers at once", [&] { return RunScene(good, Path("touches.input.json"), 5); }, 0,
         "Input: finger 32 touched down while 32 fingers are down, the most at once; it is ignored", 20, 600},
        {"a date pattern of 200,000 quotes",
         [] {
             // yyyy gives 0001 and HH gives 00 for the default date, so finding "000100" unbroken
             // in the result shows that the quotes between them add no characters.
             auto r = Engine::FormatDateTime(Engine::DateTime{}, "yyyy" + std::string(200000, '\'') + "HH");
             return Outcome{r.Ok() ? 0 : 1, r.Ok() ? *r : r.Error()};
         },
         0, "000100", 5, 300},
    };
    // Address sanitizer builds are slower and use more memory, so time bounds grow fourfold here
    // and memory bounds threefold below.
    const double scale = kSanitized ? 4.0 : 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 60 s limit lies well above the largest bound of a case, 20 s, so a case that is
        // merely slow still ends and is reported with its message and measured time. The cast
        // keeps 2 << 30 from overflowing an int.
        Child child = RunInChild(c.body, size_t(2) << 30, 60.0 * scale);
        // Stops the whole test at the first child that did not finish, since its outcome holds
        // defaults and the checks below would mean nothing.
        ASSERT_TRUE(child.exited) << (child.signal
                                          ? "killed by signal " + std::to_string(child.signal)
                                          : "did not end within " + std::to_string(child.seconds) + " s");
        EXPECT_EQ(child.outcome.exit, c.exit) << child.outcome.message;
        EXPECT_NE(child.outcome.message.find(c.message), std::string::npos) << child.outcome.message;
        EXPECT_LT(child.seconds, c.seconds * scale);
        EXPECT_LT(child.peakKb / 1024, c.peakMb * (kSanitized ? 3 : 1));
        std::cout << "[ bounds   ] " << c.what << ": " << child.seconds << " s, " << child.peakKb / 1024
                  << " MB at peak\n";
    }
}

// Many problems of one kind are told a few times, then counted.
TEST_F(HostileInput, RepeatedProblemsAreCappedAndCounted) {
    // Runs in the test's own process, without the limits of RunInChild, because it looks at the
    // problem list itself rather than at a status and text.
    std::string objects;
    for (int i = 0; i < 20000; ++i)
        objects += "{\"name\": \"Room" + std::to_string(i) + "\", \"colour\": 1},";
    // A mistake of another kind, placed after the 20,000 equal ones, shows that the cap applies to
    // each kind and does not swallow later problems.
    objects += R"({"name": "Last", "tag": 3})";
    Write(dir.Path() / "repeated.scene.json", "{\"objects\": [" + objects + "]}");
    Runner::LoadedScene loaded = Runner::LoadSceneFile(Path("repeated.scene.json"), "", 0, false);
    const auto& problems = loaded.problems;
    // Ten messages told, one line for the other 20,000 - 10 = 19,990, and one for the tag. An
    // assertion, because the checks below index up to 11.
    ASSERT_EQ(problems.size(), 12u);
    EXPECT_EQ(problems[0],
              Path("repeated.scene.json") + ": Room0: colour: unknown object property (skipped)");
    EXPECT_EQ(problems[9],
              Path("repeated.scene.json") + ": Room9: colour: unknown object property (skipped)");
    EXPECT_EQ(problems[10], Path("repeated.scene.json") + ": ... and 19,990 more like this");
    EXPECT_EQ(problems[11], Path("repeated.scene.json") + ": Last: tag: expected a string, got the number 3");
    ASSERT_TRUE(loaded.objects);
    // A bad property is skipped but its object is kept, so all 20,000 rooms and Last are counted.
    EXPECT_EQ(loaded.objects->objectCount, 20001u);
}

}  // namespace
