#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/world/TestWorld.h"

using Engine::Routine;
using Engine::RoutineHandle;
using Engine::Step;
namespace Wait = Engine::Wait;

namespace {

class Routines : public Testing::TestWorld {
protected:
    Engine::RoutineScheduler& sched() { return world->Routines(); }
    std::vector<std::string> trace;
    void Mark(const std::string& s) { trace.push_back(std::to_string(world->GetTime().FrameCount()) + ":" + s); }
};

struct Host : Engine::Component {};

Routine Counter(int& n) {
    for (;;) {
        ++n;
        co_yield nullptr;
    }
}

}  // namespace

TEST_F(Routines, StartingRunsToTheFirstSuspensionThenOncePerFrame) {
    int n = 0;
    RoutineHandle h = sched().Start(Counter(n));
    EXPECT_EQ(n, 1);
    RunFrames(3);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(h.IsRunning());
    sched().Stop(h);
    RunFrames(1);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(h.WasStopped());
}

TEST_F(Routines, EveryKindOfStepResumesWhereItShould) {
    bool flag = false;
    auto body = [&]() -> Routine {
        Mark("begin");
        co_yield 7;
        Mark("after int");
        co_yield Wait::Seconds(0.05f);  // three frames of 0.02 s
        Mark("after seconds");
        co_yield Wait::Until([&] { return flag; });
        Mark("after until");
        co_yield Wait::EndOfFrame();
        Mark("end of frame");
        co_yield Wait::FixedStep();
        Mark("fixed step");
        co_yield Wait::While([&] { return flag; });
        Mark("after while");
    };
    RoutineHandle h = sched().Start(body());
    EXPECT_TRUE(h.LastStep().IsInteger());
    EXPECT_EQ(h.LastStep().Integer(), 7);
    RunFrames(5);
    flag = true;
    RunFrames(2);
    flag = false;
    RunFrames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"0:begin", "1:after int", "4:after seconds", "6:after until",
                                                "6:end of frame", "7:fixed step", "8:after while"}));
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.WasStopped());
}

TEST_F(Routines, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsGoOn) {
    auto game = [&]() -> Routine {
        co_yield Wait::Seconds(0.1f);
        Mark("game");
    };
    auto real = [&]() -> Routine {
        co_yield Wait::RealSeconds(0.1f);
        Mark("real");
    };
    world->GetTime().SetTimeScale(0.0f);
    sched().Start(game());
    sched().Start(real());
    RunFrames(20);
    EXPECT_EQ(trace, (std::vector<std::string>{"5:real"}));
    world->GetTime().SetTimeScale(1.0f);
    RunFrames(5);
    EXPECT_EQ(trace, (std::vector<std::string>{"5:real", "25:game"}));
}

TEST_F(Routines, OwnedRoutinesStopWithTheirObjectWorldRoutinesGoOn) {
    int owned = 0, disabledOwned = 0, free = 0;
    auto* a = Make("A")->AddComponent<Host>();
    auto* b = Make("B")->AddComponent<Host>();
    RoutineHandle ha = a->StartRoutine(Counter(owned));
    RoutineHandle hb = b->StartRoutine(Counter(disabledOwned));
    RoutineHandle hw = sched().Start(Counter(free));
    RunFrames(2);
    world->Destroy(a->GetSceneObject());
    b->GetSceneObject()->SetActive(false);
    RunFrames(3);
    EXPECT_EQ(owned, 3);  // destroyed at the end of frame 3: it ran that frame, not after
    EXPECT_EQ(disabledOwned, 3);
    EXPECT_EQ(free, 6);
    EXPECT_TRUE(ha.WasStopped());
    EXPECT_TRUE(hb.WasStopped());
    EXPECT_TRUE(hw.IsRunning());
    // Disabling only the component does not stop its routines; an inactive object cannot start any.
    b->GetSceneObject()->SetActive(true);
    b->SetEnabled(false);
    int again = 0;
    RoutineHandle hb2 = b->StartRoutine(Counter(again));
    RunFrames(2);
    EXPECT_EQ(again, 3);
    b->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(b->StartRoutine(Counter(again)).IsValid());
    EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST_F(Routines, NestedRoutineResultReachesItsCaller) {
    auto child = [&]() -> Routine {
        co_yield 1;
        co_yield 42;
    };
    Step seen;
    auto parent = [&]() -> Routine {
        seen = co_await child();
        Mark("parent got " + std::to_string(seen.Integer()));
        co_yield 5;
    };
    RoutineHandle h = sched().Start(parent());
    RunFrames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"2:parent got 42"}));
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(h.LastStep().Integer(), 5);
}

