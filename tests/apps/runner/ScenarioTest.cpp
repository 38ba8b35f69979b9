#include <gtest/gtest.h>

#include "SceneTrace.h"

namespace {

std::string Scenario(const char* file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/" + file;
}

// A scenario scene's trace, run at 0.02 s a frame with the input file `input` (if given).
std::vector<std::string> RunTrace(const std::string& scene, int frames, const std::string& input = "") {
    return Testing::SceneTraceLines(scene, frames, input);
}

}  // namespace

// An action list from a scene file: an instant action, a routine action whose last step value 1
// skips the next action, then the last one; the list starts on the first frame.
TEST(Scenario, ActionListFromASceneFileRunsInOrder) {
    std::vector<std::string> lines = RunTrace(Scenario("actions-list.scene.json"), 6);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Sequence (Storyloom.Core.Actions)","invoker":"Starter"})x",
        R"x({"frame":1,"time":0.02,"kind":"action.run","object":"Sequence (Storyloom.Core.ActionDebugMessage)","index":0})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Sequence","level":"info","message":"hello"})x",
        R"x({"frame":1,"time":0.02,"kind":"action.run","object":"Sequence (Test.WaitFrames)","index":1})x",
        R"x({"frame":4,"time":0.08,"kind":"action.run","object":"Sequence (Storyloom.Core.ActionDebugMessage)","index":3})x",
        R"x({"frame":4,"time":0.08,"kind":"log","object":"Sequence","level":"info","message":"bye"})x",
        R"x({"frame":4,"time":0.08,"kind":"list.finished","object":"Sequence (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines, RunTrace(Scenario("actions-list.scene.json"), 6));  // deterministic
}

namespace {

// "frame:message" of every log line, in order.
std::vector<std::string> Says(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        auto k = l.find("\"kind\":\"log\"");
        if (k == std::string::npos) continue;
        auto f = l.find("\"frame\":") + 8;
        auto t = l.find("\"message\":\"") + 11;
        out.push_back(l.substr(f, l.find(',', f) - f) + ":" + l.substr(t, l.find('"', t) - t));
    }
    return out;
}

}  // namespace

// The player walks at 2 m/s through a volume from z 3 to 5 (its capsule is 0.4 wide): enter,
// a key press inside (one before the volume is ignored), exit.
TEST(Scenario, PlayerWalksThroughAVolumeWithScriptedInput) {
    std::vector<std::string> says =
        Says(RunTrace(Scenario("volume.scene.json"), 240, Scenario("volume.input.json")));
    ASSERT_EQ(says.size(), 3u);
    EXPECT_NE(says[0].find("entered"), std::string::npos);
    EXPECT_NE(says[1].find("pressed E inside"), std::string::npos);
    EXPECT_NE(says[2].find("left"), std::string::npos);
    // The player's front reaches z = 3 after about 2.6 m of walking (1.3 s, frame 65) and its
    // back leaves z = 5 after about 5.4 m (2.7 s, frame 135).
    int enterFrame = std::stoi(says[0]), exitFrame = std::stoi(says[2]);
    EXPECT_NEAR(enterFrame, 65, 3);
    EXPECT_NEAR(exitFrame, 135, 3);
}

// Igniters from a scene file driven by an input file: a trigger without igniter runs on its first
// frame; a key hold of exactly its hold time does nothing and a longer one fires on release; the
// distance rule keeps a far trigger quiet; a key rings a bell whose named event another trigger
// hears, with the invoker handed on (its list logs the invoker's name).
TEST(Scenario, IgnitersFromASceneFileWithScriptedInput) {
    std::vector<std::string> lines =
        RunTrace(Scenario("igniters.scene.json"), 120, Scenario("igniters.input.json"));
    // Held from frame 10 to 35 is 0.5 s exactly (no); from 50 to 80 is 0.6 s (yes, at release).
    EXPECT_EQ(Says(lines), (std::vector<std::string>{"1:no igniter: first frame", "80:space held long enough",
                                                     "100:heard the bell", "100:Bell"}));
}
