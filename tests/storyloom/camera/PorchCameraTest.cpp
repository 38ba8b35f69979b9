// The demo's camera: it follows the player with the orbit and blends to the porch's fixed camera
// while the player is on the porch, and back when the player steps off.
#include <gtest/gtest.h>

#include <string>

#include "CameraFixture.h"
#include "Demo.h"
#include "Runner.h"
#include "SceneRun.h"

using namespace Storyloom::Camera;

namespace {

// The demo's own components (its walker, visit counter and save) sit in the runner library beside
// BuildDemo: naming it links them into this program.
[[gnu::used]] void (*const kDemo)(Engine::World&) = &Runner::BuildDemo;

std::string Example(const char* file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/examples/" + file;
}

TEST(PorchCamera, FollowsThePlayerAndSwitchesToTheFixedCameraOnThePorch) {
    Runner::LoadedScene scene = Runner::LoadSceneFile(Example("porch.scene.json"), "", 0, false);
    ASSERT_TRUE(scene.Ok()) << (scene.problems.empty() ? scene.objects.Error() : scene.problems[0]);
    std::string error;
    ASSERT_TRUE(Runner::AttachInputFile(*scene.world, Example("porch.input.json"), error)) << error;
    Engine::World& world = *scene.world;
    auto* controller = world.Find("Main Camera")->GetComponent<CameraController>();
    Engine::Transform& camera = world.Find("Main Camera")->GetTransform();
    Engine::Transform& player = world.Find("Player")->GetTransform();
    CameraMotor* follow = world.Find("Player Camera")->GetComponent<CameraMotor>();
    CameraMotor* porch = world.Find("Porch Camera")->GetComponent<CameraMotor>();
    const struct {
        float time;
        CameraMotor* motor;
    } script[] = {{1.0f, follow},
                  {2.0f, porch},
                  {3.0f, follow},
                  {5.0f, porch},
                  {6.6f, follow}};  // through the door and off the porch; L loads the save at 6.7 s
    for (const auto& at : script) {
        while (world.GetTime().GameTime() < at.time) world.Step(0.02f);
        EXPECT_EQ(controller->currentCameraMotor.Get(), at.motor) << at.time << " s";
        if (at.motor == follow && at.time < 2.0f) {
            // Walking at 3 m/s: the orbit trails 4 m behind the point 1 m above the player by
            // about speed × smooth time, looking ahead.
            const glm::vec3 behind = player.Position() + glm::vec3(0, 1, -4);
            EXPECT_NEAR_VEC(camera.Position(), behind, 0.35f);
            EXPECT_NEAR_VEC(camera.Forward(), glm::vec3(0, 0, 1), 1e-3f);
        }
        if (at.motor == porch) {
            if (at.time > 4.5f) {
                EXPECT_NEAR_VEC(camera.Position(), glm::vec3(3, 2.5f, 9.5f), 0.01f);  // blended in
            }
            const glm::vec3 towardsPlayer = glm::normalize(player.Position() - camera.Position());
            EXPECT_GT(glm::dot(camera.Forward(), towardsPlayer), 0.95f) << at.time << " s";
        }
    }
}

}  // namespace
