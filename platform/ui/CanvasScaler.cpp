/*
 * Derives a canvas scale factor from a fixed value or from the screen size, and keeps it finite
 * and positive.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float CanvasScaler::ScaleFactorFor(float width, float height) const {
    float s = scaleFactor;
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
        if (referenceResolution.x > 0.0f && referenceResolution.y > 0.0f && width > 0.0f && height > 0.0f) {
            float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            float logW = std::log2(width / referenceResolution.x);
            float logH = std::log2(height / referenceResolution.y);
            // A screen of 1600 by 600 against 800 by 600 has logarithms 1 and 0; a match of 0.5
            // gives 2^0.5, about 1.41.
            s = std::exp2(logW + (logH - logW) * m);
        } else {
            s = 1.0f;
        }
    }
    return s > 1e-4f && std::isfinite(s) ? s : 1e-4f;
}

}  // namespace Engine
