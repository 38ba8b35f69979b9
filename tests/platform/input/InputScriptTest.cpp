/*
 * Steps a test world frame by frame and checks what Input reports while a scripted or a
 * hand-driven source feeds it. A script is JSON text that ScriptedInputSource parses into entries;
 * the source is moved into the world's Input, and each Step makes the entries due in that frame
 * visible, so state is read after the Step. Some tests read the applied entries back from the
 * world's trace instead. The script error and file tests need no world: they check the exact
 * wording of what Parse and Load refuse.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/input/ScriptedInputSource.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

using Engine::Input;
using Engine::KeyCode;
using Engine::ScriptedInputSource;
using Engine::TouchPhase;

namespace {

class InputScript : public Testing::TestWorld {
protected:
    // Parses the script under the name test.json, which is only a label for error messages, and
    // moves the source into the world's Input. Call it before stepping, since frame numbers in
    // these scripts count from the world's first Step.
    Input& Use(const char* text) {
        auto r = ScriptedInputSource::Parse(text, "test.json");
        EXPECT_TRUE(r) << r.Error();
        Input& in = Input::Of(*world);
        in.SetSource(std::move(*r));
        return in;
    }
};

// What a game sees on each frame of a short script: a key tapped, the left button clicked while
// the pointer moves, a wheel notch and a finger that touches, drags and lifts.
TEST_F(InputScript, KeyMouseAndTouchStateFollowTheFileFrameByFrame) {
    // The entries are not in frame order, and the key is pressed as "E" but released as "e", so
    // names match whatever their case. The button pressed as "Mouse0" is released by its numeric
    // code, 323. The last entry gives a time: 0.1 s at 0.02 s a step falls on frame 5.
    Input& in = Use(R"({"events": [
        {"frame": 2, "down": "E"},
        {"frame": 4, "up": "e"},
        {"frame": 2, "mouse": [100, 50]},
        {"frame": 3, "down": "Mouse0"},
        {"frame": 3, "mouse": [110, 40]},
        {"frame": 3, "scroll": 1},
        {"frame": 5, "up": 323},
        {"frame": 2, "touch": {"finger": 3, "phase": "Began", "position": [10, 10]}},
        {"frame": 3, "touch": {"finger": 3, "phase": "Moved", "position": [16, 12]}},
        {"time": 0.1, "touch": {"finger": 3, "phase": "Ended"}}
    ]})");
    // One row holds all that is read back after one Step. Down and up are true just for the frame
    // of the change, while held lasts from the press until the frame of the release, where it is
    // already false.
    struct Expect {
        bool eHeld, eDown, eUp;
        bool leftHeld, leftDown, leftUp;
        float mouseX, mouseDeltaX, scroll;
        int touches;
        TouchPhase phase;
        float touchDeltaX;
    };
    // Deltas are taken against the frame before: the mouse goes from 0 to 100 and then 110, giving
    // 100 and 10, and the finger goes from 10 to 16, giving 6. In frame 4 the finger has no entry,
    // so it reads Stationary. Rows without touches still need a phase to fill the field, but it is
    // not compared.
    const Expect frames[] = {
        /*1*/ {false, false, false, false, false, false, 0, 0, 0, 0, TouchPhase::Began, 0},
        /*2*/ {true, true, false, false, false, false, 100, 100, 0, 1, TouchPhase::Began, 0},
        /*3*/ {true, false, false, true, true, false, 110, 10, 1, 1, TouchPhase::Moved, 6},
        /*4*/ {false, false, true, true, false, false, 110, 0, 0, 1, TouchPhase::Stationary, 0},
        /*5*/ {false, false, false, false, false, true, 110, 0, 0, 1, TouchPhase::Ended, 0},
        /*6*/ {false, false, false, false, false, false, 110, 0, 0, 0, TouchPhase::Began, 0},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i + 1);
        world->Step(0.02f);
        const Expect& x = frames[i];
        EXPECT_EQ(in.GetKey(KeyCode::E), x.eHeld);
        EXPECT_EQ(in.GetKeyDown(KeyCode::E), x.eDown);
        EXPECT_EQ(in.GetKeyUp(KeyCode::E), x.eUp);
        EXPECT_EQ(in.GetMouseButton(0), x.leftHeld);
        EXPECT_EQ(in.GetMouseButtonDown(0), x.leftDown);
        EXPECT_EQ(in.GetMouseButtonUp(0), x.leftUp);
        EXPECT_FLOAT_EQ(in.mousePosition().x, x.mouseX);
        EXPECT_FLOAT_EQ(in.mouseDelta().x, x.mouseDeltaX);
        // The axis is the pointer's movement scaled by 0.1, so the 100 pixels of frame 2 read as
        // 10.
        EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), x.mouseDeltaX * 0.1f);
        EXPECT_FLOAT_EQ(in.mouseScrollDelta().y, x.scroll);
        // An ASSERT, because GetTouch(0) below needs a touch to be there.
        ASSERT_EQ(in.touchCount(), x.touches);
        if (x.touches) {
            EXPECT_EQ(in.GetTouch(0).fingerId, 3);
            EXPECT_EQ(in.GetTouch(0).phase, x.phase);
            EXPECT_FLOAT_EQ(in.GetTouch(0).deltaPosition.x, x.touchDeltaX);
        }
    }
}

