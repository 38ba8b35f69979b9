/*
 * Checks how world poses follow from local values and parents, and how parenting affects lookup,
 * sibling order and activation. Each test builds a small hierarchy in the fixture's world and
 * reads it back through both the local and the world side, so a mistake in either direction of the
 * conversion shows.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "support/world/TestWorld.h"

using glm::vec3;

namespace {

class TransformTest : public Testing::TestWorld {};

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), vec3(0, 1, 0)); }

// The tolerance absorbs rounding in the trigonometry: a 90 degree yaw doesn't give exact zeros and
// ones.
void ExpectNear(const vec3& a, const vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

// Left-handed, Y up: a positive yaw of 90° turns forward (+Z) towards right (+X).
TEST_F(TransformTest, ChildWorldPoseFollowsParentTranslationRotationAndScale) {
    auto& parent = Make("P")->GetTransform();
    auto& child = Make("C", &parent)->GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Yaw(90));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // Scale, then rotation, then translation: (0,0,1) becomes (0,0,2), turns to (2,0,0) and moves
    // to (12,0,0).
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(parent.Right(), {0, 0, -1});
    ExpectNear(child.LossyScale(), {2, 2, 2});
    // Setting world values writes the matching local ones.
    child.SetPosition({10, 4, 0});
    // The world offset from the parent is (0,4,0); the yaw leaves Y alone and dividing by the
    // scale of 2 gives (0,2,0).
    ExpectNear(child.LocalPosition(), {0, 2, 0});
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})), {1, 2, 3});
    // A direction is only rotated, while a vector is scaled as well, hence length 1 here and 2
    // below.
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent.TransformVector({0, 0, 1}), {2, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalValues) {
    auto& a = Make("A")->GetTransform();
    auto& b = Make("B")->GetTransform();
    a.SetLocalPosition({5, 0, 0});
    a.SetLocalRotation(Yaw(90));
    b.SetLocalPosition({1, 2, 3});
    // With true the local values are rewritten so the world pose stays; with false the local
    // values stay and the world pose may move.
    ASSERT_TRUE(b.SetParent(&a, true));
    ExpectNear(b.Position(), {1, 2, 3});
    ASSERT_TRUE(b.SetParent(nullptr, false));
    ExpectNear(b.Position(), b.LocalPosition());
    ASSERT_TRUE(b.SetParent(&a, false));
    EXPECT_EQ(a.ChildCount(), 1u);
    // Only A is left as a root, since B now hangs below it.
    EXPECT_EQ(world->ActiveScene()->RootObjects().size(), 1u);
}

TEST_F(TransformTest, RefusesCyclesAndFindsByPath) {
    auto* root = Make("Root");
    auto* arm = Make("Arm", &root->GetTransform());
    auto* hand = Make("Hand", &arm->GetTransform());
    // Both a descendant and the transform itself are refused as parent; each attempt returns
    // false, logs a warning and leaves the hierarchy unchanged.
    EXPECT_FALSE(root->GetTransform().SetParent(&hand->GetTransform()));
    EXPECT_FALSE(root->GetTransform().SetParent(&root->GetTransform()));
    EXPECT_EQ(root->GetTransform().Parent(), nullptr);
    EXPECT_EQ(log.Warnings().size(), 2u);
    EXPECT_EQ(root->GetTransform().Find("Arm/Hand"), &hand->GetTransform());
    // A path starts at the direct children, so a grandchild isn't found by its bare name.
    EXPECT_EQ(root->GetTransform().Find("Hand"), nullptr);
    EXPECT_TRUE(hand->GetTransform().IsChildOf(root->GetTransform()));
    auto* second = Make("Second", &root->GetTransform());
    second->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(root->GetTransform().GetChild(0), &second->GetTransform());
    EXPECT_EQ(arm->GetTransform().GetSiblingIndex(), 1u);
}

TEST_F(TransformTest, ActivationFollowsTheNewParent) {
    auto* inactive = Make("Off");
    inactive->SetActive(false);
    auto* o = Make("O");
    EXPECT_TRUE(o->ActiveInHierarchy());
    // The object's own flag stays true; only its state in the hierarchy follows the parent, so
    // leaving the inactive parent makes it active again.
    o->GetTransform().SetParent(&inactive->GetTransform());
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_TRUE(o->ActiveSelf());
    o->GetTransform().SetParent(nullptr);
    EXPECT_TRUE(o->ActiveInHierarchy());
}
