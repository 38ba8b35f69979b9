/*
 * Works out what the canvas groups at and above an object decide together about its interaction,
 * pointer hits and opacity. The three queries share one walk towards the root and differ only in
 * the visitor they pass, whose return value says whether to go on. Nothing is cached, so a changed
 * group or parent counts from the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/SceneObject.h"

namespace Engine {

namespace {

/// Calls `visit(group)` for each active, enabled group from `object` towards the root until
/// `visit` returns false or a group that ignores its parents has been visited.
template <class Fn>
void ForEachGroup(const SceneObject& object, Fn visit) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const SceneObject& o = t->GetSceneObject();
        bool stop = false;
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            auto* g = dynamic_cast<const CanvasGroup*>(o.ComponentAt(i));
            if (!g || !g->IsActiveAndEnabled()) continue;
            if (!visit(*g)) return;
            // The stop is only noted here, so that the other groups on the same object are still
            // visited before the walk ends.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    // The assignment is also the visitor's result: the first group that forbids interaction sets
    // the answer and ends the walk.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycast(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

float CanvasGroup::GroupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Nested groups of 0.5 and 0.5 give 0.25.
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<CanvasGroup, Component> kCanvasGroup("Engine.CanvasGroup", [](auto& t) {
    t.Summary("Fades an interface subtree and switches its interaction and pointer blocking.");
    t.Field("alpha", &CanvasGroup::alpha).Range(0, 1);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
});

}  // namespace
}  // namespace Engine
