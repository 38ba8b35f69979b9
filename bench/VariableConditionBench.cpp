// ConditionVariableNumber checked N times against the hand-written comparison of the same stored
// values: each global number read by name from the store and compared.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/VariableConditions.h"
#include "storyloom/variables/VariablesManager.h"

namespace {

using namespace Storyloom::Variables;

constexpr int kGlobals = 20;

std::string NameOf(int i) {
    return "visits" + std::to_string(i % kGlobals);
}

// Twenty designed global numbers, 0 to 19, as a small game has.
void DesignGlobals() {
    auto db = DatabaseVariables::Load();
    db->variables = std::make_shared<GlobalVariables>();
    for (int i = 0; i < kGlobals; ++i) {
        auto asset = std::make_shared<SOVariable>();
        asset->variable = Variable(NameOf(i), Variable::DataType::Number, static_cast<float>(i));
        db->variables->references.push_back(asset);
    }
}

// N conditions "visitsK >= 10" over the twenty globals, each checked once per iteration through
// the condition interface a condition list calls.
void BM_VariableCondition(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    DesignGlobals();
    GlobalVariablesManager::WakeUp();
    Engine::SceneObject* holder = world.CreateObject("Conditions");
    std::vector<Storyloom::Core::ICondition*> conditions;
    for (int i = 0; i < state.range(0); ++i) {
        auto* c = holder->AddComponent<ConditionVariableNumber>();
        c->variable.global.name = NameOf(i);
        c->comparison = ConditionVariable::Comparison::GreaterOrEqual;
        c->compareTo.value = 10.0f;
        conditions.push_back(c);
    }
    const Engine::Parameters none;
    for (auto _ : state) {
        int holds = 0;
        for (Storyloom::Core::ICondition* c : conditions) holds += c->Check(nullptr, none) ? 1 : 0;
        benchmark::DoNotOptimize(holds);
    }
}
BENCHMARK(BM_VariableCondition)->Arg(10)->Arg(10000);

void BM_VariableCondition_Baseline(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    DesignGlobals();
    GlobalVariablesManager::WakeUp();
    std::vector<std::string> names;
    for (int i = 0; i < state.range(0); ++i) names.push_back(NameOf(i));
    for (auto _ : state) {
        int holds = 0;
        for (const std::string& name : names)
            holds += VariablesManager::GetGlobal(name).AsNumber() >= 10.0f ? 1 : 0;
        benchmark::DoNotOptimize(holds);
    }
}
BENCHMARK(BM_VariableCondition_Baseline)->Arg(10)->Arg(10000);

}  // namespace
