// Global variables and properties against a plain name → number map doing the same work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/world/World.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/VariablesManager.h"

namespace {

using namespace Storyloom::Variables;

// Twenty designed globals, as a small game has; the benchmarks use the tenth.
const std::vector<std::string>& Names() {
    // The list is built on the first call and then kept for the rest of the process, so references
    // such as Names()[10] stay valid in every benchmark that holds one.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < 20; ++i) n.push_back("counter" + std::to_string(i));
        return n;
    }();
    return names;
}

void DesignGlobals() {
    auto db = DatabaseVariables::Load();
    // Starting from a fresh GlobalVariables drops what an earlier benchmark designed. Without it,
    // each call would append the same twenty names again.
    db->variables = std::make_shared<GlobalVariables>();
    for (const std::string& name : Names()) {
        auto asset = std::make_shared<SOVariable>();
        asset->variable = Variable(name, Variable::DataType::Number, 0.0f);
        db->variables->references.push_back(asset);
    }
}

// Read a global number, add one, write it back (raising its change event with no listener).
void BM_GlobalNumberReadWrite(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    DesignGlobals();
    GlobalVariablesManager::WakeUp();
    // Indices start at 0, so this is "counter10". It is bound outside the loop to keep building
    // the list out of the timing.
    const std::string& name = Names()[10];
    for (auto _ : state) {
        // Each iteration looks the name up twice, once to read and once to write, and the baseline
        // calls find twice to match.
        float v = VariablesManager::GetGlobal(name).AsNumber();
        VariablesManager::SetGlobal(name, v + 1.0f);
    }
    benchmark::DoNotOptimize(VariablesManager::GetGlobal(name));
}
BENCHMARK(BM_GlobalNumberReadWrite);

void BM_GlobalNumberReadWrite_Baseline(benchmark::State& state) {
    std::unordered_map<std::string, double> map;
    for (const std::string& name : Names()) map[name] = 0.0;
    const std::string& name = Names()[10];
    for (auto _ : state) {
        // Every name was inserted above, so find cannot return end() here.
        double v = map.find(name)->second;
        map.find(name)->second = v + 1.0;
        // This makes the compiler treat memory as changed, so the write to the map cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(map);
}
BENCHMARK(BM_GlobalNumberReadWrite_Baseline);

// Resolve a number property bound to a global variable.
void BM_PropertyRead(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    DesignGlobals();
    // The value is set once before the loop, so only resolving the property is timed.
    VariablesManager::SetGlobal(Names()[10], 2.5f);
    NumberProperty property;
    // This option makes the property read the global named below instead of a value of its own.
    property.optionIndex = PropertyOption::UseGlobalVariable;
    property.global.name = Names()[10];
    for (auto _ : state) {
        float v = property.GetValue(nullptr);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PropertyRead);

void BM_PropertyRead_Baseline(benchmark::State& state) {
    std::unordered_map<std::string, double> map;
    for (const std::string& name : Names()) map[name] = 2.5;
    const std::string name = Names()[10];
    for (auto _ : state) {
        float v = static_cast<float>(map.find(name)->second);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PropertyRead_Baseline);

}  // namespace
