// The interface's own state beside the pointer: the selected element, the cursor, a label's text,
// and the camera a canvas sees the pointer through.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerInputModule.h"
#include "support/world/TestWorld.h"

using namespace Engine;

namespace {

// Writes "Name select" / "Name deselect" as its object gains and loses the selection.
struct SelectLog : Component, ISelectHandler, IDeselectHandler {
    std::vector<std::string>* out = nullptr;
    /// Selected from inside OnSelect (a handler that tries to move the focus on).
    SceneObject* moveOnTo = nullptr;
    void OnSelect() override {
        out->push_back(GetSceneObject()->name + " select");
        if (moveOnTo) EventSystem::current(GetWorld())->SetSelectedGameObject(moveOnTo);
    }
    void OnDeselect() override { out->push_back(GetSceneObject()->name + " deselect"); }
};

class InterfaceState : public Testing::TestWorld {
protected:
    void SetUp() override {
        auto* es = Make("EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
        es->AddComponent<PointerInputModule>();
        world->GetTrace().SetSink([this](const TraceEvent& e) {
            std::string line = e.kind + " [" + e.object + "]";
            for (const auto& [k, v] : e.fields) line += " " + k + "=" + v.ToString();
            trace.push_back(line);
        });
    }
    SceneObject* Selectable(const char* name) {
        auto* o = Make(name);
        o->AddComponent<SelectLog>()->out = &events;
        return o;
    }
    EventSystem* eventSystem = nullptr;
    std::vector<std::string> events, trace;
};

using V = std::vector<std::string>;

// Focus moves from one element to the next: the old one hears deselect before the new one hears
// select, each change is traced, selecting the selected one again changes nothing, and a
// destroyed element is no longer selected.
TEST_F(InterfaceState, SelectionMovesWithDeselectFirstAndEndsWithTheElement) {
    auto* play = Selectable("Play");
    auto* quit = Selectable("Quit");
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    eventSystem->SetSelectedGameObject(play);
    eventSystem->SetSelectedGameObject(play);
    eventSystem->SetSelectedGameObject(quit);
    EXPECT_EQ(events, (V{"Play select", "Play deselect", "Quit select"}));
    EXPECT_EQ(trace, (V{"ui.select [Play]", "ui.select [Quit]"}));
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), quit);

    world->Destroy(quit);
    RunFrames(1);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    eventSystem->SetSelectedGameObject(nullptr);  // already nothing: no event
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_TRUE(log.Warnings().empty());
}

// A handler that selects something else while the selection changes would recurse: it is refused
// with a warning and the selection is the one asked for first.
TEST_F(InterfaceState, SelectingFromASelectHandlerIsRefused) {
    auto* menu = Selectable("Menu");
    auto* other = Selectable("Other");
    menu->GetComponent<SelectLog>()->moveOnTo = other;
    eventSystem->SetSelectedGameObject(menu);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), menu);
    EXPECT_EQ(events, V{"Menu select"});
    EXPECT_EQ(log.Warnings(),
              V{"SetSelectedGameObject: Other is being selected while the selection is changing; "
                "the selection stays as it is"});
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].object, "EventSystem (Engine.EventSystem)");
}

// The cursor's image is kept here; lock and visibility are the Input's; each change is traced.
TEST_F(InterfaceState, CursorKeepsItsImageAndForwardsLockAndVisibility) {
    Cursor& cursor = Cursor::Of(*world);
    EXPECT_EQ(cursor.texture(), nullptr);
    auto picture = std::make_shared<Texture2D>();
    picture->name = "Hand";
    cursor.SetCursor(picture.get(), {4, 2});
    cursor.SetLockState(CursorLockMode::Locked);
    cursor.SetVisible(false);
    EXPECT_EQ(cursor.texture(), picture.get());
    EXPECT_EQ(cursor.hotspot(), glm::vec2(4, 2));
    EXPECT_EQ(Input::Of(*world).cursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Input::Of(*world).cursorVisible());
    EXPECT_EQ(&Cursor::Of(*world), &cursor);
    EXPECT_EQ(trace, (V{"ui.cursor [] texture=Hand hotspot=(4, 2)", "input.cursor_lock [] mode=Locked",
                        "input.cursor_visible [] visible=false"}));
    picture.reset();
    EXPECT_EQ(cursor.texture(), nullptr);  // a weak handle: the arrow again
}

// The camera pointer events on a canvas are seen through, for each render mode; the canvas holds
// its camera weakly.
TEST_F(InterfaceState, CanvasEventCameraFollowsTheRenderMode) {
    auto* mainCamera = Make("Main");
    mainCamera->tag = "MainCamera";
    Camera* main = mainCamera->AddComponent<Camera>();
    Camera* own = Make("Own")->AddComponent<Camera>();
    auto* canvasObject = Make("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    auto* raycaster = canvasObject->AddComponent<GraphicRaycaster>();
    struct Case {
        RenderMode mode;
        Camera* worldCamera;
        Camera* expected;
    };
    const Case cases[] = {
        {RenderMode::ScreenSpaceOverlay, own, nullptr},    {RenderMode::ScreenSpaceCamera, own, own},
        {RenderMode::ScreenSpaceCamera, nullptr, nullptr}, {RenderMode::WorldSpace, own, own},
        {RenderMode::WorldSpace, nullptr, main},
    };
    for (const Case& c : cases) {
        canvas->renderMode = c.mode;
        canvas->worldCamera = c.worldCamera;
        EXPECT_EQ(canvas->eventCamera(), c.expected) << static_cast<int>(c.mode);
        EXPECT_EQ(raycaster->eventCamera(), c.expected) << static_cast<int>(c.mode);
    }
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = own;
    world->Destroy(own->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(canvas->worldCamera.Get(), nullptr);
    EXPECT_EQ(canvas->eventCamera(), nullptr);
}

}  // namespace
