/*
 * Turns the frame's touches, mouse state and Return key into calls on the event handler interfaces
 * of scene objects. State for each pointer lives in pointers_ under its id and survives between
 * frames, which is how a release finds the object that took the press. A pointer's position and
 * raycast hit are refreshed first, then press and release are handled, then dragging. Hover is
 * updated along the way, at a different moment for fingers than for the mouse. Handlers get the
 * live data by reference, so what they change is seen by the steps that follow.
 */
#include "platform/ui/PointerInputModule.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

SceneObject* ParentOf(SceneObject* o) {
    Transform* p = o ? o->GetTransform().Parent() : nullptr;
    return p ? &p->GetSceneObject() : nullptr;
}

// The nearest object that is `a` or an ancestor of it and also `b` or an ancestor of it.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    for (SceneObject* x = a; x; x = ParentOf(x))
        for (SceneObject* y = b; y; y = ParentOf(y))
            if (x == y) return x;
    // Objects in separate hierarchies share nothing; with a null root the exit and enter walks run
    // all the way to the top.
    return nullptr;
}

constexpr float kMultiClickSeconds = 0.3f;

}  // namespace

const PointerEventData* PointerInputModule::GetLastPointerEventData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Creates the entry on first use. A std::map does not move its entries, so the reference stays
// good while other pointers are added, but not once this id is removed.
PointerEventData& PointerInputModule::GetPointerData(int pointerId) {
    auto [it, added] = pointers_.try_emplace(pointerId);
    if (added) it->second.pointerId = pointerId;
    return it->second;
}

void PointerInputModule::RemovePointerData(int pointerId) {
    pointers_.erase(pointerId);
}

// Submit comes last, so it goes to whatever is selected after this frame's pointer handlers have
// run.
void PointerInputModule::Process(EventSystem& es) {
    ProcessTouches(es);
    ProcessMouse(es);
    ProcessSubmit(es);
}

// Return and the keypad's Enter going down in the same frame still send a single submit.
void PointerInputModule::ProcessSubmit(EventSystem& es) {
    const Input& in = Input::Of(GetWorld());
    if (!in.GetKeyDown(KeyCode::Return) && !in.GetKeyDown(KeyCode::KeypadEnter)) return;
    ExecuteEvents::Execute<ISubmitHandler>(es.currentSelectedGameObject(), [](ISubmitHandler& h) { h.OnSubmit(); });
}

// Only the first hit is kept, so this relies on RaycastAll putting the winner in front. With no
// hits the result is reset, or last frame's object would still count as under the pointer.
// Clearing hits_ keeps its capacity for the next pointer.
void PointerInputModule::Raycast(EventSystem& es, PointerEventData& data) {
    es.RaycastAll(data, hits_);
    data.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    hits_.clear();
}

