#pragma once
/// What the event system knows about one pointer (the mouse, one of its buttons, or a finger)
/// and what it hit. Handlers receive it; the input module keeps one per pointer id.

#include <climits>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

class BaseRaycaster;
class Camera;

/// Mouse buttons as pointer buttons; fingers press Left.
enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

/// Pointer ids: fingers use their finger id (0, 1, ...); the mouse uses these.
inline constexpr int kMouseLeftPointerId = -1;
inline constexpr int kMouseRightPointerId = -2;
inline constexpr int kMouseMiddlePointerId = -3;

/// One thing a raycaster found under a pointer.
struct RaycastResult {
    Ref<SceneObject> sceneObject;
    Ref<BaseRaycaster> module;  ///< the raycaster that found it
    float distance = 0.0f;      ///< world units along the pointer ray (0 for overlay interface)
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldNormal{0.0f};
    glm::vec2 screenPosition{0.0f};
    int sortingOrder = 0;  ///< the canvas's sorting order (interface) or 0
    int depth = 0;         ///< draw order inside its canvas: higher is on top
    int index = 0;         ///< order in which it was found

    bool isValid() const { return sceneObject.Get() != nullptr; }
};

struct PointerEventData {
    int pointerId = kMouseLeftPointerId;
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};       ///< pixels, origin bottom-left
    glm::vec2 delta{0.0f};          ///< pixels moved this frame
    glm::vec2 pressPosition{0.0f};  ///< where the current press began

    RaycastResult pointerCurrentRaycast;  ///< nearest hit this frame
    RaycastResult pointerPressRaycast;    ///< nearest hit when the press began

    Ref<SceneObject> pointerEnter;          ///< the object it is over (got enter, not yet exit)
    std::vector<Ref<SceneObject>> hovered;  ///< pointerEnter and the ancestors that got enter
    Ref<SceneObject> pointerPress;          ///< the object that took the press (down or click handler)
    Ref<SceneObject> rawPointerPress;       ///< the object hit when the press began
    Ref<SceneObject> pointerClick;          ///< the click handler found when the press began
    Ref<SceneObject> pointerDrag;           ///< the drag handler found when the press began

    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    float clickTime = -1000.0f;  ///< unscaled seconds of the last press
    bool used = false;           ///< a handler may mark the event as dealt with

    /// The camera of the raycaster that hit the pointer now / at the press (null for overlay).
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

}  // namespace Engine
