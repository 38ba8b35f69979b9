// The same camera path at 30, 60 and 120 frames per second: orbiting a walking, turning player
// with a turn of the orbit on the way, following with smoothing after a blend, and a shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "SceneRun.h"
#include "platform/math/Vector.h"
#include "storyloom/camera/CameraMotorTypeAdventure.h"
#include "storyloom/camera/CameraSmoothing.h"

using namespace Storyloom::Camera;

namespace {

struct Pose {
    glm::vec3 position, forward;
};

struct Scenario {
    const char* what;
    /// Called once when game time reaches 0.5 s.
    std::function<void(Engine::World&, CameraController&)> atHalfSecond;
};

// Runs the motors scene at `fps` with the player walking a curve and turning from 0.25 s on (the
// scene has started at every frame rate by then), and gives the camera's pose at every whole
// second up to 4 s.
std::vector<Pose> Path(int fps, const Scenario& scenario) {
    Runner::LoadedScene scene = Runner::LoadSceneFile(
        std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/camera/motors.scene.json", "", 0, false);
    EXPECT_TRUE(scene.Ok());
    Engine::World& world = *scene.world;
    Engine::Transform& player = world.Find("Player")->GetTransform();
    Engine::Transform& camera = world.Find("Main Camera")->GetTransform();
    auto* controller = world.Find("Main Camera")->GetComponent<CameraController>();
    const float dt = 1.0f / static_cast<float>(fps);
    std::vector<Pose> poses;
    bool done = false;
    for (int frame = 1; frame <= 4 * fps; ++frame) {
        const float t = std::max(static_cast<float>(frame) * dt - 0.25f, 0.0f);
        player.SetPosition({3.0f * std::sin(t), 0.0f, t});
        player.SetRotation(Engine::Euler(0.0f, 30.0f * t, 0.0f));
        world.Step(dt);
        if (!done && frame * 2 >= fps) {
            scenario.atHalfSecond(world, *controller);
            done = true;
        }
        if (frame % fps == 0) poses.push_back({camera.Position(), camera.Forward()});
    }
    return poses;
}

TEST(CameraFrameRate, TheSamePathAtThirtySixtyAndOneHundredTwentyFramesPerSecond) {
    const Scenario scenarios[] = {
        {"orbit, turned by 45° and pitched by 20°",
         [](Engine::World& world, CameraController&) {
             dynamic_cast<CameraMotorTypeAdventure*>(world.Find("Orbit")->GetComponent<CameraMotor>()->Type())
                 ->AddRotation(45.0f, 20.0f);
         }},
        {"follow after a 1 s blend",
         [](Engine::World& world, CameraController& controller) {
             controller.ChangeCameraMotor(world.Find("Tracker")->GetComponent<CameraMotor>(), 1.0f);
         }},
        {"fixed with a burst and a sustained shake",
         [](Engine::World& world, CameraController& controller) {
             controller.ChangeCameraMotor(world.Find("Porch")->GetComponent<CameraMotor>(), 0.0f);
             controller.AddShake(CameraShake(3.0f, 10.0f, 0.5f, true, true, nullptr, 10.0f));
             controller.SetSustainShake(CameraShake(0.0f, 5.0f, 0.2f, true, true, nullptr, 10.0f));
         }},
    };
    for (const Scenario& s : scenarios) {
        const std::vector<Pose> at60 = Path(60, s);
        for (int fps : {30, 120}) {
            const std::vector<Pose> other = Path(fps, s);
            ASSERT_EQ(other.size(), at60.size());
            for (size_t i = 0; i < at60.size(); ++i) {
                EXPECT_NEAR_VEC(other[i].position, at60[i].position, 0.01f)
                    << s.what << ", " << fps << " fps, " << i + 1 << " s";
                EXPECT_LE(Engine::Angle(other[i].forward, at60[i].forward), 0.5f)
                    << s.what << ", " << fps << " fps, " << i + 1 << " s";
            }
        }
    }
}

}  // namespace

namespace {

// At 60 frames per second a follow by `rate` per second covers rate ÷ 60 of the way to a target
// that stands still, as the per-frame interpolation by frame time × rate does; at other frame
// rates it covers in one second what sixty such frames do.
TEST(CameraFrameRate, FollowKeepsItsSixtyFramesPerSecondShare) {
    const struct { float rate; } cases[] = {{1.0f}, {25.0f}, {59.0f}, {60.0f}, {200.0f}};
    for (const auto& c : cases) {
        const float share = std::min(c.rate / 60.0f, 1.0f);
        EXPECT_NEAR(FollowTowards(0.0f, 10.0f, 10.0f, c.rate, 1.0f / 60.0f), 10.0f * share, 1e-4f) << c.rate;
        const glm::quat to = Engine::Euler(0, 90, 0);
        const glm::quat turned = FollowTowards(Engine::kIdentityRotation, to, to, c.rate, 1.0f / 60.0f);
        EXPECT_NEAR(Engine::Angle(Engine::kIdentityRotation, turned), 90.0f * share, 0.05f) << c.rate;
        float sixty = 0.0f, thirty = 0.0f;
        for (int frame = 0; frame < 60; ++frame)
            sixty = FollowTowards(sixty, 10.0f, 10.0f, c.rate, 1.0f / 60.0f);
        for (int frame = 0; frame < 30; ++frame)
            thirty = FollowTowards(thirty, 10.0f, 10.0f, c.rate, 1.0f / 30.0f);
        EXPECT_NEAR(thirty, sixty, 1e-4f) << c.rate;
    }
}

}  // namespace
