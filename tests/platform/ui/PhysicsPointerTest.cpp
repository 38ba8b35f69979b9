#include <gtest/gtest.h>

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

}  // namespace
