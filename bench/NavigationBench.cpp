// Navigation agents following paths, against a plain loop doing the same Detour work by hand.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <random>
#include <vector>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/navigation/internal/NavMeshImpl.h"
#include "platform/physics/BoxCollider.h"
#include "platform/world/World.h"

namespace {

// Times one 0.02 s frame of 500 agents crossing a floor full of crates and turning round on
// arrival. BuildLevel, Start and Goal give both benchmarks the same level and routes. The first
// leaves all movement to the world's step. The second takes the query and filter from the baked
// mesh and moves RawAgent records itself: RawSetDestination fills an agent's corridor, then the
// frame lambda reads corners from it, steers, moves along the surface and clears hasPath at the
// end. In both, the timed part is a frame followed by new destinations for the agents left without
// a path.
constexpr float kStep = 0.02f;

// A 64 × 64 m floor with 150 crates on it; agents walk between the west and the east side.
// Baked at a 0.2 m voxel; null (the benchmark skipped) when the bake fails.
Engine::NavMesh* BuildLevel(Engine::World& world, benchmark::State& state) {
    world.GetLogger().echoToStderr = false;
    auto* floor = world.CreateObject("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<Engine::BoxCollider>()->size = {64, 1, 64};
    // The fixed seed gives both benchmarks the same crates. Centres stay within 26 m and a crate
    // reaches 0.75 m further, so none touches the lines x = -30 and x = 30 where routes begin and
    // end.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(-26, 26);
    for (int i = 0; i < 150; ++i) {
        auto* crate = world.CreateObject("Crate");
        crate->GetTransform().SetPosition({at(rng), 0.5f, at(rng)});
        crate->AddComponent<Engine::BoxCollider>()->size = {1.5f, 1, 1.5f};
    }
    Engine::NavigationSettings settings;
    settings.voxelSize = 0.2f;
    auto baked = Engine::NavigationWorld::Of(world).BakeScene(*world.ActiveScene(), settings);
    if (!baked) {
        state.SkipWithError(baked.Error().c_str());
        return nullptr;
    }
    return *baked;
}

// Starts lie 0.12 m apart along z. The divisor matches the benchmark argument of 500, so i = 499
// gives z = 29.88; a much larger count would pass the floor's edge at 32.
glm::vec3 Start(int i) {
    return {-30.0f, 0.0f, -30.0f + 60.0f * static_cast<float>(i) / 500.0f};
}
// z runs opposite to Start, so first routes cross: agent 0 goes from (-30, -30) to (30, 30). Its
// way back keeps z = 30 and ends at (-30, 30), not at its start.
glm::vec3 Goal(int i, bool east) {
    return {east ? 30.0f : -30.0f, 0.0f, 30.0f - 60.0f * static_cast<float>(i) / 500.0f};
}

void BM_NavigationAgents(benchmark::State& state) {
    Engine::World world;
    if (!BuildLevel(world, state)) return;
    const int n = static_cast<int>(state.range(0));
    std::vector<Engine::NavMeshAgent*> agents;
    std::vector<bool> east(static_cast<size_t>(n), true);
    for (int i = 0; i < n; ++i) {
        auto* o = world.CreateObject("Agent");
        o->GetTransform().SetPosition(Start(i));
        agents.push_back(o->AddComponent<Engine::NavMeshAgent>());
        agents.back()->SetDestination(Goal(i, true));
    }
    // The first step stays outside the timing, as the single frame() call does in the baseline.
    world.Step(kStep);
    for (auto _ : state) {
        world.Step(kStep);
        for (int i = 0; i < n; ++i) {
            if (agents[i]->HasPath()) continue;
            east[i] = !east[i];
            agents[i]->SetDestination(Goal(i, east[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NavigationAgents)->Arg(500)->Unit(benchmark::kMillisecond);

// The same agents by hand on the same mesh: per agent a Detour path corridor, and per frame its
// corners, the remaining distance, the braking speed, the acceleration-limited velocity, a move
// over the surface, the corners again, the turn towards the velocity and the pose in a plain array.
struct RawAgent {
    dtPathCorridor corridor;
    glm::vec3 position{0.0f}, velocity{0.0f};
    float yaw = 0.0f;
    bool hasPath = false;
    bool east = true;
    float corners[32 * 3];
    unsigned char flags[32];
    dtPolyRef polys[32];
    dtPolyRef search[512];
};

// Length of the way left, corner by corner: from (0, 0, 0) through (3, 0, 4) to (3, 0, 10) it is 5
// + 6 = 11. It reads a.position and a.corners, so the corners must be fetched again after a move.
// No corners give 0 here.
float Remaining(RawAgent& a, int count) {
    float length = 0.0f;
    glm::vec3 from = a.position;
    for (int c = 0; c < count; ++c) {
        const glm::vec3 p(a.corners[c * 3], a.corners[c * 3 + 1], a.corners[c * 3 + 2]);
        length += glm::distance(from, p);
        from = p;
    }
    // The last corner is not the end of the path, for example when all 32 slots are filled. The
    // rest is then taken as a straight line to the target, which can only be too short.
    if (count > 0 && !(a.flags[count - 1] & DT_STRAIGHTPATH_END)) {
        const float* t = a.corridor.getTarget();
        length += glm::distance(from, glm::vec3(t[0], t[1], t[2]));
    }
    return length;
}

void RawSetDestination(RawAgent& a, dtNavMeshQuery* query, const dtQueryFilter& filter,
                       const glm::vec3& goal) {
    const float reach[3] = {2.0f, 2.0f, 2.0f};
    dtPolyRef end = 0;
    float endPos[3];
    query->findNearestPoly(&goal.x, reach, &filter, &end, endPos);
    int count = 0;
    query->findPath(a.corridor.getFirstPoly(), end, a.corridor.getPos(), endPos, &filter, a.search, &count,
                    512);
    // Without a path the old corridor and hasPath stay as they were. The benchmark loop then finds
    // the agent still idle after the next frame and tries the other side.
    if (count == 0) return;
    a.corridor.setCorridor(endPos, a.search, count);
    a.hasPath = true;
}

void BM_NavigationAgents_Baseline(benchmark::State& state) {
    Engine::World world;
    Engine::NavMesh* baked = BuildLevel(world, state);
    if (!baked) return;
    Engine::NavMesh::Impl& m = baked->GetImpl();
    dtNavMeshQuery* query = m.query;
    const dtQueryFilter& filter = m.filter;
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<RawAgent>> agents;
    const float reach[3] = {2.0f, 2.0f, 2.0f};
    for (int i = 0; i < n; ++i) {
        auto a = std::make_unique<RawAgent>();
        // Detour requires a path to be shorter than the corridor's capacity, so 513 leaves room
        // for a full search of 512 polygons.
        a->corridor.init(513);
        dtPolyRef ref = 0;
        float p[3];
        const glm::vec3 start = Start(i);
        query->findNearestPoly(&start.x, reach, &filter, &ref, p);
        // The path search starts from the corridor's first polygon and position, so the corridor
        // must be placed before RawSetDestination runs.
        a->corridor.reset(ref, p);
        a->position = {p[0], p[1], p[2]};
        RawSetDestination(*a, query, filter, Goal(i, true));
        agents.push_back(std::move(a));
    }
    std::vector<glm::vec3> poses(static_cast<size_t>(n));
    const float speed = 3.5f, acceleration = 8.0f, angularSpeed = 120.0f;
    auto frame = [&] {
        for (int i = 0; i < n; ++i) {
            RawAgent& a = *agents[i];
            glm::vec3 desired(0.0f);
            // Negative means no limit on the step; a limit is set only when the end of the path is
            // the next corner.
            float allowed = -1.0f;
            int count = 0;
            float remaining = 0.0f;
            if (a.hasPath) {
                count = a.corridor.findCorners(a.corners, a.flags, a.polys, 32, query, &filter);
                remaining = Remaining(a, count);
            }
            if (a.hasPath && count > 0 && remaining > 0.0f) {
                const glm::vec3 to(a.corners[0] - a.position.x, 0.0f, a.corners[2] - a.position.z);
                const float d = glm::length(to);
                const bool endAhead = (a.flags[count - 1] & DT_STRAIGHTPATH_END) != 0;
                float want = speed;
                // The highest speed from which the agent can still stop in the remaining distance,
                // v = sqrt(2as). With 0.25 m left that is sqrt(2 * 8 * 0.25) = 2 m/s; braking
                // begins about 0.77 m before the end.
                if (endAhead) want = std::min(want, std::sqrt(2.0f * acceleration * remaining));
                if (d > 1e-6f) desired = to * (want / d);
                if (endAhead && count == 1) allowed = remaining;
            }
            const glm::vec3 current(a.velocity.x, 0.0f, a.velocity.z);
            glm::vec3 change = desired - current;
            // At most 8 * 0.02 = 0.16 m/s of change per frame, so reaching 3.5 m/s from rest takes
            // 22 frames.
            const float maxChange = acceleration * kStep, changeLength = glm::length(change);
            if (changeLength > maxChange) change *= maxChange / changeLength;
            glm::vec3 step = (current + change) * kStep;
            // Keeps the last step from running past the target.
            if (allowed >= 0.0f && glm::length(step) > allowed) step *= allowed / glm::length(step);
            const glm::vec3 before = a.position;
            if (step != glm::vec3(0.0f)) {
                const glm::vec3 goal = a.position + step;
                a.corridor.movePosition(&goal.x, query, &filter);
                const float* p = a.corridor.getPos();
                a.position = {p[0], p[1], p[2]};
            }
            // Taken from the distance really covered, so an agent held back by the mesh border
            // loses that speed before the next frame's acceleration.
            a.velocity = (a.position - before) / kStep;
            if (a.hasPath) {
                count = a.corridor.findCorners(a.corners, a.flags, a.polys, 32, query, &filter);
                // findCorners drops leading corners that are almost at the agent's position, so an
                // empty result also means arrival.
                if (count == 0 || Remaining(a, count) <= 1e-3f) {
                    // Puts the corridor exactly on the target, where the next path search will
                    // begin.
                    a.corridor.movePosition(a.corridor.getTarget(), query, &filter);
                    a.velocity = glm::vec3(0.0f);
                    a.hasPath = false;
                }
            }
            if (a.velocity.x * a.velocity.x + a.velocity.z * a.velocity.z > 1e-6f) {
                const float target = glm::degrees(std::atan2(a.velocity.x, a.velocity.z));
                // Wraps the difference to the short way round: from yaw 170 to target -170 the raw
                // -340 becomes 20. The turn is then limited to 2.4 degrees a frame.
                float delta = std::remainder(target - a.yaw, 360.0f);
                const float maxTurn = angularSpeed * kStep;
                a.yaw += std::clamp(delta, -maxTurn, maxTurn);
            }
            poses[static_cast<size_t>(i)] = a.position;
        }
    };
    frame();
    for (auto _ : state) {
        frame();
        for (int i = 0; i < n; ++i) {
            RawAgent& a = *agents[i];
            if (a.hasPath) continue;
            a.east = !a.east;
            RawSetDestination(a, query, filter, Goal(i, a.east));
        }
        benchmark::DoNotOptimize(poses.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NavigationAgents_Baseline)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
