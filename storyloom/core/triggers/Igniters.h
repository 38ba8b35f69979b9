#pragma once
/// The general igniters: lifecycle, visibility, keys and mouse buttons, pointer hover, clicks and
/// holds over the object, interface hover, named events and direct calls. Each is a few lines;
/// they share this file. Volume, collision and variable igniters live beside them.
///
/// Hold rule (key and pointer holds): a press records `downTime` (game time) and sets
/// `isPressing`; a release or leaving clears it. On release: fires when more than `holdTime` has
/// passed since a press it saw. On timeout: fires once per press, while still held, as soon as
/// more than `holdTime` has passed. Comparisons are strict, on scaled game time.

#include <string>

#include "platform/input/KeyCode.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventHandlers.h"
#include "storyloom/core/services/EventDispatchManager.h"
#include "storyloom/core/triggers/Igniter.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Core {

enum class ReleaseType { OnKeyUp = 0, OnTimeout = 1 };
enum class MouseReleaseType { OnMouseUp = 0, OnTimeout = 1 };
enum class MouseButton { Left = 323, Right = 324, Middle = 325 };
enum class ClickType { SingleClick = 0, DoubleClick = 1 };

/// Fires on its first frame.
class IgniterStart : public Igniter {
public:
    void Start() override { ExecuteTrigger(); }
};

class IgniterOnEnable : public Igniter {
public:
    void OnEnable() override { ExecuteTrigger(); }
};

class IgniterOnDisable : public Igniter {
public:
    void OnDisable() override { ExecuteTrigger(); }
};

class IgniterVisible : public Igniter, public Engine::IVisibilityHandler {
public:
    void OnBecameVisible() override { ExecuteTrigger(); }
    void OnBecameInvisible() override {}
};

class IgniterInvisible : public Igniter, public Engine::IVisibilityHandler {
public:
    void OnBecameVisible() override {}
    void OnBecameInvisible() override { ExecuteTrigger(); }
};

class IgniterKeyDown : public Igniter {
public:
    Engine::KeyCode keyCode = Engine::KeyCode::Space;
    void Update() override;
};

class IgniterKeyUp : public Igniter {
public:
    Engine::KeyCode keyCode = Engine::KeyCode::Space;
    void Update() override;
};

class IgniterWhileKeyDown : public Igniter {
public:
    Engine::KeyCode key = Engine::KeyCode::Space;
    void Update() override;
};

class IgniterKeyHold : public Igniter {
public:
    Engine::KeyCode keyCode = Engine::KeyCode::Space;
    float holdTime = 0.5f;
    ReleaseType execute = ReleaseType::OnKeyUp;
    float downTime = -9999.0f;
    bool isPressing = false;
    void Update() override;
};

class IgniterMouseDown : public Igniter {
public:
    MouseButton mouseButton = MouseButton::Left;
    void Update() override;
};

class IgniterMouseUp : public Igniter {
public:
    MouseButton mouseButton = MouseButton::Left;
    void Update() override;
};

class IgniterWhileMouseDown : public Igniter {
public:
    MouseButton mouseButton = MouseButton::Left;
    void Update() override;
};

/// Pointer enters or leaves its object's collider (objects in the world, not interface elements).
class IgniterMouseEnter : public Igniter, public Engine::IPointerEnterHandler {
public:
    void OnPointerEnter(Engine::PointerEventData& data) override;
};

class IgniterMouseExit : public Igniter, public Engine::IPointerExitHandler {
public:
    void OnPointerExit(Engine::PointerEventData& data) override;
};

class IgniterHoverPressKey : public Igniter, public Engine::IPointerEnterHandler, public Engine::IPointerExitHandler {
public:
    Engine::KeyCode keyCode = Engine::KeyCode::E;
    bool isMouseOver = false;
    void OnPointerEnter(Engine::PointerEventData&) override { isMouseOver = true; }
    void OnPointerExit(Engine::PointerEventData&) override { isMouseOver = false; }
    void Update() override;
};

