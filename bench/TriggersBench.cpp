// Volume igniters with a player walking through them, against the bare physics events of the
// same scene (a plain component counting volume entries). Both sides build the same bodies in
// the same order and step the same physics; only what hears a volume's entry differs.
#include <benchmark/benchmark.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/triggers/IgnitersPhysics.h"
#include "storyloom/core/triggers/Trigger.h"

namespace {

using namespace Storyloom::Core;

struct CountEntries : Engine::Component {
    int* count = nullptr;
    void OnTriggerEnter(Engine::Collider&) override { ++*count; }
};

struct Walk : Engine::Component {
    void Update() override {
        if (auto* m = GetSceneObject()->GetComponent<Engine::CharacterMover>()) m->Move({0, 0, 0.2f});
    }
};

struct CountAction : IAction {
    int* count = nullptr;
    bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
        ++*count;
        return true;
    }
};

// N volumes in a row along z, one metre apart, and a player walking through all of them.
void Build(Engine::World& world, int volumes, bool igniters, int& count) {
    Engine::PhysicsWorld::Of(world);
    auto* player = world.CreateObject("Player");
    player->AddComponent<HookPlayer>();
    player->AddComponent<Engine::CharacterMover>();
    player->AddComponent<Walk>();
    for (int i = 0; i < volumes; ++i) {
        auto* v = world.CreateObject("Volume");
        v->GetTransform().SetPosition({0, 0, 2.0f + i});
        auto* box = v->AddComponent<Engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 0.5f};
        v->AddComponent<Engine::Rigidbody>()->isKinematic = true;
        // Both sides switch the volume off while its listeners are added and on again, so that
        // the physics world is built, and then stepped, the same way.
        v->SetActive(false);
        if (!igniters) {
            v->AddComponent<CountEntries>()->count = &count;
            v->SetActive(true);
            continue;
        }
        auto* trigger = v->AddComponent<Trigger>();
        auto* actions = v->AddComponent<Actions>();
        auto* a = v->AddComponent<CountAction>();
        a->count = &count;
        actions->GetList()->actions.push_back(Engine::Ref<IAction>(a));
        trigger->items.push_back({Trigger::ItemOpts::Actions, {}, actions});
        auto* ig = v->AddComponent<IgniterPlayerEnter>();
        ig->SetEnabled(false);
        trigger->igniters.Set(Trigger::ALL_PLATFORMS_KEY, ig);
        v->SetActive(true);
    }
}

void RunWalk(benchmark::State& state, bool igniters) {
    const int volumes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        int count = 0;
        {
            Engine::World world;
            world.GetLogger().echoToStderr = false;
            Build(world, volumes, igniters, count);
            state.ResumeTiming();
            // 0.2 m a frame through a row `volumes` metres long.
            for (int f = 0; f < volumes * 5 + 20; ++f) world.Step(0.02f);
            state.PauseTiming();
        }
        if (count != volumes) state.SkipWithError("not every volume saw the player");
        state.ResumeTiming();
    }
}

void BM_VolumeIgniters(benchmark::State& state) { RunWalk(state, true); }
void BM_VolumeIgniters_Baseline(benchmark::State& state) { RunWalk(state, false); }
BENCHMARK(BM_VolumeIgniters)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumeIgniters_Baseline)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
