// The storyloom program as a user meets it: bad command lines and files, each with its message and
// exit status; output files that would destroy an input; names that hold control characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "RunnerProcess.h"
#include "support/TempDir.h"

namespace {

using Testing::ProgramRun;
using Testing::ReadFile;
using Testing::RunStoryloom;
using Testing::WriteFile;

const std::string kFirst = "examples/first.scene.json";

struct BadCommandLine {
    std::vector<std::string> args;
    int status;
    std::string message;  // a line the program prints (standard error, else standard output)
};

bool Printed(const ProgramRun& run, const std::string& text) {
    return run.err.find(text) != std::string::npos || run.out.find(text) != std::string::npos;
}

}  // namespace

// Every bad command line exits 2 (not CLI11's own codes) with a message that says what is wrong;
// what is suspicious but runs is a warning counted in the summary.
TEST(CommandLine, BadInputGetsAMessageAndTheDocumentedStatus) {
    const std::vector<BadCommandLine> cases = {
        {{}, 2, "storyloom: no command given (one of: run, validate"},
        {{"nope"}, 2, "storyloom: unknown command 'nope' (one of: run, validate"},
        {{"run"}, 2, "storyloom run: scene is required"},
        {{"run", "examples/nope.scene.json"},
         2,
         "storyloom run: examples/nope.scene.json: no such scene file"},
        {{"run", "examples"}, 2, "storyloom run: examples: a folder, not a scene file"},
        {{"validate", "examples/nope.scene.json"},
         2,
         "storyloom validate: examples/nope.scene.json: no such scene file"},
        {{"tree", "examples"}, 2, "storyloom tree: examples: a folder, not a scene file"},
        {{"validate", "README.md"}, 2, "README.md: line 1, column 1: syntax error while parsing value"},
        {{"run", "README.md"}, 2, "README.md: line 1, column 1: syntax error while parsing value"},
        {{"run", kFirst, "--frames"}, 2, "storyloom run: --frames: 1 required INT missing"},
        {{"run", kFirst, "--frames", "abc"}, 2, "storyloom run: Could not convert: --frames = abc"},
        {{"run", kFirst, "--nope"}, 2, "storyloom run: The following argument was not expected: --nope"},
        {{"run", kFirst, "--frames", "3", "--seconds", "1"},
         2,
         "storyloom run: give --frames or --seconds, not both"},
        {{"demo", "--frames", "3", "--seconds", "1"},
         2,
         "storyloom demo: give --frames or --seconds, not both"},
        {{"run", kFirst, "--frames", "0"}, 2, "storyloom run: --frames must be at least 1"},
        {{"run", kFirst, "--dt", "0"}, 2, "storyloom run: --dt must be a positive number of seconds"},
        {{"run", kFirst, "--watch-every", "0"}, 2, "storyloom run: --watch-every must be at least 1, not 0"},
        {{"run", kFirst, "--show", "lamp", "--trace", "/tmp/x.jsonl"},
         2,
         "storyloom run: --show filters the readable lines, which --trace replaces; give one of them"},
        {{"demo", "--show", "lamp", "--trace", "-"},
         2,
         "storyloom demo: --show filters the readable lines, which --trace replaces; give one of them"},
        {{"run", kFirst, "--input", "examples/nope.input.json"},
         2,
         "storyloom run: examples/nope.input.json: the input file does not exist"},
        {{"run", kFirst, "--profile", "-1"}, 2, "storyloom run: --profile must be 0 or more, not -1"},
        {{"tree", kFirst, "--frames", "-1"}, 2, "storyloom tree: --frames must be 0 or more, not -1"},
        {{"tree", kFirst, "--platform", "Phone"},
         2,
         "storyloom tree: --platform must be one of Editor, Mobile"},
        {{"diff", "nope-a.jsonl", "nope-b.jsonl"}, 2, "storyloom diff: nope-a.jsonl: no such trace file"},
        {{"run", kFirst, "--frames", "30", "--show", "list.,nothing."},
         0,
         "warning: --show nothing.: no event kind starts with it"},
        {{"run", kFirst, "--frames", "30", "--show", "list.,nothing."}, 0, "events, 1 warnings, 0 errors"},
        {{"run", kFirst, "--frames", "3", "--watch", "Nobody"},
         0,
         "warning: --watch Nobody: no active object has that name or path"},
    };
    for (const BadCommandLine& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        ProgramRun run = RunStoryloom(c.args);
        EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
        EXPECT_TRUE(Printed(run, c.message))
            << line << "\nexpected: " << c.message << "\nstderr: " << run.err << "\nstdout: " << run.out;
    }
}

