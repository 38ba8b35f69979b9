/*
 * Tracks a World's enabled cameras and renderers and works out once a frame which renderers are
 * seen. Both lists hold plain pointers that the objects add and remove themselves. AfterLateUpdate
 * runs the visibility pass, which asks the cameras about each renderer's world box and layer and
 * passes the answer to Renderer::SetVisible, where handlers are told of changes.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

RenderSystem& RenderSystem::Of(World& world) {
    if (auto* s = world.GetSystem<RenderSystem>()) return *s;
    return *world.AddSystem(std::make_unique<RenderSystem>());
}

Screen& Screen::Of(World& world) {
    return RenderSystem::Of(world).GetScreen();
}

void Screen::SetResolution(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

std::vector<Camera*> RenderSystem::Cameras() const {
    // Sorts a copy, because cameras_ must stay in enabling order: MainCamera takes its first match
    // from it, and the stable sort uses it to order equal depths.
    std::vector<Camera*> out = cameras_;
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* RenderSystem::MainCamera() const {
    for (Camera* c : cameras_)
        if (c->GetSceneObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

void RenderSystem::Add(Camera* c) {
    // A camera has no registered flag as renderers do, so the list itself is searched to keep out
    // duplicates.
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::Remove(Camera* c) {
    std::erase(cameras_, c);
}

void RenderSystem::Add(Renderer* r) {
    if (r->registered_) return;
    r->registered_ = true;
    renderers_.push_back(r);
}
void RenderSystem::Remove(Renderer* r) {
    if (!r->registered_) return;
    r->registered_ = false;
    std::erase(renderers_, r);
}

void RenderSystem::UpdateVisibility() {
    // Visibility handlers may enable, disable or destroy renderers and cameras: walk a snapshot
    // of the renderers and skip those that left meanwhile.
    snapshot_.clear();
    for (Renderer* r : renderers_) snapshot_.emplace_back(r);
    for (const Ref<Renderer>& ref : snapshot_) {
        Renderer* r = ref.Get();
        // A renderer disabled by an earlier handler is still alive but no longer registered;
        // without this test it could be marked visible again after OnDisable had cleared it. One
        // enabled during the pass waits for the next.
        if (!r || !r->registered_) continue;
        const Bounds box = r->bounds();
        const int layer = r->GetSceneObject()->layer;
        bool seen = false;
        for (Camera* c : cameras_) {
            if (c->SeesBounds(box, layer)) {
                seen = true;
                // One camera is enough, so their order does not affect the result. With no
                // cameras, every renderer tested becomes unseen.
                break;
            }
        }
        r->SetVisible(seen);
    }
}

void RenderSystem::AfterLateUpdate(World&) {
    UpdateVisibility();
}

}  // namespace Engine
