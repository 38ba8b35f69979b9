// The nearest-object search of the catalogue against what a programmer would write by hand: the
// physics overlap of the same sphere, then the candidates sorted by distance.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/catalogue/ActionsNearest.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/MBVariable.h"

namespace {

using namespace Storyloom::Core;

constexpr float kSpread = 20.0f;  // the colliders lie in a ball of this radius around the origin
constexpr float kRadius = 25.0f;  // the search sphere holds every one of them

// N tagged sphere colliders scattered around the origin, where the searcher stands; physics
// synced, so that neither side pays for the first sync.
struct Field {
    Engine::World world;
    Engine::SceneObject* origin = nullptr;
    explicit Field(int n) {
        world.GetLogger().echoToStderr = false;
        Engine::PhysicsWorld::Of(world);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-kSpread, kSpread);
        for (int i = 0; i < n; ++i) {
            glm::vec3 p;
            do p = {at(rng), at(rng), at(rng)};
            while (glm::length(p) > kSpread || glm::length(p) < 1.0f);
            auto* o = world.CreateObject("Enemy");
            o->tag = "Enemy";
            o->GetTransform().SetPosition(p);
            o->AddComponent<Engine::SphereCollider>();
        }
        origin = world.CreateObject("Searcher");
        world.Step(0.02f);
    }
};

// A list of one ActionNearestTag storing into a local variable of the searcher, run once per
// iteration (an instant list runs start to finish within the call).
void BM_NearestTag(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    auto* entry = field.origin->AddComponent<Storyloom::Variables::MBVariable>();
    entry->variable = Storyloom::Variables::Variable(
        "nearest", Storyloom::Variables::Variable::DataType::SceneObject, Engine::Value());
    auto* store = field.origin->AddComponent<Storyloom::Variables::LocalVariables>();
    store->references.push_back(Engine::Ref<Storyloom::Variables::MBVariable>(entry));
    auto* actions = field.origin->AddComponent<Actions>();
    auto* nearest = field.origin->AddComponent<ActionNearestTag>();
    nearest->tagName = "Enemy";
    nearest->radius = kRadius;
    nearest->origin = TargetSceneObject(TargetSceneObject::Target::Invoker);
    nearest->storeInVariable.variableType = Storyloom::Variables::VariableProperty::GetVarType::LocalVariable;
    nearest->storeInVariable.local.targetType = Storyloom::Variables::HelperLocalVariable::Target::Invoker;
    nearest->storeInVariable.local.name = "nearest";
    actions->GetList()->actions.push_back(Engine::Ref<IAction>(nearest));
    for (auto _ : state) {
        actions->ExecuteWithTarget(field.origin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NearestTag)->Arg(100)->Arg(1000)->Arg(10000);

// The same sphere through the physics world's overlap, every candidate with the tag paired with
// its distance, sorted, the first kept.
void BM_NearestTag_Baseline(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::Of(field.world);
    struct Candidate {
        float distance;
        Engine::SceneObject* object;
    };
    std::vector<Candidate> candidates;
    Engine::SceneObject* found = nullptr;
    for (auto _ : state) {
        const glm::vec3 center = field.origin->GetTransform().Position();
        candidates.clear();
        for (Engine::Collider* c : physics.OverlapSphere(center, kRadius)) {
            Engine::SceneObject* o = c->GetSceneObject();
            if (o->CompareTag("Enemy"))
                candidates.push_back({glm::distance(center, o->GetTransform().Position()), o});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        found = candidates.empty() ? nullptr : candidates.front().object;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NearestTag_Baseline)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
