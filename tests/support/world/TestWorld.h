#pragma once
// A fresh World for each test, with frame helpers and the log captured (quiet).
//   class MyTest : public Testing::TestWorld {};
//   TEST_F(MyTest, Something) { auto* o = world->CreateObject("A"); RunFrames(3); ... }

#include <gtest/gtest.h>

#include <memory>

#include "platform/world/World.h"
#include "support/LogCapture.h"

namespace Testing {

class TestWorld : public ::testing::Test {
protected:
    TestWorld()
        : world(std::make_unique<Engine::World>()), logCapture(std::make_unique<LogCapture>(world->GetLogger())),
          log(*logCapture) {}
    // The world goes before the members of derived fixtures, whose components may still write
    // into them from OnDisable and OnDestroy.
    void TearDown() override {
        logCapture.reset();
        world.reset();
    }

    /// Runs `n` frames of `dt` seconds each.
    void RunFrames(int n, float frameTime = -1.0f) {
        float step = frameTime >= 0.0f ? frameTime : dt;
        for (int i = 0; i < n; ++i) world->Step(step);
    }
    /// Runs frames of `dt` until `seconds` of real time have passed (at least one frame).
    void RunSeconds(float seconds) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        RunFrames(frames < 1 ? 1 : frames);
    }
    Engine::SceneObject* Make(const std::string& name, Engine::Transform* parent = nullptr) {
        return world->CreateObject(name, parent);
    }

    float dt = 0.02f;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<LogCapture> logCapture;
    LogCapture& log;  ///< valid until TearDown
};

}  // namespace Testing
