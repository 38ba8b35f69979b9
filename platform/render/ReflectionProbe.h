#pragma once
/// A reflection probe, headless: a render is asked for and completes one frame later, provided
/// the probe is active and enabled (a probe switched off renders nothing until it is back). Each
/// request gets a render id, unique in its World; `IsFinishedRendering(id)` tells whether that
/// render is done. Nothing is drawn.

#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace Engine {

class ReflectionProbe : public Component {
public:
    /// How far the probe sees, as a box about its object (world units).
    glm::vec3 size{10.0f, 10.0f, 10.0f};

    /// Starts a render and gives its id (1, 2, ... within the World). The render completes once
    /// the frame it was asked in has ended, while the probe is active and enabled.
    int RenderProbe();
    /// True once render `id` of this probe has completed; an id this probe never handed out is
    /// not pending, so it reads as finished.
    bool IsFinishedRendering(int id) const;
    /// The id of the last render asked for, or 0.
    int LastRenderId() const { return lastId_; }

private:
    int lastId_ = 0;
    uint64_t lastFrame_ = 0;  ///< the frame count when the last render was asked for
};

}  // namespace Engine
