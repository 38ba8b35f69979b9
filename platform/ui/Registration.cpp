// Registers the interface kit's components so scene files can hold them.
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PhysicsRaycaster.h"
#include "platform/ui/PointerInputModule.h"
#include "platform/ui/RectTransform.h"

namespace Engine {
namespace {

// Each string is written out separately from the C++ name, so renaming an enumerator leaves it
// unchanged, while editing the string means scene files that hold the old one no longer match. The
// same goes for the type and field names below.
const EnumRegistrar<RenderMode> kRenderMode("Engine.RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                                  {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                                  {"WorldSpace", RenderMode::WorldSpace}});
// Only the inputs of the layout are registered; size and local x, y are derived from them. With
// the defaults in an 800 by 600 parent, both anchors fall on the parent's centre, the anchor box
// is empty, and sizeDelta alone gives a size of 100 by 100.
const TypeRegistrar<RectTransform, Component> kRectTransform("Engine.RectTransform", [](auto& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
});
const TypeRegistrar<Canvas, Component> kCanvas("Engine.Canvas", [](auto& t) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaleFactor", &Canvas::scaleFactor);
});
const TypeRegistrar<Graphic, Component> kGraphic("Engine.Graphic", [](auto& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
});
// No fields are added here; color and raycastTarget are registered on the base, Graphic. Objects
// in one source file are constructed from top to bottom, so a base placed above its derived types
// is registered first.
const TypeRegistrar<Image, Graphic> kImage("Engine.Image", [](auto&) {});
const TypeRegistrar<Selectable, Component> kSelectable("Engine.Selectable",
                                                       [](auto& t) { t.Field("interactable", &Selectable::interactable); });
const TypeRegistrar<Button, Selectable> kButton("Engine.Button", [](auto&) {});
const TypeRegistrar<EventSystem, Component> kEventSystem("Engine.EventSystem", [](auto& t) {
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
});
const TypeRegistrar<PointerInputModule, Component> kInputModule("Engine.PointerInputModule", [](auto&) {});
const TypeRegistrar<BaseRaycaster, Component> kBaseRaycaster("Engine.BaseRaycaster", [](auto&) {});
const TypeRegistrar<PhysicsRaycaster, BaseRaycaster> kPhysicsRaycaster("Engine.PhysicsRaycaster", [](auto&) {});
const TypeRegistrar<GraphicRaycaster, BaseRaycaster> kGraphicRaycaster("Engine.GraphicRaycaster", [](auto&) {});

}  // namespace
}  // namespace Engine
