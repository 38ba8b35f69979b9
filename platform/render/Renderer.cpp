#include "platform/render/Renderer.h"

#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

Bounds Renderer::bounds() const {
    return localBounds.Transformed(GetTransform().LocalToWorldMatrix());
}

void Renderer::OnEnable() {
    RenderSystem::Of(GetWorld()).Add(this);
}

void Renderer::OnDisable() {
    RenderSystem::Of(GetWorld()).Remove(this);
    SetVisible(false);
}

void Renderer::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    SceneObject* owner = GetSceneObject();
    if (!owner) return;
    // Handlers may add or destroy components: walk a snapshot and re-check each one.
    std::vector<Ref<Component>> targets;
    for (size_t i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<IVisibilityHandler*>(owner->ComponentAt(i)))
            targets.emplace_back(owner->ComponentAt(i));
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* h = dynamic_cast<IVisibilityHandler*>(c);
        if (visible)
            h->OnBecameVisible();
        else
            h->OnBecameInvisible();
    }
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Renderer, Component> kRenderer("Engine.Renderer", [](auto& t) {
    t.Field("localBounds", &Renderer::localBounds);
    t.Field("color", &Renderer::color);
});

}  // namespace
}  // namespace Engine