// Key axes move towards the keys held at `sensitivity` per second and fall back at `gravity`;
// pressing the other way snaps through zero. Frames of 0.1 s, default settings (3 and 3).
TEST_F(InputScript, HorizontalAxisRisesFallsAndSnaps) {
    // A bare array works as well as an object with an "events" field.
    Input& in = Use(R"([
        {"frame": 1, "down": "D"}, {"frame": 5, "up": "D"},
        {"frame": 8, "down": "RightArrow"}, {"frame": 10, "up": "RightArrow"}, {"frame": 10, "down": "A"}
    ])");
    struct Expect {
        float value, raw;
    };
    // Each frame moves the axis by 3 * 0.1 = 0.3. Frame 4 would reach 1.2 and is clamped to 1; the
    // release in frame 5 starts the fall, down to 0.1 in frame 7. RightArrow drives the same axis
    // from there: 0.4, then 0.7. In frame 10 A takes over, so the value drops to zero first and
    // then moves to -0.3 rather than 0.4. The raw value jumps straight to -1, 0 or 1.
    const Expect frames[] = {{0.3f, 1}, {0.6f, 1}, {0.9f, 1}, {1.0f, 1},   {0.7f, 0},  {0.4f, 0},
                             {0.1f, 0}, {0.4f, 1}, {0.7f, 1}, {-0.3f, -1}, {-0.6f, -1}};
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i + 1);
        world->Step(0.1f);
        // The smoothed value adds up float steps and needs a tolerance; the raw one is exact.
        EXPECT_NEAR(in.GetAxis("Horizontal"), frames[i].value, 1e-5);
        EXPECT_EQ(in.GetAxisRaw("Horizontal"), frames[i].raw);
        EXPECT_EQ(in.GetAxisRaw("Vertical"), 0.0f);
    }
}

TEST_F(InputScript, EntriesAtTheSameFrameKeepFileOrderAndTimesMapToFrames) {
    // Unsorted on purpose; the up written after the down of the same frame stays after it.
    Input& in = Use(R"([
        {"time": 0.06, "down": "Space"},
        {"frame": 2, "down": "Return"},
        {"frame": 1, "down": "Q"}, {"frame": 1, "up": "Q"}
    ])");
    world->Step(0.02f);
    // A press and release within one frame show both edges, yet the key is not held afterwards.
    // Were the two entries swapped, Q would end the frame held.
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Q));
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Q));
    EXPECT_FALSE(in.GetKey(KeyCode::Q));
    world->Step(0.02f);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Return));
    // Only 0.04 s have passed, so the entry at 0.06 s is not due yet.
    EXPECT_FALSE(in.GetKey(KeyCode::Space));
    world->Step(0.02f);  // real time 0.06
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Space));
}

