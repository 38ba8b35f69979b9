/*
 * Connects a drawn element to its rectangle and its canvas, and registers the graphic types and
 * their fields. Waking makes sure that the object has a RectTransform. Both lookups search again
 * at each call, so they stay right after the object is moved to another parent, and callers must
 * be ready for null.
 */
#include "platform/ui/Graphic.h"

#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

void Graphic::Awake() {
    RectTransform::Of(*GetSceneObject());
}

RectTransform* Graphic::rectTransform() const {
    return GetSceneObject() ? GetSceneObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::canvas() const {
    return GetSceneObject() ? GetSceneObject()->GetComponentInParent<Canvas>() : nullptr;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Graphic, Component> kGraphic("Engine.Graphic", [](auto& t) {
    t.Summary("A drawn interface element with a colour, which the pointer may hit.");
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
});
// Graphic is named as the base type; `color` and `raycastTarget` are registered there.
const TypeRegistrar<Image, Graphic> kImage("Engine.Image", [](auto& t) {
    t.Summary("An interface image: a rectangle of colour, or a sprite tinted by it.");
    t.Field("sprite", &Image::sprite);
    t.Field("fillAmount", &Image::fillAmount).Range(0, 1);
});

}  // namespace
}  // namespace Engine
