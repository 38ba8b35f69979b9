#pragma once
/// The interface side of one World: enabled canvases, raycasters and event systems. At the
/// start of each frame, right after input is sampled, the current EventSystem processes the
/// pointers, so every Update of the frame sees the same pointer state; after LateUpdate every
/// root canvas lays out its tree. Created on first use (after the World's Input, so that it
/// runs after input sampling).

#include <vector>

#include "platform/core/Ref.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class BaseRaycaster;
class Canvas;
class EventSystem;

class UiSystem final : public IWorldSystem {
public:
    static UiSystem& Of(World& world);

    /// Enabled raycasters in the order they were enabled.
    const std::vector<BaseRaycaster*>& Raycasters() const { return raycasters_; }
    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    /// The first enabled event system, or null.
    EventSystem* CurrentEventSystem() const {
        return eventSystems_.empty() ? nullptr : eventSystems_.front();
    }

    void BeginFrame(World& world) override;
    void AfterLateUpdate(World& world) override;

private:
    friend class BaseRaycaster;
    friend class Canvas;
    friend class EventSystem;
    void Add(BaseRaycaster* r);
    void Remove(BaseRaycaster* r);
    void Add(Canvas* c);
    void Remove(Canvas* c);
    void Add(EventSystem* e);
    void Remove(EventSystem* e);
    int NextCanvasOrder() { return nextCanvasOrder_++; }

    std::vector<BaseRaycaster*> raycasters_;
    std::vector<Canvas*> canvases_;
    std::vector<EventSystem*> eventSystems_;
    std::vector<Ref<Canvas>> layoutSnapshot_;
    int nextCanvasOrder_ = 0;
};

}  // namespace Engine
