/*
 * Turns keyboard, mouse, pointer and named-event activity into ExecuteTrigger calls. Key and
 * mouse-button igniters poll the current input from Update, pointer igniters answer handler
 * callbacks, and the hover ones combine both: callbacks set isMouseOver and Update reads it. Key
 * holds go through HoldStep, which keeps its state in the igniter's own downTime and isPressing,
 * while the pointer hold spreads the same rule over its down, up and Update methods. The event
 * igniter subscribes in Start and gives the subscription back in OnDestroy. The registrars at the
 * end describe the classes by string name.
 */
#include "storyloom/core/triggers/Igniters.h"

#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/World.h"
#include "storyloom/core/triggers/IgniterVariable.h"

namespace Storyloom::Core {

namespace {

Engine::Input* In() { return Engine::Input::Current(); }
float Now() { return Engine::World::Current()->GetTime().GameTime(); }
// No mapping table: MouseButton's values must equal the key codes of the mouse buttons, so Left,
// 323, is polled as key code 323.
Engine::KeyCode Key(MouseButton b) { return static_cast<Engine::KeyCode>(static_cast<int>(b)); }
// A null object counts as not being an interface element, so the plain enter and exit igniters
// would fire for it and the interface ones would not.
bool IsInterfaceElement(const Engine::SceneObject* o) { return o && o->GetComponent<Engine::RectTransform>(); }

// One step of the hold rule. `pressed`/`released` are this frame's edges, `held` the state.
bool HoldStep(bool pressed, bool released, bool held, bool onTimeout, float holdTime, float& downTime,
              bool& isPressing) {
    // One reading serves both the stamp and the comparison, so on the press frame the elapsed time
    // is 0 and a holdTime of 0 or more cannot fire yet.
    float now = Now();
    if (pressed) {
        downTime = now;
        isPressing = true;
    }
    if (onTimeout) {
        // With holdTime 0.5 and a press at 10.0, a frame at 10.5 does not fire and the next one
        // after it does, if the key is still held. Clearing isPressing here is what limits it to
        // one firing per press.
        if (isPressing && held && now - downTime > holdTime) {
            isPressing = false;
            return true;
        }
        if (released) isPressing = false;
        return false;
    }
    if (released) {
        // Requiring isPressing matters: without a seen press, downTime may still be its starting
        // -9999, and a bare release would count as a very long hold.
        bool fire = isPressing && now - downTime > holdTime;
        isPressing = false;
        return fire;
    }
    return false;
}

}  // namespace

void IgniterKeyDown::Update() {
    if (In() && In()->GetKeyDown(keyCode)) ExecuteTrigger();
}
void IgniterKeyUp::Update() {
    if (In() && In()->GetKeyUp(keyCode)) ExecuteTrigger();
}
void IgniterWhileKeyDown::Update() {
    if (In() && In()->GetKey(key)) ExecuteTrigger();
}
void IgniterKeyHold::Update() {
    Engine::Input* in = In();
    if (!in) return;
    if (HoldStep(in->GetKeyDown(keyCode), in->GetKeyUp(keyCode), in->GetKey(keyCode),
                 execute == ReleaseType::OnTimeout, holdTime, downTime, isPressing))
        ExecuteTrigger();
}

void IgniterMouseDown::Update() {
    if (In() && In()->GetKeyDown(Key(mouseButton))) ExecuteTrigger();
}
void IgniterMouseUp::Update() {
    if (In() && In()->GetKeyUp(Key(mouseButton))) ExecuteTrigger();
}
void IgniterWhileMouseDown::Update() {
    if (In() && In()->GetKey(Key(mouseButton))) ExecuteTrigger();
}

void IgniterMouseEnter::OnPointerEnter(Engine::PointerEventData&) {
    // The interface igniters below make the opposite test, so for one object just one of the two
    // kinds responds.
    if (!IsInterfaceElement(GetSceneObject())) ExecuteTrigger();
}
void IgniterMouseExit::OnPointerExit(Engine::PointerEventData&) {
    if (!IsInterfaceElement(GetSceneObject())) ExecuteTrigger();
}

void IgniterHoverPressKey::Update() {
    // The press edge must fall while the pointer is over the object; a key already held on arrival
    // does not count.
    if (isMouseOver && In() && In()->GetKeyDown(keyCode)) ExecuteTrigger();
}

void IgniterHoverHoldKey::OnPointerExit(Engine::PointerEventData&) {
    isMouseOver = false;
    // Leaving cancels the hold even if the key stays down. Coming back does not resume it, because
    // a new press edge is needed.
    isPressing = false;
}
void IgniterHoverHoldKey::Update() {
    Engine::Input* in = In();
    if (!in) return;
    // Just the press needs the hover test: leaving clears isPressing, so a release or held key
    // from outside finds no press to act on.
    bool pressed = isMouseOver && in->GetKeyDown(keyCode);
    if (HoldStep(pressed, in->GetKeyUp(keyCode), in->GetKey(keyCode), execute == ReleaseType::OnTimeout, holdTime,
                 downTime, isPressing))
        ExecuteTrigger();
}

void IgniterMouseClick::OnPointerClick(Engine::PointerEventData& data) {
    if (data.button != button_) return;
    if (clickType == ClickType::SingleClick) {
        ExecuteTrigger();
        return;
    }
    float now = Now();
    // With clicks at 10.0, 10.3 and 10.6, the second is 0.3 after the first and fires, while the
    // third is 0.6 after it and becomes a new first click. The starting lastClickTime of -100
    // keeps an early first click from passing as a second one.
    if (now - lastClickTime < 0.5f) {
        ExecuteTrigger();  // without moving lastClickTime: a third quick click fires again
    } else {
        lastClickTime = now;
    }
}

void IgniterMouseHold::OnPointerDown(Engine::PointerEventData& data) {
    if (static_cast<int>(data.button) != MOUSE_BUTTON) return;
    downTime = Now();
    isPressing = true;
}
void IgniterMouseHold::OnPointerUp(Engine::PointerEventData& data) {
    if (static_cast<int>(data.button) != MOUSE_BUTTON) return;
    // The decision is taken before isPressing is cleared, and the trigger runs last, so whatever
    // it starts finds the press already ended. In timeout mode this method just ends the press.
    bool fire = execute == MouseReleaseType::OnMouseUp && isPressing && Now() - downTime > holdTime;
    isPressing = false;
    if (fire) ExecuteTrigger();
}
void IgniterMouseHold::Update() {
    if (execute != MouseReleaseType::OnTimeout || !isPressing) return;
    Engine::Input* in = In();
    // The button state is polled as well, so a press whose up event did not reach this object
    // still ends. No current input counts as not held.
    bool held = in && in->GetMouseButton(MOUSE_BUTTON);
    if (!held) {
        isPressing = false;
        return;
    }
    if (Now() - downTime > holdTime) {
        isPressing = false;
        ExecuteTrigger();
    }
}

void IgniterOnMouseEnterUI::OnPointerEnter(Engine::PointerEventData&) {
    if (IsInterfaceElement(GetSceneObject())) ExecuteTrigger();
}
void IgniterOnMouseExitUI::OnPointerExit(Engine::PointerEventData&) {
    if (IsInterfaceElement(GetSceneObject())) ExecuteTrigger();
}

void IgniterEventReceive::Start() {
    EventDispatchManager* bus = EventDispatchManager::Instance();
    if (!bus) return;
    // Kept apart from eventName, which is public and may change later; Unsubscribe needs the name
    // used here.
    subscribedName_ = eventName;
    token_ = bus->Subscribe(eventName, [ref = Engine::Ref<IgniterEventReceive>(this)](Engine::SceneObject* invoker) {
        auto* self = ref.Get();
        // The callback holds a Ref instead of a bare this, so an event arriving when the Ref no
        // longer resolves is ignored.
        if (!self) return;
        // Stored before the trigger runs, so its actions can already read the invoker.
        StoreInto(self->storeInvoker, Engine::Value::SceneObject(Engine::Ref<Engine::Object>(invoker)), invoker);
        self->ExecuteTrigger(invoker);
    });
}

void IgniterEventReceive::OnDestroy() {
    // While quitting the dispatcher is going too: no unsubscription.
    if (!token_ || EventDispatchManager::IsExiting()) return;
    if (auto* bus = EventDispatchManager::Existing()) bus->Unsubscribe(subscribedName_, token_);
    // Zero marks the subscription as gone, so a second call returns at the top.
    token_ = 0;
}

}  // namespace Storyloom::Core

