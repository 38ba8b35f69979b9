// Catalogue actions run through a real action list, against the same work done by direct calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/catalogue/ActionsVariables.h"
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/VariablesManager.h"

namespace {

using namespace Storyloom;

// N designed global numbers, "score0" ... , in a fresh World.
std::vector<std::string> DesignNumbers(int n) {
    std::vector<std::string> names;
    auto db = Variables::DatabaseVariables::Load();
    db->variables = std::make_shared<Variables::GlobalVariables>();
    for (int i = 0; i < n; ++i) {
        names.push_back("score" + std::to_string(i));
        auto asset = std::make_shared<Variables::SOVariable>();
        asset->variable = Variables::Variable(names.back(), Variables::Variable::DataType::Number, 0.0f);
        db->variables->references.push_back(asset);
    }
    Variables::GlobalVariablesManager::WakeUp();
    return names;
}

// One run of a list of N number assignments, each writing its constant into its own global.
void BM_VariableAssignments(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    const std::vector<std::string> names = DesignNumbers(static_cast<int>(state.range(0)));
    auto* object = world.CreateObject("Assignments");
    auto* actions = object->AddComponent<Core::Actions>();
    for (size_t i = 0; i < names.size(); ++i) {
        auto* assign = object->AddComponent<Core::ActionVariablesAssignNumber>();
        assign->variable.global.name = names[i];
        assign->value = static_cast<float>(i);
        actions->GetList()->actions.push_back(Engine::Ref<Core::IAction>(assign));
    }
    for (auto _ : state) actions->Execute();
    benchmark::DoNotOptimize(Variables::VariablesManager::GetGlobal(names.back()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VariableAssignments)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// The same values written straight into the same globals.
void BM_VariableAssignments_Baseline(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    const std::vector<std::string> names = DesignNumbers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (size_t i = 0; i < names.size(); ++i)
            Variables::VariablesManager::SetGlobal(names[i], Engine::Value(static_cast<float>(i)));
    }
    benchmark::DoNotOptimize(Variables::VariablesManager::GetGlobal(names.back()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VariableAssignments_Baseline)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
