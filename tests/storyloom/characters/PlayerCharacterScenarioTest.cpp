// Every input mode of the player character through the runner: a scene of tests/scenarios/player
// with a floor, a camera and the player, fed a scripted input file, run for 80 frames, with the
// camera turned 0° and 90° about the vertical. Where the player ends up shows which way the
// input moved it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "Runner.h"
#include "SceneRun.h"
#include "platform/math/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "storyloom/characters/PlayerCharacter.h"
#include "storyloom/core/triggers/Platform.h"

namespace {

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/player/" + file;
}

struct Case {
    const char* scene;
    const char* input;
    float cameraYaw;     ///< degrees about the vertical, added to the scene's camera
    glm::vec3 expected;  ///< the way the player should have gone, on the ground plane
    Storyloom::Core::Platforms platform = Storyloom::Core::Platforms::Desktop;
    bool invertAxis = false;
};

// Where the player went: its ground-plane displacement over the run, and the run's trace.
glm::vec3 Walk(const Case& c, std::string& trace, Runner::RunSummary& summary) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(Scenario(c.scene), "", 0, false, c.platform);
    EXPECT_TRUE(loaded.Ok());
    for (const std::string& p : loaded.problems) ADD_FAILURE() << p;
    for (const std::string& w : loaded.warnings) ADD_FAILURE() << w;
    Engine::World& world = *loaded.world;
    world.Find("Player")->GetComponent<Storyloom::Characters::PlayerCharacter>()->invertAxis = c.invertAxis;
    Engine::Transform& camera = world.Find("Camera")->GetTransform();
    camera.SetRotation(Engine::AngleAxis(c.cameraYaw, {0, 1, 0}) * camera.Rotation());
    std::string error;
    EXPECT_TRUE(Runner::AttachInputFile(world, Scenario(c.input), error)) << error;
    const glm::vec3 start = world.Find("Player")->GetTransform().Position();
    Runner::RunOptions options;
    options.frames = 80;
    options.dt = 0.02f;
    std::ostringstream out, lines;
    summary = Runner::Run(world, options, &lines, out);
    trace = lines.str();
    glm::vec3 moved = world.Find("Player")->GetTransform().Position() - start;
    moved.y = 0.0f;
    world.Quit();
    return moved;
}

TEST(PlayerInputModes, InputMovesThePlayerTheExpectedWayForTheCamera) {
    using P = Storyloom::Core::Platforms;
    const glm::vec3 right{1, 0, 0}, left{-1, 0, 0}, forward{0, 0, 1}, back{0, 0, -1};
    const Case cases[] = {
        // Directional: forward is the camera's forward on the ground.
        {"directional.scene.json", "keys-w.input.json", 0, forward},
        {"directional.scene.json", "keys-w.input.json", 90, right},
        {"directional.scene.json", "keys-d.input.json", 90, back},
        {"directional.scene.json", "stick-up.input.json", 0, forward, P::Mobile},
        {"directional.scene.json", "stick-up.input.json", 90, right, P::Mobile},
        {"directional.scene.json", "stick-right.input.json", 90, back, P::Mobile},
        // Tank: forward along the character's own facing, whatever the camera.
        {"tank.scene.json", "keys-w.input.json", 0, forward},
        {"tank.scene.json", "keys-w.input.json", 90, forward},
        {"tank.scene.json", "stick-up.input.json", 90, forward, P::Mobile},
        // Side-scroll: along world x or z, whatever the camera.
        {"side-scroll-x.scene.json", "keys-d.input.json", 0, right},
        {"side-scroll-x.scene.json", "keys-d.input.json", 90, right},
        {"side-scroll-x.scene.json", "stick-right.input.json", 90, right, P::Mobile},
        {"side-scroll-x.scene.json", "keys-d.input.json", 0, left, P::Desktop, true},
        {"side-scroll-z.scene.json", "keys-d.input.json", 0, forward},
        {"side-scroll-z.scene.json", "keys-d.input.json", 90, forward},
        // Point-and-click, the camera looking straight down: a click right of the centre of the
        // screen is the camera's right.
        {"point-and-click.scene.json", "click-right.input.json", 0, right},
        {"point-and-click.scene.json", "click-right.input.json", 90, back},
        {"point-and-click.scene.json", "tap-right.input.json", 0, right},
        {"point-and-click.scene.json", "tap-right.input.json", 90, back},
        // Follow-pointer: the same, while the button or the finger is held.
        {"follow-pointer.scene.json", "hold-right.input.json", 0, right},
        {"follow-pointer.scene.json", "hold-right.input.json", 90, back},
        {"follow-pointer.scene.json", "finger-hold-right.input.json", 90, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " with " << c.input << ", camera yaw " << c.cameraYaw
                                        << (c.platform == P::Mobile ? ", mobile" : ""));
        std::string trace;
        Runner::RunSummary summary;
        const glm::vec3 moved = Walk(c, trace, summary);
        EXPECT_EQ(summary.errors, 0u);
        EXPECT_GT(glm::length(moved), 1.0f) << moved.x << ", " << moved.z;
        if (glm::length(moved) > 0.0f) {
            EXPECT_GT(glm::dot(glm::normalize(moved), c.expected), 0.98f) << moved.x << ", " << moved.z;
        }
    }
}

// The example porch: its input file walks the player with the keys on a desktop and with a finger
// on the on-screen stick on a phone. Both runs tell the same story (the same action lists start:
// the visits, E on the porch), and the player ends where the keys took it, through the door.
// (The example's own checks are the runner's; this compares the two ways of steering.)
TEST(PlayerInputModes, PorchExampleWalksWithTheKeysOrTheTouchStick) {
    auto story = [](Storyloom::Core::Platforms platform) {
        Runner::LoadedScene loaded = Runner::LoadSceneFile(
            std::string(STORYLOOM_SOURCE_DIR) + "/examples/porch.scene.json", "", 0, false, platform);
        EXPECT_TRUE(loaded.objects);
        std::string error;
        EXPECT_TRUE(Runner::AttachInputFile(
            *loaded.world, std::string(STORYLOOM_SOURCE_DIR) + "/examples/porch.input.json", error))
            << error;
        Runner::RunOptions options;
        options.frames = 400;  // to 6.67 s: through the door, before L loads the save back
        std::ostringstream out, trace;
        Runner::RunSummary summary = Runner::Run(*loaded.world, options, &trace, out);
        EXPECT_EQ(summary.errors, 0u);
        std::vector<std::string> started;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const size_t kind = line.find("\"kind\":\"list.started\"");
            if (kind != std::string::npos) started.push_back(line.substr(kind));
        }
        const float z = loaded.world->Find("Player")->GetTransform().Position().z;
        loaded.world->Quit();
        return std::make_pair(started, z);
    };
    const auto keys = story(Storyloom::Core::Platforms::Desktop);
    const auto stick = story(Storyloom::Core::Platforms::Mobile);
    EXPECT_GE(keys.first.size(), 3u);  // two visits and the door
    EXPECT_EQ(stick.first, keys.first);
    EXPECT_GT(keys.second, 8.0f);  // walked on through the door
    EXPECT_NEAR(stick.second, keys.second, 0.3f);
}

}  // namespace