namespace Storyloom::Core {

void IgniterInvoke::ExecuteTrigger(Engine::SceneObject* target) {
    // A null target leaves the value from an earlier call in place, and the trigger still runs.
    if (target) StoreInto(storeInvoker, Engine::Value::SceneObject(Engine::Ref<Engine::Object>(target)), target);
    // The qualified call reaches the base version; an unqualified one would re-enter this override
    // without end.
    Igniter::ExecuteTrigger(target);
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// Namespace-scope constants, so registration happens during static initialization without a call
// from the classes above. The strings are separate from the C++ names: renaming a class or
// enumerator does not change them.
const EnumRegistrar<ReleaseType> kReleaseType("Storyloom.Core.ReleaseType",
                                              {{"OnKeyUp", ReleaseType::OnKeyUp},
                                               {"OnTimeout", ReleaseType::OnTimeout}});
const EnumRegistrar<MouseReleaseType> kMouseReleaseType("Storyloom.Core.MouseReleaseType",
                                                        {{"OnMouseUp", MouseReleaseType::OnMouseUp},
                                                         {"OnTimeout", MouseReleaseType::OnTimeout}});
const EnumRegistrar<MouseButton> kMouseButton("Storyloom.Core.MouseButton",
                                              {{"Left", MouseButton::Left},
                                               {"Right", MouseButton::Right},
                                               {"Middle", MouseButton::Middle}});
const EnumRegistrar<ClickType> kClickType("Storyloom.Core.ClickType",
                                          {{"SingleClick", ClickType::SingleClick},
                                           {"DoubleClick", ClickType::DoubleClick}});
// The second template argument names the direct base. The empty callback fits classes with no
// fields of their own.
const TypeRegistrar<IgniterStart, Igniter> kStart("Storyloom.Core.IgniterStart", [](auto&) {});
const TypeRegistrar<IgniterOnEnable, Igniter> kOnEnable("Storyloom.Core.IgniterOnEnable", [](auto&) {});
const TypeRegistrar<IgniterOnDisable, Igniter> kOnDisable("Storyloom.Core.IgniterOnDisable", [](auto&) {});
const TypeRegistrar<IgniterVisible, Igniter> kVisible("Storyloom.Core.IgniterVisible", [](auto&) {});
const TypeRegistrar<IgniterInvisible, Igniter> kInvisible("Storyloom.Core.IgniterInvisible", [](auto&) {});
const TypeRegistrar<IgniterKeyDown, Igniter> kKeyDown("Storyloom.Core.IgniterKeyDown", [](auto& t) {
    t.Field("keyCode", &IgniterKeyDown::keyCode);
});
const TypeRegistrar<IgniterKeyUp, Igniter> kKeyUp("Storyloom.Core.IgniterKeyUp", [](auto& t) {
    t.Field("keyCode", &IgniterKeyUp::keyCode);
});
const TypeRegistrar<IgniterWhileKeyDown, Igniter> kWhileKeyDown("Storyloom.Core.IgniterWhileKeyDown",
                                                                [](auto& t) {
                                                                    t.Field("key", &IgniterWhileKeyDown::key);
                                                                });
const TypeRegistrar<IgniterKeyHold, Igniter> kKeyHold("Storyloom.Core.IgniterKeyHold", [](auto& t) {
    t.Field("keyCode", &IgniterKeyHold::keyCode);
    t.Field("holdTime", &IgniterKeyHold::holdTime).Unit("seconds").Min(0);
    t.Field("execute", &IgniterKeyHold::execute);
    // Settings go through Field, values the class changes while running through State.
    t.State("downTime", &IgniterKeyHold::downTime);
    t.State("isPressing", &IgniterKeyHold::isPressing);
});
const TypeRegistrar<IgniterMouseDown, Igniter> kMouseDown("Storyloom.Core.IgniterMouseDown", [](auto& t) {
    t.Field("mouseButton", &IgniterMouseDown::mouseButton);
});
const TypeRegistrar<IgniterMouseUp, Igniter> kMouseUp("Storyloom.Core.IgniterMouseUp", [](auto& t) {
    t.Field("mouseButton", &IgniterMouseUp::mouseButton);
});
const TypeRegistrar<IgniterWhileMouseDown, Igniter> kWhileMouseDown(
    "Storyloom.Core.IgniterWhileMouseDown",
    [](auto& t) { t.Field("mouseButton", &IgniterWhileMouseDown::mouseButton); });
const TypeRegistrar<IgniterMouseEnter, Igniter> kMouseEnter("Storyloom.Core.IgniterMouseEnter", [](auto&) {});
const TypeRegistrar<IgniterMouseExit, Igniter> kMouseExit("Storyloom.Core.IgniterMouseExit", [](auto&) {});
const TypeRegistrar<IgniterHoverPressKey, Igniter> kHoverPressKey(
    "Storyloom.Core.IgniterHoverPressKey", [](auto& t) {
        t.Field("keyCode", &IgniterHoverPressKey::keyCode);
        t.State("isMouseOver", &IgniterHoverPressKey::isMouseOver);
    });
const TypeRegistrar<IgniterHoverHoldKey, Igniter> kHoverHoldKey(
    "Storyloom.Core.IgniterHoverHoldKey", [](auto& t) {
        t.Field("keyCode", &IgniterHoverHoldKey::keyCode);
        t.Field("holdTime", &IgniterHoverHoldKey::holdTime).Unit("seconds").Min(0);
        t.Field("execute", &IgniterHoverHoldKey::execute);
        t.State("downTime", &IgniterHoverHoldKey::downTime);
        t.State("isPressing", &IgniterHoverHoldKey::isPressing);
        t.State("isMouseOver", &IgniterHoverHoldKey::isMouseOver);
    });
const TypeRegistrar<IgniterMouseClick, Igniter> kMouseClick("Storyloom.Core.IgniterMouseClick", [](auto& t) {
    t.Field("clickType", &IgniterMouseClick::clickType);
    t.State("lastClickTime", &IgniterMouseClick::lastClickTime);
});
// clickType and lastClickTime are described on the base registrar above; this class adds just the
// button passed to the base constructor.
const TypeRegistrar<IgniterMouseLeftClick, IgniterMouseClick> kLeftClick(
    "Storyloom.Core.IgniterMouseLeftClick", [](auto&) {});
const TypeRegistrar<IgniterMouseRightClick, IgniterMouseClick> kRightClick(
    "Storyloom.Core.IgniterMouseRightClick", [](auto&) {});
const TypeRegistrar<IgniterMouseMiddleClick, IgniterMouseClick> kMiddleClick(
    "Storyloom.Core.IgniterMouseMiddleClick", [](auto&) {});
const TypeRegistrar<IgniterMouseHold, Igniter> kMouseHold("Storyloom.Core.IgniterMouseHold", [](auto& t) {
    t.Field("MOUSE_BUTTON", &IgniterMouseHold::MOUSE_BUTTON)
        .Range(0, 2);  // pointer buttons: left, right, middle
    t.Field("holdTime", &IgniterMouseHold::holdTime).Unit("seconds").Min(0);
    t.Field("execute", &IgniterMouseHold::execute);
    t.State("downTime", &IgniterMouseHold::downTime);
    t.State("isPressing", &IgniterMouseHold::isPressing);
});
const TypeRegistrar<IgniterMouseHoldLeft, IgniterMouseHold> kHoldLeft("Storyloom.Core.IgniterMouseHoldLeft",
                                                                      [](auto&) {});
const TypeRegistrar<IgniterMouseHoldRight, IgniterMouseHold> kHoldRight(
    "Storyloom.Core.IgniterMouseHoldRight", [](auto&) {});
const TypeRegistrar<IgniterMouseHoldMiddle, IgniterMouseHold> kHoldMiddle(
    "Storyloom.Core.IgniterMouseHoldMiddle", [](auto&) {});
const TypeRegistrar<IgniterOnMouseEnterUI, Igniter> kEnterUI("Storyloom.Core.IgniterOnMouseEnterUI",
                                                             [](auto&) {});
const TypeRegistrar<IgniterOnMouseExitUI, Igniter> kExitUI("Storyloom.Core.IgniterOnMouseExitUI",
                                                           [](auto&) {});
const TypeRegistrar<IgniterEventReceive, Igniter> kEventReceive(
    "Storyloom.Core.IgniterEventReceive", [](auto& t) {
        t.Field("eventName", &IgniterEventReceive::eventName);
        t.Field("storeInvoker", &IgniterEventReceive::storeInvoker);
    });
const TypeRegistrar<IgniterInvoke, Igniter> kInvoke("Storyloom.Core.IgniterInvoke", [](auto& t) {
    t.Field("storeInvoker", &IgniterInvoke::storeInvoker);
});

}  // namespace
}  // namespace Storyloom::Core
