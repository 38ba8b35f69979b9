// The humanoid bone map and the IK pass on a small stick figure: a foot set on a raised step
// reaches it with the knee bending forward, weights blend between the animated pose and the
// goal, the head turns to look, missing optional bones are skipped, and the pass runs after
// Update and before LateUpdate without piling up from frame to frame.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "support/AnimationFixture.h"
#include "platform/animation/Avatar.h"
#include "platform/math/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace {

using namespace Engine;
using B = HumanBodyBones;

// Sets the goals a test asks for during every IK pass, and notes where the left foot is at
// Update and at LateUpdate.
class FootPlanter : public Component, public IAnimatorIKHandler {
public:
    glm::vec3 footGoal{0.0f};
    float positionWeight = 0.0f, rotationWeight = 0.0f;
    glm::quat footRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 lookAt{0.0f};
    float lookWeight = 0.0f;
    std::vector<int> layers;
    glm::vec3 atUpdate{0.0f}, atLateUpdate{0.0f};
    glm::quat animatedRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        Animator* a = GetSceneObject()->GetComponent<Animator>();
        animatedRotation = a->GetIKRotation(AvatarIKGoal::LeftFoot);
        a->SetIKPosition(AvatarIKGoal::LeftFoot, footGoal);
        a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, positionWeight);
        a->SetIKRotation(AvatarIKGoal::LeftFoot, footRotation);
        a->SetIKRotationWeight(AvatarIKGoal::LeftFoot, rotationWeight);
        a->SetLookAtPosition(lookAt);
        a->SetLookAtWeight(lookWeight);
    }
    void Update() override { atUpdate = Foot(); }
    void LateUpdate() override { atLateUpdate = Foot(); }
    glm::vec3 Foot() const {
        return GetSceneObject()->GetComponent<Animator>()->GetBoneTransform(B::LeftFoot)->Position();
    }
};

class HumanoidIKTest : public Testing::AnimationTest {
protected:
    // A figure facing +Z: hips 1 m up, legs of two 0.45 m bones, a spine, a head, arms.
    // `skip` leaves bones out of the avatar (the objects stay, unnamed).
    Animator* Figure(std::vector<B> skip = {}, bool withNeck = false) {
        model = Make("Hero");
        Transform& root = model->GetTransform();
        auto bone = [&](const char* name, Transform* parent, glm::vec3 local) {
            SceneObject* o = Make(name, parent);
            o->GetTransform().SetLocalPosition(local);
            return &o->GetTransform();
        };
        Transform* hips = bone("Hips", &root, {0, 1, 0});
        Transform* lu = bone("LeftUpperLeg", hips, {-0.1f, 0, 0});
        Transform* ll = bone("LeftLowerLeg", lu, {0, -0.45f, 0});
        bone("LeftFoot", ll, {0, -0.45f, 0});
        Transform* ru = bone("RightUpperLeg", hips, {0.1f, 0, 0});
        Transform* rl = bone("RightLowerLeg", ru, {0, -0.45f, 0});
        bone("RightFoot", rl, {0, -0.45f, 0});
        Transform* spine = bone("Spine", hips, {0, 0.2f, 0});
        Transform* neck = withNeck ? bone("Neck", spine, {0, 0.4f, 0}) : spine;
        bone("Head", neck, {0, withNeck ? 0.1f : 0.5f, 0});
        Transform* la = bone("LeftUpperArm", spine, {-0.2f, 0.4f, 0});
        Transform* lf = bone("LeftLowerArm", la, {-0.3f, 0, 0});
        bone("LeftHand", lf, {-0.25f, 0, 0});
        Transform* ra = bone("RightUpperArm", spine, {0.2f, 0.4f, 0});
        Transform* rf = bone("RightLowerArm", ra, {0.3f, 0, 0});
        bone("RightHand", rf, {0.25f, 0, 0});

        auto avatar = std::make_shared<Avatar>();
        const std::pair<B, const char*> paths[] = {
            {B::Hips, "Hips"},
            {B::LeftUpperLeg, "Hips/LeftUpperLeg"},
            {B::LeftLowerLeg, "Hips/LeftUpperLeg/LeftLowerLeg"},
            {B::LeftFoot, "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot"},
            {B::RightUpperLeg, "Hips/RightUpperLeg"},
            {B::RightLowerLeg, "Hips/RightUpperLeg/RightLowerLeg"},
            {B::RightFoot, "Hips/RightUpperLeg/RightLowerLeg/RightFoot"},
            {B::Spine, "Hips/Spine"},
            {B::Chest, "Hips/Spine/Chest"},  // optional, and there is no such object
            {B::Neck, "Hips/Spine/Neck"},
            {B::Head, withNeck ? "Hips/Spine/Neck/Head" : "Hips/Spine/Head"},
            {B::LeftUpperArm, "Hips/Spine/LeftUpperArm"},
            {B::LeftLowerArm, "Hips/Spine/LeftUpperArm/LeftLowerArm"},
            {B::LeftHand, "Hips/Spine/LeftUpperArm/LeftLowerArm/LeftHand"},
            {B::RightUpperArm, "Hips/Spine/RightUpperArm"},
            {B::RightLowerArm, "Hips/Spine/RightUpperArm/RightLowerArm"},
            {B::RightHand, "Hips/Spine/RightUpperArm/RightLowerArm/RightHand"},
        };
        for (auto [b, path] : paths)
            if (std::find(skip.begin(), skip.end(), b) == skip.end()) avatar->bones.push_back({b, path});

        auto controller = std::make_shared<AnimatorController>();
        controller->layers = {
            Testing::Layer("Base", 1, {Testing::State("Stand", Testing::Clip("stand", 1))})};
        controller->layers[0].iKPass = true;
        auto* a = model->AddComponent<Animator>();
        a->controller = controller;
        a->avatar = avatar;
        planter = model->AddComponent<FootPlanter>();
        return a;
    }
    glm::vec3 Where(Animator* a, B b) { return a->GetBoneTransform(b)->Position(); }

