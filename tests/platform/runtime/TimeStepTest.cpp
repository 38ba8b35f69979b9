/*
 * Checks how frame times become game time, fixed steps and clock readings, including time scale,
 * the limit on long frames and refused values. The table test builds a new world for each row, so
 * no remainder in the accumulator carries over to the next; the other tests step the fixture's
 * world.
 */
#include <gtest/gtest.h>

#include "support/world/TestWorld.h"

namespace {

struct FixedCounter : Engine::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

class TimeStep : public Testing::TestWorld {};

}  // namespace

// Fixed steps come from an accumulator of scaled game time, one step per 0.02 s of it.
TEST_F(TimeStep, FixedStepsPerFrameForTimeScalesAndFrameTimes) {
    struct Case {
        float timeScale, frameTime;
        int frames, expectedSteps;
    };
    // Steps are scale x frame time x frames / 0.02: 0.5 x 0.05 x 4 is 0.1 s, so 5 steps. In the
    // last row a third of a second holds 16 whole steps.
    const Case cases[] = {
        {1.0f, 0.02f, 10, 10}, {1.0f, 0.01f, 10, 5},  {1.0f, 0.05f, 10, 25}, {0.5f, 0.02f, 10, 5},
        {0.5f, 0.05f, 4, 5},   {2.0f, 0.02f, 10, 20}, {2.0f, 0.01f, 10, 10}, {0.0f, 0.02f, 10, 0},
        {0.0f, 0.5f, 3, 0},
        // One long frame advances game time by at most a third of a second.
        {1.0f, 1.0f, 1, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", frame " << c.frameTime);
        Engine::World w;
        auto* counter = w.CreateObject("C")->AddComponent<FixedCounter>();
        w.GetTime().SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) w.Step(c.frameTime);
        EXPECT_EQ(counter->steps, c.expectedSteps);
        EXPECT_EQ(w.GetTime().FixedStepCount(), static_cast<uint64_t>(c.expectedSteps));
        // Unscaled time ignores both the scale and the limit on long frames: the 1 s frame counts
        // in full.
        EXPECT_NEAR(w.GetTime().UnscaledTime(), c.frameTime * c.frames, 1e-5);
    }
}

TEST_F(TimeStep, ClocksAndTheirViewInsideFixedSteps) {
    struct Probe : Engine::Component {
        float seenDelta = -1, seenTime = -1;
        void FixedUpdate() override {
            seenDelta = GetWorld().GetTime().DeltaTime();
            seenTime = GetWorld().GetTime().GameTime();
        }
    };
    auto* probe = Make("P")->AddComponent<Probe>();
    world->GetTime().SetTimeScale(0.5f);
    // Each frame adds 0.05 s of game time, 0.2 s in all. Inside a fixed step DeltaTime reads the
    // step length, 0.02; afterwards it reads the frame's 0.05 again.
    RunFrames(4, 0.1f);
    const Engine::Time& t = world->GetTime();
    EXPECT_FLOAT_EQ(t.GameTime(), 0.2f);
    EXPECT_FLOAT_EQ(t.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(t.UnscaledTime(), 0.4f);
    EXPECT_FLOAT_EQ(t.RealTime(), 0.4f);
    EXPECT_EQ(t.FrameCount(), 4u);
    EXPECT_FLOAT_EQ(probe->seenDelta, 0.02f);
    EXPECT_FLOAT_EQ(probe->seenTime, 0.2f);
    EXPECT_FALSE(t.InFixedStep());
}

TEST_F(TimeStep, BadTimeValuesAreRefused) {
    Engine::Time& t = world->GetTime();
    t.SetTimeScale(-3.0f);
    EXPECT_EQ(t.TimeScale(), 0.0f);
    t.SetTimeScale(std::nanf(""));
    EXPECT_EQ(t.TimeScale(), 0.0f);
    t.SetFixedDeltaTime(0.0f);
    EXPECT_EQ(t.FixedDeltaTime(), 0.02f);
    // Restored to 1 so that the zero game time below comes from the refused frame times and not
    // from a zero scale. Refused frames are still counted.
    t.SetTimeScale(1.0f);
    world->Step(-1.0f);
    world->Step(std::nanf(""));
    EXPECT_EQ(t.GameTime(), 0.0f);
    EXPECT_EQ(t.FrameCount(), 2u);
}
