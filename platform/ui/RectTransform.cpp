/*
 * Computes a rectangle from its parent's rectangle, the anchors, the pivot and the size, and
 * writes the resulting position to the object's Transform. Sizes are worked out afresh up the
 * parent chain on each call to rect(), while positions change only when a layout method runs. The
 * hit tests use the Transform as it stands, so layout has to be applied before them.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace Engine {

RectTransform* RectTransform::Of(SceneObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return rt;
    return object.AddComponent<RectTransform>();
}

// Looks at the direct parent only. A plain object between two rectangles breaks the chain, and the
// lower one is laid out against a default Rect.
RectTransform* RectTransform::Parent() const {
    const Transform* p = GetTransform().Parent();
    return p ? p->GetSceneObject().GetComponent<RectTransform>() : nullptr;
}

// The result is in local space with the pivot at the origin. For a parent spanning x from -100 to
// 100, anchors 0.25 and 0.75 give -50 to 50; a sizeDelta of 20 makes the width 120, and a pivot of
// 0.5 puts the left edge at -60.
Rect RectTransform::rect() const {
    Rect parent = Parent() ? Parent()->rect() : Rect{};
    glm::vec2 aMin = parent.min() + parent.size() * anchorMin;
    glm::vec2 aMax = parent.min() + parent.size() * anchorMax;
    glm::vec2 size = (aMax - aMin) + sizeDelta;
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::ApplyOwnPosition() {
    if (auto* canvas = GetSceneObject()->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        // A root canvas is placed by the canvas itself, so its anchors are not applied here.
        canvas->FitToScreen(*this);
        return;
    }
    Rect parent = Parent() ? Parent()->rect() : Rect{};
    glm::vec2 aMin = parent.min() + parent.size() * anchorMin;
    glm::vec2 aMax = parent.min() + parent.size() * anchorMax;
    // The pivot picks a point between the anchors, and the offset is added to it: anchors at -50
    // and 50, pivot 0 and offset 10 give -40.
    glm::vec2 at = aMin + (aMax - aMin) * pivot + anchoredPosition;
    Transform& t = GetTransform();
    glm::vec3 local = t.LocalPosition();
    // Skips the write when nothing moved, and keeps z, which layout does not control.
    if (local.x != at.x || local.y != at.y) t.SetLocalPosition({at.x, at.y, local.z});
}

void RectTransform::ApplyLayout() {
    if (!IsAlive() || !GetSceneObject()) return;
    ApplyOwnPosition();
    // Children come after their parent. A child without a RectTransform ends the descent, so
    // rectangles below it are not reached.
    for (Transform* child : GetTransform().Children())
        if (auto* rt = child->GetSceneObject().GetComponent<RectTransform>()) rt->ApplyLayout();
}

// Brings only this object and its ancestors up to date, topmost first; siblings and children are
// left alone.
void RectTransform::ApplyLayoutChain() {
    if (RectTransform* p = Parent()) p->ApplyLayoutChain();
    ApplyOwnPosition();
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() {
    // This can move transforms, so asking for the corners is not a pure query. They come back as
    // bottom-left, top-left, top-right, bottom-right.
    ApplyLayoutChain();
    Rect r = rect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.x, r.y, 0.0f}), t.TransformPoint({r.x, r.y + r.height, 0.0f}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0.0f}),
            t.TransformPoint({r.x + r.width, r.y, 0.0f})};
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& screenPoint) {
    const Transform& t = GetTransform();
    glm::vec3 normal = t.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    if (std::fabs(normal.z) < 1e-6f) return false;  // seen edge-on
    glm::vec3 origin{screenPoint.x, screenPoint.y, 0.0f};
    // Solves for the distance along z at which the line through the point meets the rectangle's
    // plane. An unrotated rectangle at z = 5 gives 5.
    float along = glm::dot(t.Position() - origin, normal) / normal.z;
    glm::vec3 local = t.InverseTransformPoint(origin + glm::vec3(0.0f, 0.0f, along));
    Rect r = rect();
    return r.width >= 0.0f && r.height >= 0.0f && r.Contains({local.x, local.y});
}

// Hits count from either side of the plane. The distance is written only on success and is in
// multiples of the ray direction's length.
bool RectTransform::IntersectRay(const Ray& ray, float& distance) {
    const Transform& t = GetTransform();
    const glm::vec3 normal = t.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    const float facing = glm::dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) return false;  // seen edge-on
    const float along = glm::dot(t.Position() - ray.origin, normal) / facing;
    if (!(along >= 0.0f)) return false;  // behind the ray's start
    const glm::vec3 local = t.InverseTransformPoint(ray.origin + ray.direction * along);
    const Rect r = rect();
    if (!(r.width >= 0.0f && r.height >= 0.0f && r.Contains({local.x, local.y}))) return false;
    distance = along;
    return true;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<RectTransform, Component> kRectTransform("Engine.RectTransform", [](auto& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
});

}  // namespace
}  // namespace Engine
