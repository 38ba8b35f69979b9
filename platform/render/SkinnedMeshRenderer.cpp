/*
 * Finds blend shapes by name, reads and writes their weights by index, and describes both types to
 * reflection through namespace-scope registrars.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <cmath>

#include "platform/reflect/TypeRegistry.h"

namespace Engine {

// Compares names exactly and in mesh order, so the first of two equal names wins. The -1 for a
// missing name counts as out of range in both weight accessors, so it can be passed on unchecked.
int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == name) return static_cast<int>(i);
    return -1;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < blendShapeCount() ? blendShapes[index].weight : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // Only NaN is refused: the weight is not clamped, so 150 is stored as 150.
    if (index < 0 || index >= blendShapeCount() || std::isnan(weight)) return;
    blendShapes[index].weight = weight;
}

namespace {
const TypeRegistrar<BlendShape> kBlendShape("Engine.BlendShape", [](auto& t) {
    t.Summary("A named blend shape of a mesh and its weight.");
    t.Field("name", &BlendShape::name);
    t.Field("weight", &BlendShape::weight);
});

const TypeRegistrar<SkinnedMeshRenderer, Renderer> kSkinnedMeshRenderer(
    "Engine.SkinnedMeshRenderer", [](auto& t) {
        t.Summary("Draws a skinned mesh; its named blend shapes carry weights.");
        t.Field("blendShapes", &SkinnedMeshRenderer::blendShapes);
    });
}  // namespace

}  // namespace Engine