TEST_F(InputScript, AppliedEventsAppearInTheTrace) {
    std::vector<std::string> lines;
    // Flattens each trace event to one line, "frame kind key=value ...", so that the whole trace
    // can be compared at once. The sink is set before the first frame runs, or early events would
    // be missed.
    world->GetTrace().SetSink([&](const Engine::TraceEvent& e) {
        std::string s = std::to_string(e.frame) + " " + e.kind;
        for (auto& [k, v] : e.fields) s += " " + k + "=" + v.ToString();
        lines.push_back(s);
    });
    // The key code 101 is traced by its name, E, just like a key given by name.
    Use(R"([{"frame": 1, "down": 101}, {"frame": 2, "up": "E"},
            {"frame": 2, "touch": {"finger": 0, "phase": "Began", "position": [4, 5]}},
            {"frame": 3, "cursor_lock": "Locked"}])");
    RunFrames(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 input.key_down key=E", "2 input.key_up key=E",
                                               "2 input.touch finger=0 phase=Began x=4 y=5",
                                               "3 input.cursor_lock mode=Locked"}));
}

// Keys type nothing; `text` entries do: the frame's input string holds what its entries typed, in
// file order, for that frame only, and each entry is traced.
TEST_F(InputScript, TextEntriesTypeTheFramesInputString) {
    std::vector<std::string> lines;
    world->GetTrace().SetSink([&](const Engine::TraceEvent& e) {
        // The A key in this script is traced too, so other kinds of event are left out.
        if (e.kind == "input.text")
            lines.push_back(std::to_string(e.frame) + " " + e.fields.front().second.ToString());
    });
    Input& in = Use(R"([{"frame": 2, "text": "h\u00e9"}, {"frame": 1, "down": "A"},
                        {"frame": 2, "text": "llo\b"}])");
    RunFrames(1);
    EXPECT_EQ(in.inputString(), "");
    RunFrames(1);
    EXPECT_EQ(in.inputString(), "h\xc3\xa9llo\b");
    RunFrames(1);
    EXPECT_EQ(in.inputString(), "");
    EXPECT_EQ(lines, (std::vector<std::string>{"2 h\xc3\xa9", "2 llo\b"}));
}

