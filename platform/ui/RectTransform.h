#pragma once
/// The rectangle of an interface element, laid out inside its parent's rectangle. It is a
/// component paired with the object's Transform: the layout writes the Transform's local x and y
/// (the pivot's place in the parent), so the Transform chain gives world positions as for any
/// object, and rotation and scale apply as usual. The local z is left as it is.
///
/// Layout, in the parent rectangle P (in the parent's local space, relative to its pivot):
///   anchor box  = P.min + P.size × anchorMin .. P.min + P.size × anchorMax
///   size        = anchor box size + sizeDelta
///   local x, y  = anchor box min + anchor box size × pivot + anchoredPosition
///   rect        = (-pivot × size, size), relative to the pivot
/// An element without a parent rectangle is laid out in an empty rectangle at the origin; a root
/// canvas sets its own rectangle from the screen (Canvas).

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/Physics.h"  // Ray
#include "platform/render/Rect.h"
#include "platform/scene/Component.h"

namespace Engine {

class RectTransform : public Component {
public:
    /// The object's RectTransform, added when it has none (null on a destroyed object).
    static RectTransform* Of(SceneObject& object);

    /// Fractions 0..1 of the parent rectangle.
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    /// Fractions 0..1 of its own rectangle; the point the Transform sits on.
    glm::vec2 pivot{0.5f, 0.5f};
    /// Size added to the anchor box, in parent units.
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// Offset of the pivot from its anchored place, in parent units.
    glm::vec2 anchoredPosition{0.0f, 0.0f};

    /// The rectangle in its own local space, relative to the pivot.
    Rect rect() const;
    /// The nearest ancestor's RectTransform, or null.
    RectTransform* Parent() const;

    /// Writes the local position of this element and of every element below it.
    void ApplyLayout();
    /// Lays out the chain from the topmost ancestor rectangle down to this one, so that its
    /// world pose is current (used by the queries below).
    void ApplyLayoutChain();

    /// Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetWorldCorners();
    /// Whether the line through `screenPoint` along +Z meets the rectangle (screen-space overlay
    /// canvases use pixels as world units, so this is the pointer test). Uses the current layout.
    bool ContainsScreenPoint(const glm::vec2& screenPoint);
    /// Whether `ray` meets the rectangle at or beyond its origin; `distance` is then how far along
    /// it (world units). Canvases seen through a camera use it with the camera's pointer ray.
    bool IntersectRay(const Ray& ray, float& distance);

private:
    void ApplyOwnPosition();
};

}  // namespace Engine
