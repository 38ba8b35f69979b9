#include <gtest/gtest.h>

#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "support/world/TestWorld.h"

using Engine::Camera;

namespace {

class CameraProjection : public Testing::TestWorld {
protected:
    Camera* MakeCamera(glm::vec3 position, glm::vec3 euler, bool ortho) {
        auto* o = Make("Camera");
        o->GetTransform().SetPositionAndRotation(position, Engine::Euler(euler));
        auto* cam = o->AddComponent<Camera>();
        cam->orthographic = ortho;
        return cam;
    }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A world point goes to the screen and back, and the ray through its screen point passes
// through it, for both projections, a turned camera and a camera drawing in a part of the screen.
TEST_F(CameraProjection, WorldToScreenToRayHitsThePoint) {
    struct Case {
        bool ortho;
        glm::vec3 position, euler;
        Engine::Rect viewport;
        glm::vec3 point;
    };
    const Case cases[] = {
        {false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}, {1, 2, 10}},
        {false, {3, 1, -4}, {20, 35, 0}, {0, 0, 1, 1}, {4, 0.5f, 6}},
        {false, {0, 5, 0}, {90, 0, 0}, {0.5f, 0, 0.5f, 1}, {0.3f, 0, -0.7f}},
        {true, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}, {2, -1, 3}},
        {true, {2, 2, 2}, {30, -60, 10}, {0.25f, 0.25f, 0.5f, 0.5f}, {1, 0, 5}},
    };
    Engine::Screen::Of(*world).SetResolution(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ortho ? "ortho " : "persp ") << c.euler.y);
        Camera* cam = MakeCamera(c.position, c.euler, c.ortho);
        cam->rect = c.viewport;
        glm::vec3 s = cam->WorldToScreenPoint(c.point);
        ExpectNear(cam->ScreenToWorldPoint(s), c.point, 1e-3f);
        Engine::Ray ray = cam->ScreenPointToRay({s.x, s.y});
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The point lies on the ray, in front of its origin.
        glm::vec3 to = c.point - ray.origin;
        float along = glm::dot(to, ray.direction);
        EXPECT_GT(along, 0.0f);
        ExpectNear(ray.origin + ray.direction * along, c.point, 1e-3f);
        // The ray starts on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin - c.position, cam->GetTransform().Forward()), cam->nearClipPlane,
                    1e-4f);
        world->DestroyImmediate(cam->GetSceneObject());
    }
}

// Known values: the screen centre is straight ahead; the top edge of a 90° view at distance d is
// d up; an orthographic size of 5 maps y = 5 to the top; the screen origin is bottom-left.
TEST_F(CameraProjection, KnownPointsLandWhereExpected) {
    Engine::Screen::Of(*world).SetResolution(400, 200);
    Camera* persp = MakeCamera({0, 0, 0}, {0, 0, 0}, false);
    persp->fieldOfView = 90.0f;
    ExpectNear(persp->WorldToScreenPoint({0, 0, 7}), {200, 100, 7}, 1e-3f);
    ExpectNear(persp->WorldToScreenPoint({0, 7, 7}), {200, 200, 7}, 1e-3f);
    ExpectNear(persp->WorldToScreenPoint({14, 0, 7}), {400, 100, 7}, 1e-3f);  // aspect 2
    ExpectNear(persp->WorldToViewportPoint({-14, -7, 7}), {0, 0, 7}, 1e-5f);
    // Turned 90° right, the camera looks down +X.
    persp->GetTransform().SetRotation(Engine::Euler(0, 90, 0));
    ExpectNear(persp->WorldToScreenPoint({7, 0, 0}), {200, 100, 7}, 1e-3f);
    EXPECT_GT(persp->WorldToScreenPoint({7, 0, -1}).x, 200.0f);  // -Z is on its right

    Camera* ortho = MakeCamera({0, 0, -10}, {0, 0, 0}, true);
    ortho->orthographicSize = 5.0f;
    ExpectNear(ortho->WorldToScreenPoint({0, 5, 0}), {200, 200, 10}, 1e-3f);
    ExpectNear(ortho->WorldToScreenPoint({-10, -5, 0}), {0, 0, 10}, 1e-3f);
    EXPECT_EQ(ortho->ScreenPointToRay({10, 10}).direction, glm::vec3(0, 0, 1));
}

TEST_F(CameraProjection, MainCameraIsTheEnabledOneTaggedMainCamera) {
    Camera* a = MakeCamera({}, {}, false);
    Camera* b = MakeCamera({}, {}, false);
    b->depth = -1.0f;
    EXPECT_EQ(Camera::main(*world), nullptr);
    a->GetSceneObject()->tag = "MainCamera";
    b->GetSceneObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(*world), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(*world), b);
    a->SetEnabled(true);
    EXPECT_EQ(Camera::allCameras(*world), (std::vector<Camera*>{b, a}));  // by depth
    world->DestroyImmediate(b->GetSceneObject());
    EXPECT_EQ(Camera::allCameras(*world), (std::vector<Camera*>{a}));
}

}  // namespace
