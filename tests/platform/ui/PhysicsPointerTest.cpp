#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PhysicsRaycaster.h"
#include "platform/ui/PointerInputModule.h"
#include "platform/ui/RectTransform.h"
#include "support/world/TestWorld.h"

using namespace Engine;

namespace {

struct ClickLog : Component, IPointerEnterHandler, IPointerExitHandler, IPointerClickHandler {
    std::vector<std::string>* out = nullptr;
    glm::vec3 lastPoint{0.0f};
    void OnPointerEnter(PointerEventData&) override { out->push_back(GetSceneObject()->name + " enter"); }
    void OnPointerExit(PointerEventData&) override { out->push_back(GetSceneObject()->name + " exit"); }
    void OnPointerClick(PointerEventData& d) override {
        lastPoint = d.pointerPressRaycast.worldPosition;
        out->push_back(GetSceneObject()->name + " click");
    }
};

class PhysicsPointer : public Testing::TestWorld {
protected:
    void SetUp() override {
        Screen::Of(*world).SetResolution(800, 600);
        auto* es = Make("EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
        es->AddComponent<PointerInputModule>();
        input = Input::Of(*world).SetSource(std::make_unique<ManualInputSource>());
        auto* camObject = Make("Camera");
        camObject->tag = "MainCamera";
        camera = camObject->AddComponent<Camera>();
        camObject->AddComponent<PhysicsRaycaster>();
    }
    SceneObject* MakeBox(const char* name, glm::vec3 at) {
        auto* o = Make(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>();
        o->AddComponent<ClickLog>()->out = &events;
        return o;
    }
    std::vector<std::string> Frame() {
        events.clear();
        world->Step(dt);
        return events;
    }
    using V = std::vector<std::string>;
    EventSystem* eventSystem = nullptr;
    Camera* camera = nullptr;
    ManualInputSource* input = nullptr;
    std::vector<std::string> events;
};

// Through the camera, the pointer reaches the nearest collider under it: enter once, click with
// the hit point, exit once when it moves off; interface in front takes the pointer instead.
TEST_F(PhysicsPointer, ClickOnAColliderThroughTheCamera) {
    auto* front = MakeBox("Front", {0, 0, 10});
    MakeBox("Back", {0, 0, 20});
    MakeBox("Aside", {-3, 0, 10});

    glm::vec3 s = camera->WorldToScreenPoint({0, 0, 10});
    input->MoveMouse({s.x, s.y});
    EXPECT_EQ(Frame(), V{"Front enter"});
    EXPECT_FALSE(eventSystem->IsPointerOverUI(-1));
    EXPECT_EQ(eventSystem->ObjectUnderPointer(-1), front);
    input->PressMouse(0);
    input->ReleaseMouse(0);
    EXPECT_EQ(Frame(), V{"Front click"});
    EXPECT_NEAR(front->GetComponent<ClickLog>()->lastPoint.z, 9.5f, 1e-3f);  // the box's near face

    // With the front box on the Ignore Raycast layer the pointer reaches the one behind.
    front->layer = LayerMask::kIgnoreRaycastLayer;
    EXPECT_EQ(Frame(), (V{"Front exit", "Back enter"}));

    glm::vec3 aside = camera->WorldToScreenPoint({-3, 0, 10});
    input->MoveMouse({aside.x, aside.y});
    EXPECT_EQ(Frame(), (V{"Back exit", "Aside enter"}));

    // An overlay image over the pointer takes it from the collider behind it.
    auto* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    auto* image = Make("Image", &canvas->GetTransform());
    image->AddComponent<Image>();
    RectTransform::Of(*image)->sizeDelta = {2000, 2000};
    EXPECT_EQ(Frame(), V{"Aside exit"});
    EXPECT_TRUE(eventSystem->IsPointerOverUI(-1));
    EXPECT_EQ(eventSystem->ObjectUnderPointer(-1), image);
}

// A canvas in front of the camera: it covers the camera's view at its plane distance, faces the
// way the camera looks and follows it; the pointer hits its elements along the camera's ray, and
// only inside the camera's part of the screen. Without a camera it is an overlay canvas.
TEST_F(PhysicsPointer, ScreenSpaceCameraCanvasCoversTheViewInFrontOfItsCamera) {
    auto* canvasObject = Make("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<GraphicRaycaster>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->planeDistance = 10.0f;
    auto* back = Make("Back", &canvasObject->GetTransform());
    back->AddComponent<Image>();
    RectTransform* backRect = RectTransform::Of(*back);
    backRect->anchorMin = {0, 0};
    backRect->anchorMax = {1, 1};
    backRect->sizeDelta = {0, 0};
    auto* ok = Make("Ok", &canvasObject->GetTransform());
    ok->AddComponent<Image>();
    RectTransform::Of(*ok)->sizeDelta = {100, 100};  // 100 pixels square at the centre

    struct Case {
        const char* what;
        glm::vec2 pointer;
        const char* hit;
    };
    auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            input->MoveMouse(c.pointer);
            Frame();
            SceneObject* under = eventSystem->ObjectUnderPointer(-1);
            EXPECT_EQ(under ? under->name : std::string("nothing"), c.hit);
        }
    };
    check({{"centre", {400, 300}, "Ok"},
           {"corner", {10, 10}, "Back"},
           {"just off the button", {451, 300}, "Back"}});
    // At 10 units a pixel spans 2 × 10 × tan 30° / 600 units: the button's corner lies there.
    const float half = 50.0f * 2.0f * 10.0f * std::tan(glm::radians(30.0f)) / 600.0f;
    glm::vec3 corner = RectTransform::Of(*ok)->GetWorldCorners()[0];
    EXPECT_NEAR(corner.x, -half, 1e-3f);
    EXPECT_NEAR(corner.y, -half, 1e-3f);
    EXPECT_NEAR(corner.z, 10.0f, 1e-3f);
    EXPECT_EQ(canvasObject->GetTransform().Position(), glm::vec3(0, 0, 10));

    // The camera turns to look along +X and keeps to the right half of the screen.
    camera->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    check({{"centre of its half", {600, 300}, "Ok"}, {"the other half", {200, 300}, "nothing"}});
    glm::vec3 centre = ok->GetTransform().Position();
    EXPECT_NEAR(centre.x, 10.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-3f);

    canvas->worldCamera = nullptr;  // an overlay canvas again: the whole screen, in pixels
    check({{"overlay centre", {400, 300}, "Ok"}, {"overlay left", {200, 300}, "Back"}});
    EXPECT_TRUE(log.Warnings().empty());
}

// A sign in the world, 4 × 2 units at 10 units in front of the main camera: the pointer reaches it
// through the camera unless a collider stands nearer; a collider behind it is hidden by it.
TEST_F(PhysicsPointer, WorldSpaceCanvasIsHitThroughTheMainCameraAmongColliders) {
    auto* sign = Make("Sign");
    auto* canvas = sign->AddComponent<Canvas>();
    sign->AddComponent<GraphicRaycaster>();
    canvas->renderMode = RenderMode::WorldSpace;
    sign->GetTransform().SetPosition({0, 0, 10});
    sign->GetTransform().SetLocalScale(glm::vec3(0.01f));
    RectTransform::Of(*sign)->sizeDelta = {400, 200};
    auto* board = Make("Board", &sign->GetTransform());
    board->AddComponent<Image>();
    board->AddComponent<ClickLog>()->out = &events;
    RectTransform::Of(*board)->sizeDelta = {400, 200};

    input->MoveMouse({400, 300});
    EXPECT_EQ(Frame(), V{"Board enter"});
    EXPECT_TRUE(eventSystem->IsPointerOverUI(-1));
    EXPECT_EQ(sign->GetTransform().Position(), glm::vec3(0, 0, 10));  // layout leaves it in place
    input->PressMouse(0);
    input->ReleaseMouse(0);
    EXPECT_EQ(Frame(), V{"Board click"});
    EXPECT_NEAR(board->GetComponent<ClickLog>()->lastPoint.z, 10.0f, 1e-3f);

    glm::vec3 above = camera->WorldToScreenPoint({0, 1.5f, 10});  // above the 2-unit-high sign
    input->MoveMouse({above.x, above.y});
    EXPECT_EQ(Frame(), V{"Board exit"});

    MakeBox("Behind", {0, 0, 15});
    input->MoveMouse({400, 300});
    EXPECT_EQ(Frame(), V{"Board enter"});
    auto* crate = MakeBox("Crate", {0, 0, 5});
    EXPECT_EQ(Frame(), (V{"Board exit", "Crate enter"}));
    crate->SetActive(false);
    EXPECT_EQ(Frame(), V{"Board enter"});
}

}  // namespace
