// Trigger-heavy rooms scenes at several sizes (each room a trigger volume on a kinematic body over
// a shared floor, a saved local number, a looping list): time per room to load the scene file,
// to run a frame with the player walking, and to tear the World down. The frame has a baseline:
// a raw Bullet world of the same bodies stepped as often (the same fixed steps), plus as many
// plain coroutines resumed once a frame as the scene has looping lists.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <coroutine>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runner.h"
#include "SceneRun.h"
#include "support/RoomsScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFixed = 0.02f;

// Scene and input files, written once per size for the whole run.
struct Files {
    std::string scene, input;
};
const Files& FilesFor(int rooms) {
    static std::map<int, Files> files;
    auto it = files.find(rooms);
    if (it != files.end()) return it->second;
    const std::string dir = std::string(STORYLOOM_BENCH_TMP);
    Files f{dir + "/rooms-" + std::to_string(rooms) + ".scene.json", dir + "/walk.input.json"};
    std::ofstream(f.scene) << Testing::RoomsSceneJson(rooms);
    std::ofstream(f.input) << Testing::kWalkInputJson;
    return files.emplace(rooms, f).first->second;
}

Runner::LoadedScene Load(benchmark::State& state, int rooms) {
    const Files& f = FilesFor(rooms);
    Runner::LoadedScene loaded = Runner::LoadSceneFile(f.scene, "", 0, false);
    if (!loaded.Ok()) {
        std::string why = "the rooms scene did not load: " +
                          (loaded.problems.empty() ? std::string("unreadable") : loaded.problems[0]);
        state.SkipWithError(why.c_str());
    }
    std::string error;
    if (loaded.world && !Runner::AttachInputFile(*loaded.world, f.input, error))
        state.SkipWithError(error.c_str());
    return loaded;
}

void PerRoom(benchmark::State& state, int rooms) {
    state.counters["per_room"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * rooms,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RoomsLoad(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    FilesFor(rooms);
    for (auto _ : state) {
        Runner::LoadedScene loaded = Load(state, rooms);
        state.PauseTiming();
        loaded = {};
        state.ResumeTiming();
    }
    PerRoom(state, rooms);
}
BENCHMARK(BM_RoomsLoad)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RoomsTeardown(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Runner::LoadedScene loaded = Load(state, rooms);
        for (int f = 0; f < 30; ++f) loaded.world->Step(kFrame);
        state.ResumeTiming();
        loaded = {};
    }
    PerRoom(state, rooms);
}
BENCHMARK(BM_RoomsTeardown)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Frames with the player walking along the row, after a second of warm-up.
void BM_RoomsFrame(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Runner::LoadedScene loaded = Load(state, rooms);
    for (int f = 0; f < 60; ++f) loaded.world->Step(kFrame);
    for (auto _ : state) loaded.world->Step(kFrame);
    PerRoom(state, rooms);
}
BENCHMARK(BM_RoomsFrame)->Arg(1000)->Arg(5000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// The baseline's routine: waits a number of frames, then counts and waits again, as a room's
// looping list (wait, count, restart) does.
struct Loop {
    struct promise_type {
        Loop get_return_object() { return Loop{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int) noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};
Loop CountEvery(int frames, int& count) {
    for (;;) {
        for (int f = 0; f < frames; ++f) co_yield 0;
        ++count;
    }
}

void BM_RoomsFrame_Baseline(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setForceUpdateAllAabbs(false);
    // The floor.
    const float length = rooms * 1.5f + 40.0f;
    btBoxShape floorShape(btVector3(20.0f, 0.5f, length * 0.5f));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, rooms * 0.75f)));
    world.addCollisionObject(
        &floor, btBroadphaseProxy::StaticFilter,
        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::KinematicFilter);
    // Each room: a kinematic body without a shape of its own and its trigger box riding on it.
    btBoxShape volumeShape(btVector3(1.0f, 1.5f, 1.0f));
    btEmptyShape empty;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> volumes;
    for (int i = 0; i < rooms; ++i) {
        btTransform pose(btQuaternion::getIdentity(),
                         btVector3((i % 10) * 3.0f - 15.0f, 1.0f, (i / 10) * 3.0f));
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &empty);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, 0);
        bodies.push_back(std::move(body));
        auto volume = std::make_unique<btCollisionObject>();
        volume->setCollisionShape(&volumeShape);
        volume->setWorldTransform(pose);
        volume->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        volume->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(volume.get());
        volumes.push_back(std::move(volume));
    }
    // The player's capsule, walking 6 units a second along the row.
    btCapsuleShape capsuleShape(0.4f, 1.0f);
    btCollisionObject player;
    player.setCollisionShape(&capsuleShape);
    player.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    player.setActivationState(DISABLE_DEACTIVATION);
    btVector3 playerAt(0, 0.9f, -5.0f);
    player.setWorldTransform(btTransform(btQuaternion::getIdentity(), playerAt));
    // It pairs with the volumes (whose narrow phase finds the player's visits), not with the
    // floor, as the framework's mover does; the rest keep Bullet's default static filter.
    world.addCollisionObject(&player, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    // One routine per room, each waiting 6 to 66 frames (0.1 to 1.1 s) between counts.
    int count = 0;
    std::vector<Loop> loops;
    for (int i = 0; i < rooms; ++i) loops.push_back(CountEvery(6 + (i * 37) % 61, count));

    double accumulated = 0.0;
    auto frame = [&] {
        accumulated += kFrame;
        while (accumulated >= kFixed) {
            accumulated -= kFixed;
            playerAt += btVector3(0, 0, 6.0f * kFixed);
            player.setWorldTransform(btTransform(btQuaternion::getIdentity(), playerAt));
            world.updateSingleAabb(&player);
            for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
                btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
                if (manifold->getBody0()->hasContactResponse() && manifold->getBody1()->hasContactResponse())
                    continue;
                manifold->clearManifold();  // volumes' contacts are found afresh each step, as in the engine
            }
            world.stepSimulation(kFixed, 0);
            benchmark::DoNotOptimize(dispatcher.getNumManifolds());
        }
        for (Loop& l : loops) l.handle.resume();
    };
    for (int f = 0; f < 60; ++f) frame();
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(count);
    for (Loop& l : loops) l.handle.destroy();
    world.removeCollisionObject(&player);
    for (auto& v : volumes) world.removeCollisionObject(v.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
    PerRoom(state, rooms);
}
BENCHMARK(BM_RoomsFrame_Baseline)->Arg(1000)->Arg(5000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
