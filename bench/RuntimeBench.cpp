// Frame step and routine resumption against plain loops doing the same work.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "Baselines.h"
#include "platform/world/World.h"

namespace {

// Times World::Step with many components that have a trivial Update, and with many coroutines
// resumed once a frame, beside loops over as many plain objects and std::function callbacks. Each
// engine benchmark fills its World and takes one step before timing starts, so the first frame
// stays out of the result.
struct Tick : Engine::Component {
    float value = 0;
    void Update() override { value += 1.0f; }
};

// A frame of N objects with one trivial Update each.
void BM_FrameUpdate(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("O")->AddComponent<Tick>();
    world.GetTime().SetFixedDeltaTime(1000.0f);  // no fixed steps: measure the frame's own passes
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(10000);

void BM_FrameUpdate_Baseline(benchmark::State& state) {
    std::vector<std::unique_ptr<Baseline::Tickable>> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(Baseline::MakeTick());
    for (auto _ : state) {
        for (auto& o : objects) o->Update();
        // Makes the compiler treat the objects' values as read, so the increments can't be merged
        // across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate_Baseline)->Arg(10000);

// Counts first and then yields, so each resumption adds one. It never finishes, and it holds a
// reference, so the int must stay in place for as long as the routine is resumed.
Engine::Routine Waiter(int& counter) {
    for (;;) {
        ++counter;
        co_yield nullptr;
    }
}

// N routines each resumed once per frame.
void BM_RoutineResume(benchmark::State& state) {
    Engine::World world;
    world.GetTime().SetFixedDeltaTime(1000.0f);
    std::vector<int> counters(static_cast<size_t>(state.range(0)));
    for (auto& c : counters) world.Routines().Start(Waiter(c));
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

void BM_RoutineResume_Baseline(benchmark::State& state) {
    std::vector<int> counters(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void()>> callbacks;
    // The capture refers to the vector's element, not to the loop variable; the vector is at full
    // size already, so no element moves.
    for (auto& c : counters) callbacks.push_back([&c] { ++c; });
    for (auto _ : state) {
        for (auto& cb : callbacks) cb();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineResume_Baseline)->Arg(10000);

}  // namespace
