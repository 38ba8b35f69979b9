/*
 * Sizes, places and scales a canvas so that its tree can be laid out in interface units, and tells
 * which camera the pointer sees it through. Enabling the canvas takes a new render order and adds
 * it to the world's UiSystem; disabling removes it. FitToScreen writes the canvas's own rectangle
 * and then its transform, both from the same area and `scaleFactor`, while Layout passes the work
 * on to the object's RectTransform.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace Engine {

bool Canvas::isRootCanvas() const {
    // The search starts at the parent because GetComponentInParent also looks at the object it is
    // called on, where this canvas would find itself.
    const Transform* p = GetTransform().Parent();
    return !p || !p->GetSceneObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    // Each canvas found higher up replaces the one before, so the topmost wins; with none above,
    // the canvas is its own root.
    Canvas* root = this;
    for (const Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (auto* c = p->GetSceneObject().GetComponent<Canvas>()) root = c;
    return root;
}

Camera* Canvas::eventCamera() const {
    switch (renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return worldCamera.Get();
        case RenderMode::WorldSpace:
            if (Camera* c = worldCamera.Get()) return c;
            return Camera::main(GetWorld());
    }
    return nullptr;
}

void Canvas::Awake() {
    RectTransform::Of(*GetSceneObject());
}

void Canvas::OnEnable() {
    UiSystem& ui = UiSystem::Of(GetWorld());
    // A new order is taken at each enable, so a canvas that is switched off and on again counts as
    // the latest one.
    renderOrder_ = ui.NextCanvasOrder();
    ui.Add(this);
}

void Canvas::OnDisable() {
    UiSystem::Of(GetWorld()).Remove(this);
}

void Canvas::Layout() {
    if (RectTransform* rt = GetSceneObject() ? GetSceneObject()->GetComponent<RectTransform>() : nullptr)
        rt->ApplyLayout();
}

void Canvas::FitToScreen(RectTransform& own) {
    // A world-space canvas is placed by its transform and sized by its own rectangle.
    if (renderMode == RenderMode::WorldSpace) return;
    Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    const Screen& screen = Screen::Of(GetWorld());
    Rect area{0.0f, 0.0f, static_cast<float>(screen.width()), static_cast<float>(screen.height())};
    if (camera) area = camera->pixelRect();
    const float w = std::max(area.width, 1.0f), h = std::max(area.height, 1.0f);
    // Without an active scaler `scaleFactor` keeps its present value, be it set by hand or left by
    // the scaler's last run.
    if (auto* scaler = GetSceneObject()->GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled())
        scaleFactor = scaler->ScaleFactorFor(w, h);
    // The negated test also catches NaN, which a plain `<=` would let through to the divisions
    // below.
    if (!(scaleFactor > 1e-4f)) scaleFactor = 1e-4f;
    own.anchorMin = own.anchorMax = {0.0f, 0.0f};
    own.pivot = {0.5f, 0.5f};
    // An area of 1920 by 1080 pixels at a scale factor of 2 gives a rectangle of 960 by 540 units.
    own.sizeDelta = {w / scaleFactor, h / scaleFactor};
    const glm::vec2 centre = area.center();
    own.anchoredPosition = centre;
    // Screen canvases ignore where their parent is: the canvas's world pose covers its area.
    Transform& t = GetTransform();
    // The local scale is divided by the parent's, so the two multiply back to the wanted world
    // scale. An axis that is almost zero counts as 1 to keep the division finite.
    glm::vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : glm::vec3(1.0f);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(parentScale[i]) < 1e-6f) parentScale[i] = 1.0f;
    if (!camera) {
        t.SetPositionAndRotation({centre.x, centre.y, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f});
        t.SetLocalScale(glm::vec3(scaleFactor) / parentScale);
        return;
    }
    // In front of the camera, where one pixel of its view spans `unitsPerPixel` world units.
    const float distance = planeDistance > 1e-4f ? planeDistance : 1e-4f;
    // Two points one pixel apart at the same distance measure the size of a pixel there. If they
    // lie 0.05 world units apart and `scaleFactor` is 2, the canvas gets a world scale of 0.1.
    const glm::vec3 middle = camera->ScreenToWorldPoint({centre.x, centre.y, distance});
    const glm::vec3 above = camera->ScreenToWorldPoint({centre.x, centre.y + 1.0f, distance});
    const float unitsPerPixel = glm::length(above - middle);
    t.SetPositionAndRotation(middle, camera->GetTransform().Rotation());
    t.SetLocalScale(glm::vec3(scaleFactor * unitsPerPixel) / parentScale);
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const EnumRegistrar<RenderMode> kRenderMode("Engine.RenderMode",
                                            {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                             {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                             {"WorldSpace", RenderMode::WorldSpace}});
const TypeRegistrar<Canvas, Component> kCanvas("Engine.Canvas", [](auto& t) {
    t.Summary("The root of an interface tree: over the screen, in front of a camera or in the world.");
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("worldCamera", &Canvas::worldCamera);
    t.Field("planeDistance", &Canvas::planeDistance).Unit("world units").Min(0);
});

}  // namespace
}  // namespace Engine
