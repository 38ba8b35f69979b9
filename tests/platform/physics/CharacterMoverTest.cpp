// The capsule mover: ground, steps, slopes, walls, and that it never ends inside a solid.

#include <random>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"
#include "platform/physics/Physics.h"

using namespace Engine;

namespace {

class Mover : public Testing::PhysicsTest {
protected:
    // A floor whose top is at y = 0, and a mover standing on it at `position` (its feet).
    void SetUp() override { Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    CharacterMover* MakeMover(glm::vec3 feet) {
        SceneObject* o = Make("Player");
        o->GetTransform().SetPosition(feet);
        auto* m = o->AddComponent<CharacterMover>();
        m->center = {0, 1, 0};
        return m;
    }
    // Walks `distance` along `direction` in 0.05 steps with a little gravity, as a game would.
    void Walk(CharacterMover* m, glm::vec3 direction, float distance) {
        glm::vec3 step = glm::normalize(direction) * 0.05f;
        for (float d = 0; d < distance; d += 0.05f) m->Move(step + glm::vec3(0, -0.05f, 0));
    }
    glm::vec3 Feet(CharacterMover* m) { return m->GetTransform().Position(); }
};

TEST_F(Mover, IsGroundedOnTheFloorAndNotInTheAir) {
    CharacterMover* m = MakeMover({0, 0.5f, 0});
    for (int i = 0; i < 50; ++i) {
        m->SimpleMove({0, 0, 0});
        RunFrames(1);
    }
    EXPECT_TRUE(m->IsGrounded());
    EXPECT_TRUE(HasFlag(m->GetCollisionFlags(), CollisionFlags::Below));
    EXPECT_NEAR(Feet(m).y, m->skinWidth, 0.03f) << "rests a skin above the floor";

    CharacterMover* flying = MakeMover({5, 10, 0});
    flying->Move({0.1f, -0.1f, 0});
    EXPECT_FALSE(flying->IsGrounded());
    EXPECT_EQ(flying->GetCollisionFlags(), CollisionFlags::None);
    EXPECT_NEAR(Feet(flying).y, 9.9f, 1e-4f);
}

TEST_F(Mover, HitsAboveAndReportsVelocity) {
    Box("Ceiling", {0, 3.0f, 0}, {4, 1, 4});  // bottom at y 2.5
    CharacterMover* m = MakeMover({0, 0.09f, 0});
    RunFrames(1);  // a frame's delta time for the velocity
    CollisionFlags f = m->Move({0, 0.5f, 0});
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Above));
    EXPECT_LE(Feet(m).y + 2.0f, 2.5f);
    EXPECT_GT(m->GetVelocity().y, 0.0f);
}

struct StepCase {
    const char* name;
    float stepHeight;
    bool climbs;
};

