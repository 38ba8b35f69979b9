// Navigation on a baked test level (tests/scenarios/navigation/level.scene.json): a 20 × 20 m floor
// with a wall across its middle, a boulder (sphere), a pillar (capsule), a kinematic crate and a
// mist volume (neither is baked), and an island 4 m off the floor's east edge.
//
//   z  10 +------------------------------+       +----+
//         |   (boulder)       (pillar)   |       |isl.|  x 14..18
//       0 |      ======= wall =======    |       +----+
//         |   [crate]          [mist]    |
//     -10 +------------------------------+
//        -10              0             10  x
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>

#include "platform/assets/SceneLoader.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/navigation/SceneGeometry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

namespace {

using Engine::NavMeshPathStatus;
using glm::vec3;

const std::string kLevel = std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/navigation/level.scene.json";

// The mesh lies up to one voxel height (half the voxel size, 0.05 m here) above what it was baked from.
constexpr float kSurface = 0.06f;

float Flat(const vec3& a, const vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class NavigationTest : public Testing::TestWorld {
protected:
    void SetUp() override { LoadLevel(kLevel); }

    void LoadLevel(const std::string& file) {
        Engine::Problems problems;
        auto loaded = Engine::SceneLoader().Load(*world, *world->ActiveScene(), file, problems);
        ASSERT_TRUE(loaded.Ok()) << loaded.Error();
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    Engine::NavigationWorld& Nav() { return Engine::NavigationWorld::Of(*world); }

    Engine::NavMeshAgent* MakeAgent(const vec3& at, const std::string& name = "Agent") {
        Engine::SceneObject* o = Make(name);
        o->GetTransform().SetPosition(at);
        return o->AddComponent<Engine::NavMeshAgent>();
    }
};

TEST_F(NavigationTest, TheLevelBakesAtLoad) {
    ASSERT_EQ(Nav().MeshCount(), 1u);
    const Engine::NavMesh& mesh = Nav().MeshAt(0);
    EXPECT_GT(mesh.PolygonCount(), 4u);
    // The floor and the island are parts of the same mesh.
    EXPECT_NEAR(mesh.BoundsMin().x, -10.0f, 1e-4f);
    EXPECT_NEAR(mesh.BoundsMax().x, 18.0f, 1e-4f);
}

struct PathCase {
    const char* name;
    vec3 from, to;
    NavMeshPathStatus status;
    float minLength, maxLength;  ///< of the corners
    float endWithin;             ///< horizontal distance of the last corner from `to` (-1: not checked)
};

TEST_F(NavigationTest, PathsOnTheLevel) {
    const PathCase cases[] = {
        // A straight line would cross the wall (8 m); around either end of it is about 15 m.
        {"around the wall", {0, 0, -4}, {0, 0, 4}, NavMeshPathStatus::Complete, 14.5f, 16.5f, 0.01f},
        {"around the boulder", {-5, 0, 3}, {-5, 0, 9.2f}, NavMeshPathStatus::Complete, 6.6f, 9.5f, 0.01f},
        {"around the pillar", {5, 0, 3}, {5, 0, 9.2f}, NavMeshPathStatus::Complete, 6.6f, 9.5f, 0.01f},
        {"through the kinematic crate (not baked)",
         {-8, 0, -6},
         {-2, 0, -6},
         NavMeshPathStatus::Complete,
         5.99f,
         6.01f,
         0.01f},
        {"through the mist volume (not baked)",
         {2, 0, -6},
         {8, 0, -6},
         NavMeshPathStatus::Complete,
         5.99f,
         6.01f,
         0.01f},
        {"to a point just past the edge",
         {0, 0, -4},
         {0, 0, -9.8f},
         NavMeshPathStatus::Complete,
         5.3f,
         5.9f,
         0.5f},
        {"to the unconnected island", {0, 0, -4}, {16, 0, 0}, NavMeshPathStatus::Partial, 9.5f, 11.0f, -1.0f},
        {"onto the top of the wall (too narrow to stand on)",
         {0, 0, -4},
         {0, 2, 0},
         NavMeshPathStatus::Partial,
         2.5f,
         3.5f,
         -1.0f},
        {"from high above the level", {0, 50, 0}, {0, 0, 5}, NavMeshPathStatus::Invalid, 0, 0, -1.0f},
        {"to a point far beyond the mesh", {0, 0, -4}, {40, 0, 40}, NavMeshPathStatus::Invalid, 0, 0, -1.0f},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::NavMeshPath path;
        const bool found = Engine::Navigation::CalculatePath(c.from, c.to, path);
        EXPECT_EQ(found, c.status != NavMeshPathStatus::Invalid);
        EXPECT_EQ(path.Status(), c.status);
        if (c.status == NavMeshPathStatus::Invalid) {
            EXPECT_TRUE(path.Corners().empty());
            continue;
        }
        ASSERT_GE(path.Corners().size(), 2u);
        EXPECT_LT(Flat(path.Corners().front(), c.from), 0.01f);
        EXPECT_GE(path.Length(), c.minLength);
        EXPECT_LE(path.Length(), c.maxLength);
        if (c.endWithin >= 0) {
            EXPECT_LE(Flat(path.Corners().back(), c.to), c.endWithin);
        }
    }
    // The partial path to the island stops at the floor's east edge, the reachable point nearest it.
    Engine::NavMeshPath island;
    ASSERT_TRUE(Engine::Navigation::CalculatePath({0, 0, -4}, {16, 0, 0}, island));
    EXPECT_NEAR(island.Corners().back().x, 9.5f, 0.15f);
    EXPECT_NEAR(island.Corners().back().z, 0.0f, 1.2f);
}

TEST_F(NavigationTest, SamplingWithinAndBeyondTheRadius) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        vec3 point;
        float maxDistance;
        bool hit;
        vec3 expected;
    } cases[] = {
        {"on the floor", {3, 0, -3}, 0.1f, true, {3, 0, -3}},
        {"a metre above the floor, radius 1.5", {3, 1, -3}, 1.5f, true, {3, 0, -3}},
        {"a metre above the floor, radius 0.5", {3, 1, -3}, 0.5f, false, {}},
        {"off the floor's corner, radius 1.5", {10.3f, 0, -10.3f}, 1.5f, true, {9.5f, 0, -9.5f}},
        // Detour's search box (±0.9 m) reaches the mesh, but its nearest point is over 1.1 m away.
        {"off the floor's corner, radius 0.9", {10.3f, 0, -10.3f}, 0.9f, false, {}},
        {"far from everything", {50, 0, 50}, 5.0f, false, {}},
        {"a point that is not a number", {nan, 0, 0}, 5.0f, false, {}},
        {"a negative radius", {3, 0, -3}, -1.0f, false, {}},
        {"an endless radius", {3, 30, -3}, INFINITY, true, {3, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Engine::NavMeshHit hit = Engine::Navigation::SamplePosition(c.point, c.maxDistance);
        EXPECT_EQ(hit.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_LE(hit.distance, c.maxDistance);
        EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
        EXPECT_LT(glm::distance(hit.position, c.expected), 0.2f);
    }
}

struct WalkCase {
    const char* name;
    vec3 start, destination;
    float stoppingDistance;
    NavMeshPathStatus status;
    float restMin, restMax;  ///< horizontal distance from the destination at rest
    bool pathKept;           ///< still has its path at rest (it stopped short of the end)
};

TEST_F(NavigationTest, AgentsWalkAndComeToRest) {
    const WalkCase cases[] = {
        {"around the wall to its end",
         {0, 0, -4},
         {0, 0, 4},
         0.0f,
         NavMeshPathStatus::Complete,
         0.0f,
         0.01f,
         false},
        {"within a stopping distance of 2 m",
         {-8, 0, -4},
         {6, 0, -4},
         2.0f,
         NavMeshPathStatus::Complete,
         1.95f,
         2.0f,
         true},
        {"to the reachable edge nearest the island",
         {0, 0, -4},
         {16, 0, 0},
         0.0f,
         NavMeshPathStatus::Partial,
         6.3f,
         6.7f,
         false},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::NavMeshAgent* agent = MakeAgent(c.start);
        agent->stoppingDistance = c.stoppingDistance;
        RunFrames(1);
        ASSERT_TRUE(agent->IsOnNavMesh());
        ASSERT_TRUE(agent->SetDestination(c.destination));
        EXPECT_EQ(agent->PathStatus(), c.status);
        EXPECT_FALSE(agent->PathPending());
        // Valid at once: the length of the path from where the agent stands.
        Engine::NavMeshPath path;
        agent->GetPath(path);
        EXPECT_EQ(path.Status(), c.status);
        EXPECT_GT(agent->RemainingDistance(), 0.0f);
        EXPECT_NEAR(agent->RemainingDistance(), path.Length(), 0.01f);
        float lastSpeed = 0.0f;
        for (int frame = 0; frame < 600; ++frame) {
            RunFrames(1);
            lastSpeed = glm::length(agent->GetVelocity());
            EXPECT_LE(lastSpeed, agent->speed + 1e-3f);
        }
        const vec3 at = agent->GetTransform().Position();
        EXPECT_GE(Flat(at, c.destination), c.restMin);
        EXPECT_LE(Flat(at, c.destination), c.restMax);
        EXPECT_LT(lastSpeed, 1e-4f);
        EXPECT_EQ(agent->HasPath(), c.pathKept);
        if (c.pathKept) {
            EXPECT_LE(agent->RemainingDistance(), c.stoppingDistance + 1e-3f);
        }
        // It faces the way it last walked, upright.
        EXPECT_NEAR(agent->GetTransform().Up().y, 1.0f, 1e-4f);
        world->DestroyImmediate(agent->GetSceneObject());
    }
}

TEST_F(NavigationTest, AnAgentAcceleratesTurnsAndStopsOnRequest) {
    Engine::NavMeshAgent* agent = MakeAgent({-8, 0, -4});
    agent->speed = 2.0f;
    agent->acceleration = 4.0f;
    RunFrames(1);
    ASSERT_TRUE(agent->SetDestination({8, 0, -4}));
    RunFrames(10);  // 0.2 s at 4 m/s²: 0.8 m/s
    EXPECT_NEAR(glm::length(agent->GetVelocity()), 0.8f, 0.05f);
    EXPECT_NEAR(glm::length(agent->DesiredVelocity()), 2.0f, 1e-3f);
    RunFrames(50);
    EXPECT_NEAR(glm::length(agent->GetVelocity()), 2.0f, 1e-3f);
    // Walking east (+x): turned from facing +z at 120°/s, it faces east within a second.
    EXPECT_GT(agent->GetTransform().Forward().x, 0.99f);
    agent->isStopped = true;
    RunFrames(50);
    const vec3 stoppedAt = agent->GetTransform().Position();
    RunFrames(10);
    EXPECT_EQ(agent->GetTransform().Position(), stoppedAt);
    EXPECT_TRUE(agent->HasPath());
    agent->isStopped = false;
    RunFrames(10);
    EXPECT_GT(agent->GetTransform().Position().x, stoppedAt.x);
}

// Turning towards where it walks: upright with updateUpAxis, keeping its tilt without; not at all
// without updateRotation.
TEST_F(NavigationTest, TurningKeepsOrDropsTheTilt) {
    struct Case {
        const char* name;
        bool updateRotation, updateUpAxis;
        bool facesEast, upright;
    } cases[] = {
        {"updateUpAxis: upright", true, true, true, true},
        {"no updateUpAxis: the tilt stays", true, false, true, false},
        {"no updateRotation: as it was", false, true, false, false},
    };
    const glm::quat tilt = glm::angleAxis(glm::radians(20.0f), vec3(0, 0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::NavMeshAgent* agent = MakeAgent({-8, 0, -4});
        agent->GetTransform().SetRotation(tilt);
        agent->updateRotation = c.updateRotation;
        agent->updateUpAxis = c.updateUpAxis;
        ASSERT_TRUE(agent->SetDestination({8, 0, -4}));
        RunFrames(100);
        const Engine::Transform& t = agent->GetTransform();
        EXPECT_EQ(glm::dot(glm::normalize(vec3(t.Forward().x, 0, t.Forward().z)), vec3(1, 0, 0)) > 0.99f,
                  c.facesEast);
        EXPECT_EQ(t.Up().y > 0.9999f, c.upright);
        if (!c.upright) {
            EXPECT_NEAR(t.Up().y, std::cos(glm::radians(20.0f)), 1e-3f);
        }
        world->DestroyImmediate(agent->GetSceneObject());
    }
}

TEST_F(NavigationTest, WarpMoveAndTheTransform) {
    Engine::NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    RunFrames(1);
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    struct Case {
        const char* name;
        vec3 to;
        bool ok;
        vec3 expected;
    } cases[] = {
        {"onto the floor", {3, 0, 3}, true, {3, 0, 3}},
        {"from above, taken down to the floor", {-3, 1.5f, 3}, true, {-3, 0, 3}},
        {"onto the island", {16, 0, 0}, true, {16, 0, 0}},
        {"far from the mesh: refused, nothing moves", {40, 0, 40}, false, {16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agent->Warp(c.to), c.ok);
        EXPECT_LT(glm::distance(agent->GetTransform().Position(), c.expected), kSurface);
        EXPECT_LT(glm::distance(agent->NextPosition(), c.expected), kSurface);
        EXPECT_TRUE(agent->IsOnNavMesh());
        EXPECT_FALSE(agent->HasPath());
        EXPECT_EQ(agent->GetVelocity(), vec3(0.0f));
    }
    // Move slides over the surface and stops at the mesh's edge.
    agent->Warp({0, 0, -3});
    agent->Move({0, 0, 1});
    EXPECT_LT(glm::distance(agent->GetTransform().Position(), vec3(0, 0, -2)), kSurface);
    agent->Move({0, 0, 5});
    EXPECT_NEAR(agent->GetTransform().Position().z, -1.0f, 0.1f);  // the wall's side, one radius off
    const vec3 atWall = agent->GetTransform().Position();
    agent->Move({std::nanf(""), 0, 0});
    EXPECT_TRUE(log.Contains("Move: the offset is not a finite vector; the agent stays where it is"));
    EXPECT_EQ(agent->GetTransform().Position(), atWall);
    // A move of the transform by someone else is followed over the surface.
    agent->GetTransform().SetPosition({2, 0, -3});
    RunFrames(1);
    EXPECT_LT(glm::distance(agent->NextPosition(), vec3(2, 0, -3)), kSurface);
    // Without updatePosition the agent walks on its own and leaves the transform alone.
    agent->updatePosition = false;
    ASSERT_TRUE(agent->SetDestination({6, 0, -3}));
    const vec3 left = agent->GetTransform().Position();
    RunFrames(50);
    EXPECT_EQ(agent->GetTransform().Position(), left);
    EXPECT_GT(agent->NextPosition().x, 4.0f);
}

TEST_F(NavigationTest, SetPathFollowsACalculatedPath) {
    Engine::NavMeshAgent* agent = MakeAgent({0, 0, -4});
    RunFrames(1);
    Engine::NavMeshPath path;
    ASSERT_TRUE(Engine::Navigation::CalculatePath({0, 0, -4}, {0, 0, 4}, path));
    ASSERT_TRUE(agent->SetPath(path));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    EXPECT_NEAR(agent->RemainingDistance(), path.Length(), 0.01f);
    EXPECT_LT(Flat(agent->PathEndPosition(), {0, 0, 4}), 0.01f);
    Engine::NavMeshPath followed;
    agent->GetPath(followed);
    EXPECT_EQ(followed.Corners().size(), path.Corners().size());
    RunFrames(400);
    EXPECT_LT(Flat(agent->GetTransform().Position(), {0, 0, 4}), 0.01f);

    // An invalid path, or one of another mesh, leaves the agent as it is.
    ASSERT_TRUE(agent->SetDestination({0, 0, -4}));
    Engine::NavMeshPath none;
    EXPECT_FALSE(agent->SetPath(none));
    EXPECT_TRUE(log.Contains("SetPath: the path is invalid (no path was found)"));
    EXPECT_TRUE(agent->HasPath());
}

TEST_F(NavigationTest, AgentsOffTheMeshSayWhoTheyAre) {
    Engine::NavMeshAgent* agent = MakeAgent({40, 0, 40}, "Lost");
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_TRUE(
        log.Contains("Lost (Engine.NavMeshAgent): NavMeshAgent: no navigation mesh near the agent; it stays "
                     "off the mesh until Warp finds one") ||
        log.Contains("no navigation mesh near the agent"));
    EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
    EXPECT_TRUE(log.Contains("SetDestination: the agent is not on a navigation mesh"));
    RunFrames(5);
    EXPECT_EQ(agent->GetTransform().Position(), vec3(40, 0, 40));
    EXPECT_TRUE(agent->Warp({9, 0, 9}));
    EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(NavigationTest, UnloadingASceneTakesItsMeshAndAgentsStepOntoTheNextOrGoOff) {
    Engine::Scene& first = *world->ActiveScene();
    Engine::SceneObject* o = world->CreateObjectInScene("Keeper", world->PersistentScene());
    o->GetTransform().SetPosition({0, 0, -4});
    auto* agent = o->AddComponent<Engine::NavMeshAgent>();
    ASSERT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({0, 0, 4}));
    // The level again, as a new scene: the agent is kept across the unload of the first.
    Engine::Scene& second = world->CreateScene("second");
    world->SetActiveScene(&second);
    LoadLevel(kLevel);
    ASSERT_EQ(Nav().MeshCount(), 2u);
    RunFrames(10);
    const vec3 at = agent->NextPosition();
    world->GetSceneManager().UnloadScene(first);
    EXPECT_EQ(Nav().MeshCount(), 1u);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->NextPosition(), at);
    world->GetSceneManager().UnloadScene(second);
    EXPECT_EQ(Nav().MeshCount(), 0u);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(Engine::Navigation::SamplePosition({0, 0, -4}, 1.0f).hit);
    RunFrames(2);
    EXPECT_EQ(agent->GetTransform().Position(), at);
}

// The same script in two Worlds gives the same positions, frame by frame, bit for bit.
TEST(NavigationDeterminism, TwoRunsMatchFrameByFrame) {
    auto run = [] {
        Engine::World world;
        Engine::Problems problems;
        (void)Engine::SceneLoader().Load(world, *world.ActiveScene(), kLevel, problems);
        std::vector<Engine::NavMeshAgent*> agents;
        for (int i = 0; i < 6; ++i) {
            Engine::SceneObject* o = world.CreateObject("A" + std::to_string(i));
            o->GetTransform().SetPosition({-8.0f + 3.0f * i, 0, -4});
            agents.push_back(o->AddComponent<Engine::NavMeshAgent>());
        }
        std::vector<vec3> trail;
        for (int frame = 0; frame < 200; ++frame) {
            if (frame == 1)
                for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination({8.0f - 3.0f * i, 0, 4});
            world.Step(0.02f);
            for (auto* a : agents) trail.push_back(a->GetTransform().Position());
        }
        return trail;
    };
    const std::vector<vec3> first = run();
    EXPECT_EQ(first, run());
}

TEST_F(NavigationTest, WalkingAgentsAllocateNothingPerFrame) {
    std::vector<Engine::NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) agents.push_back(MakeAgent({-9.0f + i * 0.9f, 0, -8}));
    RunFrames(1);
    for (size_t i = 0; i < agents.size(); ++i)
        ASSERT_TRUE(agents[i]->SetDestination({9.0f - i * 0.9f, 0, 8}));
    RunFrames(5);
    Testing::AllocationScope scope;
    RunFrames(30);
    // A follower sets a new destination every frame: no allocation either.
    for (int frame = 0; frame < 10; ++frame) {
        for (size_t i = 0; i < agents.size(); ++i)
            agents[i]->SetDestination({9.0f - i * 0.9f, 0, 8.0f - frame * 0.1f});
        RunFrames(1);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_TRUE(agents[0]->HasPath());
}

// A mesh collider ramp up to a platform 1 m high: meshes bake with either winding.
TEST(NavigationBake, MeshCollidersOfEitherWindingAreWalked) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "wound counter-clockwise" : "wound clockwise");
        Engine::World world;
        Engine::SceneObject* ground = world.CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<Engine::BoxCollider>()->size = {10, 1, 10};
        Engine::SceneObject* platform = world.CreateObject("Platform");
        platform->GetTransform().SetPosition({0, 0.5f, 8});
        platform->AddComponent<Engine::BoxCollider>()->size = {4, 1, 6};
        // The ramp: from z = 1 on the ground to z = 5 at the platform's height, 4 m wide.
        Engine::SceneObject* ramp = world.CreateObject("Ramp");
        ramp->SetActive(false);  // comes alive with its triangles
        std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3};
        if (flipped) triangles = {0, 1, 2, 1, 3, 2};
        ASSERT_TRUE(ramp->AddComponent<Engine::MeshCollider>()->SetMesh(
            {{-2, 0.01f, 1}, {2, 0.01f, 1}, {-2, 1, 5}, {2, 1, 5}}, triangles));
        ramp->SetActive(true);
        Engine::NavigationSettings settings;
        auto mesh = Engine::NavigationWorld::Of(world).BakeScene(*world.ActiveScene(), settings);
        ASSERT_TRUE(mesh.Ok()) << mesh.Error();
        Engine::NavMeshPath path;
        ASSERT_TRUE((*mesh)->CalculatePath({0, 0, -3}, {0, 1, 9}, path));
        EXPECT_EQ(path.Status(), NavMeshPathStatus::Complete);
        EXPECT_NEAR(path.Corners().back().y, 1.0f, 0.15f);
    }
}

// Steps up to agentClimb and slopes up to agentSlope are walked onto; higher and steeper ones not.
TEST(NavigationBake, ClimbAndSlopeDecideWhatIsReached) {
    struct Case {
        const char* name;
        float step;   ///< height of a 4 × 4 m block beside the ground (0: none)
        float slope;  ///< degrees of a 4 m wide ramp up to a 1 m high block (0: none)
        NavMeshPathStatus status;
    } cases[] = {
        {"a 0.3 m step", 0.3f, 0, NavMeshPathStatus::Complete},
        {"a 0.6 m step", 0.6f, 0, NavMeshPathStatus::Partial},
        {"a 30° ramp", 0, 30, NavMeshPathStatus::Complete},
        {"a 60° ramp", 0, 60, NavMeshPathStatus::Partial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::World world;
        world.GetLogger().echoToStderr = false;
        auto box = [&](vec3 at, vec3 size) {
            Engine::SceneObject* o = world.CreateObject("Box");
            o->GetTransform().SetPosition(at);
            o->AddComponent<Engine::BoxCollider>()->size = size;
        };
        box({0, -0.5f, 0}, {8, 1, 8});  // the ground: z from -4 to 4, top at 0
        const float top = c.step > 0 ? c.step : 1.0f;
        box({0, top - 1.0f, 6}, {4, 2, 4});  // the block: z from 4 to 8
        if (c.slope > 0) {
            const float run = top / std::tan(glm::radians(c.slope));
            Engine::SceneObject* ramp = world.CreateObject("Ramp");
            ramp->SetActive(false);
            ASSERT_TRUE(ramp->AddComponent<Engine::MeshCollider>()->SetMesh(
                {{-2, 0, 4 - run}, {2, 0, 4 - run}, {-2, top, 4}, {2, top, 4}}, {0, 2, 1, 1, 2, 3}));
            ramp->SetActive(true);
        }
        Engine::NavigationSettings settings;  // climb 0.4 m, slope 45°
        auto mesh = Engine::NavigationWorld::Of(world).BakeScene(*world.ActiveScene(), settings);
        ASSERT_TRUE(mesh.Ok()) << mesh.Error();
        Engine::NavMeshPath path;
        ASSERT_TRUE((*mesh)->CalculatePath({0, 0, -3}, {0, top, 6}, path));
        EXPECT_EQ(path.Status(), c.status);
    }
}

TEST(NavigationBake, ProblemsSayWhatIsWrong) {
    Engine::NavigationSettings settings;
    Engine::World world;
    auto empty = Engine::NavMesh::Bake({}, settings);
    ASSERT_FALSE(empty.Ok());
    EXPECT_EQ(empty.Error(),
              "nothing to walk on: no enabled static collider (box, sphere, capsule or mesh without a rigid "
              "body) in "
              "the scene");
    // A floor too small for the agent: it has triangles but no room.
    Engine::NavMeshGeometry tiny;
    tiny.vertices = {{0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}};
    tiny.triangles = {0, 1, 2};
    auto small = Engine::NavMesh::Bake(tiny, settings);
    ASSERT_FALSE(small.Ok());
    EXPECT_EQ(
        small.Error(),
        "nothing to walk on: no surface of the static colliders is flat enough (agentSlope 45°) and wide "
        "enough for an agent of radius 0.5 m and height 2 m");
    Engine::NavMeshGeometry huge;
    huge.vertices = {{-5000, 0, -5000}, {-5000, 0, 5000}, {5000, 0, -5000}};
    huge.triangles = {0, 1, 2};
    auto large = Engine::NavMesh::Bake(huge, settings);
    ASSERT_FALSE(large.Ok());
    EXPECT_EQ(large.Error(),
              "the level is 10000 × 10000 m, too large for voxelSize 0.1 (at most 4096 voxels a side); raise "
              "voxelSize");
}

}  // namespace
