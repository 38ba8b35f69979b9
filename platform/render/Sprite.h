#pragma once
/// A rectangle of a texture, as interface images and cursors show it; a data asset:
///
///   // Pictures/Brick.json
///   {"type": "Engine.Sprite", "fields": {"texture": "Pictures/Wall",
///                                        "rect": {"x": 0, "y": 0, "width": 64, "height": 64}}}

#include <memory>

#include <glm/vec2.hpp>

#include "platform/assets/Asset.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture2D.h"

namespace Engine {

class Sprite : public Asset, public std::enable_shared_from_this<Sprite> {
public:
    /// The owning pointer of an asset made by make_shared or loaded from a file; null for one
    /// that is not owned that way.
    std::shared_ptr<Sprite> Shared() { return weak_from_this().lock(); }

    /// The picture the sprite is cut from (may be none).
    std::shared_ptr<Texture2D> texture;
    /// The part of the texture, in pixels from its bottom-left corner.
    Rect rect;
    /// The sprite's own origin as a fraction of `rect` (0.5, 0.5: its centre).
    glm::vec2 pivot{0.5f, 0.5f};
    /// How many pixels make one world unit.
    float pixelsPerUnit = 100.0f;
};

}  // namespace Engine