TEST_F(Routines, WaitingForAnotherRoutineAndStoppingNested) {
    int n = 0;
    auto worker = [&]() -> Routine {
        co_yield Wait::Seconds(0.04f);
        Mark("worker done");
        co_yield 3;
    };
    RoutineHandle w = sched().Start(worker());
    auto waiter = [&]() -> Routine {
        co_yield Wait::For(w);
        Mark("waiter resumed, worker said " + std::to_string(w.LastStep().Integer()));
    };
    sched().Start(waiter());
    // A nested routine stops with its parent.
    auto parent = [&]() -> Routine { co_yield Counter(n); };
    RoutineHandle p = sched().Start(parent());
    RunFrames(2);
    sched().Stop(p);
    RunFrames(3);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(trace, (std::vector<std::string>{"2:worker done", "3:waiter resumed, worker said 3"}));
}

TEST_F(Routines, ARoutineMayStopItselfAndExceptionsEndOnlyTheirRoutine) {
    RoutineHandle self;
    int after = 0;
    auto stopper = [&]() -> Routine {
        co_yield nullptr;
        sched().Stop(self);
        co_yield nullptr;
        ++after;
    };
    self = sched().Start(stopper());
    auto thrower = []() -> Routine {
        co_yield nullptr;
        throw std::runtime_error("bad");
    };
    RoutineHandle t = sched().Start(thrower());
    RunFrames(3);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(self.WasStopped());
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"A routine ended with an exception: bad"}));
}

// A steady frame — objects updating, routines waiting on frames and on time — allocates nothing.
TEST_F(Routines, SteadyFrameAllocatesNothing) {
    struct Spinner : Engine::Component {
        float angle = 0;
        void Update() override { angle += GetWorld().GetTime().DeltaTime(); }
    };
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 100; ++i) Make("S")->AddComponent<Spinner>();
    auto timed = [](int& n) -> Routine {
        for (;;) {
            co_yield Wait::Seconds(0.05f);
            ++n;
        }
    };
    for (int i = 0; i < 100; ++i) {
        sched().Start(Counter(counts[0]));
        sched().Start(timed(counts[1]));
    }
    RunFrames(10);  // warm up: start pass, list capacities
    Testing::AllocationScope scope;
    RunFrames(50);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_GT(counts[1], 0);
}

