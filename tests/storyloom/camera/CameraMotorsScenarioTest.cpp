// Each motor type in a scene file, loaded and run as the runner does: where the camera is and
// where it looks over the frames while the player moves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "SceneRun.h"
#include "storyloom/camera/CameraMotorTypeAdventure.h"
#include "storyloom/camera/CameraMotorTypes.h"

using namespace Storyloom::Camera;

namespace {

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/camera/" + file;
}

glm::vec3 Unit(glm::vec3 v) {
    return glm::normalize(v);
}

/// A loaded camera scene stepped at a fixed frame time, the player placed by `path` (a point for
/// every game time) before each frame.
struct CameraRun {
    explicit CameraRun(const std::string& file) : scene(Runner::LoadSceneFile(Scenario(file), "", 0, false)) {
        EXPECT_TRUE(scene.Ok()) << (scene.problems.empty() ? "" : scene.problems[0]);
        world = scene.world.get();
        camera = world->Find("Main Camera");
        player = world->Find("Player");
        controller = camera->GetComponent<CameraController>();
    }
    CameraMotor* Motor(const std::string& object) { return world->Find(object)->GetComponent<CameraMotor>(); }
    template <class T>
    T* Type(const std::string& object) {
        return dynamic_cast<T*>(Motor(object)->Type());
    }
    /// Runs until game time `until`, placing and turning the player first on every frame.
    void RunUntil(float until, float dt) {
        while (world->GetTime().GameTime() + dt * 0.5f < until) {
            const float next = world->GetTime().GameTime() + dt;
            if (path) player->GetTransform().SetPosition(path(next));
            if (turn) player->GetTransform().SetRotation(Engine::Euler(0, turn(next), 0));
            world->Step(dt);
        }
    }
    glm::vec3 Position() const { return camera->GetTransform().Position(); }
    glm::vec3 Forward() const { return camera->GetTransform().Forward(); }

    Runner::LoadedScene scene;
    Engine::World* world = nullptr;
    Engine::SceneObject* camera = nullptr;
    Engine::SceneObject* player = nullptr;
    CameraController* controller = nullptr;
    std::function<glm::vec3(float)> path;
    std::function<float(float)> turn;  // yaw in degrees
};

struct Checkpoint {
    float time;
    glm::vec3 position;
    glm::vec3 forward;
};

struct MotorCase {
    const char* motor;  // object of the motor switched to (a cut) after the first frame
    std::function<glm::vec3(float)> path;
    std::vector<Checkpoint> checkpoints;
};

// Walks 1 m/s along x for 2 s, then stands.
glm::vec3 WalkTwoMetres(float t) {
    return {std::min(t, 2.0f), 0.0f, 0.0f};
}

TEST(CameraMotorsScenario, EachMotorPutsTheCameraWhereItsTypeSays) {
    const MotorCase cases[] = {
        // Orbits 3 m behind the target's point 1 m above the player, looking along the player's
        // forward. While walking it trails by speed × smooth time (1 m/s × 0.1 s); once the player
        // stands it has caught up.
        {"Orbit", WalkTwoMetres, {{1.5f, {1.4f, 1, -3}, {0, 0, 1}}, {3.0f, {2, 1, -3}, {0, 0, 1}}}},
        // Stays put and looks at the player.
        {"Porch",
         WalkTwoMetres,
         {{0.1f, {0, 3, -6}, Unit({0, -3, 6})}, {3.0f, {0, 3, -6}, Unit({2, -3, 6})}}},
        // 2 m above and 3 m behind the player in world axes, looking at it.
        {"Tracker", WalkTwoMetres, {{3.0f, {2, 2, -3}, Unit({0, -2, 3})}}},
        // Behind the player, 3 m further from the target point (0, 0, 10) and 0.5 m to the right.
        {"Shoulder", nullptr, {{1.0f, {0.5f, 0, -3}, {0, 0, 1}}}},
        // Slides along the rail with the player's progress between (0,0,0) and (10,0,0).
        {"Rail",
         [](float t) { return glm::vec3(t < 1 ? -3.0f : (t < 3 ? 5.0f : 12.0f), 0, 0); },
         {{0.9f, {0, 2, -5}, Unit({-3, -2, 5})},
          {2.9f, {5, 2, -5}, Unit({0, -2, 5})},
          {4.9f, {10, 2, -5}, Unit({2, -2, 5})}}},
        // Eases from the crane at (0,5,0) to (0,5,-10) over 2 s, looking along the crane's forward.
        {"Crane", nullptr, {{4.0f, {0, 5, -10}, {0, 0, 1}}}},
    };
    for (const MotorCase& c : cases) {
        CameraRun run("motors.scene.json");
        run.path = c.path;
        run.RunUntil(1.0f / 60.0f, 1.0f / 60.0f);
        run.controller->ChangeCameraMotor(run.Motor(c.motor), 0.0f);
        for (const Checkpoint& point : c.checkpoints) {
            run.RunUntil(point.time, 1.0f / 60.0f);
            EXPECT_NEAR_VEC(run.Position(), point.position, 0.01f) << c.motor << " at " << point.time << " s";
            EXPECT_NEAR_VEC(run.Forward(), point.forward, 0.01f) << c.motor << " at " << point.time << " s";
        }
    }
}