// Warnings printed while the scene loaded are counted in the run's summary.
TEST(CommandLine, TheSummaryCountsTheLoadWarnings) {
    Testing::TempDir dir;
    const std::string scene = dir.File("typo.scene.json");
    WriteFile(scene, R"({ "objects": [ { "name": "Door", "colour": "red" },
                                       { "name": "Lamp", "components": [ { "type": "Demo.Nope" } ] } ] })");
    ProgramRun run = RunStoryloom({"run", scene, "--frames", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Door: colour: unknown object property (skipped)"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("events, 2 warnings, 0 errors"), std::string::npos) << run.out;
}

// --trace naming a file the run reads or keeps is refused before anything is opened, however the
// path is spelt (another folder route, a symbolic link): the file is left as it was.
TEST(CommandLine, TheTraceMayNotOverwriteAnInputOrTheSaveFile) {
    Testing::TempDir dir;
    namespace fs = std::filesystem;
    const std::string scene = dir.File("porch.scene.json"), input = dir.File("porch.input.json");
    fs::copy_file("examples/porch.scene.json", scene);
    fs::copy_file("examples/porch.input.json", input);
    const std::string save = dir.File("saves.sqlite");
    ProgramRun first = RunStoryloom({"run", scene, "--seconds", "7", "--input", input, "--save-db", save});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::exists(save));
    fs::create_directory(dir.Path() / "sub");
    fs::create_symlink(save, dir.Path() / "link.sqlite");

    struct Clash {
        std::string trace;
        std::string role;
        std::string file;  // the file that must be left whole
    };
    const std::vector<Clash> clashes = {
        {save, "the save file (--save-db)", save},
        {(dir.Path() / "sub" / ".." / "saves.sqlite").string(), "the save file (--save-db)", save},
        {dir.File("link.sqlite"), "the save file (--save-db)", save},
        {scene, "the scene file", scene},
        {input, "the input file (--input)", input},
    };
    for (const Clash& c : clashes) {
        const std::string before = ReadFile(c.file);
        ProgramRun run = RunStoryloom({"run", scene, "--frames", "2", "--input", input, "--save-db", save,
                                       "--load", "1", "--trace", c.trace});
        EXPECT_EQ(run.status, 2) << c.trace;
        EXPECT_NE(run.err.find("storyloom run: --trace '" + c.trace + "' is " + c.role +
                               "; writing --trace there would destroy it (give another file)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(c.file), before) << c.trace;
    }
    // Without --save-db, the default save file is kept the same way.
    ::setenv("STORYLOOM_DATA_DIR", dir.Path().c_str(), 1);
    const std::string before = ReadFile(save);
    ProgramRun byDefault = RunStoryloom({"run", scene, "--frames", "2", "--trace", save});
    ::unsetenv("STORYLOOM_DATA_DIR");
    EXPECT_EQ(byDefault.status, 2);
    EXPECT_NE(byDefault.err.find("--trace '" + save + "' is the default save file;"), std::string::npos)
        << byDefault.err;
    EXPECT_EQ(ReadFile(save), before);
    // The saved game still loads.
    ProgramRun load = RunStoryloom({"run", scene, "--frames", "2", "--save-db", save, "--load", "1"});
    EXPECT_EQ(load.status, 0) << load.err;
}

// A name holding a newline cannot forge a line of the runner's own output: validate's problems,
// the warnings and the readable trace print it escaped.
TEST(CommandLine, ControlCharactersInNamesArePrintedEscaped) {
    Testing::TempDir dir;
    const std::string scene = dir.File("forged.scene.json");
    WriteFile(scene, R"({ "objects": [
        { "name": "Door\nforged.scene.json: 9 objects, no problems\u001b[2J", "colour": 1 },
        { "name": "Talk\nran 1 frames", "components": [
            { "type": "Storyloom.Core.ActionDebugMessage", "id": "say", "fields": { "message": "hi\nframe 1 forged" } },
            { "type": "Storyloom.Core.IActionsList", "id": "list", "fields": { "actions": ["say"] } },
            { "type": "Storyloom.Core.Actions", "id": "run", "fields": { "actionsList": "list" } },
            { "type": "Storyloom.Core.Trigger",
              "fields": { "igniters": { "keys": [-1], "values": ["start"] },
                          "items": [ { "option": "Actions", "actions": "run" } ] } },
            { "type": "Storyloom.Core.IgniterStart", "id": "start", "enabled": false } ] } ] })");
    ProgramRun validate = RunStoryloom({"validate", scene});
    EXPECT_EQ(validate.status, 1);
    EXPECT_NE(validate.out.find("Door\\nforged.scene.json: 9 objects, no problems\\u001b[2J: colour:"),
              std::string::npos)
        << validate.out;
    for (const std::string& line : validate.OutLines())
        EXPECT_FALSE(line.ends_with("objects, no problems")) << line;

    ProgramRun run = RunStoryloom({"run", scene, "--frames", "2"});
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("warning: " + scene + ": Door\\nforged"), std::string::npos) << run.err;
    for (const std::string& line : run.OutLines())
        EXPECT_TRUE(line.starts_with("frame ") || line.starts_with("ran ")) << line;
}

