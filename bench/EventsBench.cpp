// Named events dispatched through the bus to N listeners, against a plain loop calling the same
// N callbacks (std::function, as the bus stores them). The bus is timed three ways: by a name
// already in normal form, by a long name (past the short-string buffer) in normal form, and by
// an id resolved once.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "storyloom/core/services/EventDispatchManager.h"

namespace {

using Storyloom::Core::EventDispatchManager;

constexpr const char* kShortName = "door-open";
constexpr const char* kLongName = "the-lighthouse-door-opens-at-dawn";

void Subscribe(EventDispatchManager& bus, const char* name, int listeners, int& counter) {
    for (int i = 0; i < listeners; ++i) bus.Subscribe(name, [&counter](Engine::SceneObject*) { ++counter; });
}

void ByName(benchmark::State& state, const char* name) {
    Engine::World world;
    auto* bus = EventDispatchManager::Instance();
    int counter = 0;
    Subscribe(*bus, name, static_cast<int>(state.range(0)), counter);
    // The caller's name, as an action holding it in a field passes it.
    const std::string eventName = name;
    for (auto _ : state) {
        bus->Dispatch(eventName, nullptr);
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DispatchByName(benchmark::State& state) {
    ByName(state, kShortName);
}
void BM_DispatchLongName(benchmark::State& state) {
    ByName(state, kLongName);
}

void BM_DispatchById(benchmark::State& state) {
    Engine::World world;
    auto* bus = EventDispatchManager::Instance();
    int counter = 0;
    Subscribe(*bus, kShortName, static_cast<int>(state.range(0)), counter);
    EventDispatchManager::EventId id = bus->Resolve(kShortName);
    for (auto _ : state) {
        bus->Dispatch(id, nullptr);
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// N callbacks in a vector, called in turn.
void CallbackLoop(benchmark::State& state) {
    int counter = 0;
    std::vector<std::function<void(Engine::SceneObject*)>> listeners;
    for (int i = 0; i < state.range(0); ++i)
        listeners.push_back([&counter](Engine::SceneObject*) { ++counter; });
    for (auto _ : state) {
        for (auto& l : listeners) l(nullptr);
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_DispatchByName_Baseline(benchmark::State& state) {
    CallbackLoop(state);
}
void BM_DispatchLongName_Baseline(benchmark::State& state) {
    CallbackLoop(state);
}
void BM_DispatchById_Baseline(benchmark::State& state) {
    CallbackLoop(state);
}

BENCHMARK(BM_DispatchByName)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_DispatchByName_Baseline)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_DispatchLongName)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_DispatchLongName_Baseline)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_DispatchById)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(BM_DispatchById_Baseline)->Arg(1)->Arg(10)->Arg(1000);

}  // namespace