// Ancestors shared by the old and new object get neither event. Moving from button A to button B
// in one panel sends exit to A and enter to B, while the panel stays hovered.
void PointerInputModule::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* target) {
    SceneObject* current = data.pointerEnter.Get();
    if (!target || !current) {
        // Leaving everything (or entering from nowhere): every object still hovered gets exit.
        std::vector<Ref<SceneObject>> hovered;
        // The list is taken out before any handler runs, so a handler that changes data.hovered
        // cannot disturb this loop.
        hovered.swap(data.hovered);
        for (const Ref<SceneObject>& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        data.pointerEnter = nullptr;
        if (!target) return;
        current = nullptr;
    }
    if (current == target) return;
    SceneObject* root = CommonRoot(current, target);
    for (SceneObject* o = current; o && o != root; o = ParentOf(o)) {
        ExecuteEvents::Execute<IPointerExitHandler>(o,
                                                    [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        // Entries whose object no longer exists are dropped in the same pass.
        std::erase_if(data.hovered, [&](const Ref<SceneObject>& h) { return h.Get() == o || !h.Get(); });
    }
    // Set before the enter handlers run, so they already see the new target in the data.
    data.pointerEnter = target;
    for (SceneObject* o = target; o && o != root; o = ParentOf(o)) {
        data.hovered.emplace_back(o);
        ExecuteEvents::Execute<IPointerEnterHandler>(
            o, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    }
}

// Both flags may be set in one frame. The press block runs first, so a quick tap still gets its
// down, up and click in order.
void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch) {
    SceneObject* over = data.pointerCurrentRaycast.sceneObject.Get();
    if (pressed) {
        data.eligibleForClick = true;
        // With no movement recorded, ProcessDrag returns early and a drag cannot begin on the
        // frame of the press.
        data.delta = {0.0f, 0.0f};
        data.dragging = false;
        data.used = false;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // A finger has no hover before it lands, so enter is sent here, ahead of down.
        if (isTouch) HandlePointerExitAndEnter(data, over);

        SceneObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        SceneObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // An object that handles clicks but not down still becomes the pressed object.
        if (!press) press = click;
        const float now = GetWorld().GetTime().UnscaledTime();
        if (press && press == data.pointerPress.Get() && now - data.clickTime < kMultiClickSeconds)
            ++data.clickCount;
        else
            data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = press;
        data.rawPointerPress = over;
        data.pointerClick = click;
        // Fixed at the press, so the drag stays with this object even after the pointer has left
        // it.
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    }
    if (released) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // Handlers may have moved things: ask again what the pointer is over.
        over = data.pointerCurrentRaycast.sceneObject.Get();
        SceneObject* clickNow = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        SceneObject* click = data.pointerClick.Get();
        // The click needs the same click handler at press and release, and no drag begun in
        // between, since ProcessDrag clears eligibleForClick.
        if (click && click == clickNow && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(
                click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        if (data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(),
                                                    [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        data.eligibleForClick = false;
        data.dragging = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        data.pointerClick = nullptr;
        // ProcessMouse calls ProcessDrag right after a release; the null handler makes that call
        // do nothing.
        data.pointerDrag = nullptr;
        if (isTouch) {
            HandlePointerExitAndEnter(data, nullptr);
        } else if (data.pointerId == kMouseLeftPointerId && over != data.pointerEnter.Get()) {
            // ProcessMouse skips its own hover update on a release frame, so it is done here.
            // Exiting everything first means that ancestors common to both objects get exit and
            // then enter again.
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, over);
        }
    }
}

void PointerInputModule::ProcessDrag(EventSystem& es, PointerEventData& data) {
    SceneObject* drag = data.pointerDrag.Get();
    if (!drag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        // The distance is measured from the press, not from the last frame. With a threshold of
        // 10, a press at (100, 100) starts dragging at (106, 108), exactly 10 pixels away. Once
        // dragging, small moves count too.
        if (glm::length(data.position - data.pressPosition) < es.pixelDragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
        // A drag is not a click; a pressed object that is not the dragged one is released.
        if (SceneObject* press = data.pointerPress.Get(); press && press != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(press,
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            // Cleared so that the later release does not send this object a second up.
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
        data.eligibleForClick = false;
    }
    // The handler is read again because the calls above may have changed it. The frame that begins
    // a drag also sends its first drag event.
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void PointerInputModule::ProcessTouches(EventSystem& es) {
    Input& in = Input::Of(GetWorld());
    for (const Touch& t : in.Touches()) {
        PointerEventData& data = GetPointerData(t.fingerId);
        data.button = PointerButton::Left;
        // A new entry starts at position (0, 0), so without this case a finger landing at (300,
        // 200) would report a jump of that size.
        data.delta = t.phase == TouchPhase::Began ? glm::vec2(0.0f) : t.position - data.position;
        data.position = t.position;
        Raycast(es, data);
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPress(data, pressed, released, true);
        if (released) {
            RemovePointerData(t.fingerId);
            // The data reference is dead once its entry is removed, so ProcessDrag must not be
            // reached.
            continue;
        }
        ProcessDrag(es, data);
    }
    // Fingers the input no longer reports (input reset) are let go. The ids are sorted once, so
    // this stays linear in the number of fingers however many are down.
    touchIds_.clear();
    for (const Touch& t : in.Touches()) touchIds_.push_back(t.fingerId);
    std::sort(touchIds_.begin(), touchIds_.end());
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        int id = it->first;
        // Negative ids are the mouse pointers, which are never in the touch list and must be kept.
        bool known = id < 0 || std::binary_search(touchIds_.begin(), touchIds_.end(), id);
        if (known) {
            ++it;
            continue;
        }
        // Acts as a lift at the last known position and hit, so an open press or drag is closed
        // before the data goes.
        ProcessPress(it->second, false, true, true);
        it = pointers_.erase(it);
    }
}

void PointerInputModule::ProcessMouse(EventSystem& es) {
    Input& in = Input::Of(GetWorld());
    if (!in.mousePresent()) return;
    PointerEventData& left = GetPointerData(kMouseLeftPointerId);
    left.button = PointerButton::Left;
    // The delta has to be taken before the position is overwritten on the next line.
    left.delta = in.mousePosition() - left.position;
    left.position = in.mousePosition();
    Raycast(es, left);
    // Copied because the handlers called in the loop can change the left pointer's data, while all
    // three buttons must work from the same raycast.
    const RaycastResult hit = left.pointerCurrentRaycast;
    const glm::vec2 position = left.position, delta = left.delta;

    const int ids[3] = {kMouseLeftPointerId, kMouseRightPointerId, kMouseMiddlePointerId};
    for (int b = 0; b < 3; ++b) {
        bool pressed = in.GetMouseButtonDown(b), released = in.GetMouseButtonUp(b);
        // Buttons other than the left one get data only once used.
        if (b > 0 && !pressed && !released && !in.GetMouseButton(b) && !pointers_.count(ids[b])) continue;
        PointerEventData& data = GetPointerData(ids[b]);
        data.button = static_cast<PointerButton>(b);
        data.position = position;
        data.delta = delta;
        data.pointerCurrentRaycast = hit;
        ProcessPress(data, pressed, released, false);
        // This runs after the press, so a mouse that moves onto an object and presses in one frame
        // sends down before enter, the reverse of a finger.
        if (b == 0 && !released) HandlePointerExitAndEnter(data, hit.sceneObject.Get());
        ProcessDrag(es, data);
    }
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<PointerInputModule, Component> kInputModule("Engine.PointerInputModule", [](auto&) {});

}  // namespace
}  // namespace Engine