// --help of every command names the same flags as docs/runner.md, and the doc names every command.
TEST(CommandLine, HelpAndTheRunnerDocNameTheSameFlags) {
    auto flags = [](const std::string& text) {
        std::set<std::string> found;
        for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
            size_t end = at + 2;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-'))
                ++end;
            if (end > at + 2 && std::isalpha(static_cast<unsigned char>(text[at + 2])) &&
                (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]))))
                found.insert(text.substr(at, end - at));
        }
        return found;
    };
    ProgramRun top = RunStoryloom({"--help"});
    ASSERT_EQ(top.status, 0);
    std::set<std::string> help = flags(top.out);
    const std::string doc = ReadFile("docs/runner.md");
    // The commands are the lines under "Subcommands:", each a name and its description.
    std::vector<std::string> lines = top.OutLines();
    auto list = std::find(lines.begin(), lines.end(), "Subcommands:");
    ASSERT_NE(list, lines.end()) << top.out;
    int commands = 0;
    for (auto it = list + 1; it != lines.end() && it->starts_with("  "); ++it) {
        const std::string command = it->substr(2, it->find(' ', 2) - 2);
        ++commands;
        EXPECT_NE(doc.find("\n- `" + command + "` "), std::string::npos)
            << command << " is not described in runner.md";
        ProgramRun run = RunStoryloom({command, "--help"});
        ASSERT_EQ(run.status, 0) << command;
        help.merge(flags(run.out));
    }
    EXPECT_GE(commands, 6);
    EXPECT_EQ(help, flags(doc));
}

// Two runs of the example whose door waits 0.5 s and 1 s: the traces agree until frame 32, where
// only the first has the door opening; diff names that frame and shows both sides.
TEST(CommandLine, DiffNamesTheFrameWhereTwoTracesPart) {
    Testing::TempDir dir;
    std::string slow = ReadFile(kFirst);
    const std::string wait = R"("waitTime": 0.5)";
    ASSERT_NE(slow.find(wait), std::string::npos);
    slow.replace(slow.find(wait), wait.size(), R"("waitTime": 1.0)");
    WriteFile(dir.File("slow.scene.json"), slow);
    const std::string a = dir.File("a.jsonl"), b = dir.File("b.jsonl");
    ASSERT_EQ(RunStoryloom({"run", kFirst, "--frames", "60", "--trace", a}).status, 0);
    ASSERT_EQ(RunStoryloom({"run", dir.File("slow.scene.json"), "--frames", "60", "--trace", b}).status, 0);

    ProgramRun same = RunStoryloom({"diff", a, a});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "the traces are equal: 21 lines in 8 frames\n");

    ProgramRun parted = RunStoryloom({"diff", a, b});
    EXPECT_EQ(parted.status, 1);
    EXPECT_EQ(
        parted.OutLines(),
        (std::vector<std::string>{
            "the traces part at frame 32",
            a + ", frame 32 (from line 13):",
            R"x(  {"frame":32,"time":0.53333336,"kind":"action.run","object":"Door (Storyloom.Core.ActionDebugMessage)","index":1})x",
            R"x(  {"frame":32,"time":0.53333336,"kind":"log","object":"Door","level":"info","message":"The door swings open"})x",
            R"x(  {"frame":32,"time":0.53333336,"kind":"action.run","object":"Door (Storyloom.Core.ActionTransformRotate)","index":2})x",
            b + ", frame 32: no events",
        }));

    // A trace cut short parts where the longer one goes on.
    ASSERT_EQ(RunStoryloom({"run", kFirst, "--frames", "20", "--trace", b}).status, 0);
    ProgramRun shorter = RunStoryloom({"diff", a, b});
    EXPECT_EQ(shorter.status, 1);
    EXPECT_NE(shorter.out.find("the traces part at frame 32\n"), std::string::npos) << shorter.out;
    EXPECT_NE(shorter.out.find(b + ", frame 32: no events\n"), std::string::npos) << shorter.out;

    WriteFile(b, "{\"frame\":1}\nnot json\n");
    ProgramRun broken = RunStoryloom({"diff", a, b});
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find(b + ": line 2: not a trace line"), std::string::npos) << broken.err;
}

