/*
 * Keeps the lists of canvases, raycasters and event systems, and drives them at two points of the
 * frame: pointers at its start, canvas layout after LateUpdate.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/world/World.h"

namespace Engine {

UiSystem& UiSystem::Of(World& world) {
    if (auto* s = world.GetSystem<UiSystem>()) return *s;
    Input::Of(world);  // sampled first in every frame
    return *world.AddSystem(std::make_unique<UiSystem>());
}

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    // A repeated add keeps the item's first place, which matters because the front event system is
    // the current one.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

void UiSystem::Add(BaseRaycaster* r) {
    AddOnce(raycasters_, r);
}
void UiSystem::Remove(BaseRaycaster* r) {
    std::erase(raycasters_, r);
}
void UiSystem::Add(Canvas* c) {
    AddOnce(canvases_, c);
}
void UiSystem::Remove(Canvas* c) {
    std::erase(canvases_, c);
}
void UiSystem::Add(EventSystem* e) {
    AddOnce(eventSystems_, e);
}
void UiSystem::Remove(EventSystem* e) {
    std::erase(eventSystems_, e);
}

void UiSystem::BeginFrame(World&) {
    if (EventSystem* es = CurrentEventSystem()) es->Process();
}

void UiSystem::AfterLateUpdate(World&) {
    // The loop walks a copy, so canvases added or removed during a layout cannot invalidate it,
    // and a Ref that yields null is skipped.
    layoutSnapshot_.assign(canvases_.begin(), canvases_.end());
    for (const Ref<Canvas>& ref : layoutSnapshot_) {
        Canvas* c = ref.Get();
        if (c && c->IsActiveAndEnabled() && c->isRootCanvas()) c->Layout();
    }
}

}  // namespace Engine