TEST(InputScriptErrors, BadFilesNameTheEntryAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[\n {\"frame\": 1, \"down\": \"E\"},\n {\"frame\": 2, \"down\": \"Foo\"}\n]",
         "f.json: entry 1 (line 3): unknown key name 'Foo' in 'down'"},
        {"{\"events\": [\n\n  {\"frame\": 1, \"time\": 0.5, \"up\": \"E\"}]}",
         "f.json: entry 0 (line 3): give either 'frame' or 'time', not both"},
        {"[{\"down\": \"E\"}]", "f.json: entry 0 (line 1): give 'frame' or 'time'"},
        {"[{\"frame\": -1, \"down\": \"E\"}]",
         "f.json: entry 0 (line 1): 'frame' must not be negative (got -1)"},
        {"[{\"frame\": 1.5, \"down\": \"E\"}]",
         "f.json: entry 0 (line 1): 'frame' must be a whole number (got 1.5)"},
        {"[{\"frame\": 1e30, \"down\": \"E\"}]",
         "f.json: entry 0 (line 1): 'frame' must be a whole number up to 4611686018427387904 (got 1e+30)"},
        {"[{\"frame\": \"1\", \"down\": \"E\"}]",
         "f.json: entry 0 (line 1): 'frame' must be a whole number, not a string"},
        {"[{\"time\": 1e300, \"down\": \"E\"}]",
         "f.json: entry 0 (line 1): 'time' must be at most 10000000 seconds (got 1e+300)"},
        {"[{\"time\": 1e400, \"down\": \"E\"}]",
         "f.json: line 1, column 11: the number 1e400 is too large (beyond the range of a double)"},
        {"{\"events\": [{\"frame\": 1, \"down\": \"E\"},\n [[[{\"a\": [1, {\"b\": \"]\"}]}]]]]}",
         "f.json: entry 1 (line 2): an entry must be an object, not an array"},
        {"[{\"time\": \"soon\", \"down\": \"E\"}]",
         "f.json: entry 0 (line 1): 'time' must be a number of seconds, not a string"},
        {"[{\"frame\": 1, \"touch\": {\"finger\": 0, \"phase\": \"Wiggle\", \"position\": [1, 2]}}]",
         "f.json: entry 0 (line 1): unknown phase 'Wiggle' (expected Began, Moved, Stationary, Ended or "
         "Canceled)"},
        {"[{\"frame\": 1, \"touch\": {\"finger\": 0, \"phase\": \"Began\"}}]",
         "f.json: entry 0 (line 1): a 'Began' touch needs 'position'"},
        {"[{\"frame\": 1, \"mouse\": [1]}]",
         "f.json: entry 0 (line 1): 'mouse' must be an array of two numbers [x, y]"},
        {"[{\"frame\": 1, \"text\": 5}]",
         "f.json: entry 0 (line 1): 'text' must be a string of typed characters, not a number"},
        {"[{\"frame\": 1, \"down\": true}]",
         "f.json: entry 0 (line 1): 'down' must be a key name or key code, not a boolean"},
        {"[{\"frame\": 1, \"dwon\": \"E\"}]", "f.json: entry 0 (line 1): unknown field 'dwon'"},
        {"[{\"frame\": 1, \"down\": \"E\", \"up\": \"E\"}]",
         "f.json: entry 0 (line 1): an entry has one action; found both 'down' and 'up'"},
        {"[{\"frame\": 1}]", "f.json: entry 0 (line 1): no action"},
        {"[{\"frame\": 1, \"down\": 999}]", "f.json: entry 0 (line 1): unknown key code 999 in 'down'"},
        {"[3]", "f.json: entry 0 (line 1): an entry must be an object, not a number"},
        {"{\"evnts\": []}", "f.json: unknown top-level field 'evnts'"},
        {"[{\"frame\": 1,, }]", "f.json: parse error at line 1, column 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = ScriptedInputSource::Parse(c.text, "f.json");
        ASSERT_FALSE(r);
        // Matches the expected text as a prefix only, so a message may go on after it.
        EXPECT_EQ(r.Error().rfind(c.error, 0), 0u) << r.Error();
    }
}

TEST(InputScriptFiles, LoadReadsARegularFileAndRefusesWhatCannotBeRead) {
    Testing::TempDir dir;
    std::string path = (dir.Path() / "walk.json").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(path) << R"({"comment": "walk", "events": [{"frame": 1, "down": "W"}]})";
    auto ok = ScriptedInputSource::Load(path);
    ASSERT_TRUE(ok) << ok.Error();
    // The top-level "comment" is accepted and does not count as an entry.
    EXPECT_EQ((*ok)->EntryCount(), 1u);

    // A FIFO with no writer would block for ever and a device never ends: neither is opened.
    std::string fifo = (dir.Path() / "fifo.json").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string none = (dir.Path() / "none.json").string();
    // Each path is paired with its whole message, compared exactly this time. none.json is never
    // created.
    const std::pair<std::string, std::string> refused[] = {
        {none, none + ": the input file does not exist"},
        {dir.Path().string(), dir.Path().string() + ": the input file is a folder, not a file"},
        {fifo, fifo + ": the input file is not a regular file"},
        {"/dev/zero", "/dev/zero: the input file is not a regular file"},
    };
    for (const auto& [file, expected] : refused) {
        auto r = ScriptedInputSource::Load(file);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Error(), expected);
    }
}

class ManualInput : public Testing::TestWorld {};

// A finger that touches and lifts before the next frame is still seen beginning, then ending.
TEST_F(ManualInput, TouchThatBeginsAndEndsInOneFrameShowsBothPhases) {
    Input& in = Input::Of(*world);
    // The source now belongs to Input; the returned pointer lets the test go on driving it.
    auto* src = in.SetSource(std::make_unique<Engine::ManualInputSource>());
    src->TouchBegin(1, {5, 5});
    src->TouchEnd(1);
    // Both calls came before this Step, but the lift is held back a frame: the steps show Began,
    // then Ended, then no touch.
    world->Step(0.02f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    world->Step(0.02f);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    world->Step(0.02f);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(ManualInput, UnknownAxisWarnsOnceAndReadsZero) {
    Input& in = Input::Of(*world);
    EXPECT_EQ(in.GetAxis("Strafe"), 0.0f);
    EXPECT_EQ(in.GetAxisRaw("Strafe"), 0.0f);
    // Two reads of the same unknown name, one through each getter, leave a single warning, worded
    // for the getter that came first.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Input.GetAxis: there is no axis named 'Strafe'"});
}

}  // namespace
