#pragma once
/// The standard pointer input module: each frame it reads the World's Input, hit-tests the mouse
/// (once the mouse has been used) and every touch through the event system's raycasters, and sends
/// the pointer events. Mouse buttons left, right and middle have pointer ids -1, -2, -3 and share
/// the mouse's position and hits; enter and exit are tracked on id -1. Fingers use their finger
/// id; a finger that lifts gets up, click and exit and its data is dropped.
/// It also sends submit to the selected element when Return or the keypad's Enter goes down.
/// Derive from it to add queries over the pointer data.

#include <map>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

class EventSystem;

class PointerInputModule : public Component {
public:
    /// Runs one frame of pointer processing.
    virtual void Process(EventSystem& eventSystem);

    /// The pointer's data from its last processing, or null when it has none.
    const PointerEventData* GetLastPointerEventData(int pointerId) const;

protected:
    PointerEventData& GetPointerData(int pointerId);
    void RemovePointerData(int pointerId);
    void ProcessMouse(EventSystem& es);
    void ProcessTouches(EventSystem& es);
    /// Enter and exit along the hierarchy when the pointer moves from `data.pointerEnter` to
    /// `target` (null: exits everything).
    void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* target);
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
    void ProcessDrag(EventSystem& es, PointerEventData& data);
    void Raycast(EventSystem& es, PointerEventData& data);
    void ProcessSubmit(EventSystem& es);

    std::map<int, PointerEventData> pointers_;
    std::vector<RaycastResult> hits_;
    std::vector<int> touchIds_;  ///< this frame's finger ids, sorted (a reused buffer)
};

}  // namespace Engine
