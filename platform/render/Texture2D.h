#pragma once
/// A picture as data: its name and size in pixels. No pixels are kept (the host engine draws
/// nothing): what the framework and its tests see is which image is set where, and its size. A
/// data asset, loaded from a file under the resources root like any other:
///
///   // Pictures/Wall.json
///   {"type": "Engine.Texture2D", "fields": {"width": 256, "height": 128}}

#include <memory>

#include <glm/vec2.hpp>

#include "platform/assets/Asset.h"

namespace Engine {

class Texture2D : public Asset, public std::enable_shared_from_this<Texture2D> {
public:
    /// The owning pointer of an asset made by make_shared or loaded from a file; null for one
    /// that is not owned that way.
    std::shared_ptr<Texture2D> Shared() { return weak_from_this().lock(); }

    int width = 0;   ///< pixels, at least 0
    int height = 0;  ///< pixels, at least 0

    glm::vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

}  // namespace Engine
