#pragma once
/// A light as data: how far it reaches, how bright it is and its colour. Nothing is lit (the host
/// engine draws nothing); actions and tests read and change these values.

#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace Engine {

class Light : public Component {
public:
    /// How far the light reaches, in world units (at least 0).
    float range = 10.0f;
    /// Brightness multiplier (at least 0).
    float intensity = 1.0f;
    Color color = Color::White();
};

}  // namespace Engine
