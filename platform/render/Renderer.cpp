/*
 * Gives a renderer its world box, its material slots and its visible state. Slots start out
 * sharing assets; the first write through MaterialForWrite puts a private clone in the slot and
 * records it in instances_, the list that tells owned materials from shared ones. Enabling and
 * disabling join and leave the RenderSystem, whose pass drives SetVisible.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

Bounds Renderer::bounds() const {
    return localBounds.Transformed(GetTransform().LocalToWorldMatrix());
}

// Null means either an index outside the slots or an empty slot.
Material* Renderer::GetMaterial(int index) const {
    if (index < 0 || index >= static_cast<int>(materials.size())) return nullptr;
    return materials[static_cast<size_t>(index)].get();
}

bool Renderer::OwnsMaterial(int index) const {
    const Material* m = GetMaterial(index);
    // Ownership goes by identity, not content: a shared asset with equal values is not owned.
    return m &&
           std::any_of(instances_.begin(), instances_.end(), [m](const auto& i) { return i.get() == m; });
}

Material* Renderer::MaterialForWrite(int index) {
    Material* shared = GetMaterial(index);
    // A second write to the same slot finds the instance made by the first and returns it, so
    // cloning happens once. An empty or missing slot returns null here.
    if (!shared || OwnsMaterial(index)) return shared;
    auto instance = std::dynamic_pointer_cast<Material>(CloneAsset(*shared));
    if (!instance) return nullptr;
    // The shared name is read before the slot is replaced below, since the slot may hold the last
    // reference to that asset.
    instance->name = shared->name + " (Instance)";
    // Copied into the list first, because the next line moves the pointer away and leaves it
    // empty.
    instances_.push_back(instance);
    materials[static_cast<size_t>(index)] = std::move(instance);
    return materials[static_cast<size_t>(index)].get();
}

bool Renderer::SetMaterial(int index, std::shared_ptr<Material> material) {
    if (index < 0 || index >= static_cast<int>(materials.size())) return false;
    std::shared_ptr<Material>& slot = materials[static_cast<size_t>(index)];
    // Must run before the slot is overwritten, as the old pointer identifies the instance to
    // forget.
    std::erase_if(instances_, [&](const auto& i) { return i == slot; });
    slot = std::move(material);
    return true;
}

void Renderer::OnEnable() {
    RenderSystem::Of(GetWorld()).Add(this);
}

void Renderer::OnDisable() {
    RenderSystem::Of(GetWorld()).Remove(this);
    // Once removed, the renderer is skipped by the visibility pass, so handlers must be told here
    // that it is no longer seen.
    SetVisible(false);
}

void Renderer::SetVisible(bool visible) {
    if (visible == visible_) return;
    // Stored before any handler runs, so a handler that causes the same state to be set again
    // returns at once instead of notifying twice.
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

// The material slots are registered as a field, but instances_ is not: it is bookkeeping built up
// by writes.
const TypeRegistrar<Renderer, Component> kRenderer("Engine.Renderer", [](auto& t) {
    t.Field("localBounds", &Renderer::localBounds);
    t.Summary("Something drawn: a box of local bounds, a colour and material slots.");
    t.Field("color", &Renderer::color);
    t.Field("materials", &Renderer::materials);
});

}  // namespace
}  // namespace Engine
