#pragma once
/// Sends pointer events (enter, exit, down, up, click, drag) to interface elements and, through
/// a PhysicsRaycaster on a camera, to objects with colliders. Put it on an object together with
/// a PointerInputModule; the first enabled event system of a World is the current one. Each frame,
/// right after input is sampled, it asks its input module to process the mouse and every touch
/// (UiSystem). Handlers: EventHandlers.h.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

class PointerInputModule;

class EventSystem : public Component {
public:
    /// The current event system of `world`, or null.
    static EventSystem* current(World& world);

    /// Pixels a pressed pointer must move before a drag begins.
    float pixelDragThreshold = 10.0f;

    /// Everything under `data.position` from every enabled raycaster, topmost first: cameras of
    /// higher depth first, then raycasters of higher sort order (overlay canvases by sorting
    /// order, before anything seen through a camera), then later-enabled canvases, then higher
    /// sorting order and draw depth, then nearer, then the order found.
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;

    /// The object under the pointer at its last processing, or null (pointer ids:
    /// PointerEventData.h; -1 the mouse, 0.. fingers).
    SceneObject* ObjectUnderPointer(int pointerId) const;
    /// Whether the object under the pointer is an interface element (has a RectTransform).
    bool IsPointerOverUI(int pointerId = kMouseLeftPointerId) const;
    /// The module doing the work: the first active and enabled one on this object, or null.
    PointerInputModule* currentInputModule() const;

    /// The selected element (keyboard and gamepad focus), or null; a destroyed one reads as null.
    SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
    /// Makes `object` (null: nothing) the selected element: the old one gets OnDeselect, the new
    /// one OnSelect, and the trace a "ui.select" event. Selecting from inside a select or
    /// deselect handler is refused with a warning (it would recurse).
    void SetSelectedGameObject(SceneObject* object);

    /// Processes the pointers once (the frame does it).
    void Process();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<SceneObject> selected_;
    bool selecting_ = false;
};

}  // namespace Engine
