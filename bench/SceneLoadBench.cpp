// Loading a generated 10,000-object scene file against a bare JSON parse of the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/assets/SceneLoader.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace {

// Times SceneLoader::LoadText on a generated scene, beside a bare nlohmann parse of the same
// string. Static registrars give three component types and an enum the names that the scene text
// uses, before any benchmark runs. The text is generated once and shared, and creating and
// destroying the World is kept out of the load's time.
enum class BenchMode { Walk, Run, Idle };

struct BenchMover : Engine::Component {
    float speed = 1.0f;
    glm::vec3 direction{0, 0, 1};
    bool loop = false;
    int count = 0;
    std::string label;
    BenchMode mode = BenchMode::Walk;
};
struct BenchLight : Engine::Component {
    Engine::Color color = Engine::Color::White();
    float range = 10.0f;
    float intensity = 1.0f;
    // glm's constructor takes w first, so this is the identity rotation. The scene gives aim as
    // three numbers, not four.
    glm::quat aim{1, 0, 0, 0};
};
struct BenchLink : Engine::Component {
    Engine::Ref<Engine::SceneObject> target;
    std::vector<float> weights;
};

const Engine::EnumRegistrar<BenchMode> kMode("Bench.Mode", {{"Walk", BenchMode::Walk},
                                                            {"Run", BenchMode::Run},
                                                            {"Idle", BenchMode::Idle}});
// The type and field names here must stay the same as the ones MakeScene writes.
const Engine::TypeRegistrar<BenchMover, Engine::Component> kMover("Bench.Mover", [](auto& t) {
    t.Field("speed", &BenchMover::speed);
    t.Field("direction", &BenchMover::direction);
    t.Field("loop", &BenchMover::loop);
    t.Field("count", &BenchMover::count);
    t.Field("label", &BenchMover::label);
    t.Field("mode", &BenchMover::mode);
});
const Engine::TypeRegistrar<BenchLight, Engine::Component> kLight("Bench.Light", [](auto& t) {
    t.Field("color", &BenchLight::color);
    t.Field("range", &BenchLight::range);
    t.Field("intensity", &BenchLight::intensity);
    t.Field("aim", &BenchLight::aim);
});
const Engine::TypeRegistrar<BenchLink, Engine::Component> kLink("Bench.Link", [](auto& t) {
    t.Field("target", &BenchLink::target);
    t.Field("weights", &BenchLink::weights);
});

// Roots of ten children each; every object has three components and refers to the one before it.
std::string MakeScene(int count) {
    // Every i divisible by 10 starts a root and the following nine are its children, so 10,000
    // objects make 1,000 roots. The count must be at least 1, since the closing text at the end
    // expects an open root.
    std::string s = "{\"objects\": [\n";
    for (int i = 0; i < count; ++i) {
        bool root = i % 10 == 0;
        // Closes the previous root's child list and the root itself. Object 0 has nothing before
        // it to close.
        if (root && i > 0) s += "]},\n";
        // The comma goes before a child, except the first: o11 gets none, o12 gets one.
        if (!root) s += i % 10 == 1 ? "" : ",";
        std::string n = std::to_string(i);
        // The numbers vary with i: o361 sits at x 361, is rotated by 1 (361 % 360) and targets
        // o360. Object 0 has no predecessor and targets itself.
        s += "{\"id\": \"o" + n + "\", \"name\": \"Object" + n + "\", \"transform\": {\"position\": [" + n +
             ", 0.5, -2], \"rotation\": [0, " + std::to_string(i % 360) + ", 0]}, \"components\": [" +
             "{\"type\": \"Bench.Mover\", \"fields\": {\"speed\": 2.5, \"direction\": [1, 0, 0], \"loop\": "
             "true, "
             "\"count\": " +
             n + ", \"label\": \"mover " + n + "\", \"mode\": \"Run\"}}, " +
             "{\"type\": \"Bench.Light\", \"fields\": {\"color\": [1, 0.5, 0.25, 1], \"range\": 12, "
             "\"intensity\": 0.75, "
             "\"aim\": [10, 20, 0]}}, " +
             "{\"type\": \"Bench.Link\", \"fields\": {\"target\": \"o" + std::to_string(i > 0 ? i - 1 : 0) +
             "\", \"weights\": [0.25, 0.5, 1]}}]";
        // A root stays open for its children, while a child is complete here.
        s += root ? ", \"children\": [\n" : "}\n";
    }
    // Closes, in order, the last root's child list, that root, the objects array and the document.
    s += "]}\n]}\n";
    return s;
}

const std::string& SceneText() {
    // Built on the first call. Both benchmarks call this ahead of their loops, so generating the
    // text is never timed.
    static const std::string text = MakeScene(10000);
    return text;
}

void BM_SceneLoad(benchmark::State& state) {
    const std::string& text = SceneText();
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<Engine::World>();
        world->GetLogger().echoToStderr = false;
        Engine::Scene& scene = world->CreateScene("Bench");
        state.ResumeTiming();
        Engine::Problems problems;
        auto r = Engine::SceneLoader().LoadText(*world, scene, text, "bench.json", problems);
        // A load that reports problems or yields the wrong number of objects would give a
        // meaningless time. The expected count is the benchmark's argument, so it must equal the
        // 10,000 passed to MakeScene.
        if (!r || !problems.empty() || r->objectCount != static_cast<size_t>(state.range(0)))
            state.SkipWithError("the scene did not load");
        // Destroying the World is not timed; the result and the problem list are still freed after
        // timing resumes.
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SceneLoad_Baseline(benchmark::State& state) {
    const std::string& text = SceneText();
    for (auto _ : state) {
        // The loader's own JSON type (members in file order), parsed and freed as the load does.
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    // The argument only scales the item rate here; the parse takes the whole text whatever its
    // value.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneLoad_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
