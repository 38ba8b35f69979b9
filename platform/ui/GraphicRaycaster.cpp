/*
 * Finds the graphics of one canvas that lie under a pointer and reports them as hits for
 * EventSystem to sort. A cast lays out the whole tree from the root canvas, collects the graphics
 * in draw order, then tests each one by screen point or by camera ray. Enabling and disabling a
 * raycaster adds it to and removes it from the UiSystem list that RaycastAll walks.
 */
#include "platform/ui/GraphicRaycaster.h"

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace Engine {

void BaseRaycaster::OnEnable() {
    UiSystem::Of(GetWorld()).Add(this);
}
void BaseRaycaster::OnDisable() {
    UiSystem::Of(GetWorld()).Remove(this);
}

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = GetSceneObject() ? GetSceneObject()->GetComponent<Canvas>() : nullptr;
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = GetSceneObject() ? GetSceneObject()->GetComponent<Canvas>() : nullptr;
    // INT_MIN ranks canvases of the other modes below an overlay canvas, even one with a negative
    // sorting order.
    return c && c->renderMode == RenderMode::ScreenSpaceOverlay ? c->sortingOrder : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = GetSceneObject() ? GetSceneObject()->GetComponent<Canvas>() : nullptr;
    return c && c->renderMode == RenderMode::ScreenSpaceOverlay ? c->rootCanvas()->renderOrder() : INT_MIN;
}

void GraphicRaycaster::Collect(Transform& t, Canvas* own, int& depth) {
    SceneObject& o = t.GetSceneObject();
    if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
    // A nested canvas ends the walk for its whole subtree, so those graphics are not reported as
    // hits on this canvas.
    if (Canvas* c = o.GetComponent<Canvas>(); c && c != own) return;
    // Numbers run parent first, then each child with its subtree: a parent gets 0, its first child
    // 1, that child's own child 2 and the second child 3. The higher number counts as drawn on
    // top.
    for (Graphic* g : o.GetComponents<Graphic>()) graphics_.emplace_back(g, depth++);
    for (Transform* child : t.Children()) Collect(*child, own, depth);
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Canvas* canvas = GetSceneObject()->GetComponent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    // Null for an overlay canvas: its world units are pixels.
    Camera* camera = canvas->eventCamera();
    Ray ray;
    if (camera) {
        // A camera that shows only part of the screen yields no hits for a pointer outside that
        // part.
        if (!camera->IsActiveAndEnabled() || !camera->pixelRect().Contains(data.position)) return;
        ray = camera->ScreenPointToRay(data.position);
    }
    // Layout has to come before the hit tests, which would otherwise use old rectangles. It starts
    // at the root because a nested canvas's rectangle can depend on those above it.
    canvas->rootCanvas()->Layout();
    graphics_.clear();
    int depth = 0;
    Collect(GetTransform(), canvas, depth);
    int index = 0;
    for (auto [g, order] : graphics_) {
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        RectTransform* rt = g->rectTransform();
        float distance = 0.0f;
        // The ray test fills in `distance`; an overlay hit keeps 0.
        if (!rt || !(camera ? rt->IntersectRay(ray, distance) : rt->ContainsScreenPoint(data.position)))
            continue;
        if (!g->Raycast(data.position)) continue;
        // A canvas group that lets the pointer through hides the graphic (checked only for the
        // graphics under the pointer: most are not).
        if (!CanvasGroup::AllowsRaycast(*g->GetSceneObject())) continue;
        RaycastResult r;
        r.sceneObject = g->GetSceneObject();
        r.module = this;
        r.screenPosition = data.position;
        r.distance = distance;
        r.worldPosition = camera
                              ? ray.origin + ray.direction * distance
                              : glm::vec3{data.position.x, data.position.y, g->GetTransform().Position().z};
        // The normal is the graphic's local -Z axis in world space, (0, 0, -1) for one that is not
        // rotated.
        r.worldNormal = g->GetTransform().Rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
        r.sortingOrder = canvas->sortingOrder;
        r.depth = order;
        r.index = index++;
        results.push_back(r);
    }
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<GraphicRaycaster, BaseRaycaster> kGraphicRaycaster("Engine.GraphicRaycaster",
                                                                       [](auto&) {});

}  // namespace
}  // namespace Engine
