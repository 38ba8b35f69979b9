#include <gtest/gtest.h>

#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "support/world/TestWorld.h"

namespace {

struct VisibilityLog : Engine::Component, Engine::IVisibilityHandler {
    std::vector<std::string>* out = nullptr;
    void OnBecameVisible() override { out->push_back(GetSceneObject()->name + " visible"); }
    void OnBecameInvisible() override { out->push_back(GetSceneObject()->name + " invisible"); }
};

class Visibility : public Testing::TestWorld {
protected:
    Engine::Renderer* MakeBox(const char* name, glm::vec3 at) {
        auto* o = Make(name);
        o->GetTransform().SetPosition(at);
        auto* r = o->AddComponent<Engine::Renderer>();
        o->AddComponent<VisibilityLog>()->out = &events;
        return r;
    }
    std::vector<std::string> Frame() {
        events.clear();
        world->Step(dt);
        return events;
    }
    std::vector<std::string> events;
};

// A camera at the origin looking along +Z sees boxes in front of it; moving, disabling and
// destroying renderers or cameras changes what it sees, and each change is told once.
TEST_F(Visibility, BecameVisibleAndInvisibleFollowTheCameras) {
    using V = std::vector<std::string>;
    auto* camObject = Make("Camera");
    auto* cam = camObject->AddComponent<Engine::Camera>();
    auto* front = MakeBox("Front", {0, 0, 10});
    auto* behind = MakeBox("Behind", {0, 0, -10});
    MakeBox("FarAway", {0, 0, 5000});

    EXPECT_EQ(Frame(), V{"Front visible"});
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_EQ(Frame(), V{});  // no change, no call

    // The box's edge still pokes into the view: visible.
    front->GetTransform().SetPosition({0, 0, 0.3f - 0.45f});
    EXPECT_EQ(Frame(), V{});
    front->GetTransform().SetPosition({50, 0, 0});  // beside the camera
    EXPECT_EQ(Frame(), V{"Front invisible"});

    // Turning the camera round shows the other box.
    camObject->GetTransform().SetRotation(Engine::AngleAxis(180.0f, {0, 1, 0}));
    EXPECT_EQ(Frame(), V{"Behind visible"});

    // A renderer disabled while visible becomes invisible at once, before the frame.
    events.clear();
    behind->SetEnabled(false);
    EXPECT_EQ(events, V{"Behind invisible"});
    behind->SetEnabled(true);
    EXPECT_EQ(Frame(), V{"Behind visible"});

    // Layers the camera does not draw are not seen; without any camera nothing is.
    behind->GetSceneObject()->layer = 5;
    cam->cullingMask = ~(1u << 5);
    EXPECT_EQ(Frame(), V{"Behind invisible"});
    cam->cullingMask = ~0u;
    EXPECT_EQ(Frame(), V{"Behind visible"});
    world->Destroy(camObject);
    EXPECT_EQ(Frame(), V{});
    EXPECT_EQ(Frame(), V{"Behind invisible"});
}

TEST_F(Visibility, WorldBoundsFollowTheTransform) {
    auto* r = MakeBox("Box", {1, 2, 3});
    r->localBounds = Engine::Bounds({0, 0.5f, 0}, {2, 1, 2});
    r->GetTransform().SetLocalScale({2, 2, 2});
    r->GetTransform().SetRotation(Engine::AngleAxis(90.0f, {0, 0, 1}));
    Engine::Bounds b = r->bounds();
    // Scaled to 4 x 2 x 4 about local (0, 1, 0), then turned 90° about Z: local up points to -X.
    EXPECT_NEAR(b.center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.center.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size().y, 4.0f, 1e-5f);
    EXPECT_NEAR(b.size().z, 4.0f, 1e-5f);
}

}  // namespace
