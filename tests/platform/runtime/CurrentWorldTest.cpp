// One current World: the live World made last, whatever order Worlds end in; its table and
// logger are the current ones; a handle of one World never resolves in another.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/world/World.h"

namespace {

using Engine::Logger;
using Engine::ObjectTable;
using Engine::World;

void ExpectCurrentIs(World* world) {
    EXPECT_EQ(World::Current(), world);
    if (!world) return;
    EXPECT_EQ(&ObjectTable::Current(), &world->Objects());
    EXPECT_EQ(&Logger::Current(), &world->GetLogger());
}

TEST(CurrentWorld, IsAlwaysALiveWorldOrNullWhateverTheOrderOfDeletion) {
    struct Order {
        const char* name;
        bool firstMadeGoesFirst;
    };
    for (const Order order : {Order{"A then B", true}, Order{"B then A", false}}) {
        SCOPED_TRACE(order.name);
        auto a = std::make_unique<World>();
        ExpectCurrentIs(a.get());
        auto b = std::make_unique<World>();
        ExpectCurrentIs(b.get());

        std::unique_ptr<World>& first = order.firstMadeGoesFirst ? a : b;
        std::unique_ptr<World>& second = order.firstMadeGoesFirst ? b : a;
        first.reset();
        ExpectCurrentIs(second.get());  // the one still alive, never null while it lives
        second.reset();
        ExpectCurrentIs(nullptr);                     // never the freed one
        EXPECT_NE(&ObjectTable::Current(), nullptr);  // the process default serves code without a World
    }
}

TEST(CurrentWorld, AWorldEndingWhileANewerOneLivesRunsItsLastCallsInItself) {
    // OnDestroy of an old World's component resolves that World's handles and logs there.
    struct Probe : Engine::Component {
        Engine::Ref<Engine::SceneObject> keeper;
        World* seenCurrent = nullptr;
        bool keeperResolved = false;
        void OnDestroy() override {
            seenCurrent = World::Current();
            keeperResolved = keeper.Get() != nullptr;  // made first, so torn down after this one
            Engine::Log::Warning("probe gone");
        }
    };
    auto a = std::make_unique<World>();
    World* const aWas = a.get();
    uint64_t warnings = 0;
    a->GetLogger().echoToStderr = false;
    a->GetLogger().AddSink([&](const Engine::LogEntry&) { ++warnings; });
    Engine::Ref<Engine::SceneObject> keeper = a->CreateObject("Keeper");
    auto* probe = a->CreateObject("Probe")->AddComponent<Probe>();
    probe->keeper = keeper;
    Engine::Keep<Engine::Component> kept = probe->GetSceneObject()->KeepAlive(probe);

    auto b = std::make_unique<World>();
    a.reset();
    EXPECT_EQ(probe->seenCurrent, aWas);
    EXPECT_TRUE(probe->keeperResolved);
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(b->GetLogger().Count(Engine::LogLevel::Warning), 0u);
    ExpectCurrentIs(b.get());
}

TEST(CurrentWorld, AnObjectRefFromOneWorldIsNullInAnother) {
    auto a = std::make_unique<World>();
    Engine::Ref<Engine::SceneObject> fromA = a->CreateObject("Door");
    auto b = std::make_unique<World>();
    // B's first object sits in the same slot, with the same generation, as A's.
    Engine::Ref<Engine::SceneObject> fromB = b->CreateObject("Window");
    ASSERT_EQ(fromA.Handle().index, fromB.Handle().index);
    ASSERT_EQ(fromA.Handle().generation, fromB.Handle().generation);
    EXPECT_EQ(fromA.Get(), nullptr);
    EXPECT_FALSE(fromA);
    EXPECT_EQ(fromB->name, "Window");
    EXPECT_FALSE(fromA == fromB);

    b.reset();  // back in A, A's handle names its object again and B's names nothing
    EXPECT_EQ(fromA->name, "Door");
    EXPECT_EQ(fromB.Get(), nullptr);
}

Engine::Routine WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i) co_yield nullptr;
}

Engine::Routine WaitFor(Engine::RoutineHandle other, int* reached) {
    co_yield Engine::Wait::For(other);
    *reached = 1;
}

TEST(CurrentWorld, ARoutineOfAnotherWorldIsNothingToWaitFor) {
    auto a = std::make_unique<World>();
    Engine::RoutineHandle inA = a->Routines().Start(WaitFrames(10));
    auto b = std::make_unique<World>();
    int reached = 0;
    Engine::RoutineHandle inB = b->Routines().Start(WaitFor(inA, &reached));
    b->Step(0.02f);  // waiting on a routine B does not run costs one frame, like waiting on none
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(inB.IsDone());
    for (int i = 0; i < 12; ++i) a->Step(0.02f);  // A's routine ends without touching B's
    EXPECT_TRUE(inA.IsDone());
    EXPECT_EQ(b->Routines().RunningCount(), 0u);
}

}  // namespace
