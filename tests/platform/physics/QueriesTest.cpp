// Ray, sphere, capsule, overlap and plane queries against a small fixed scene.

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

using namespace Engine;

namespace {

// Along +Z from the origin: a volume (sphere r 0.5 at z 3), a box at z 5 (layer 0), a box at z 10
// (layer 8), a box on the ignore-raycast layer at z 15, and a triangle mesh wall at z 20.
class Queries : public Testing::PhysicsTest {
protected:
    // Creation order matters: OverlapsReportTouchingCollidersInInstanceOrder expects Volume before
    // Near, and nothing but the order of these calls separates the two.
    void SetUp() override {
        Sphere("Volume", {0, 0, 3}, 0.5f, true);
        Box("Near", {0, 0, 5}, {1, 1, 1});
        Box("Far", {0, 0, 10}, {1, 1, 1})->layer = 8;
        Box("Hidden", {0, 0, 15}, {1, 1, 1})->layer = LayerMask::kIgnoreRaycastLayer;
        SceneObject* wall = Make("Wall");
        wall->GetTransform().SetPosition({0, 0, 20});
        auto* mesh = wall->AddComponent<MeshCollider>();
        // Two triangles share the diagonal from corner 0 to corner 2. Their winding gives a
        // geometric normal along +Z, away from the origin, so a query travelling along +Z meets
        // the wall from behind and must still get a normal turned towards it.
        mesh->SetMesh({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {0, 1, 2, 0, 2, 3});
    }
};

enum class Kind { Ray, RayAll, Sphere, SphereAll, Capsule };

struct QueryCase {
    const char* name;
    Kind kind;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    uint32_t mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected;  ///< collider names, nearest first
    // Measured from the cast's origin; for a swept shape it is how far its centre travels, not
    // where the contact point lies.
    float firstDistance;                ///< checked when something is expected
};

// Leaves out the ignore-raycast layer, so Hidden turns up only in a case that uses kEverything and
// reaches z 14.5.
const uint32_t kDefault = LayerMask::kDefaultRaycastLayers;
const auto kUse = QueryTriggerInteraction::UseGlobal;
const auto kIgnore = QueryTriggerInteraction::Ignore;
const auto kCollide = QueryTriggerInteraction::Collide;

// The 4.1 of the grazing cases: the centre passes 0.3 outside the box edge (0.8 - 0.5), so a
// radius of 0.5 touches it sqrt(0.25 - 0.09) = 0.4 before the face at z 4.5. The 2.4 of the sphere
// cast all: two radii of 0.5 touch at centre distance 1, and 0.8 aside leaves 0.6 along z, so 3 -
// 0.6.
const QueryCase kQueryCases[] = {
    {"ray hits the volume first", Kind::Ray, {0, 0, 0}, {0, 0, 1}, 100, kDefault, kUse, {"Volume"}, 2.5f},
    {"ray ignoring volumes hits the near box", Kind::Ray, {0, 0, 0}, {0, 0, 1}, 100, kDefault, kIgnore, {"Near"}, 4.5f},
    {"ray masked to layer 8", Kind::Ray, {0, 0, 0}, {0, 0, 1}, 100, LayerMask::Of(8), kCollide, {"Far"}, 9.5f},
    {"ray too short", Kind::Ray, {0, 0, 0}, {0, 0, 1}, 2.0f, kDefault, kUse, {}, 0},
    {"ray the other way", Kind::Ray, {0, 0, 0}, {0, 0, -1}, 100, kDefault, kUse, {}, 0},
    {"ray beside everything", Kind::Ray, {3, 0, 0}, {0, 0, 1}, 100, kDefault, kUse, {"Wall"}, 20.0f},
    {"ray starting inside a box skips it", Kind::Ray, {0, 0, 5}, {0, 0, 1}, 100, kDefault, kUse, {"Far"}, 4.5f},
    {"all hits nearest first", Kind::RayAll, {0, 0, 0}, {0, 0, 1}, 100, kDefault, kCollide,
     {"Volume", "Near", "Far", "Wall"}, 2.5f},
    {"all hits without volumes", Kind::RayAll, {0, 0, 0}, {0, 0, 1}, 100, kDefault, kIgnore, {"Near", "Far", "Wall"}, 4.5f},
    {"all hits with every layer", Kind::RayAll, {0, 0, 0}, {0, 0, 1}, 12, LayerMask::kEverything, kIgnore,
     {"Near", "Far"}, 4.5f},
    {"ignore-raycast layer only by mask", Kind::RayAll, {0, 0, 12}, {0, 0, 1}, 100, LayerMask::kEverything, kIgnore,
     {"Hidden", "Wall"}, 2.5f},
    {"sphere grazes what a ray misses", Kind::Sphere, {0.8f, 0, 0}, {0, 0, 1}, 100, kDefault, kIgnore, {"Near"}, 4.1f},
    {"thin sphere misses", Kind::Sphere, {0.8f, 0, 0}, {0, 0, 1}, 15, kDefault, kIgnore, {}, 0},
    {"sphere cast all", Kind::SphereAll, {0.8f, 0, 0}, {0, 0, 1}, 100, kDefault, kCollide,
     {"Volume", "Near", "Far", "Wall"}, 2.4f},
    {"capsule grazes the near box", Kind::Capsule, {0.8f, 0, 0}, {0, 0, 1}, 100, kDefault, kIgnore, {"Near"}, 4.1f},
};

class QueryTable : public Queries, public ::testing::WithParamInterface<QueryCase> {};

// Single and all-hit queries both end in one list, so a miss is simply an empty list and the same
// checks serve every kind.
TEST_P(QueryTable, FindsTheExpectedColliders) {
    const QueryCase& c = GetParam();
    Ray ray{c.origin, c.direction};
    std::vector<RaycastHit> hits;
    switch (c.kind) {
        case Kind::Ray:
            if (auto h = physics.Raycast(ray, c.maxDistance, {c.mask, c.triggers})) hits.push_back(*h);
            break;
        case Kind::RayAll: hits = physics.RaycastAll(ray, c.maxDistance, {c.mask, c.triggers}); break;
        case Kind::Sphere: {
            // Radius 0.5 from x 0.8 meets the boxes' edge at x 0.5 (0.1 before their face).
            float r = std::string(c.name).find("thin") != std::string::npos ? 0.2f : 0.5f;
            // The radius hangs on the word "thin" in the case's name, so renaming a case can
            // change what it tests. At 0.2 the sphere reaches in only to x 0.6 and clears the
            // boxes, and its length of 15 ends before the wall.
            if (auto h = physics.SphereCast(ray, r, c.maxDistance, {c.mask, c.triggers})) hits.push_back(*h);
            break;
        }
        case Kind::SphereAll: hits = physics.SphereCastAll(ray, 0.5f, c.maxDistance, {c.mask, c.triggers}); break;
        case Kind::Capsule:
            // The axis stands upright, one unit either way from the origin, so at the box's height
            // the capsule has the sphere's outline and stops at the same 4.1.
            if (auto h = physics.CapsuleCast(c.origin + glm::vec3(0, -1, 0), c.origin + glm::vec3(0, 1, 0), 0.5f,
                                             c.direction, c.maxDistance, {c.mask, c.triggers}))
                hits.push_back(*h);
            break;
    }
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->Name());
    EXPECT_EQ(names, c.expected);
    // EXPECT_EQ does not end the test, so a failed comparison can arrive here with no hits; the
    // guard keeps hits[0] valid.
    if (!hits.empty() && !c.expected.empty()) {
        EXPECT_NEAR(hits[0].distance, c.firstDistance, 0.03f);
        EXPECT_NEAR(glm::length(hits[0].normal), 1.0f, 1e-3f);
        // Holds because each case that expects a hit casts along +Z.
        EXPECT_LT(hits[0].normal.z, 0.0f) << "the normal faces the query";
        for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two cases must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Table, QueryTable, ::testing::ValuesIn(kQueryCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(Queries, OverlapsReportTouchingCollidersInInstanceOrder) {
    auto names = [](const std::vector<Collider*>& list) {
        std::vector<std::string> out;
        for (Collider* c : list) out.push_back(c->Name());
        return out;
    };
    // Both surfaces lie 0.5 from the centre, at z 3.5 and 4.5, so distance could not decide this
    // order.
    EXPECT_EQ(names(physics.OverlapSphere({0, 0, 4}, 1.2f)), (std::vector<std::string>{"Volume", "Near"}));
    EXPECT_EQ(names(physics.OverlapSphere({0, 0, 4}, 1.2f, QueryFilter::AllLayers(QueryTriggerInteraction::Ignore))),
              (std::vector<std::string>{"Near"}));
    // Unlike a ray, which skips the box it starts in.
    EXPECT_TRUE(physics.CheckSphere({0, 0, 5}, 0.1f)) << "inside a box counts";
    EXPECT_FALSE(physics.CheckSphere({0, 3, 5}, 1.0f));
    EXPECT_TRUE(physics.CheckCapsule({0, 3, 10}, {0, -3, 10}, 0.1f, {LayerMask::Of(8)}));
    // The same capsule as above, but only Far stands at z 10 and it is on layer 8.
    EXPECT_FALSE(physics.CheckCapsule({0, 3, 10}, {0, -3, 10}, 0.1f, {LayerMask::Of(0)}));
}

TEST_F(Queries, MovedCollidersAreFoundAfterASync) {
    SceneObject* near = world->Find("Near");
    near->GetTransform().SetPosition({0, 0, 7});
    physics.SyncTransforms();
    auto hit = physics.Raycast({{0, 0, 0}, {0, 0, 1}}, 100, {kDefault, kIgnore});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 6.5f, 0.01f);
    // No SyncTransforms follows: deactivation must reach the very next query by itself.
    near->SetActive(false);
    hit = physics.Raycast({{0, 0, 0}, {0, 0, 1}}, 100, {kDefault, kIgnore});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Name(), "Far") << "inactive colliders leave the world";
}

TEST_F(Queries, ScaleAndRotationShapeTheCollider) {
    SceneObject* near = world->Find("Near");
    near->GetTransform().SetLocalScale({1, 1, 4});  // now spans z 3..7
    near->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // long along x
    physics.SyncTransforms();
    // x 1.5 lies outside the unscaled box, and outside one scaled but not turned. Only with both,
    // scale first along the box's own z, does it span x -2..2 with its face at z 4.5.
    auto hit = physics.Raycast({{1.5f, 0, 0}, {0, 0, 1}}, 100, {kDefault, kIgnore});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Name(), "Near");
    EXPECT_NEAR(hit->distance, 4.5f, 0.01f);
}

TEST(PlaneRaycast, MeetsThePlaneInFrontOnly) {
    Plane ground({0, 1, 0}, {0, 2, 0});
    float enter = 0;
    EXPECT_TRUE(ground.Raycast({{0, 5, 0}, {0, -1, 0}}, enter));
    EXPECT_FLOAT_EQ(enter, 3.0f);
    // The direction is not of unit length, yet the result is a true distance: 3 down and 3 across,
    // not the factor 1.
    EXPECT_TRUE(ground.Raycast({{0, 5, 0}, {3, -3, 0}}, enter));
    EXPECT_NEAR(enter, 3.0f * std::sqrt(2.0f), 1e-5f);
    EXPECT_FALSE(ground.Raycast({{0, 5, 0}, {0, 1, 0}}, enter));
    // A plane behind the ray gives false with a negative distance; a parallel ray gives false with
    // exactly 0, so callers can tell them apart.
    EXPECT_LT(enter, 0.0f);
    EXPECT_FALSE(ground.Raycast({{0, 5, 0}, {1, 0, 0}}, enter));
    EXPECT_EQ(enter, 0.0f);
    // Signed: points on the side away from the normal are negative, here -1 - 2.
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({4, -1, 4}), -3.0f);
}

}  // namespace
