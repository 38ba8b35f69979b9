#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets/Resources.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/input/StoryloomInputModule.h"
#include "storyloom/core/input/TouchStick.h"
#include "storyloom/core/input/TouchStickManager.h"
#include "storyloom/core/services/EventSystemManager.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;

namespace {

class TouchInput : public Testing::TestWorld {
protected:
    void SetUp() override { Engine::Screen::Of(*world).SetResolution(800, 600); }
    // A new World for the next case of a table.
    void Fresh() {
        logCapture.reset();
        world.reset();  // the old World goes first: the new one is then the current one
        world = std::make_unique<Engine::World>();
        logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
        SetUp();
    }

    // Plays an input file given as JSON text for `frames` frames.
    void Play(const std::string& events, int frames) {
        auto source = Engine::ScriptedInputSource::Parse(events, "drag.json");
        ASSERT_TRUE(source) << source.Error();
        Engine::Input::Of(*world).SetSource(std::move(*source));
        RunFrames(frames);
    }

    // A stick whose base covers 100..300 on both screen axes, whatever its pivot, with the knob
    // anchored at the base's centre.
    TouchStick* MakeStick(glm::vec2 pivot) {
        EventSystemManager::WakeUp();
        auto* canvas = Make("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        auto* base = Make("Base", &canvas->GetTransform());
        auto* baseImage = base->AddComponent<Engine::Image>();
        auto* rt = base->GetComponent<Engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = pivot;
        rt->sizeDelta = {200, 200};
        rt->anchoredPosition = glm::vec2(100, 100) + 200.0f * pivot;
        auto* knob = Make("Knob", &base->GetTransform());
        auto* knobImage = knob->AddComponent<Engine::Image>();
        auto* stick = base->AddComponent<TouchStick>();
        stick->jsContainer = baseImage;
        stick->joystick = knobImage;
        return stick;
    }
};

std::string At(glm::vec2 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + "]";
}

// A finger and the mouse each press inside the stick's base and drag to a point: the direction
// and the knob follow, for a base pivoted at its bottom-left corner, its centre and its top-right
// corner alike; lifting puts both back to rest.
TEST_F(TouchInput, StickDirectionFromDragsForEveryPivot) {
    const float d = 0.70710678f;
    struct Drag {
        const char* what;
        glm::vec2 to;
        glm::vec2 direction;
    };
    const Drag drags[] = {
        {"centre", {200, 200}, {0, 0}},
        {"half way right and down", {250, 150}, {0.5f, -0.5f}},
        {"right edge", {300, 200}, {1, 0}},
        {"top edge", {200, 300}, {0, 1}},
        {"left edge", {100, 200}, {-1, 0}},
        {"top-right corner", {300, 300}, {d, d}},
        {"past the bottom-left corner", {0, 0}, {-d, -d}},
        {"far outside on the right", {700, 200}, {1, 0}},
    };
    const glm::vec2 pivots[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {0, 1}};
    for (glm::vec2 pivot : pivots) {
        for (const Drag& drag : drags) {
            for (bool finger : {true, false}) {
                SCOPED_TRACE(testing::Message() << drag.what << ", pivot " << pivot.x << " " << pivot.y
                                                << (finger ? ", finger" : ", mouse"));
                Fresh();
                TouchStick* stick = MakeStick(pivot);
                const std::string press = At({260, 230}), to = At(drag.to);
                const std::string events =
                    finger
                        ? R"([{"frame": 1, "touch": {"finger": 0, "phase": "Began", "position": )" + press +
                              R"(}}, {"frame": 2, "touch": {"finger": 0, "phase": "Moved", "position": )" +
                              to + R"(}}, {"frame": 3, "touch": {"finger": 0, "phase": "Ended"}}])"
                        : R"([{"frame": 1, "mouse": )" + press + R"(}, {"frame": 1, "down": "Mouse0"},
                                 {"frame": 2, "mouse": )" +
                              to + R"(}, {"frame": 3, "up": "Mouse0"}])";
                Play(events, 1);
                EXPECT_NEAR(stick->GetDirection().x, 0.6f, 1e-4f);  // pressed at (260, 230)
                EXPECT_NEAR(stick->GetDirection().y, 0.3f, 1e-4f);
                RunFrames(1);
                const glm::vec2 dir = stick->GetDirection();
                EXPECT_NEAR(dir.x, drag.direction.x, 1e-4f);
                EXPECT_NEAR(dir.y, drag.direction.y, 1e-4f);
                EXPECT_EQ(stick->direction.z, 0.0f);
                const glm::vec2 knob = stick->joystick.Get()->rectTransform()->anchoredPosition;
                EXPECT_NEAR(knob.x, drag.direction.x * 200.0f / 3.0f, 1e-2f);
                EXPECT_NEAR(knob.y, drag.direction.y * 200.0f / 3.0f, 1e-2f);
                RunFrames(1);
                EXPECT_EQ(stick->GetDirection(), glm::vec2(0.0f));
                EXPECT_EQ(stick->joystick.Get()->rectTransform()->anchoredPosition, glm::vec2(0.0f));
            }
        }
    }
}

// A base that loses its area in the middle of a drag has no edges to measure the drag against:
// the stick goes back to rest rather than dividing by zero.
TEST_F(TouchInput, StickOnABaseWithoutAreaStaysAtRest) {
    TouchStick* stick = MakeStick({0.5f, 0.5f});
    Play(R"([{"frame": 1, "touch": {"finger": 0, "phase": "Began", "position": [260, 230]}},
             {"frame": 2, "touch": {"finger": 0, "phase": "Moved", "position": [290, 250]}}])",
         1);
    EXPECT_NEAR(stick->GetDirection().x, 0.6f, 1e-4f);
    stick->jsContainer.Get()->rectTransform()->sizeDelta = {200, 0};
    RunFrames(1);
    EXPECT_EQ(stick->GetDirection(), glm::vec2(0.0f));
    EXPECT_EQ(stick->joystick.Get()->rectTransform()->anchoredPosition, glm::vec2(0.0f));
}

