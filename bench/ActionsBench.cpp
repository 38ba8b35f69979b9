// Action lists and the event bus against plain loops doing the same work.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "Baselines.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/services/EventDispatchManager.h"

namespace {

using namespace Storyloom::Core;

// InstantExecute dereferences `counter` without a check, so it has to be set before the list
// containing the action is executed.
struct Increment : IAction {
    int* counter = nullptr;
    bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
        ++*counter;
        return true;
    }
};

// One run of a list of N instant actions, start to finish (within one call).
void BM_ActionListInstant(benchmark::State& state) {
    Engine::World world;
    int counter = 0;
    auto* object = world.CreateObject("List");
    auto* actions = object->AddComponent<Actions>();
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = object->AddComponent<Increment>();
        a->counter = &counter;
        // The component is created on the object first and then put in the list by reference, so
        // each iteration of the loop above adds one component and one list entry.
        actions->GetList()->actions.push_back(Engine::Ref<IAction>(a));
    }
    for (auto _ : state) {
        actions->Execute();
        benchmark::DoNotOptimize(counter);
    }
    // Items are single actions, not runs: with Arg(100) each iteration counts 100, so the reported
    // rate compares directly with the baseline's.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ActionListInstant)->Arg(100);

void BM_ActionListInstant_Baseline(benchmark::State& state) {
    int counter = 0;
    std::vector<std::unique_ptr<Baseline::Runnable>> list;
    // Each object is a separate heap allocation reached through its base pointer, so the timed
    // loop pays one pointer load and one virtual call per element.
    for (int i = 0; i < state.range(0); ++i) list.push_back(Baseline::MakeIncrement(&counter));
    for (auto _ : state) {
        for (auto& a : list) a->Run();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ActionListInstant_Baseline)->Arg(100);

// A named event dispatched to N listeners through the bus.
void BM_EventDispatch(benchmark::State& state) {
    Engine::World world;
    auto* bus = EventDispatchManager::Instance();
    int counter = 0;
    // All N listeners share one event name, so a single Dispatch reaches them all. They hold
    // `counter` by reference, so it must be alive at every dispatch.
    for (int i = 0; i < state.range(0); ++i) bus->Subscribe("door-open", [&counter](Engine::SceneObject*) { ++counter; });
    for (auto _ : state) {
        bus->Dispatch("door-open", nullptr);
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventDispatch)->Arg(1000);

void BM_EventDispatch_Baseline(benchmark::State& state) {
    int counter = 0;
    std::vector<std::function<void(Engine::SceneObject*)>> listeners;
    // The same lambda body as the bus listeners, held in std::function, so the baseline still pays
    // for an indirect call per listener.
    for (int i = 0; i < state.range(0); ++i) listeners.push_back([&counter](Engine::SceneObject*) { ++counter; });
    for (auto _ : state) {
        for (auto& l : listeners) l(nullptr);
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventDispatch_Baseline)->Arg(1000);

}  // namespace
