#pragma once
/// Base of every drawn interface element (images, labels). It has a colour and may be a pointer
/// target: with `raycastTarget` set, the canvas's GraphicRaycaster hits it where its rectangle
/// is. The object gets a RectTransform when the graphic wakes, if it has none.

#include <glm/vec2.hpp>
#include <memory>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace Engine {

class Canvas;
class RectTransform;
class Sprite;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The nearest canvas at or above the object, or null.
    Canvas* canvas() const;
    /// Whether the pointer at `screenPoint` hits this graphic, once it is known to be inside the
    /// rectangle (override for shapes other than the rectangle). Default: true.
    virtual bool Raycast(const glm::vec2& screenPoint) const { return true; }

    void Awake() override;
};

/// A rectangle of colour, or the sprite it shows tinted by that colour.
class Image : public Graphic {
public:
    /// The picture shown (none: a plain rectangle of colour).
    std::shared_ptr<Sprite> sprite;
    /// How much of it is shown, 0..1 (bars and gauges).
    float fillAmount = 1;
};

}  // namespace Engine