// The tween's head is exactly where the easing puts it at each moment; the camera smooths after it.
TEST(CameraMotorsScenario, TweenHeadReachesTheEndPointAfterItsDuration) {
    CameraRun run("motors.scene.json");
    run.RunUntil(0.5f, 1.0f / 60.0f);
    run.controller->ChangeCameraMotor(run.Motor("Crane"), 0.0f);
    auto* tween = run.Type<CameraMotorTypeTween>("Crane");
    const struct {
        float after;
        glm::vec3 head;
    } points[] = {{0.0f, {0, 5, 0}},
                  {1.0f, {0, 5, -5}},
                  {1.5f, {0, 5, -7.5f}},
                  {2.0f, {0, 5, -10}},
                  {3.0f, {0, 5, -10}}};
    for (const auto& p : points) {
        run.RunUntil(0.5f + p.after, 1.0f / 60.0f);
        EXPECT_NEAR_VEC(tween->cameraHead->GetTransform().Position(), p.head, 1e-3f) << p.after << " s";
    }
    tween->duration = 0.0f;  // no duration: the end point at once
    run.controller->ChangeCameraMotor(run.Motor("Porch"), 0.0f);
    run.controller->ChangeCameraMotor(run.Motor("Crane"), 0.0f);
    EXPECT_NEAR_VEC(run.Position(), glm::vec3(0, 5, -10), 1e-4f);
}

// The orbit drifts back behind the player after 1.5 s without input: a player turned to face +x
// is looked at from -x.
TEST(CameraMotorsScenario, OrbitDriftsBackBehindTheTargetAfterIdleInput) {
    CameraRun run("motors.scene.json");
    run.turn = [](float t) { return t < 0.5f ? 0.0f : 90.0f; };
    run.RunUntil(0.5f, 1.0f / 60.0f);
    auto* orbit = run.Type<CameraMotorTypeAdventure>("Orbit");
    orbit->AddRotation(0, 0);
    run.RunUntil(20.0f, 1.0f / 60.0f);
    EXPECT_NEAR_VEC(run.Position(), glm::vec3(-3, 1, 0), 0.01f);
    EXPECT_NEAR_VEC(run.Forward(), glm::vec3(1, 0, 0), 0.01f);
}

