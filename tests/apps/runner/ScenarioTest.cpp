#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "SceneRun.h"

namespace {

std::string Scenario(const char* file) { return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/" + file; }

std::vector<std::string> RunTrace(const std::string& scene, int frames) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    EXPECT_TRUE(loaded.result.Ok()) << (loaded.result.problems.empty() ? "" : loaded.result.problems[0]);
    Runner::RunOptions options;
    options.frames = frames;
    options.dt = 0.02f;
    std::ostringstream trace, out;
    Runner::Run(*loaded.world, options, &trace, out);
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

}  // namespace

// An action list from a scene file: an instant action, a routine action whose last step value 1
// skips the next action, then the last one; the list starts on the first frame.
TEST(Scenario, ActionListFromASceneFileRunsInOrder) {
    std::vector<std::string> lines = RunTrace(Scenario("actions-list.scene.json"), 6);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Sequence (Storyloom.Core.Actions)","invoker":"Starter"})x",
        R"x({"frame":1,"time":0.02,"kind":"action.run","object":"Sequence (Test.Say)","index":0})x",
        R"x({"frame":1,"time":0.02,"kind":"test.say","object":"Sequence (Test.Say)","text":"hello","invoker":"Starter"})x",
        R"x({"frame":1,"time":0.02,"kind":"action.run","object":"Sequence (Test.WaitFrames)","index":1})x",
        R"x({"frame":4,"time":0.08,"kind":"action.run","object":"Sequence (Test.Say)","index":3})x",
        R"x({"frame":4,"time":0.08,"kind":"test.say","object":"Sequence (Test.Say)","text":"bye","invoker":"Starter"})x",
        R"x({"frame":4,"time":0.08,"kind":"list.finished","object":"Sequence (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines, RunTrace(Scenario("actions-list.scene.json"), 6));  // deterministic
}