// Drags, pointer ids and the object under each pointer from a scripted mouse and scripted
// fingers, through the framework's input module: the mouse pressed and moved gives begin-drag,
// drag per move and end-drag on release; a finger does the same with its own pointer id.
struct DragLog : Engine::Component, Engine::IBeginDragHandler, Engine::IDragHandler, Engine::IEndDragHandler {
    std::vector<std::string> events;
    void Add(const char* what, const Engine::PointerEventData& d) {
        events.push_back(std::string(what) + " " + std::to_string(d.pointerId) + " at " +
                         std::to_string(static_cast<int>(d.position.x)));
    }
    void OnBeginDrag(Engine::PointerEventData& d) override { Add("begin", d); }
    void OnDrag(Engine::PointerEventData& d) override { Add("drag", d); }
    void OnEndDrag(Engine::PointerEventData& d) override { Add("end", d); }
};

TEST_F(TouchInput, ScriptedMouseAndFingerDragsReachDragHandlers) {
    struct Case {
        const char* what;
        const char* events;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"mouse",
         R"([{"frame": 1, "mouse": [200, 200]}, {"frame": 1, "down": "Mouse0"},
             {"frame": 2, "mouse": [205, 200]}, {"frame": 3, "mouse": [230, 200]},
             {"frame": 4, "mouse_by": [30, 0]}, {"frame": 6, "up": "Mouse0"}])",
         {"begin -1 at 230", "drag -1 at 230", "drag -1 at 260", "end -1 at 260"}},
        {"finger",
         R"([{"frame": 1, "touch": {"finger": 3, "phase": "Began", "position": [200, 200]}},
             {"frame": 2, "touch": {"finger": 3, "phase": "Moved", "position": [240, 200]}},
             {"frame": 3, "touch": {"finger": 3, "phase": "Moved", "position": [500, 200]}},
             {"frame": 5, "touch": {"finger": 3, "phase": "Ended"}}])",
         {"begin 3 at 240", "drag 3 at 240", "drag 3 at 500", "end 3 at 500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        auto* service = EventSystemManager::Instance();
        ASSERT_NE(dynamic_cast<StoryloomInputModule*>(service->inputModule.Get()), nullptr);
        auto* canvas = Make("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        auto* pad = Make("Pad", &canvas->GetTransform());
        pad->AddComponent<Engine::Image>();
        auto* rt = pad->GetComponent<Engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = {200, 200};
        rt->anchoredPosition = {200, 200};
        auto* drags = pad->AddComponent<DragLog>();
        Play(c.events, 1);
        const int pointer = c.what[0] == 'm' ? -1 : 3;
        EXPECT_EQ(service->GetPointerSceneObject(pointer), pad);
        EXPECT_TRUE(service->IsPointerOverUI(pointer));
        EXPECT_EQ(service->GetPointerSceneObject(7), nullptr);  // a pointer without data
        RunFrames(5);
        EXPECT_EQ(drags->events, c.expected);
    }
}