class IgniterHoverHoldKey : public Igniter, public Engine::IPointerEnterHandler, public Engine::IPointerExitHandler {
public:
    Engine::KeyCode keyCode = Engine::KeyCode::E;
    float holdTime = 0.5f;
    ReleaseType execute = ReleaseType::OnKeyUp;
    float downTime = -9999.0f;
    bool isPressing = false;
    bool isMouseOver = false;
    void OnPointerEnter(Engine::PointerEventData&) override { isMouseOver = true; }
    void OnPointerExit(Engine::PointerEventData&) override;
    void Update() override;
};

/// A pointer click on its object with one pointer button, single or double (< 0.5 s).
class IgniterMouseClick : public Igniter, public Engine::IPointerClickHandler {
public:
    ClickType clickType = ClickType::SingleClick;
    float lastClickTime = -100.0f;
    void OnPointerClick(Engine::PointerEventData& data) override;

protected:
    explicit IgniterMouseClick(Engine::PointerButton button) : button_(button) {}

private:
    Engine::PointerButton button_;
};

class IgniterMouseLeftClick : public IgniterMouseClick {
public:
    IgniterMouseLeftClick() : IgniterMouseClick(Engine::PointerButton::Left) {}
};
class IgniterMouseRightClick : public IgniterMouseClick {
public:
    IgniterMouseRightClick() : IgniterMouseClick(Engine::PointerButton::Right) {}
};
class IgniterMouseMiddleClick : public IgniterMouseClick {
public:
    IgniterMouseMiddleClick() : IgniterMouseClick(Engine::PointerButton::Middle) {}
};

/// The hold rule on pointer down and up over its object with one button.
class IgniterMouseHold : public Igniter,
                         public Engine::IPointerDownHandler,
                         public Engine::IPointerUpHandler,
                         public Engine::IPointerExitHandler {
public:
    int MOUSE_BUTTON = 0;
    float holdTime = 0.5f;
    MouseReleaseType execute = MouseReleaseType::OnMouseUp;
    float downTime = -999.0f;
    bool isPressing = false;
    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;
    void OnPointerExit(Engine::PointerEventData&) override { isPressing = false; }
    void Update() override;

protected:
    explicit IgniterMouseHold(int button) : MOUSE_BUTTON(button) {}
};

class IgniterMouseHoldLeft : public IgniterMouseHold {
public:
    IgniterMouseHoldLeft() : IgniterMouseHold(0) {}
};
class IgniterMouseHoldRight : public IgniterMouseHold {
public:
    IgniterMouseHoldRight() : IgniterMouseHold(1) {}
};
class IgniterMouseHoldMiddle : public IgniterMouseHold {
public:
    IgniterMouseHoldMiddle() : IgniterMouseHold(2) {}
};

class IgniterOnMouseEnterUI : public Igniter, public Engine::IPointerEnterHandler {
public:
    void OnPointerEnter(Engine::PointerEventData& data) override;
};

class IgniterOnMouseExitUI : public Igniter, public Engine::IPointerExitHandler {
public:
    void OnPointerExit(Engine::PointerEventData& data) override;
};

/// Fires when the named event is dispatched, with the event's invoker.
class IgniterEventReceive : public Igniter {
public:
    std::string eventName = "my-event";
    /// Stores the event's invoker.
    Variables::VariableProperty storeInvoker;
    void Start() override;
    void OnDestroy() override;

private:
    EventDispatchManager::Token token_ = 0;
    std::string subscribedName_;
};

/// Fires only when called directly; a given target is stored first.
class IgniterInvoke : public Igniter {
public:
    Variables::VariableProperty storeInvoker;
    using Igniter::ExecuteTrigger;
    void ExecuteTrigger(Engine::SceneObject* target) override;
};

}  // namespace Storyloom::Core