    SceneObject* model = nullptr;
    FootPlanter* planter = nullptr;
};

TEST_F(HumanoidIKTest, AFootGoalOnARaisedStepIsReachedWithTheKneeBendingForward) {
    const glm::vec3 animated(-0.1f, 0.1f, 0.0f);
    const glm::vec3 step(-0.1f, 0.3f, 0.08f);  // 20 cm up, 8 cm ahead
    struct Case {
        float weight;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {0.0f, animated},
        {1.0f, step},
        {0.5f, (animated + step) * 0.5f},
        {0.25f, animated + (step - animated) * 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        Animator* a = Figure();
        ASSERT_TRUE(a->isHuman());
        planter->footGoal = step;
        planter->positionWeight = c.weight;
        for (int frame = 0; frame < 3; ++frame) {  // the same every frame: IK does not pile up
            RunFrames(1);
            EXPECT_LT(glm::distance(Where(a, B::LeftFoot), c.expected), 1e-3f) << frame;
        }
        // The knee lies ahead of the line from hip to foot (it bends forward), and the bones
        // keep their lengths.
        const glm::vec3 hip = Where(a, B::LeftUpperLeg), knee = Where(a, B::LeftLowerLeg),
                        foot = Where(a, B::LeftFoot);
        const glm::vec3 line = glm::normalize(foot - hip);
        const glm::vec3 off = (knee - hip) - line * glm::dot(knee - hip, line);
        if (c.weight > 0.0f) {
            EXPECT_GT(off.z, 0.01f);
        }
        EXPECT_NEAR(glm::distance(hip, knee), 0.45f, 1e-4f);
        EXPECT_NEAR(glm::distance(knee, foot), 0.45f, 1e-4f);
        // The other foot is not touched.
        EXPECT_LT(glm::distance(Where(a, B::RightFoot), glm::vec3(0.1f, 0.1f, 0.0f)), 1e-5f);
        world->Destroy(model);
        RunFrames(1);
    }
}

TEST_F(HumanoidIKTest, ThePassRunsAfterUpdateAndBeforeLateUpdateOnItsLayers) {
    Animator* a = Figure();
    planter->footGoal = {-0.1f, 0.3f, 0.0f};
    planter->positionWeight = 1.0f;
    RunFrames(1);
    EXPECT_LT(glm::distance(planter->atUpdate, glm::vec3(-0.1f, 0.1f, 0.0f)), 1e-4f)
        << "not solved yet at Update";
    EXPECT_LT(glm::distance(planter->atLateUpdate, planter->footGoal), 1e-3f) << "solved by LateUpdate";
    RunFrames(1);
    EXPECT_EQ(planter->layers, (std::vector<int>{0, 0}));
    // A script that turns a bone itself keeps its turn: IK gives back only what it set.
    planter->positionWeight = 0.0f;
    a->GetBoneTransform(B::LeftUpperLeg)->SetLocalRotation(Euler(10, 0, 0));
    RunFrames(1);
    EXPECT_LT(Angle(a->GetBoneTransform(B::LeftUpperLeg)->LocalRotation(), Euler(10, 0, 0)), 1e-3f);
}

TEST_F(HumanoidIKTest, RotationGoalsAndLookAtBlendByTheirWeights) {
    Animator* a = Figure();
    const glm::quat tilted = Euler(-20, 0, 0);
    struct Case {
        float weight;
        float footAngle;  // from the animated rotation
        float headTurn;   // degrees towards the point on the right
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 20.0f, 90.0f}, {0.5f, 10.0f, 45.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        planter->footRotation = tilted;
        planter->rotationWeight = c.weight;
        planter->lookAt = Where(a, B::Head) + glm::vec3(5, 0, 0);
        planter->lookWeight = c.weight;
        RunFrames(1);
        EXPECT_NEAR(Angle(a->GetBoneTransform(B::LeftFoot)->Rotation(), kIdentityRotation), c.footAngle,
                    1e-2f);
        EXPECT_NEAR(Angle(planter->animatedRotation, kIdentityRotation), 0.0f, 1e-3f)
            << "goals start at the animated pose";
        const glm::vec3 f = a->GetBoneTransform(B::Head)->Forward();
        EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), c.headTurn, 1e-2f);
    }
}

