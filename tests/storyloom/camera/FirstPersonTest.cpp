// The first-person camera on a real player character: at its head, bobbing only while it runs on
// the ground, hiding its model while current, holding still while the character takes no input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CameraFixture.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "storyloom/camera/CameraMotorTypeFirstPerson.h"
#include "storyloom/camera/CameraMotorTypes.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/CharacterAnimator.h"

using namespace Storyloom::Camera;
using Storyloom::Characters::Character;

namespace {

class FirstPerson : public Testing::CameraWorld {
protected:
    void SetUp() override {
        Engine::PhysicsWorld::Of(*world);
        Engine::SceneObject* floor = Make("Floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<Engine::BoxCollider>()->size = {400, 1, 400};
        player->AddComponent<Engine::CharacterMover>()->center = {0, 1, 0};
        hero = player->AddComponent<Character>();
        body = Make("Body", &player->GetTransform())->AddComponent<Engine::Renderer>();
        porch = AddMotor<CameraMotorTypeFixed>("Porch", {0, 3, -6}, true);
        eyes = AddMotor<CameraMotorTypeFirstPerson>("Eyes", {0, 0, 0});
        RunFrames(10);  // the character settles on the floor
    }
    Character* hero = nullptr;
    Engine::Renderer* body = nullptr;
    CameraMotorTypeFixed* porch = nullptr;
    CameraMotorTypeFirstPerson* eyes = nullptr;
};

// The largest bob over a second of frames, with the character steered along +z at `input` (0 to
// 1 of its run speed) or lifted into the air.
TEST_F(FirstPerson, HeadBobIsFullAtRunSpeedOnTheGroundAndNoneOtherwise) {
    struct Case {
        const char* what;
        float input;
        bool airborne;
        float expected;  // the largest vertical bob (amount.y × weight)
    } cases[] = {
        {"standing", 0.0f, false, 0.0f},
        {"walking at half the run speed", 0.5f, false, 0.0f},
        {"running", 1.0f, false, 0.05f},
        {"in the air", 0.0f, true, 0.0f},
    };
    Controller()->ChangeCameraMotor(MotorOf(eyes), 0.0f);
    for (const Case& c : cases) {
        if (c.airborne) {
            player->GetComponent<Engine::CharacterMover>()->Move({0, 50, 0});
            RunFrames(1);
        }
        float largest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            hero->characterLocomotion.SetDirectionalDirection({0, 0, c.input});
            RunFrames(1);
            if (frame >= 30) largest = std::max(largest, std::fabs(eyes->Headbob().y));
        }
        EXPECT_NEAR(largest, c.expected, 0.005f) << c.what;
        if (c.expected == 0.0f) {
            // At the head: positionOffset (0, 2, 0) above the feet.
            EXPECT_NEAR_VEC(CameraPosition(), player->GetTransform().Position() + glm::vec3(0, 2, 0), 1e-4f)
                << c.what;
        }
    }
}

TEST_F(FirstPerson, HidesThePlayersModelWhileCurrent) {
    ASSERT_TRUE(body->Enabled());
    Controller()->ChangeCameraMotor(MotorOf(eyes), 0.0f);
    EXPECT_FALSE(body->Enabled());
    Controller()->ChangeCameraMotor(MotorOf(porch), 0.0f);
    EXPECT_TRUE(body->Enabled());
    eyes->modelManipulator = CameraMotorTypeFirstPerson::ModelManipulator::None;
    Controller()->ChangeCameraMotor(MotorOf(eyes), 0.0f);
    EXPECT_TRUE(body->Enabled());
    // A stiff spine instead: the player's animator keeps the upper spine straight while current.
    Controller()->ChangeCameraMotor(MotorOf(porch), 0.0f);
    Make("Model", &player->GetTransform())->AddComponent<Engine::Animator>();
    auto* animator = player->AddComponent<Storyloom::Characters::CharacterAnimator>();
    eyes->modelManipulator = CameraMotorTypeFirstPerson::ModelManipulator::StiffSpineAnimation;
    Controller()->ChangeCameraMotor(MotorOf(eyes), 0.0f);
    EXPECT_TRUE(animator->stiffBody);
    EXPECT_TRUE(body->Enabled());
    Controller()->ChangeCameraMotor(MotorOf(porch), 0.0f);
    EXPECT_FALSE(animator->stiffBody);
}

// Turned by the rotate input while controllable; held while the character takes no input.
TEST_F(FirstPerson, TurnsOnlyWhileTheCharacterIsControllable) {
    Controller()->ChangeCameraMotor(MotorOf(eyes), 0.0f);
    RunFrames(2);
    hero->characterLocomotion.SetIsControllable(false);
    const glm::vec3 held = CameraForward();
    eyes->AddRotation(90.0f, 0.0f);
    RunFrames(60);
    EXPECT_NEAR_VEC(CameraForward(), held, 1e-5f);
    hero->characterLocomotion.SetIsControllable(true);
    RunFrames(120);
    EXPECT_NEAR_VEC(CameraForward(), glm::vec3(1, 0, 0), 1e-3f);  // yaw 90: looking right
}

}  // namespace
