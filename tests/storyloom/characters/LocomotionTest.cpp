// The locomotion core through real characters on real physics: walking speeds, gravity and
// landing, jumps with coyote time and chains, dashes, teleports and the switch between systems.

#include <cmath>
#include <vector>

#include "CharacterFixture.h"
#include "platform/math/Vector.h"

using namespace Storyloom::Characters;
using Testing::CharacterTest;

namespace {

float Horizontal(glm::vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

// Steering: the input's length scales the speed (clamped to 1); walking only halves it.
TEST_F(CharacterTest, DirectionalSpeedFollowsInputLengthAndWalkOnly) {
    struct Case {
        const char* what;
        float inputLength;
        bool canRun;
        float metresInOneSecond;
    };
    const Case cases[] = {
        {"full input runs at runSpeed", 1.0f, true, 4.0f},
        {"half input, half speed", 0.5f, true, 2.0f},
        {"input of length 2 is clamped to full speed", 2.0f, true, 4.0f},
        {"walk only: runSpeed 4 gives 2", 1.0f, false, 2.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        Character* hero = MakeCharacter({x, 0.05f, 0}, c.what);
        x += 5.0f;
        Loco(hero).canRun = c.canRun;
        Settle();
        const glm::vec3 start = Feet(hero);
        Loco(hero).SetDirectionalDirection({0, 0, c.inputLength});
        RunFrames(50);  // one second
        EXPECT_NEAR(Horizontal(Feet(hero) - start), c.metresInOneSecond, 0.02f) << c.what;
        EXPECT_EQ(hero->GetCharacterMotion(), c.metresInOneSecond > 2.0f ? 2 : 1) << c.what;
    }
}

// Sharp turns slow the character: a wish 90 degrees off its facing gives half speed, 36 degrees
// gives 0.8, and turning behind never goes below half.
TEST_F(CharacterTest, TurningAwayFromTheFacingSlowsDown) {
    struct Case {
        float degrees;
        float factor;
    };
    const Case cases[] = {{0, 1.0f}, {36, 0.8f}, {90, 0.5f}, {180, 0.5f}};
    Character* hero = MakeCharacter({0, 0.05f, 0});
    Settle();
    auto& system = static_cast<LocomotionSystemDirectional&>(*Loco(hero).currentLocomotionSystem);
    for (const Case& c : cases) {
        const glm::vec3 wish = Engine::AngleAxis(c.degrees, Engine::Vector::Up) * Engine::Vector::Forward;
        EXPECT_NEAR(system.CalculateSpeed(wish), 4.0f * c.factor, 1e-3f) << c.degrees << " degrees";
    }
}

// Standing still on flat ground: gravity is added and clamped each frame, so the vertical speed
// stays at -9.8, the state says grounded and idle, and no landing is reported.
TEST_F(CharacterTest, StandingStillKeepsGroundSpeedWithoutLanding) {
    Character* hero = MakeCharacter({0, 0.05f, 0});
    int landings = 0;
    hero->onLand.Subscribe([&](float) { ++landings; });
    RunFrames(60);
    EXPECT_FLOAT_EQ(Loco(hero).verticalSpeed, CharacterLocomotion::MAX_GROUND_VSPEED);
    EXPECT_TRUE(hero->IsGrounded());
    EXPECT_EQ(hero->GetCharacterMotion(), 0);
    EXPECT_EQ(landings, 0);
}

// Falls shorter than the coyote time (plus a frame) are no landing; a longer one lands once, with
// the negative vertical speed of the landing frame.
TEST_F(CharacterTest, OnlyFallsLongerThanCoyoteTimeLand) {
    struct Case {
        float height;
        int landings;
    };
    const Case cases[] = {{0.2f, 0}, {2.0f, 1}, {6.0f, 1}};
    float x = 0.0f;
    for (const Case& c : cases) {
        Character* hero = MakeCharacter({x, c.height, 0});
        x += 5.0f;
        std::vector<float> speeds;
        hero->onLand.Subscribe([&](float v) { speeds.push_back(v); });
        RunFrames(150);
        ASSERT_EQ(static_cast<int>(speeds.size()), c.landings) << "fall of " << c.height << " m";
        if (c.landings) {
            // Free fall from rest: v = -sqrt(2 g h), within a frame of gravity.
            EXPECT_NEAR(speeds[0], -std::sqrt(2.0f * 9.81f * c.height), 9.81f * dt) << c.height;
        }
    }
}

// The terminal speed bounds the vertical speed in the direction of gravity, either sign.
TEST_F(CharacterTest, TerminalSpeedBoundsTheFall) {
    struct Case {
        float gravity;
        float bound;
    };
    const Case cases[] = {{-9.81f, -100.0f}, {9.81f, 100.0f}};
    float z = 0.0f;
    for (const Case& c : cases) {
        // Far from the floor: it falls (or rises) for good.
        Character* hero = MakeCharacter({500, 0, z});
        z += 10.0f;
        Loco(hero).gravity = c.gravity;
        float extreme = 0.0f;
        for (int i = 0; i < 260; ++i) {
            RunFrames(1, 0.05f);
            extreme = c.gravity < 0 ? std::min(extreme, Loco(hero).verticalSpeed)
                                    : std::max(extreme, Loco(hero).verticalSpeed);
        }
        EXPECT_FLOAT_EQ(extreme, c.bound) << "gravity " << c.gravity;
    }
}

// Jumps off a ledge: within 0.3 s of leaving the ground a jump is a ground jump; after that only
// the air jumps of jumpTimes remain, and a jump made at once after a ground jump is an air jump.
TEST_F(CharacterTest, JumpsWithCoyoteTimeAndChains) {
    struct Case {
        const char* what;
        int jumpTimes;
        float timeBetweenJumps;
        float firstAt;  ///< seconds after the last grounded frame (negative: while standing)
        float secondAfter;
        int first, second, third;
    };
    const Case cases[] = {
        {"coyote jump, then no air jump with jumpTimes 1", 1, 0.5f, 0.1f, 0.6f, 1, -1, -1},
        {"late: the one allowed jump is an air jump", 1, 0.5f, 0.4f, 0.6f, 1, -1, -1},
        {"jumpTimes 2: coyote jump then one air jump", 2, 0.5f, 0.1f, 0.6f, 1, 2, -1},
        {"jumpTimes 2, late: two air jumps", 2, 0.5f, 0.4f, 0.6f, 1, 2, -1},
        {"ground jump, then within the coyote time: no second with jumpTimes 1", 1, 0.1f, -1.0f, 0.15f, 1, -1,
         -1},
        {"too soon after the last jump", 2, 0.5f, -1.0f, 0.4f, 1, -1, 2},
    };
    dt = 1.0f / 60.0f;
    for (const Case& c : cases) {
        // A fresh world for each: the game clock starts at 0.
        TearDown();
        world = std::make_unique<Engine::World>();
        logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
        Engine::PhysicsWorld::Of(*world);
        Box("Ledge", {0, 0.5f, 0}, {4, 1, 4});  // top at y = 1, edge at z = 2
        Character* hero = MakeCharacter({0, 1.05f, 0});
        Loco(hero).jumpTimes = c.jumpTimes;
        Loco(hero).timeBetweenJumps = c.timeBetweenJumps;
        std::vector<int> chains;
        hero->onJump.Subscribe([&](int chain) { chains.push_back(chain); });
        RunFrames(40);
        Engine::CharacterMover* mover = Loco(hero).Mover();
        ASSERT_TRUE(mover->IsGrounded()) << c.what;
        float lastGrounded = world->GetTime().GameTime();
        if (c.firstAt >= 0.0f) {
            Loco(hero).SetDirectionalDirection({0, 0, 1});
            while (world->GetTime().GameTime() < 10.0f) {
                RunFrames(1);
                if (mover->IsGrounded()) {
                    lastGrounded = world->GetTime().GameTime();
                } else if (world->GetTime().GameTime() >= lastGrounded + c.firstAt - 1e-4f) {
                    break;
                }
            }
        }
        EXPECT_EQ(Loco(hero).Jump(), c.first) << c.what;
        const float pressed = world->GetTime().GameTime();
        while (world->GetTime().GameTime() < pressed + c.secondAfter - 1e-4f) RunFrames(1);
        EXPECT_EQ(Loco(hero).Jump(), c.second) << c.what;
        RunFrames(10);
        EXPECT_EQ(Loco(hero).Jump(), c.third) << c.what;
        const int accepted = (c.first > 0) + (c.second > 0) + (c.third > 0);
        ASSERT_EQ(static_cast<int>(chains.size()), accepted) << c.what;
        for (int i = 0; i < accepted; ++i) EXPECT_EQ(chains[i], i) << c.what;
    }
}

// Controllable: a change is told once; turning it off stops the steering.
TEST_F(CharacterTest, SetIsControllableTellsOnlyChanges) {
    Character* hero = MakeCharacter({0, 0.05f, 0});
    std::vector<bool> told;
    hero->onIsControllable.Subscribe([&](bool v) { told.push_back(v); });
    Loco(hero).SetDirectionalDirection({0, 0, 1});
    Loco(hero).SetIsControllable(false);
    Loco(hero).SetIsControllable(false);
    Loco(hero).SetIsControllable(true);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    const glm::vec3 start = Feet(hero);
    RunFrames(20);
    EXPECT_LT(Horizontal(Feet(hero) - start), 1e-3f) << "not controllable cleared the direction";
}

// A busy character refuses dashes: false, and nothing is raised.
TEST_F(CharacterTest, BusyCharacterRefusesDash) {
    Character* hero = MakeCharacter({0, 0.05f, 0});
    Settle();
    int dashes = 0;
    hero->onDash.Subscribe([&] { ++dashes; });
    Loco(hero).isBusy = true;
    EXPECT_FALSE(hero->Dash({0, 0, 1}, 5, 0, 10));
    EXPECT_EQ(dashes, 0);
    RunFrames(5);
    EXPECT_LT(Horizontal(Feet(hero)), 1e-3f);
    Loco(hero).isBusy = false;
    EXPECT_TRUE(hero->Dash({0, 0, 1}, 5, 0, 10));
    EXPECT_EQ(dashes, 1);
}

// Teleporting with a rotation leaves the character standing where it was put, facing the new
// way, whatever it was doing.
TEST_F(CharacterTest, TeleportWithRotationLeavesTheCharacterStanding) {
    struct Case {
        const char* what;
        void (*command)(CharacterLocomotion&);
    };
    const Case cases[] = {
        {"steering",
         [](CharacterLocomotion& l) {
             l.SetDirectionalDirection({0, 0, 1});
         }},
        {"walking to a point",
         [](CharacterLocomotion& l) {
             l.SetTarget({0, 0, 40}, nullptr, 0.1f);
         }},
        {"tank",
         [](CharacterLocomotion& l) {
             l.SetTankDirection({0, 0, 1}, 0.5f);
         }},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        Character* hero = MakeCharacter({x, 0.05f, 0}, c.what);
        Settle();
        c.command(Loco(hero));
        RunFrames(10);
        const glm::quat east = Engine::AngleAxis(90, Engine::Vector::Up);
        Loco(hero).Teleport({x, 0.05f, -10}, east);
        RunFrames(50);
        EXPECT_LT(Horizontal(Feet(hero) - glm::vec3(x, 0, -10)), 1e-3f) << c.what;
        EXPECT_LT(Engine::Angle(hero->GetTransform().Rotation(), east), 0.01f) << c.what;
        EXPECT_NEAR(glm::dot(Loco(hero).GetMovementDirection(), Engine::Vector::Right), 1.0f, 1e-4f)
            << c.what;
        x += 5.0f;
    }
}
