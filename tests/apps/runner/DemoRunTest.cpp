#include <gtest/gtest.h>

#include <sstream>

#include "Demo.h"
#include "Runner.h"
#include "SceneRun.h"
#include "platform/math/Rotation.h"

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
// demo builds in code: the lamp's list switches its bulb every 0.3 s (a quarter-second wait, the
// switch, the restart), the door's list waits half a second and swings it open in a second, the
// visitor's list walks it to a metre before the door in two.
TEST(DemoRun, ExampleSceneTraceIsDeterministicAndShowsTheStory) {
    std::string first = TraceOfExample(150);
    EXPECT_EQ(first, TraceOfExample(150));
    Engine::World built;
    Runner::BuildDemo(built);
    EXPECT_EQ(first, TraceOf(built, 150, 1.0f / 60.0f));
    std::istringstream lines(first);
    std::vector<std::string> story;
    for (std::string l; std::getline(lines, l);) {
        const size_t frame = l.find("\"frame\":") + 8, message = l.find("\"message\":\"");
        const std::string at = l.substr(frame, l.find(',', frame) - frame) + " ";
        if (message != std::string::npos) {
            story.push_back(at + l.substr(message + 11, l.rfind('"') - message - 11));
        } else if (l.find("ActionToggleActive") != std::string::npos) {
            story.push_back(at + "bulb switched");
        }
    }
    EXPECT_EQ(story,
              (std::vector<std::string>{
                  "18 bulb switched", "32 The door swings open", "36 bulb switched", "53 bulb switched",
                  "71 bulb switched", "89 bulb switched", "93 The door is open", "107 bulb switched",
                  "122 The visitor reaches the door", "125 bulb switched", "143 bulb switched"}));
    for (const Engine::SceneObject* o : built.AllObjects()) {
        if (o->name == "Door") {
            EXPECT_NEAR(Engine::EulerAngles(o->GetTransform().Rotation()).y, 90.0f, 1e-3f);
        }
        if (o->name == "Visitor") {
            EXPECT_EQ(o->GetTransform().Position(), glm::vec3(0, 0, 4));
        }
        if (o->name == "Bulb") {
            EXPECT_FALSE(o->ActiveSelf());  // switched eight times
        }
    }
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
