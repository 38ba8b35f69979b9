// Formula text in, number out: `Formula::Calculate` on a formula's text, repeated (the compiled
// form is kept with the formula) and on a first call (compiled, then run), against muparser
// parsing and evaluating the same arithmetic text on every call. The text path (substitute, then
// evaluate the text) is timed against the same baseline, for the record.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <string>

#include "platform/world/World.h"
#include "storyloom/stats/Formula.h"
#include "storyloom/stats/Stats.h"

namespace {

using Storyloom::Stats::Formula;

// Arithmetic both sides read the same way, from short to long.
const char* Text(int64_t size) {
    switch (size) {
        case 1:
            return "2+3*4";
        case 2:
            return "(2+3)*4-10/4+7*(1+2*3)";
        default:
            return "((1.5+2.25)*(3-0.5)/(4+1))*((7-2)*(8+1.25)-(6/3)*(2.5+0.5))+(9-4)*(3+2)/(1+1)";
    }
}

void BM_FormulaRepeated(benchmark::State& state) {
    Engine::World world;
    Formula f;
    f.formula = Text(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(f.Calculate(0).Value());
}

void BM_FormulaFirstCall(benchmark::State& state) {
    Engine::World world;
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        Formula f;
        f.formula = text;
        benchmark::DoNotOptimize(f.Calculate(0).Value());
    }
}

void BM_FormulaByText(benchmark::State& state) {
    Engine::World world;
    Formula f;
    f.formula = Text(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(f.CalculateByText(0).Value());
}

// muparser given the text on every call: parse, then evaluate.
void MuParser(benchmark::State& state) {
    mu::Parser parser;
    const std::string text = Text(state.range(0));
    for (auto _ : state) {
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}
void BM_FormulaRepeated_Baseline(benchmark::State& state) {
    MuParser(state);
}
void BM_FormulaFirstCall_Baseline(benchmark::State& state) {
    MuParser(state);
}
void BM_FormulaByText_Baseline(benchmark::State& state) {
    MuParser(state);
}

BENCHMARK(BM_FormulaRepeated)->DenseRange(1, 3);
BENCHMARK(BM_FormulaRepeated_Baseline)->DenseRange(1, 3);
BENCHMARK(BM_FormulaFirstCall)->DenseRange(1, 3);
BENCHMARK(BM_FormulaFirstCall_Baseline)->DenseRange(1, 3);
BENCHMARK(BM_FormulaByText)->DenseRange(1, 3);
BENCHMARK(BM_FormulaByText_Baseline)->DenseRange(1, 3);

}  // namespace

namespace {

// GetStat of "power", whose formula reads three other stats, against the same arithmetic written
// out on plain floats.
// The stats of the GetStat benchmarks: "power" reads three other stats through its formula.
Storyloom::Stats::Stats* PowerSheet(Engine::World& world) {
    auto database = Storyloom::Stats::DatabaseStats::Load();
    database->statsAsset = std::make_shared<Storyloom::Stats::StatsAsset>();
    const char* names[] = {"strength", "agility", "level"};
    float base = 3;
    for (const char* name : names) {
        auto asset = std::make_shared<Storyloom::Stats::StatAsset>();
        asset->uniqueID = std::string("id-") + name;
        asset->stat.uniqueName = name;
        asset->stat.baseValue = base++;
        database->statsAsset->stats.push_back(asset);
    }
    auto power = std::make_shared<Storyloom::Stats::StatAsset>();
    power->uniqueID = "id-power";
    power->stat.uniqueName = "power";
    power->stat.baseValue = 10;
    power->stat.formula = std::make_shared<Storyloom::Stats::FormulaAsset>();
    power->stat.formula->formula.formula =
        "this[value] + stat[strength] * 2 + stat[agility] / 4 - stat[level]";
    database->statsAsset->stats.push_back(power);
    return world.CreateObject("Hero")->AddComponent<Storyloom::Stats::Stats>();
}

// Reading a stat again: its value is kept until something it reads changes.
void BM_GetStat(benchmark::State& state) {
    Engine::World world;
    Storyloom::Stats::Stats* stats = PowerSheet(world);
    for (auto _ : state) benchmark::DoNotOptimize(stats->GetStat("power"));
}

// Reading it after every change of one of the stats it reads: the formula is computed each time.
void BM_GetStatAfterChange(benchmark::State& state) {
    Engine::World world;
    Storyloom::Stats::Stats* stats = PowerSheet(world);
    float level = 5;
    for (auto _ : state) {
        stats->SetStatBase("level", level, false);
        level = level == 5 ? 6 : 5;
        benchmark::DoNotOptimize(stats->GetStat("power"));
    }
}

void BM_GetStat_Baseline(benchmark::State& state) {
    struct Sheet {
        float power = 10, strength = 3, agility = 4, level = 5;
    } sheet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet);
        benchmark::DoNotOptimize(sheet.power + sheet.strength * 2 + sheet.agility / 4 - sheet.level);
    }
}

void BM_GetStatAfterChange_Baseline(benchmark::State& state) {
    BM_GetStat_Baseline(state);
}

BENCHMARK(BM_GetStat);
BENCHMARK(BM_GetStat_Baseline);
BENCHMARK(BM_GetStatAfterChange);
BENCHMARK(BM_GetStatAfterChange_Baseline);

}  // namespace
