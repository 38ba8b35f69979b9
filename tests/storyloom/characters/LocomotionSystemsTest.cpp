// The locomotion systems through real characters: arriving at points, stopping, sliding, pushing,
// the tank and turn-in-place signals, animation constraints, face directions and root movement.

#include <cmath>
#include <vector>

#include "CharacterFixture.h"
#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/math/Angles.h"
#include "platform/math/Vector.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "storyloom/core/hooks/IHook.h"

using namespace Storyloom::Characters;
using Testing::CharacterTest;

namespace {

float Horizontal(glm::vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}
float Yaw(const Character* c) {
    return Engine::EulerAngles(c->GetTransform().Rotation()).y;
}
Engine::AnimationCurve Linear(float from, float to) {
    Engine::AnimationCurve curve;
    curve.keys = {{0.0f, from}, {1.0f, to}};
    return curve;
}

}  // namespace

// Walking to a point straight: it arrives within the threshold, turning into the asked facing
// over the last metre, and the callback runs once. Where a step is longer than the threshold (low
// frame rates, fast characters) the walk ends on the point instead of stepping past it and
// turning back, which could go on for ever.
TEST_F(CharacterTest, WalkToAPointArrivesOnceWithTheFinalFacing) {
    struct Case {
        float distance;
        float fps;
        float runSpeed = 4.0f;
    };
    const Case cases[] = {{0.7f, 60}, {1.0f, 30}, {3.3f, 30}, {5.0f, 120}, {2.5f, 10, 20.0f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        Character* hero = MakeCharacter({x, 0.05f, 0});
        Loco(hero).runSpeed = c.runSpeed;
        Settle();
        const glm::vec3 goal(x, 0, c.distance);
        const TargetRotation east(true, Engine::Vector::Right);
        int arrivals = 0;
        float arrivedAt = -1.0f;
        Loco(hero).SetTarget(goal, &east, 0.05f, [&] {
            ++arrivals;
            arrivedAt = world->GetTime().GameTime();
        });
        const float start = world->GetTime().GameTime();
        float yawAtHalfMetre = -1.0f;
        for (int i = 0; i < static_cast<int>(3 * c.fps) && arrivals == 0; ++i) {
            RunFrames(1, 1.0f / c.fps);
            if (yawAtHalfMetre < 0 && Horizontal(goal - Feet(hero)) < 0.5f) yawAtHalfMetre = Yaw(hero);
        }
        RunFrames(static_cast<int>(c.fps), 1.0f / c.fps);
        EXPECT_EQ(arrivals, 1) << c.distance << " m at " << c.fps;
        EXPECT_LE(Horizontal(goal - Feet(hero)), 0.05f) << c.distance << " m at " << c.fps;
        // Turning in slows the last metre (the facing leaves the way to the point) to no less than half.
        EXPECT_GE(arrivedAt - start, c.distance / c.runSpeed - 1.0f / c.fps)
            << c.distance << " m at " << c.fps;
        EXPECT_LE(arrivedAt - start, 2.0f * c.distance / c.runSpeed + 1.0f / c.fps)
            << c.distance << " m at " << c.fps;
        EXPECT_GT(yawAtHalfMetre, 1.0f) << "turning in before the end";
        EXPECT_NEAR(Yaw(hero), 90.0f, 0.01f) << "standing in the asked facing";
        x += 5.0f;
    }
}

// Stop runs its callback on the next update, where the character stands; a new target replaces
// an unfinished one and its callback is never run; a callback may give the next command.
TEST_F(CharacterTest, StopAndReplacedTargets) {
    Character* hero = MakeCharacter({0, 0.05f, 0});
    Settle();
    std::vector<std::string> calls;
    Loco(hero).SetTarget({0, 0, 10}, nullptr, 0.1f, [&] { calls.push_back("first"); });
    RunFrames(10);
    Loco(hero).SetTarget({0, 0, -10}, nullptr, 0.1f, [&] { calls.push_back("second"); });
    RunFrames(5);
    const glm::vec3 here = Feet(hero);
    Loco(hero).Stop(nullptr, [&] {
        calls.push_back("stopped");
        // The arrival gives the next command: steering replaces the target system.
        Loco(hero).SetDirectionalDirection({1, 0, 0});
    });
    EXPECT_TRUE(calls.empty());
    RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopped"}));
    EXPECT_LT(Horizontal(Feet(hero) - here), 1e-3f) << "stopping does not move";
    RunFrames(25);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopped"}));
    EXPECT_GT(Feet(hero).x, 1.0f) << "the command from the callback took over";
    EXPECT_NE(dynamic_cast<LocomotionSystemDirectional*>(Loco(hero).currentLocomotionSystem.get()), nullptr);
}

// A ray that hits nothing leaves the target as it was; one that hits the floor walks there.
TEST_F(CharacterTest, RayTargetsWalkToTheHitOrChangeNothing) {
    Character* hero = MakeCharacter({0, 0.05f, 0});
    Settle();
    int arrivals = 0;
    Loco(hero).SetTarget(Engine::Ray{{0, 5, 0}, {0, 1, 0}}, Engine::LayerMask::kEverything, nullptr, 0.1f,
                         [&] { ++arrivals; });
    auto& target = static_cast<LocomotionSystemTarget&>(*Loco(hero).currentLocomotionSystem);
    EXPECT_FALSE(target.move);
    RunFrames(20);
    EXPECT_EQ(arrivals, 0);
    EXPECT_LT(Horizontal(Feet(hero)), 1e-3f);
    Loco(hero).SetTarget(Engine::Ray{{3, 5, 3}, {0, -1, 0}}, Engine::LayerMask::kEverything, nullptr, 0.1f,
                         [&] { ++arrivals; });
    RunFrames(100);
    EXPECT_EQ(arrivals, 1);
    EXPECT_LT(Horizontal(Feet(hero) - glm::vec3(3, 0, 3)), 0.1f);
}

// Standing on ground steeper than the slope limit: sliding sets in after about the smoothing
// time and carries the character down the slope; ground within the limit never slides.
TEST_F(CharacterTest, SteepGroundSlidesTheCharacterDown) {
    struct Case {
        float degrees;
        bool slides;
    };
    const Case cases[] = {{60.0f, true}, {30.0f, false}};
    float x = 0.0f;
    for (const Case& c : cases) {
        // Rising towards +Z, reaching well above the floor.
        Box("Slope", {x, 3, 10}, {4, 0.2f, 20}, Engine::Euler(-c.degrees, 0, 0));
        const float zOn = 10.0f - 1.0f / std::tan(glm::radians(c.degrees));  // where the top is 2 m high
        Character* hero = MakeCharacter({x, 4.0f, zOn});
        float landedAt = -1.0f, slidingFrom = -1.0f, steepest = 0.0f;
        for (int i = 0; i < 60; ++i) {
            RunFrames(1);
            const float now = world->GetTime().GameTime();
            if (landedAt < 0 && Loco(hero).Mover()->IsGrounded()) landedAt = now;
            if (slidingFrom < 0 && hero->GetCharacterState().isSliding > 0.5f) slidingFrom = now;
            steepest = std::max(steepest, Engine::Angle(Loco(hero).terrainNormal, Engine::Vector::Up));
        }
        ASSERT_GT(landedAt, 0.0f) << c.degrees;
        EXPECT_NEAR(steepest, c.degrees, 0.5f) << "the ground normal is the slope's";
        if (c.slides) {
            EXPECT_GT(slidingFrom - landedAt, 0.1f) << c.degrees;
            EXPECT_LT(slidingFrom - landedAt, 0.5f) << c.degrees;
            EXPECT_LT(Feet(hero).z, zOn - 1.0f) << "slid down the slope";
        } else {
            EXPECT_LT(slidingFrom, 0.0f) << c.degrees;
            EXPECT_NEAR(Feet(hero).z, zOn, 0.05f) << "stays where it landed";
        }
        x += 10.0f;
    }
}

// The ground normal follows walkable contacts only: a wall (90°) leaves it, a 30° slope sets it,
// and a push force of 0 turns the tracking off.
TEST_F(CharacterTest, TerrainNormalFollowsGroundNotWalls) {
    struct Case {
        const char* what;
        float pushForce;
        bool slope;
        float expectedDegrees;
    };
    const Case cases[] = {
        {"walking into a wall", 1.0f, false, 0.0f},
        {"standing on a 30 degree slope", 1.0f, true, 30.0f},
        {"pushForce 0 does not track", 0.0f, true, 0.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        if (c.slope) {
            Box("Ramp", {x, 0.5f, 3}, {3, 0.2f, 6}, Engine::Euler(-30, 0, 0));
        } else {
            Box("Wall", {x, 1, 2}, {3, 2, 0.5f});
        }
        Character* hero = MakeCharacter(c.slope ? glm::vec3(x, 2.5f, 3) : glm::vec3(x, 0.05f, 0), c.what);
        Loco(hero).pushForce = c.pushForce;
        if (!c.slope) Loco(hero).SetDirectionalDirection({0, 0, 1});
        RunFrames(60);
        EXPECT_NEAR(Engine::Angle(Loco(hero).terrainNormal, Engine::Vector::Up), c.expectedDegrees, 0.5f)
            << c.what;
        x += 8.0f;
    }
}

// Walking into a loose crate pushes it; the push per second is the same at 30 and 120 frames per
// second (each frame's force is its share of the physics step).
TEST_F(CharacterTest, PushingBodiesDoesNotGrowWithFrameRate) {
    std::vector<float> moved;
    float x = 0.0f;
    for (float fps : {30.0f, 120.0f}) {
        Engine::SceneObject* crate = Box("Crate", {x, 0.5f, 1.6f}, {1, 1, 1});
        auto* body = crate->AddComponent<Engine::Rigidbody>();
        body->mass = 20.0f;
        Character* hero = MakeCharacter({x, 0.05f, 0});
        Settle();
        Loco(hero).SetDirectionalDirection({0, 0, 1});
        RunFrames(static_cast<int>(fps * 0.5f), 1.0f / fps);
        moved.push_back(crate->GetTransform().Position().z - 1.6f);
        x += 10.0f;
    }
    EXPECT_GT(moved[0], 0.05f) << "the crate was pushed";
    EXPECT_NEAR(moved[1], moved[0], 0.3f * moved[0]) << "30 fps: " << moved[0] << ", 120 fps: " << moved[1];
}

// The tank turns by its input at angularSpeed and reports the input itself as its turning
// signal; turning in place reports which way (full to one side when the wish is behind).
TEST_F(CharacterTest, TankAndTurnInPlaceSignals) {
    Character* tank = MakeCharacter({0, 0.05f, 0}, "Tank");
    Settle();
    Loco(tank).SetTankDirection({0, 0, 0}, 0.5f);
    RunFrames(25);  // 0.5 s at 270 degrees per second
    EXPECT_NEAR(Yaw(tank), 135.0f, 0.5f);
    EXPECT_FLOAT_EQ(tank->GetCharacterState().pivotSpeed, 0.5f);

    // Turning in place from facing +Z: the right part of the wish, full to one side when the wish
    // is behind, none when it lies almost square to the facing.
    struct Case {
        glm::vec3 wish;
        float pivot;
    };
    const Case cases[] = {
        {{1, 0, 0.3f}, 0.958f},  // ahead and right
        {{0.05f, 0, 1}, 0.05f},  // almost straight ahead
        {{-1, 0, -1}, -1.0f},    // behind, to the left
        {{1, 0, -1}, 1.0f},      // behind, to the right
        {{1, 0, 0.05f}, 0.0f},   // square to the facing
    };
    float x = 5.0f;
    for (const Case& c : cases) {
        Character* turner = MakeCharacter({x, 0.05f, 0}, "Turner");
        Settle();
        Loco(turner).SetRotation(Engine::SafeNormalize(c.wish));
        RunFrames(1);
        EXPECT_NEAR(turner->GetCharacterState().pivotSpeed, c.pivot, 0.005f) << c.wish.x << ", " << c.wish.z;
        x += 3.0f;
    }
}

// Animation constraints: keeping the position stops movement and turning; keeping the movement
// walks on along the facing when the wish is zero.
TEST_F(CharacterTest, AnimationConstraintsHoldOrKeepMovement) {
    Character* held = MakeCharacter({0, 0.05f, 0}, "Held");
    Character* kept = MakeCharacter({5, 0.05f, 0}, "Kept");
    Settle();
    Loco(held).SetAnimatorConstraint(CharacterLocomotion::ANIM_CONSTRAINT::KEEP_POSITION);
    Loco(held).SetDirectionalDirection({1, 0, 0});
    Loco(kept).SetAnimatorConstraint(CharacterLocomotion::ANIM_CONSTRAINT::KEEP_MOVEMENT);
    Loco(kept).SetDirectionalDirection({0, 0, 0});
    RunFrames(25);
    EXPECT_LT(Horizontal(Feet(held)), 1e-3f);
    EXPECT_NEAR(Yaw(held), 0.0f, 0.01f);
    EXPECT_NEAR(Feet(kept).z, 2.0f, 0.05f) << "half a second along its facing";
}

// Face directions: towards a target while moving sideways; along the camera's flattened forward;
// towards the pointer's point on the ground; and without a camera the camera-driven modes leave
// the facing as it is.
TEST_F(CharacterTest, FaceDirectionsTurnTheCharacter) {
    using FD = CharacterLocomotion::FACE_DIRECTION;
    struct Case {
        const char* what;
        FD face;
        bool camera;
        float yaw;
    };
    const Case cases[] = {
        {"facing a target to the left while walking ahead", FD::Target, false, -1.0f},
        {"camera yawed 90 degrees and tilted down", FD::CameraDirection, true, 90.0f},
        {"camera direction without a camera", FD::CameraDirection, false, 0.0f},
        {"pointer delta without a camera", FD::GroundPlaneCursorDelta, false, 0.0f},
        {"pointer on the ground behind the character", FD::GroundPlaneCursor, true, 180.0f},
    };
    auto* input = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
    float x = 0.0f;
    for (const Case& c : cases) {
        Engine::SceneObject* camObject = nullptr;
        if (c.camera) {
            camObject = Make("Camera");
            camObject->tag = "MainCamera";
            // Above and ahead of the character, looking straight down for the pointer case.
            if (c.face == FD::GroundPlaneCursor) {
                camObject->GetTransform().SetPosition({x, 10, -3});
                camObject->GetTransform().SetRotation(Engine::Euler(90, 0, 0));
            } else {
                camObject->GetTransform().SetRotation(Engine::Euler(30, 90, 0));
            }
            camObject->AddComponent<Engine::Camera>();
            camObject->AddComponent<Storyloom::Core::HookCamera>();
        }
        Character* hero = MakeCharacter({x, 0.05f, 0}, c.what);
        Loco(hero).faceDirection = c.face;
        Loco(hero).faceDirectionTarget.targetPosition = {x - 10, 0, 0};
        Settle();
        input->MoveMouse({960, 540});
        if (c.face == FD::GroundPlaneCursorDelta) input->MoveMouseBy({40, 0});
        Loco(hero).SetDirectionalDirection({0, 0, c.face == FD::Target ? 1.0f : 0.0f});
        RunFrames(30);
        // The target case looks at the target from where the walk has got to.
        const glm::vec3 toTarget = Loco(hero).faceDirectionTarget.targetPosition - Feet(hero);
        const float yaw =
            c.yaw >= 0.0f ? c.yaw : Engine::WrapAngle360(glm::degrees(std::atan2(toTarget.x, toTarget.z)));
        EXPECT_NEAR(Yaw(hero), yaw, 1.0f) << c.what;
        if (camObject) world->Destroy(camObject);
        RunFrames(1);
        x += 6.0f;
    }
}

// A root movement follows its curves to the end: the last piece is applied at t = 1, so the
// character ends exactly impulse × (curve(1) − curve(0)) along its axes, and it then ends.
TEST_F(CharacterTest, RootMovementReachesTheEndOfItsCurves) {
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        Character* hero = MakeCharacter({fps, 0.05f, 0});
        hero->GetTransform().SetRotation(Engine::Euler(0, 90, 0));  // forward is +X
        Settle();
        const glm::vec3 start = Feet(hero);
        hero->RootMovement(2.0f, 0.7f, 0.0f, Linear(0, 1), Linear(0, 0.5f), Linear(0, 0));
        RunFrames(static_cast<int>(fps), 1.0f / fps);
        const glm::vec3 moved = Feet(hero) - start;
        EXPECT_NEAR(moved.x, 2.0f, 1e-3f) << fps;
        EXPECT_NEAR(moved.z, -1.0f, 1e-3f) << fps << ": sideways is the character's right, -Z here";
        EXPECT_FALSE(Loco(hero).currentLocomotionSystem->isRootMoving) << fps;
    }
}

// Idle, walk or run by the horizontal speed only: a falling character is idle.
TEST_F(CharacterTest, MotionIsJudgedByHorizontalSpeed) {
    Character* faller = MakeCharacter({500, 20, 0});
    RunFrames(20);
    EXPECT_LT(faller->GetCharacterState().verticalSpeed, -2.0f);
    EXPECT_EQ(faller->GetCharacterMotion(), 0);
}
