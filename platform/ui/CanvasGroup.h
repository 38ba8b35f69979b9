#pragma once
/// Fades and switches a whole interface subtree at once. A group's `alpha` multiplies the opacity
/// of every graphic at or below its object (no pixels here: `GroupAlpha` is what a renderer
/// would use). A group that is not `interactable` makes every Selectable at or below it
/// non-interactable; one that does not `blocksRaycasts` hides every graphic at or below it from
/// the GraphicRaycaster, so the pointer reaches what lies underneath. Only active, enabled groups
/// count; a group with `ignoreParentGroups` stops the walk towards the root at itself.

#include "platform/scene/Component.h"

namespace Engine {

class CanvasGroup : public Component {
public:
    /// Opacity of the subtree, 0..1.
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// This group's settings replace those of the groups above it.
    bool ignoreParentGroups = false;

    /// Every group from `object` up to the root (or to the first that ignores its parents)
    /// allows interaction.
    static bool AllowsInteraction(const SceneObject& object);
    /// Every such group blocks raycasts: a graphic at `object` may be hit by the pointer.
    static bool AllowsRaycast(const SceneObject& object);
    /// The product of those groups' alphas (1 without any).
    static float GroupAlpha(const SceneObject& object);
};

}  // namespace Engine
