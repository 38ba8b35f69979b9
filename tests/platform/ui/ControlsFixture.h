#pragma once
// An 800 x 600 screen with an overlay canvas, an event system and input driven from the test,
// and a helper that places interface elements on the canvas by their centre and size.

#include <memory>

#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerInputModule.h"
#include "platform/ui/RectTransform.h"
#include "support/world/TestWorld.h"

namespace Testing {

class ControlsWorld : public TestWorld {
protected:
    void SetUp() override {
        Engine::Screen::Of(*world).SetResolution(800, 600);
        auto* es = Make("EventSystem");
        eventSystem = es->AddComponent<Engine::EventSystem>();
        es->AddComponent<Engine::PointerInputModule>();
        input = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
        canvas = Make("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
    }
    /// An element with an Image (a pointer target) whose centre is `at`, in pixels from the
    /// screen's bottom-left, under `parent` (the canvas when null).
    Engine::SceneObject* Place(const char* name, glm::vec2 at, glm::vec2 size,
                               Engine::SceneObject* parent = nullptr) {
        auto* o = Make(name, &(parent ? parent : canvas)->GetTransform());
        o->AddComponent<Engine::Image>();
        auto* rt = o->GetComponent<Engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = size;
        rt->anchoredPosition = at;
        return o;
    }
    /// Moves the pointer to `at` and presses and releases the left button there, a frame each.
    void ClickAt(glm::vec2 at) {
        input->MoveMouse(at);
        RunFrames(1);
        input->PressMouse(0);
        RunFrames(1);
        input->ReleaseMouse(0);
        RunFrames(1);
    }
    /// Presses and releases `key` in one frame.
    void Tap(Engine::KeyCode key) {
        input->Press(key);
        input->Release(key);
        RunFrames(1);
    }

    Engine::EventSystem* eventSystem = nullptr;
    Engine::ManualInputSource* input = nullptr;
    Engine::SceneObject* canvas = nullptr;
};

}  // namespace Testing
