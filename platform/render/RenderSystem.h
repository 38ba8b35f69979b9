#pragma once
/// The render side of one World: its screen, the enabled cameras and renderers, and the
/// visibility pass. After LateUpdate (IWorldSystem::AfterLateUpdate) every enabled renderer is
/// tested against the frustum of every enabled camera; a renderer whose state changed tells the
/// components of its object (IVisibilityHandler). Cameras and renderers register themselves
/// when they are enabled; nobody else adds to it.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Screen.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class Camera;
class Renderer;

class RenderSystem final : public IWorldSystem {
public:
    /// The render system of `world`, added to it on first use.
    static RenderSystem& Of(World& world);

    Screen& GetScreen() { return screen_; }
    /// Enabled cameras, by depth (lowest first), then in the order they were enabled.
    std::vector<Camera*> Cameras() const;
    /// The first enabled camera tagged "MainCamera", or null.
    Camera* MainCamera() const;
    size_t RendererCount() const { return renderers_.size(); }

    /// Tests every renderer now (the frame does it after LateUpdate).
    void UpdateVisibility();

    void AfterLateUpdate(World& world) override;

private:
    friend class Camera;
    friend class Renderer;
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);

    Screen screen_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Ref<Renderer>> snapshot_;
};

}  // namespace Engine
