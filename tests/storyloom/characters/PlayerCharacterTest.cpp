// The player character's controller: smoothing, the camera it steers by, the pointer modes'
// guards, jumps, the placement after a scene load, and the touch stick it shows.
#include <gtest/gtest.h>

#include <cmath>

#include "CharacterFixture.h"
#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "storyloom/characters/PlayerCharacter.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/input/TouchStickManager.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"

using namespace Storyloom::Characters;
using Storyloom::Core::HookCamera;
using Storyloom::Core::HookPlayer;
using Storyloom::Core::ScenePlayerPlacement;
using Storyloom::Core::TouchStickManager;

namespace {

class Player : public Testing::CharacterTest {
protected:
    Player() {
        Engine::Screen::Of(*world).SetResolution(1920, 1080);
        keys = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
    }
    PlayerCharacter* MakePlayer(glm::vec3 feet = {0, 0, 0},
                                PlayerCharacter::INPUT_TYPE mode = PlayerCharacter::INPUT_TYPE::Directional) {
        Engine::SceneObject* o = Make("Player");
        o->GetTransform().SetPosition(feet);
        o->AddComponent<Engine::CharacterMover>()->center = {0, 1, 0};
        auto* player = o->AddComponent<PlayerCharacter>();
        player->inputType = mode;
        return player;
    }
    Engine::Camera* MakeCamera(glm::vec3 at, glm::vec3 euler, const char* name = "Camera") {
        Engine::SceneObject* o = Make(name);
        o->tag = "MainCamera";
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetRotation(Engine::Euler(euler));
        return o->AddComponent<Engine::Camera>();
    }
    Engine::ManualInputSource* keys = nullptr;
};

float ZOf(const PlayerCharacter* p) {
    return p->direction.z;
}

// Pressing W from rest reaches about 59 % of full input after one smooth time (1 ÷ acceleration:
// 0.25 s); releasing after a long press keeps about 41 % after its smooth time (1 ÷ deceleration:
// 0.5 s), and the release's tail snaps to exactly zero once under 0.05 squared length. Without
// acceleration the direction is the key's raw value from the first frame.
TEST_F(Player, InputIsSmoothedByAccelerationAndDeceleration) {
    dt = 0.025f;
    MakeCamera({0, 4, -8}, {20, 0, 0});
    PlayerCharacter* player = MakePlayer();
    Settle();
    keys->Press(Engine::KeyCode::W);
    RunFrames(10);  // 0.25 s
    EXPECT_NEAR(ZOf(player), 1.0f - 3.0f * std::exp(-2.0f), 0.02f);
    RunFrames(80);
    EXPECT_NEAR(ZOf(player), 1.0f, 1e-3f);
    keys->Release(Engine::KeyCode::W);
    RunFrames(20);  // 0.5 s
    EXPECT_NEAR(ZOf(player), 3.0f * std::exp(-2.0f), 0.02f);
    int framesToRest = 0;
    while (ZOf(player) != 0.0f && framesToRest < 100) {
        EXPECT_GT(ZOf(player) * ZOf(player), 0.05f - 0.01f) << "a tail below the snap is never left";
        RunFrames(1);
        ++framesToRest;
    }
    EXPECT_EQ(player->direction, glm::vec3(0.0f));
    EXPECT_EQ(player->directionVelocity, glm::vec3(0.0f));
    EXPECT_LT(framesToRest, 20);

    player->useAcceleration = false;
    keys->Press(Engine::KeyCode::D);
    RunFrames(1);
    EXPECT_EQ(player->direction, glm::vec3(1, 0, 0));
    keys->Release(Engine::KeyCode::D);
    RunFrames(1);
    EXPECT_EQ(player->direction, glm::vec3(0, 0, 0));
}

// Without any camera the camera-relative modes issue no command and say so each frame they
// look; tank control needs no camera and walks.
TEST_F(Player, WithoutACameraOnlyTankControlWalks) {
    using Mode = PlayerCharacter::INPUT_TYPE;
    struct Case {
        Mode mode;
        Engine::KeyCode key;
        bool walks;
    };
    const Case cases[] = {{Mode::Directional, Engine::KeyCode::W, false},
                          {Mode::SideScrollX, Engine::KeyCode::D, false},
                          {Mode::SideScrollZ, Engine::KeyCode::D, false},
                          {Mode::TankControl, Engine::KeyCode::W, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PlayerCharacter* player = MakePlayer({0, 0, 0}, c.mode);
        Settle();
        log.Clear();
        keys->Press(c.key);
        RunFrames(50);
        keys->Release(c.key);
        glm::vec3 moved = Feet(player);
        moved.y = 0;
        EXPECT_EQ(glm::length(moved) > 0.5f, c.walks) << moved.x << " " << moved.z;
        const auto errors = log.Errors();
        EXPECT_EQ(errors.size(), c.walks ? 0u : 50u);
        if (!errors.empty()) {
            EXPECT_EQ(errors[0], "No Main Camera found.");
            EXPECT_EQ(log.Entries()[0].object, "Player");
        }
        world->Destroy(player->GetSceneObject());
        RunFrames(1);
    }
}

// The camera steered by: the camera hook's over the one found before, that over the main camera,
// that over the first camera of the scene.
TEST_F(Player, MainCameraIsTheHookedOneThenTheCachedThenTheMainThenAnyCamera) {
    PlayerCharacter* player = MakePlayer();
    Engine::Camera* any = MakeCamera({0, 0, 0}, {0, 0, 0}, "Any");
    any->GetSceneObject()->tag = "Untagged";
    EXPECT_EQ(player->GetMainCamera(), any);
    EXPECT_EQ(player->cacheCamera.Get(), any);
    Engine::Camera* main = MakeCamera({0, 0, 0}, {0, 0, 0}, "Main");
    EXPECT_EQ(player->GetMainCamera(), any);  // the one found before is kept
    player->cacheCamera = nullptr;
    EXPECT_EQ(player->GetMainCamera(), main);
    Engine::Camera* hooked = MakeCamera({0, 0, 0}, {0, 0, 0}, "Hooked");
    hooked->GetSceneObject()->tag = "Untagged";
    hooked->GetSceneObject()->AddComponent<HookCamera>();
    EXPECT_EQ(player->GetMainCamera(), hooked);
    EXPECT_TRUE(log.Errors().empty());
}

// Point-and-click: a click on the floor walks there; a click over an interface element, or on
// the sky, gives no command. Follow-pointer: a pointer 0.03 m from the player gives none; one
// half a metre away walks.
TEST_F(Player, PointerModesIgnoreTheInterfaceTheSkyAndTheirOwnSpot) {
    using Mode = PlayerCharacter::INPUT_TYPE;
    struct Case {
        const char* what;
        Mode mode;
        glm::vec3 cameraEuler;
        glm::vec2 pointer;  ///< pixels from the screen's centre
        bool walks;
    };
    const Case cases[] = {
        {"click on the floor", Mode::PointAndClick, {90, 0, 0}, {300, 0}, true},
        {"click on the button", Mode::PointAndClick, {90, 0, 0}, {-600, -300}, false},
        {"click on the sky", Mode::PointAndClick, {0, 0, 0}, {0, 300}, false},
        {"follow half a metre away", Mode::FollowPointer, {90, 0, 0}, {40, 0}, true},
        {"follow 0.03 m away", Mode::FollowPointer, {90, 0, 0}, {2, 0}, false},
        {"follow over the button", Mode::FollowPointer, {90, 0, 0}, {-600, -300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = std::make_unique<Engine::World>();
        logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
        Engine::PhysicsWorld::Of(*world);
        Engine::Screen::Of(*world).SetResolution(1920, 1080);
        keys = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
        SetUp();
        MakeCamera({0, 12, 0}, c.cameraEuler);
        auto* canvas = Make("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        auto* button = Make("Button", &canvas->GetTransform());
        button->AddComponent<Engine::Image>();
        auto* rt = button->GetComponent<Engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = {200, 200};
        rt->anchoredPosition = {360, 240};
        PlayerCharacter* player = MakePlayer({0, 0, 0}, c.mode);
        Settle();
        const glm::vec3 start = Feet(player);
        keys->MoveMouse(glm::vec2(960, 540) + c.pointer);
        keys->PressMouse(0);
        RunFrames(1);
        // Following re-aims every frame; a pointer on the player's own spot gives no command at all.
        if (c.mode == Mode::FollowPointer) {
            const bool commanded =
                dynamic_cast<LocomotionSystemTarget*>(Loco(player).currentLocomotionSystem.get()) != nullptr;
            EXPECT_EQ(commanded, c.walks);
        }
        EXPECT_EQ(player->uiConstrained, c.pointer.x == -600.0f);
        RunFrames(30);
        keys->ReleaseMouse(0);
        RunFrames(1);
        glm::vec3 moved = Feet(player) - start;
        moved.y = 0;
        EXPECT_EQ(glm::length(moved) > 0.2f, c.walks) << moved.x << " " << moved.z;
        EXPECT_TRUE(logCapture->Errors().empty());
    }
}

// The jump key jumps while the player can be controlled; while not (a cut-scene), it does
// nothing and the smoothed direction is zero.
TEST_F(Player, JumpKeyJumpsOnlyWhileControllable) {
    MakeCamera({0, 4, -8}, {20, 0, 0});
    PlayerCharacter* player = MakePlayer();
    int jumps = 0;
    player->onJump.Subscribe([&](int) { ++jumps; });
    Settle(40);
    Loco(player).SetIsControllable(false);
    player->ForceDirection({0, 0, 1});
    EXPECT_EQ(player->directionVelocity, glm::vec3(0.0f));
    keys->Press(Engine::KeyCode::Space);
    RunFrames(1);
    keys->Release(Engine::KeyCode::Space);
    RunFrames(30);
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(player->direction, glm::vec3(0.0f));
    Loco(player).SetIsControllable(true);
    keys->Press(Engine::KeyCode::Space);
    RunFrames(1);
    EXPECT_EQ(jumps, 1);
    EXPECT_GT(Loco(player).verticalSpeed, 0.0f);
}

// The placement an ActionLoadScenePlayer leaves goes to the first player character made after
// it (not to an object with only a player hook), once; each player marks its object with a hook
// and saves as "character:player".
TEST_F(Player, ThePlacementGoesToTheFirstPlayerCharacterOnly) {
    const glm::quat turned = Engine::Euler(0, 90, 0);
    ScenePlayerPlacement::Store({4, 0, -2}, turned);
    auto* hookOnly = Make("Marker");
    hookOnly->AddComponent<HookPlayer>();
    EXPECT_TRUE(ScenePlayerPlacement::Current()->active);
    PlayerCharacter* first = MakePlayer({0, 0, 0});
    PlayerCharacter* second = MakePlayer({1, 0, 1});
    EXPECT_EQ(Feet(first), glm::vec3(4, 0, -2));
    EXPECT_LT(glm::length(first->GetTransform().Rotation() - turned), 1e-5f);
    EXPECT_FALSE(PlayerCharacter::ON_LOAD_SCENE_DATA()->active);
    EXPECT_EQ(Feet(second), glm::vec3(1, 0, 1));
    EXPECT_EQ(hookOnly->GetTransform().Position(), glm::vec3(0, 0, 0));
    EXPECT_NE(first->GetSceneObject()->GetComponent<HookPlayer>(), nullptr);
    EXPECT_EQ(first->GetUniqueName(), "character:player");
    EXPECT_TRUE(first->IsPlayer());
}

// On the touch stick: the player shows it while it can be controlled and the stick follows the
// controllable flag; a scene load without a player hides it.
TEST_F(Player, TouchStickFollowsThePlayersControllableFlag) {
    MakeCamera({0, 4, -8}, {20, 0, 0});
    PlayerCharacter* player = MakePlayer();
    player->forceDisplayTouchstick = true;
    RunFrames(2);
    TouchStickManager* manager = TouchStickManager::Existing();
    ASSERT_NE(manager, nullptr);
    Engine::SceneObject* stick = manager->touchStick.Get()->GetSceneObject();
    EXPECT_TRUE(stick->ActiveSelf());
    world->GetSceneManager().NotifyLoaded(*world->ActiveScene(), Engine::LoadSceneMode::Single);
    EXPECT_TRUE(stick->ActiveSelf());  // the player is still there
    Loco(player).SetIsControllable(false);
    EXPECT_FALSE(stick->ActiveSelf());
    RunFrames(1);
    EXPECT_FALSE(stick->ActiveSelf());
    EXPECT_EQ(manager->GetDirection(player), glm::vec2(0.0f));
    Loco(player).SetIsControllable(true);
    EXPECT_TRUE(stick->ActiveSelf());
    // A finger pushes the built-in stick (base 60..260 px) right: the player steers right.
    keys->TouchBegin(0, {160, 160});
    RunFrames(1);
    keys->TouchMove(0, {260, 160});
    RunFrames(30);
    EXPECT_GT(player->direction.x, 0.9f);
    world->Destroy(player->GetSceneObject());
    RunFrames(1);
    world->GetSceneManager().NotifyLoaded(*world->ActiveScene(), Engine::LoadSceneMode::Single);
    EXPECT_FALSE(stick->ActiveSelf());
}

}  // namespace