// --watch follows the visitor walking to the door at 2 m/s from its first frame: every 30 frames
// at 0.02 s a frame it has gone 1.2 m further along z (to float precision).
TEST(CommandLine, WatchTracesAnObjectsPositionEveryNFrames) {
    ProgramRun run = RunStoryloom({"run", kFirst, "--frames", "60", "--dt", "0.02", "--watch", "Visitor",
                                   "--watch-every", "30", "--trace", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> watched;
    for (const std::string& line : run.OutLines())
        if (line.find(R"("kind":"watch")") != std::string::npos) watched.push_back(line);
    EXPECT_EQ(
        watched,
        (std::vector<std::string>{
            R"({"frame":30,"time":0.59999996,"kind":"watch","object":"Visitor","position":[0.0,0.0,1.16],"rotation":[0.0,0.0,0.0]})",
            R"({"frame":60,"time":1.1999999,"kind":"watch","object":"Visitor","position":[0.0,0.0,2.36],"rotation":[0.0,0.0,0.0]})",
        }));
}

// tree shows each object with what differs from a new one, and each component's non-default
// fields, after the load or after some frames.
TEST(CommandLine, TreeShowsObjectsAndNonDefaultFields) {
    ProgramRun loaded = RunStoryloom({"tree", kFirst});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(
        loaded.OutLines(),
        (std::vector<std::string>{
            "scene first",
            "  Door  position=[0,0,5]",
            "    + Storyloom.Core.Trigger #3  igniters={\"keys\":[-1],\"values\":[\"1\"]}  "
            "items=[{\"option\":\"Actions\",\"conditions\":null,\"actions\":\"2\"}]",
            "    + Storyloom.Core.IgniterStart #1  trigger=\"3\"",
            "    + Storyloom.Core.Actions #2  actionsList=\"4\"",
            "    + Storyloom.Core.IActionsList #4  actions=[\"5\",\"6\",\"7\",\"8\"]",
            "    + Storyloom.Core.ActionWait #5  waitTime=0.5",
            "    + Storyloom.Core.ActionDebugMessage #6  message=\"The door swings open\"",
            "    + Storyloom.Core.ActionTransformRotate #7  target={\"target\":\"Invoker\"}  space=\"World\" "
            " rotation=[0,90,0]  easing=\"Linear\"",
            "    + Storyloom.Core.ActionDebugMessage #8  message=\"The door is open\"",
            "  Lamp  position=[2,3,5]",
            "    + Storyloom.Core.Trigger #11  igniters={\"keys\":[-1],\"values\":[\"9\"]}  "
            "items=[{\"option\":\"Actions\",\"conditions\":null,\"actions\":\"10\"}]",
            "    + Storyloom.Core.IgniterStart #9  trigger=\"11\"",
            "    + Storyloom.Core.Actions #10  actionsList=\"12\"",
            "    + Storyloom.Core.IActionsList #12  actions=[\"13\",\"14\",\"15\"]",
            "    + Storyloom.Core.ActionWait #13  waitTime=0.25",
            "    + Storyloom.Core.ActionToggleActive #14  target={\"sceneObject\":\"16\"}",
            "    + Storyloom.Core.ActionRestartActions #15",
            "    Bulb #16  (inactive)",
            "  Visitor",
            "    + Storyloom.Core.Trigger #19  igniters={\"keys\":[-1],\"values\":[\"17\"]}  "
            "items=[{\"option\":\"Actions\",\"conditions\":null,\"actions\":\"18\"}]",
            "    + Storyloom.Core.IgniterStart #17  trigger=\"19\"",
            "    + Storyloom.Core.Actions #18  actionsList=\"20\"",
            "    + Storyloom.Core.IActionsList #20  actions=[\"21\",\"22\"]",
            "    + Storyloom.Core.ActionTransformMove #21  target={\"target\":\"Invoker\"}  "
            "moveTo={\"targetPosition\":[0,0,4]}  rotate=false  duration={\"value\":2}  easing=\"Linear\"",
            "    + Storyloom.Core.ActionDebugMessage #22  message=\"The visitor reaches the door\"",
        }));
    ProgramRun later = RunStoryloom({"tree", kFirst, "--frames", "50", "--dt", "0.02"});
    ASSERT_EQ(later.status, 0) << later.err;
    // One second in: the door has swung for 0.44 s (its half-second wait from frame 1 hands on at
    // frame 28), the bulb is lit, the visitor has walked for 0.98 s (from frame 1).
    EXPECT_NE(later.out.find("  Door  position=[0,0,5]  rotation=[0,39.600006,0]\n"), std::string::npos)
        << later.out;
    EXPECT_NE(later.out.find("    Bulb #16\n"), std::string::npos) << later.out;
    EXPECT_NE(later.out.find("  Visitor  position=[0,0,1.96]\n"), std::string::npos) << later.out;
    // Of a record field, only the members that differ from the record's defaults.
    ProgramRun porch = RunStoryloom({"tree", "examples/porch.scene.json"});
    EXPECT_NE(porch.out.find("\n    + Storyloom.Variables.MBVariable #1  "
                             "variable={\"name\":\"visits\",\"type\":\"Number\"}\n"),
              std::string::npos)
        << porch.out;
}