class Steps : public Mover, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steps, ClimbsOnlyStepsUpToTheStepOffset) {
    const StepCase& c = GetParam();
    Box("Step", {0, c.stepHeight * 0.5f, 3}, {4, c.stepHeight, 2});  // front face at z 2
    CharacterMover* m = MakeMover({0, 0.08f, 0});
    m->Move({0, -0.1f, 0});  // settle: grounded
    ASSERT_TRUE(m->IsGrounded());
    Walk(m, {0, 0, 1}, 3.0f);
    if (c.climbs) {
        EXPECT_GT(Feet(m).z, 2.5f);
        EXPECT_NEAR(Feet(m).y, c.stepHeight + m->skinWidth, 0.05f);
    } else {
        EXPECT_LT(Feet(m).z, 2.0f - m->radius + 0.01f);
        EXPECT_LT(Feet(m).y, 0.2f);
        EXPECT_TRUE(HasFlag(m->GetCollisionFlags(), CollisionFlags::Sides));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Steps,
                         ::testing::Values(StepCase{"low", 0.1f, true}, StepCase{"at_offset", 0.25f, true},
                                           StepCase{"above_offset", 0.45f, false},
                                           StepCase{"wall", 1.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlopeCase {
    float degrees;
    bool climbs;
};

class Slopes : public Mover, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(Slopes, WalksUpGentleSlopesAndStopsAtSteepOnes) {
    const SlopeCase& c = GetParam();
    // A long thin plank tilted about X, rising along +Z from its foot at z 2.
    SceneObject* ramp = Box("Ramp", {0, 0, 0}, {6, 0.2f, 12});
    float a = glm::radians(c.degrees);
    ramp->GetTransform().SetRotation(glm::angleAxis(-a, glm::vec3(1, 0, 0)));
    ramp->GetTransform().SetPosition({0, std::sin(a) * 6.0f - 0.1f / std::cos(a), 2 + std::cos(a) * 6.0f});
    CharacterMover* m = MakeMover({0, 0.08f, 0});
    m->Move({0, -0.1f, 0});
    Walk(m, {0, 0, 1}, 4.0f);
    if (c.climbs) {
        EXPECT_GT(Feet(m).y, 0.5f) << "went up the slope";
    } else {
        EXPECT_LT(Feet(m).y, 0.35f) << "stopped at the foot of the slope";
        EXPECT_LT(Feet(m).z, 2.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Slopes, ::testing::Values(SlopeCase{20, true}, SlopeCase{40, true},
                                                          SlopeCase{55, false}, SlopeCase{70, false}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.degrees)); });

TEST_F(Mover, SlidesAlongAWallAtAnAngleAndReportsTheHit) {
    SceneObject* wall = Box("Wall", {0, 1, 3}, {10, 2, 0.5f});
    wall->GetTransform().SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    CharacterMover* m = MakeMover({0, 0.08f, 0});
    m->GetSceneObject()->layer = 5;  // so that the overlap check below can leave it out
    int hits = 0;
    Collider* hitCollider = nullptr;
    m->onControllerColliderHit.Subscribe([&](const ControllerColliderHit& h) {
        if (h.collider->Name() != "Wall") return;
        ++hits;
        hitCollider = h.collider;
        EXPECT_NEAR(glm::length(h.normal), 1.0f, 1e-3f);
        EXPECT_GT(h.moveLength, -1e-6f);
    });
    for (int i = 0; i < 80; ++i) m->Move({0, -0.01f, 0.05f});
    EXPECT_GT(hits, 0);
    EXPECT_EQ(hitCollider, wall->GetComponent<Collider>());
    // Pushed along the wall's face (towards -X for this turn), kept in front of it.
    EXPECT_LT(Feet(m).x, -0.5f);
    EXPECT_FALSE(physics.CheckCapsule(Feet(m) + glm::vec3(0, 0.5f, 0), Feet(m) + glm::vec3(0, 1.5f, 0),
                                      m->radius - 0.01f, {LayerMask::kEverything & ~LayerMask::Of(5)}));
    EXPECT_TRUE(HasFlag(m->GetCollisionFlags(), CollisionFlags::Sides));
}

TEST_F(Mover, NeverEndsInsideAWallAfterRandomMoves) {
    // A walled room with pillars and a few low steps.
    Box("North", {0, 1.5f, 8}, {16, 3, 1});
    Box("South", {0, 1.5f, -8}, {16, 3, 1});
    Box("East", {8, 1.5f, 0}, {1, 3, 16});
    Box("West", {-8, 1.5f, 0}, {1, 3, 16});
    Box("Pillar1", {3, 1.5f, 3}, {1, 3, 1});
    Box("Pillar2", {-3, 1.5f, -2}, {1.5f, 3, 0.5f})->GetTransform().SetRotation(
        glm::angleAxis(glm::radians(35.0f), glm::vec3(0, 1, 0)));
    Box("Step", {-3, 0.1f, 4}, {2, 0.2f, 2});
    CharacterMover* m = MakeMover({0, 0.08f, 0});
    m->GetSceneObject()->layer = 5;

    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> across(-0.6f, 0.6f), up(-0.3f, 0.2f);
    const uint32_t solids = LayerMask::kEverything & ~LayerMask::Of(5);
    for (int i = 0; i < 1000; ++i) {
        m->Move({across(rng), up(rng), across(rng)});
        glm::vec3 c = Feet(m) + m->center;
        float half = m->height * 0.5f - m->radius;
        bool inside = physics.CheckCapsule(c - glm::vec3(0, half, 0), c + glm::vec3(0, half, 0), m->radius - 0.01f,
                                           {solids, QueryTriggerInteraction::Ignore});
        ASSERT_FALSE(inside) << "move " << i << " ended inside at " << c.x << ", " << c.y << ", " << c.z;
        ASSERT_LT(std::abs(c.x), 7.5f);
        ASSERT_LT(std::abs(c.z), 7.5f);
        ASSERT_GT(c.y, 0.9f);
    }
}

TEST_F(Mover, RefusesNonFiniteMotion) {
    CharacterMover* m = MakeMover({0, 0.08f, 0});
    m->Move({std::nanf(""), 0, 0});
    EXPECT_TRUE(log.Contains("CharacterMover.Move: the motion is not a finite vector; nothing moved"));
    EXPECT_NEAR(Feet(m).x, 0.0f, 1e-6f);
}

}  // namespace

namespace {
struct VolumeWatch : Engine::Component {
    Engine::Transform* walker = nullptr;
    std::vector<float> enters, exits;  ///< the walker's z when each event came
    void OnTriggerEnter(Engine::Collider&) override { enters.push_back(walker->Position().z); }
    void OnTriggerExit(Engine::Collider&) override { exits.push_back(walker->Position().z); }
};
}  // namespace

// Walking straight through a volume along its normal: the exit comes on the step the capsule's
// back leaves the far face, as the enter comes when its front reaches the near face. (Contact
// points cached on the way in once held the pair until the bounding boxes parted.)
TEST_F(Mover, SeesAVolumesExitAsPromptlyAsItsEnter) {
    SceneObject* volume = Box("Volume", {0, 1, 4}, {4, 4, 2}, true);  // z from 3 to 5
    CharacterMover* m = MakeMover({0, 0.1f, 0});
    m->radius = 0.4f;
    m->height = 1.8f;
    auto* watch = volume->AddComponent<VolumeWatch>();
    watch->walker = &m->GetTransform();
    const float step = 0.04f;
    for (int i = 0; i < 200; ++i) {
        m->Move({0, 0, step});
        RunFrames(1);
    }
    ASSERT_EQ(watch->enters.size(), 1u);
    ASSERT_EQ(watch->exits.size(), 1u);
    // Seen on the first step at or past the face, with a step's slack for rounding.
    EXPECT_GE(watch->enters[0], 3.0f - m->radius - 1e-3f);
    EXPECT_LE(watch->enters[0], 3.0f - m->radius + 2 * step);
    EXPECT_GE(watch->exits[0], 5.0f + m->radius - 1e-3f);
    EXPECT_LE(watch->exits[0], 5.0f + m->radius + 2 * step);
}
