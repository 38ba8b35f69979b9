#include "platform/ui/Graphic.h"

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
