// A navigation marker as a scene file gives it: where to walk, which way to face on arrival (on
// the ground, whatever its tilt) and how near counts as arrived.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/math/Rotation.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/characters/NavigationMarker.h"
#include "support/world/TestWorld.h"

namespace {

class Marker : public Testing::TestWorld {};

TEST_F(Marker, GivesPositionGroundFacingAndStopDistance) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 facing;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},      {{0, 90, 0}, {1, 0, 0}}, {{30, 180, 0}, {0, 0, -1}},
        {{-45, 270, 0}, {-1, 0, 0}}, {{90, 0, 0}, {0, 0, 1}},  // looking straight down: no ground facing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.y);
        auto* o = Make("By the door");
        o->GetTransform().SetPosition({2, 0, 8});
        o->GetTransform().SetRotation(Engine::Euler(c.euler));
        auto* marker = o->AddComponent<Storyloom::Characters::NavigationMarker>();
        EXPECT_EQ(marker->GetPosition(), glm::vec3(2, 0, 8));
        EXPECT_LT(glm::length(marker->GetDirection() - c.facing), 1e-5f);
        EXPECT_EQ(marker->stopThreshold, 0.0f);
        EXPECT_EQ(marker->label, "");
    }
    const auto& outline = Storyloom::Characters::NavigationMarker::GizmoOutline();
    EXPECT_EQ(outline[3], glm::vec3(0, 0.1f, 0.25f));  // the tip, half the mesh scale ahead
}

}  // namespace
