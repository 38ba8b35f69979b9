#include <gtest/gtest.h>

#include <sstream>

#include "Demo.h"
#include "Runner.h"
#include "SceneRun.h"

namespace {

std::string TraceOf(Engine::World& world, int frames, float dt) {
    Runner::RunOptions options;
    options.frames = frames;
    options.dt = dt;
    std::ostringstream trace, out;
    Runner::Run(world, options, &trace, out);
    return trace.str();
}

std::string TraceOfExample(int frames) {
    Runner::LoadedScene loaded =
        Runner::LoadSceneFile(std::string(STORYLOOM_SOURCE_DIR) + "/examples/first.scene.json", "", 0, false);
    EXPECT_TRUE(loaded.Ok());
    return TraceOf(*loaded.world, frames, 1.0f / 60.0f);
}

}  // namespace

// The example scene tells its story, the same way every time, and the same as the world the
// demo builds in code.
TEST(DemoRun, ExampleSceneTraceIsDeterministicAndShowsTheStory) {
    std::string first = TraceOfExample(150);
    EXPECT_EQ(first, TraceOfExample(150));
    Engine::World built;
    Runner::BuildDemo(built);
    EXPECT_EQ(first, TraceOf(built, 150, 1.0f / 60.0f));
    std::istringstream lines(first);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[1], R"x({"frame":31,"time":0.5166667,"kind":"door.opening","object":"Door (Demo.Door)"})x");
    EXPECT_EQ(
        all[5],
        R"x({"frame":91,"time":1.5166668,"kind":"door.opened","object":"Door (Demo.Door)","yaw":89.99998})x");
    EXPECT_NE(all.back().find("\"kind\":\"visitor.arrived\""), std::string::npos);
}

TEST(DemoRun, FrameCountFromOptions) {
    struct Case {
        int frames;
        std::optional<float> seconds;
        float dt;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {10, std::nullopt, 0.02f, 10}, {0, 1.0f, 0.02f, 50},        {0, 0.05f, 0.02f, 3},
        {0, std::nullopt, 0.02f, {}},  {5, std::nullopt, 0.0f, {}}, {5, -1.0f, 0.02f, {}},
    };
    for (const auto& c : cases) {
        Runner::RunOptions o;
        o.frames = c.frames;
        o.seconds = c.seconds;
        o.dt = c.dt;
        std::string error;
        EXPECT_EQ(Runner::FrameCount(o, error), c.expected);
        EXPECT_EQ(error.empty(), c.expected.has_value());
    }
}
