#pragma once
/// A renderer of a skinned mesh: its bounds and colour as any renderer, and the mesh's named
/// blend shapes with their weights (0 to 100, as designers give them). Headless: the weights are
/// what tests and actions read and write; nothing is deformed.

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Renderer.h"

namespace Engine {

/// One blend shape of the mesh: its name and current weight.
struct BlendShape {
    std::string name;
    float weight = 0.0f;
};

class SkinnedMeshRenderer : public Renderer {
public:
    /// The mesh's blend shapes, in mesh order.
    std::vector<BlendShape> blendShapes;

    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    /// Index of the blend shape named `name`, or -1.
    int GetBlendShapeIndex(std::string_view name) const;
    /// The weight at `index`; 0 for an index out of range.
    float GetBlendShapeWeight(int index) const;
    /// Sets the weight at `index`; an index out of range or a weight that is not a number
    /// changes nothing.
    void SetBlendShapeWeight(int index, float weight);
};

}  // namespace Engine