TEST_F(HumanoidIKTest, MissingBonesAreSkipped) {
    // Optional bones named at a path with no object (chest), not named (toes) or present (neck).
    Animator* a = Figure({}, /*withNeck=*/true);
    EXPECT_TRUE(a->isHuman());
    EXPECT_EQ(a->GetBoneTransform(B::Chest), nullptr);
    EXPECT_EQ(a->GetBoneTransform(B::LeftToes), nullptr);
    ASSERT_NE(a->GetBoneTransform(B::Neck), nullptr);
    planter->footGoal = {-0.1f, 0.3f, 0.05f};
    planter->positionWeight = 1.0f;
    planter->lookAt = Where(a, B::Head) + glm::vec3(5, 0, 0);
    planter->lookWeight = 1.0f;
    RunFrames(1);
    EXPECT_LT(glm::distance(Where(a, B::LeftFoot), planter->footGoal), 1e-3f);
    world->Destroy(model);
    RunFrames(1);

    // Without a required bone the model is not humanoid; the limb lacking it is left alone, the
    // others are still solved, and nothing crashes.
    a = Figure({B::LeftLowerLeg});
    EXPECT_FALSE(a->isHuman());
    planter->footGoal = {-0.1f, 0.3f, 0.05f};
    planter->positionWeight = 1.0f;
    RunFrames(1);
    EXPECT_LT(glm::distance(Where(a, B::LeftFoot), glm::vec3(-0.1f, 0.1f, 0.0f)), 1e-5f);
    EXPECT_TRUE(log.Warnings().empty());
}

}  // namespace

namespace {

// Goals the leg cannot reach: too far stretches it straight towards the goal, too near folds it
// as far as its bones allow; the bones keep their lengths and nothing turns to NaN.
TEST_F(HumanoidIKTest, GoalsOutOfReachStretchOrFoldTheLegAsFarAsItGoes) {
    struct Case {
        const char* what;
        glm::vec3 goal;
        float hipToFoot;  // expected distance from hip to foot
    };
    const Case cases[] = {
        {"far below and ahead", {-0.1f, -1.0f, 0.5f}, 0.9f},
        {"at the hip itself", {-0.1f, 1.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator* a = Figure();
        planter->footGoal = c.goal;
        planter->positionWeight = 1.0f;
        RunFrames(1);
        const glm::vec3 hip = Where(a, B::LeftUpperLeg), knee = Where(a, B::LeftLowerLeg),
                        foot = Where(a, B::LeftFoot);
        EXPECT_NEAR(glm::distance(hip, foot), c.hipToFoot, 1e-3f);
        EXPECT_NEAR(glm::distance(hip, knee), 0.45f, 1e-4f);
        EXPECT_NEAR(glm::distance(knee, foot), 0.45f, 1e-4f);
        if (c.hipToFoot > 0.0f) {
            EXPECT_LT(glm::length(glm::normalize(foot - hip) - glm::normalize(c.goal - hip)), 1e-3f)
                << "towards the goal";
        }
        world->Destroy(model);
        RunFrames(1);
    }
}

}  // namespace

namespace {

// Reaches for a cup with the right hand, in a handler of its own: the hand gets there, the
// elbow of the straight arm bends back (away from the model's forward), the left arm stays.
class CupReacher : public Component, public IAnimatorIKHandler {
public:
    glm::vec3 cup{0.0f};
    void OnAnimatorIK(int) override {
        Animator* a = GetSceneObject()->GetComponent<Animator>();
        a->SetIKPosition(AvatarIKGoal::RightHand, cup);
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
    }
};

TEST_F(HumanoidIKTest, AHandGoalIsReachedWithTheElbowBendingBack) {
    Animator* a = Figure();
    auto* reacher = model->AddComponent<CupReacher>();
    reacher->cup = {0.45f, 1.4f, 0.3f};
    const glm::vec3 leftHand = Where(a, B::LeftHand);
    RunFrames(1);
    const glm::vec3 shoulder = Where(a, B::RightUpperArm), elbow = Where(a, B::RightLowerArm),
                    hand = Where(a, B::RightHand);
    EXPECT_LT(glm::distance(hand, reacher->cup), 1e-3f);
    const glm::vec3 line = glm::normalize(hand - shoulder);
    const glm::vec3 off = (elbow - shoulder) - line * glm::dot(elbow - shoulder, line);
    EXPECT_LT(off.z, -0.01f);
    EXPECT_LT(glm::distance(Where(a, B::LeftHand), leftHand), 1e-5f);
}

}  // namespace
