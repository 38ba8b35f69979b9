// Stopping routines by owner, as teardown and deactivation do: only the owner's routines stop,
// and a scene with many routines and many components that own none tears down in time
// proportional to its size (each teardown used to walk every routine).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "support/world/TestWorld.h"

namespace {

using Engine::Routine;

struct Host : Engine::Component {};

Routine Forever(int& resumes) {
    for (;;) {
        ++resumes;
        co_yield nullptr;
    }
}

class RoutineOwners : public Testing::TestWorld {};

TEST_F(RoutineOwners, OnlyTheOwnersRoutinesStopAndAnOwnerCanStartAgain) {
    int a = 0, b = 0, free = 0;
    auto* hostA = Make("A")->AddComponent<Host>();
    auto* hostB = Make("B")->AddComponent<Host>();
    hostA->StartRoutine(Forever(a));
    hostA->StartRoutine(Forever(a));
    hostB->StartRoutine(Forever(b));
    world->Routines().Start(Forever(free));
    RunFrames(1);
    hostA->GetSceneObject()->SetActive(false);  // A's two routines stop
    RunFrames(2);
    EXPECT_EQ(a, 4);  // two starts and one frame each
    EXPECT_EQ(b, 4);
    EXPECT_EQ(free, 4);
    hostA->GetSceneObject()->SetActive(true);
    hostA->StartRoutine(Forever(a));  // an owner whose routines were stopped starts again
    RunFrames(1);
    EXPECT_EQ(a, 6);
    world->Destroy(hostB->GetSceneObject());
    hostA->StopAllRoutines();
    RunFrames(1);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 5);  // its object is going: its routine is not resumed again
    EXPECT_EQ(free, 6);
    EXPECT_EQ(world->Routines().RunningCount(), 1u);
}

// Seconds to destroy `count` objects (one component each, owning nothing) while `count` routines
// of another owner run: the best of three, as a loaded machine only ever adds time.
double SecondsToDestroy(Engine::World& world, int count) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        int resumes = 0;
        auto* keeper = world.CreateObject("Keeper")->AddComponent<Host>();
        for (int i = 0; i < count; ++i) keeper->StartRoutine(Forever(resumes));
        std::vector<Engine::SceneObject*> objects;
        for (int i = 0; i < count; ++i) {
            objects.push_back(world.CreateObject("Thing"));
            objects.back()->AddComponent<Host>();
        }
        const auto start = std::chrono::steady_clock::now();
        for (auto* o : objects) world.Destroy(o);
        world.Step(0.02f);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        world.DestroyImmediate(keeper->GetSceneObject());
        world.Step(0.02f);
    }
    return best;
}

TEST_F(RoutineOwners, TearingDownComponentsThatOwnNoRoutineIsLinear) {
    // 4x the objects and routines: linear takes about 4x; a walk per teardown would take 16x. A
    // busy machine can slow one size alone: measured again (best times kept) before failing.
    double small = 1e9, large = 1e9;
    for (int round = 0; round < 3 && !(large < 9.0 * small + 0.005); ++round) {
        small = std::min(small, SecondsToDestroy(*world, 5'000));
        large = std::min(large, SecondsToDestroy(*world, 20'000));
    }
    EXPECT_LT(large, 9.0 * small + 0.005) << "small " << small << " s, large " << large << " s";
    EXPECT_EQ(world->Routines().RunningCount(), 0u);
}

}  // namespace
