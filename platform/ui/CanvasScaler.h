#pragma once
/// Sets its canvas's scale factor from the screen size, so an interface designed for one
/// resolution fits another.

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace Engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    /// ConstantPixelSize: the scale factor itself.
    float scaleFactor = 1.0f;
    /// ScaleWithScreenSize: the resolution the interface was designed for (pixels).
    glm::vec2 referenceResolution{800.0f, 600.0f};
    /// ScaleWithScreenSize: 0 follows the width, 1 the height, between blends them
    /// logarithmically (so 0.5 on a screen twice as wide and as high as designed gives 2).
    float matchWidthOrHeight = 0.0f;

    /// The scale factor for a screen of `width` × `height` pixels (always > 0).
    float ScaleFactorFor(float width, float height) const;
};

}  // namespace Engine