// Stopping routines — from outside between frames, and from inside a pass, ahead of and behind
// the stopper — leaves the others running in the order they suspended; a stop aimed at a routine
// whose place in its list moved since still ends that routine and no other.
TEST_F(Routines, StopsHitTheirOwnRoutineAndTheOthersKeepTheirOrder) {
    std::vector<RoutineHandle> h(7);
    std::vector<int> ran;
    auto tagged = [&](int id) -> Routine {
        for (;;) {
            ran.push_back(id);
            if (id == 2 && world->GetTime().FrameCount() == 3) {
                sched().Stop(h[5]);  // later in this pass: it must not run
                sched().Stop(h[0]);  // already ran in this pass
            }
            co_yield nullptr;
        }
    };
    for (int id = 0; id < 7; ++id) h[id] = sched().Start(tagged(id));
    auto frame = [&] {
        ran.clear();
        RunFrames(1);
        return ran;
    };
    EXPECT_EQ(frame(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    sched().Stop(h[1]);
    sched().Stop(h[3]);
    EXPECT_EQ(frame(), (std::vector<int>{0, 2, 4, 5, 6}));
    EXPECT_EQ(frame(), (std::vector<int>{0, 2, 4, 6}));
    // 4 and 6 moved down their list when the ended ones were dropped: stop them by handle.
    sched().Stop(h[6]);
    EXPECT_EQ(frame(), (std::vector<int>{2, 4}));
    sched().Stop(h[4]);
    EXPECT_EQ(frame(), (std::vector<int>{2}));
    for (int id : {0, 1, 3, 4, 5, 6}) EXPECT_TRUE(h[id].WasStopped()) << id;
    EXPECT_TRUE(h[2].IsRunning());
    EXPECT_EQ(sched().RunningCount(), 1u);
}

// A routine that moves to another phase and back keeps resuming once per phase, and a nested
// routine handed over in the same resume that stopped its parent never runs.
TEST_F(Routines, MovingBetweenPhasesAndAStopBeforeANestedRoutineStarts) {
    auto mover = [&]() -> Routine {
        for (int i = 0; i < 2; ++i) {
            co_yield nullptr;
            Mark("update");
            co_yield Wait::EndOfFrame();
            Mark("end");
        }
    };
    RoutineHandle m = sched().Start(mover());
    int nested = 0;
    RoutineHandle parent;
    auto stopsThenNests = [&]() -> Routine {
        co_yield nullptr;
        sched().Stop(parent);
        co_yield Counter(nested);
    };
    parent = sched().Start(stopsThenNests());
    RunFrames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"1:update", "1:end", "2:update", "2:end"}));
    EXPECT_TRUE(m.IsDone());
    EXPECT_FALSE(m.WasStopped());
    EXPECT_TRUE(parent.WasStopped());
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(sched().RunningCount(), 0u);
}

// A routine started during a frame, before that frame's pass of its list, waits for the next
// pass; routines queued earlier in the same list still run in this one.
TEST_F(Routines, StartedBeforeThisFramesPassWaitsForTheNext) {
    struct Starter : Engine::Component {
        std::function<void(const std::string&)> mark;
        void Update() override {
            if (GetWorld().GetTime().FrameCount() != 2) return;
            StartRoutine([](std::function<void(const std::string&)> m) -> Routine {
                m("update started");
                co_yield nullptr;
                m("update resumed");
            }(mark));
        }
        void FixedUpdate() override {
            if (GetWorld().GetTime().FixedStepCount() != 2) return;
            StartRoutine([](std::function<void(const std::string&)> m) -> Routine {
                m("fixed started");
                co_yield Wait::FixedStep();
                m("fixed resumed");
            }(mark));
        }
    };
    auto older = [&]() -> Routine {
        for (;;) {
            co_yield nullptr;
            Mark("older");
            co_yield Wait::FixedStep();
            Mark("older fixed");
        }
    };
    sched().Start(older());
    Make("S")->AddComponent<Starter>()->mark = [this](const std::string& s) { Mark(s); };
    RunFrames(3);
    // FixedUpdate runs before the fixed pass; "older" suspended during frame 2's fixed pass, so its
    // next frame step waits for frame 3 like the new routine's.
    EXPECT_EQ(trace, (std::vector<std::string>{"1:older", "2:fixed started", "2:older fixed", "2:update started",
                                                "3:fixed resumed", "3:older", "3:update resumed"}));
}

// A component kept in memory past its destruction still belongs to the World it was made in: with
// another World current, its StopRoutine stops the routine where it runs and leaves the other
// World's routines alone.
TEST_F(Routines, ADestroyedComponentStopsRoutinesInItsOwnWorld) {
    int here = 0, there = 0;
    Engine::SceneObject* o = world->CreateObject("Holder");
    Host* host = o->AddComponent<Host>();
    Engine::Keep<Engine::Component> keep = o->KeepAlive(host);
    RoutineHandle mine = sched().Start(Counter(here));
    world->DestroyImmediate(o);
    {
        Engine::World other;
        other.GetLogger().echoToStderr = false;
        RoutineHandle theirs = other.Routines().Start(Counter(there));
        EXPECT_EQ(&host->GetWorld(), world.get());
        host->StopRoutine(mine);
        EXPECT_TRUE(mine.WasStopped());
        EXPECT_TRUE(theirs.IsRunning());
        other.Step(0.02f);
        EXPECT_EQ(there, 2);
    }
    RunFrames(2);
    EXPECT_EQ(here, 1);
}