// The framework's module tells which collider a pointer is over, for the mouse by default.
TEST_F(TouchInput, InputModuleNamesTheSceneObjectUnderThePointer) {
    auto* module = Make("Events")->AddComponent<StoryloomInputModule>();
    module->GetSceneObject()->AddComponent<Engine::EventSystem>();
    auto* canvas = Make("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    auto* pad = Make("Pad", &canvas->GetTransform());
    pad->AddComponent<Engine::Image>();
    EXPECT_EQ(module->SceneObjectUnderPointer(), nullptr);  // the mouse has no data yet
    Play(R"([{"frame": 1, "mouse": [400, 300]}, {"frame": 2, "mouse": [10, 10]}])", 1);
    EXPECT_EQ(module->SceneObjectUnderPointer(), pad);
    EXPECT_EQ(module->SceneObjectUnderPointer(Engine::kMouseLeftPointerId), pad);
    RunFrames(1);
    EXPECT_EQ(module->SceneObjectUnderPointer(), nullptr);
}

// The service's stick, where the project has no template of its own: the built-in stick near the
// bottom-left corner. It shows while the player can be controlled and reads zero while not; a
// scene load shows it when the scene has a player and hides it when not.
TEST_F(TouchInput, ManagerShowsTheStickOnlyForAControllablePlayer) {
    auto* manager = TouchStickManager::Instance();
    ASSERT_NE(manager, nullptr);
    TouchStick* stick = manager->touchStick.Get();
    ASSERT_NE(stick, nullptr);
    Engine::SceneObject* widget = stick->GetSceneObject();
    // The built-in base spans 60..260 on both axes: a drag to its right edge, once the stick has
    // had its first frame (it sets up pointer events then).
    Play(R"([{"frame": 2, "touch": {"finger": 0, "phase": "Began", "position": [160, 160]}},
             {"frame": 3, "touch": {"finger": 0, "phase": "Moved", "position": [260, 160]}}])",
         3);
    EXPECT_EQ(manager->GetDirection(true), glm::vec2(1, 0));
    EXPECT_TRUE(widget->ActiveSelf());
    EXPECT_EQ(manager->GetDirection(false), glm::vec2(0, 0));  // a cut-scene: hidden, zero
    EXPECT_FALSE(widget->ActiveSelf());
    EXPECT_EQ(stick->GetDirection(), glm::vec2(0, 0));  // hiding let go of the drag
    EXPECT_EQ(manager->GetDirection(true), glm::vec2(0, 0));
    EXPECT_TRUE(widget->ActiveSelf());

    Engine::SceneManager& scenes = world->GetSceneManager();
    scenes.NotifyLoaded(*world->ActiveScene(), Engine::LoadSceneMode::Single);  // no player
    EXPECT_FALSE(widget->ActiveSelf());
    Make("Player")->AddComponent<HookPlayer>();
    scenes.NotifyLoaded(*world->ActiveScene(), Engine::LoadSceneMode::Single);
    EXPECT_TRUE(widget->ActiveSelf());
    EXPECT_EQ(TouchStickManager::Instance(), manager);  // one service across loads
}

// A project's own stick template at "Storyloom/Input/TouchStick" is used; one without a
// TouchStick leaves the service without a stick, said once, and its direction is zero.
TEST_F(TouchInput, ManagerMakesTheStickFromTheProjectTemplate) {
    struct Case {
        const char* what;
        const char* file;
        bool hasStick;
    };
    const Case cases[] = {
        {"a stick template", R"({ "type": "Engine.Template", "objects": [ { "name": "MyStick",
            "components": [ { "type": "Engine.Canvas" }, { "type": "Engine.GraphicRaycaster" } ],
            "children": [ { "id": "base", "name": "Base",
              "components": [ { "type": "Engine.Image", "id": "baseImage" },
                              { "type": "Storyloom.Core.TouchStick", "fields": { "jsContainer": "baseImage", "joystick": "knobImage" } } ],
              "children": [ { "name": "Knob", "components": [ { "type": "Engine.Image", "id": "knobImage" } ] } ] } ] } ] })",
         true},
        {"a template without a stick", R"({ "type": "Engine.Template", "objects": [ { "name": "Empty" } ] })",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Testing::TempDir dir;
        std::filesystem::create_directories(dir.Path() / "Storyloom/Input");
        std::ofstream(dir.Path() / "Storyloom/Input/TouchStick.json") << c.file;
        Engine::Resources resources(dir.Path());
        auto* manager = TouchStickManager::Instance();
        ASSERT_NE(manager, nullptr);
        TouchStick* stick = manager->touchStick.Get();
        EXPECT_EQ(stick != nullptr, c.hasStick);
        if (stick) {
            EXPECT_EQ(stick->GetSceneObject()->name, "Base");
            EXPECT_EQ(stick->GetSceneObject()->GetTransform().Parent()->GetSceneObject().name, "MyStick");
        } else {
            ASSERT_EQ(logCapture->Warnings().size(), 1u);
            EXPECT_NE(
                logCapture->Warnings()[0].find("the touch stick template 'Storyloom/Input/TouchStick' has "
                                               "no TouchStick; there is no on-screen stick"),
                std::string::npos);
            manager->SetVisibility(true);  // nothing to show
        }
        EXPECT_EQ(manager->GetDirection(true), glm::vec2(0, 0));
    }
}

}  // namespace