// Pitch stays within ±maxPitch ÷ 2 whatever is added; yaw is kept within one turn.
TEST(CameraMotorsScenario, OrbitPitchStaysWithinItsLimits) {
    const struct {
        float yaw, pitch;  // added once to the wanted angles
        float wantYaw, wantPitch;
    } cases[] = {
        {0, 100, 180, 60}, {0, -100, 180, -60}, {0, 350, 180, -10}, {190, 0, 10, 0}, {0, 45, 180, 45}};
    for (const auto& c : cases) {
        CameraRun run("motors.scene.json");
        auto* orbit = run.Type<CameraMotorTypeAdventure>("Orbit");
        orbit->autoRepositionBehind = false;
        run.RunUntil(0.1f, 1.0f / 60.0f);
        orbit->AddRotation(c.yaw, c.pitch);
        run.RunUntil(3.0f, 1.0f / 60.0f);
        EXPECT_NEAR(orbit->targetRotationX, c.wantYaw, 1e-3f) << c.yaw << ", " << c.pitch;
        EXPECT_NEAR(orbit->targetRotationY, c.wantPitch, 1e-3f) << c.yaw << ", " << c.pitch;
        // The camera sits on the sphere of the zoom around the orbit centre, at that pitch.
        const glm::vec3 fromCentre = run.Position() - glm::vec3(0, 1, 0);
        EXPECT_NEAR(glm::length(fromCentre), 3.0f, 0.01f);
        EXPECT_NEAR(std::asin(-fromCentre.y / 3.0f) * 57.29578f, c.wantPitch, 0.5f);
    }
}

// A wall 2 m behind the orbit centre holds the camera centre one probe radius (0.4) in front of it
// while the zoom the player asked for (5) stays stored; without the wall the camera goes back out.
TEST(CameraMotorsScenario, OrbitStaysInFrontOfAWallBehindIt) {
    CameraRun run("walls.scene.json");
    auto* orbit = run.Type<CameraMotorTypeAdventure>("Orbit");
    run.RunUntil(2.0f, 1.0f / 60.0f);
    EXPECT_NEAR(orbit->wallConstrainZoom, 1.6f, 1e-3f);
    EXPECT_NEAR(orbit->desiredZoom, 5.0f, 1e-6f);
    EXPECT_NEAR_VEC(run.Position(), glm::vec3(0, 1, -1.6f), 0.01f);
    run.world->Destroy(run.world->Find("Wall"));
    run.RunUntil(4.0f, 1.0f / 60.0f);
    EXPECT_NEAR_VEC(run.Position(), glm::vec3(0, 1, -5), 0.01f);
}

}  // namespace

namespace {

// What `storyloom validate` tells a designer about camera data a file gets wrong; the scene
// still runs, and a rail of no length keeps the camera at its motor.
TEST(CameraMotorsScenario, DesignerMistakesAreNamedWhenTheSceneLoads) {
    Runner::LoadedScene scene = Runner::LoadSceneFile(Scenario("mistakes.scene.json"), "", 0, false);
    const std::string expected[] = {
        "Orbit (Storyloom.Camera.CameraMotorTypeAdventure): zoomLimits: the nearest distance (x) is beyond "
        "the farthest "
        "(y); the camera stays at the nearest",
        "Orbit (Storyloom.Camera.CameraMotorTypeAdventure): initialZoom: outside zoomLimits; the first wheel "
        "turn "
        "brings it inside",
        "Rail (Storyloom.Camera.CameraMotorTypeRailway): targetPoints: both points are the same; the camera "
        "stays at "
        "the motor",
        "Director (Storyloom.Camera.ActionFixedCamera): cameraMotor: Orbit carries a "
        "Storyloom.Camera.CameraMotorTypeAdventure, not a Fixed Camera; the action changes nothing",
        "Director (Storyloom.Camera.ActionTargetCamera): cameraMotor: not set and mainCameraMotor is off; "
        "the action "
        "changes nothing",
    };
    ASSERT_EQ(scene.warnings.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NE(scene.warnings[i].find(expected[i]), std::string::npos) << scene.warnings[i];
    ASSERT_TRUE(scene.world);
    Engine::World& world = *scene.world;
    world.Step(1.0f / 60.0f);
    auto* controller = world.Find("Main Camera")->GetComponent<CameraController>();
    controller->ChangeCameraMotor(world.Find("Rail")->GetComponent<CameraMotor>(), 0.0f);
    for (int frame = 0; frame < 30; ++frame) world.Step(1.0f / 60.0f);
    EXPECT_NEAR_VEC(world.Find("Main Camera")->GetTransform().Position(), glm::vec3(0.0f), 1e-4f);
}

}  // namespace
