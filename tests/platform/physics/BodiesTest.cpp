// Rigid bodies and joints: gravity, forces, constraints, kinematic moves and joint limits.

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"
#include "platform/physics/Joint.h"

using namespace Engine;

namespace {

// Builds small scenes of rigid bodies and joints, advances simulated time, and compares the
// resulting poses and velocities with worked-out values or loose bounds. Ball supplies a sphere
// that already has a Rigidbody; a test then sets flags, forces or joints on it before running
// steps, and reads results through the transform or the body. Tolerances allow for stepwise
// integration, so they depend on the step length.
class Bodies : public Testing::PhysicsTest {
protected:
    Rigidbody* Ball(const std::string& name, glm::vec3 p) {
        SceneObject* o = Sphere(name, p, 0.25f);
        return o->AddComponent<Rigidbody>();
    }
};

TEST_F(Bodies, FallUnderGravityAndWriteTheirPoseBack) {
    // Fifty steps drop the ball 9.81 × 0.02² × 1275 ≈ 5.00, about 0.1 more than the closed form's
    // 4.905, which the 0.15 tolerance covers.
    Rigidbody* rb = Ball("Ball", {0, 100, 0});
    RunSeconds(1.0f);
    // Semi-implicit Euler over 50 steps of 0.02 s: 0.5 g t² within a step's worth.
    EXPECT_NEAR(rb->GetTransform().Position().y, 100 - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(rb->GetVelocity().y, -9.81f, 0.05f);
}

TEST_F(Bodies, ForcesConstraintsAndDrag) {
    Rigidbody* frozen = Ball("Frozen", {0, 10, 0});
    frozen->constraints = RigidbodyConstraints::kFreezePositionY;
    Rigidbody* pushed = Ball("Pushed", {5, 10, 0});
    pushed->useGravity = false;
    pushed->mass = 2.0f;
    pushed->AddForce({4, 0, 0}, ForceMode::Impulse);  // 2 units/s for a 2 kg body
    Rigidbody* dragged = Ball("Dragged", {-5, 10, 0});
    dragged->useGravity = false;
    dragged->drag = 1.0f;
    dragged->SetVelocity({0, 0, 10});
    RunSeconds(1.0f);
    EXPECT_NEAR(frozen->GetTransform().Position().y, 10.0f, 1e-3f);
    EXPECT_NEAR(pushed->GetVelocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(pushed->GetTransform().Position().x, 7.0f, 0.05f);
    // The expected speed shrinks by 1 − 1.0 × 0.02 = 0.98 per step, leaving about 3.64 of the
    // initial 10.
    EXPECT_NEAR(dragged->GetVelocity().z, 10.0f * std::pow(0.98f, 50.0f), 0.05f);
}

TEST_F(Bodies, TeleportingADynamicBodyAndMovingAKinematicOne) {
    Rigidbody* rb = Ball("Ball", {0, 0, 0});
    rb->useGravity = false;
    // Runs a frame first, so that the position written next changes a body already simulated at
    // the origin.
    RunFrames(1);
    rb->GetTransform().SetPosition({3, 3, 3});
    RunFrames(1);
    EXPECT_NEAR(glm::length(rb->GetPosition() - glm::vec3(3, 3, 3)), 0.0f, 1e-4f);

    SceneObject* k = Box("Pusher", {10, 0, 0}, {1, 1, 1});
    auto* kin = k->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    kin->MovePosition({12, 0, 0});
    RunFrames(1);
    EXPECT_NEAR(k->GetTransform().Position().x, 12.0f, 1e-4f);
    EXPECT_FALSE(kin->IsSleeping());
}

TEST_F(Bodies, ARestingBodyFallsAsleep) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    // The centre height equals the radius, so the ball starts touching the floor's top at y = 0
    // and the time goes to settling, not falling.
    Rigidbody* rb = Ball("Ball", {0, 0.25f, 0});
    RunSeconds(4.0f);
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(Bodies, JointsHoldBodiesWithinTheirLimits) {
    // A fixed joint to the world holds a body in the air.
    Rigidbody* held = Ball("Held", {0, 5, 0});
    held->GetSceneObject()->AddComponent<FixedJoint>();
    // A hinge about Z with limits ±30° swings a bar hanging sideways only so far.
    SceneObject* bar = Box("Bar", {10, 5, 0}, {2, 0.2f, 0.2f});
    bar->AddComponent<Rigidbody>();
    auto* hinge = bar->AddComponent<HingeJoint>();
    // Local to the bar: −1 is the left end of its length of 2, which puts the pivot at world x =
    // 9.
    hinge->anchor = {-1, 0, 0};
    hinge->axis = {0, 0, 1};
    hinge->useLimits = true;
    hinge->minAngle = -30;
    hinge->maxAngle = 30;
    // Two bodies joined by a character joint stay together.
    Rigidbody* upper = Ball("Upper", {20, 5, 0});
    upper->GetSceneObject()->AddComponent<FixedJoint>();
    Rigidbody* lower = Ball("Lower", {20, 4.5f, 0});
    auto* knee = lower->GetSceneObject()->AddComponent<CharacterJoint>();
    knee->connectedBody = upper;
    // Local to the lower ball: 4.5 + 0.25 = 4.75, the point where the two balls touch.
    knee->anchor = {0, 0.25f, 0};
    RunSeconds(2.0f);
    EXPECT_NEAR(held->GetTransform().Position().y, 5.0f, 0.01f);
    EXPECT_TRUE(hinge->IsActive());
    // The bar's long axis after turning; at the 30° stop its y is −0.5, and asin(0.5) gives a drop
    // of 30.
    glm::vec3 along = bar->GetTransform().Rotation() * glm::vec3(1, 0, 0);
    float drop = glm::degrees(std::asin(-along.y));
    EXPECT_GT(drop, 20.0f) << "gravity swings the bar down";
    EXPECT_LT(drop, 33.0f) << "to the hinge limit and no further";
    EXPECT_LT(glm::length(lower->GetPosition() - glm::vec3(20, 4.5f, 0)), 0.6f);
    EXPECT_GT(lower->GetPosition().y, 3.5f);
}

}  // namespace
