#include "storyloom/core/triggers/Igniters.h"

#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/World.h"
#include "storyloom/core/triggers/IgniterVariable.h"

namespace Storyloom::Core {

namespace {

Engine::Input* In() { return Engine::Input::Current(); }
float Now() { return Engine::World::Current()->GetTime().GameTime(); }
Engine::KeyCode Key(MouseButton b) { return static_cast<Engine::KeyCode>(static_cast<int>(b)); }
bool IsInterfaceElement(const Engine::SceneObject* o) { return o && o->GetComponent<Engine::RectTransform>(); }

// One step of the hold rule. `pressed`/`released` are this frame's edges, `held` the state.
bool HoldStep(bool pressed, bool released, bool held, bool onTimeout, float holdTime, float& downTime,
              bool& isPressing) {
    float now = Now();
    if (pressed) {
        downTime = now;
        isPressing = true;
    }
    if (onTimeout) {
        if (isPressing && held && now - downTime > holdTime) {
            isPressing = false;
            return true;
        }
        if (released) isPressing = false;
        return false;
    }
    if (released) {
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
    if (!IsInterfaceElement(GetSceneObject())) ExecuteTrigger();
}
void IgniterMouseExit::OnPointerExit(Engine::PointerEventData&) {
    if (!IsInterfaceElement(GetSceneObject())) ExecuteTrigger();
}

void IgniterHoverPressKey::Update() {
    if (isMouseOver && In() && In()->GetKeyDown(keyCode)) ExecuteTrigger();
}

void IgniterHoverHoldKey::OnPointerExit(Engine::PointerEventData&) {
    isMouseOver = false;
    isPressing = false;
}
void IgniterHoverHoldKey::Update() {
    Engine::Input* in = In();
    if (!in) return;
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
    bool fire = execute == MouseReleaseType::OnMouseUp && isPressing && Now() - downTime > holdTime;
    isPressing = false;
    if (fire) ExecuteTrigger();
}
void IgniterMouseHold::Update() {
    if (execute != MouseReleaseType::OnTimeout || !isPressing) return;
    Engine::Input* in = In();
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
    subscribedName_ = eventName;
    token_ = bus->Subscribe(eventName, [ref = Engine::Ref<IgniterEventReceive>(this)](Engine::SceneObject* invoker) {
        auto* self = ref.Get();
        if (!self) return;
        StoreInto(self->storeInvoker, Engine::Value::SceneObject(Engine::Ref<Engine::Object>(invoker)), invoker);
        self->ExecuteTrigger(invoker);
    });
}

void IgniterEventReceive::OnDestroy() {
    // While quitting the dispatcher is going too: no unsubscription.
    if (!token_ || EventDispatchManager::IsExiting()) return;
    if (auto* bus = EventDispatchManager::Existing()) bus->Unsubscribe(subscribedName_, token_);
    token_ = 0;
}

}  // namespace Storyloom::Core

namespace Storyloom::Core {

void IgniterInvoke::ExecuteTrigger(Engine::SceneObject* target) {
    if (target) StoreInto(storeInvoker, Engine::Value::SceneObject(Engine::Ref<Engine::Object>(target)), target);
    Igniter::ExecuteTrigger(target);
}

}  // namespace Storyloom::Core
