/*
 * Runs the pointer input of a World through the input module on the same object, gathers and
 * orders what lies under a pointer, and keeps the selected element. Enabled event systems register
 * with UiSystem, which names the current one. Process hands control to the module; RaycastAll asks
 * the registered raycasters for hits and sorts them into one list. Queries about the object under
 * a pointer read the module's last stored event data and cast nothing anew.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/PointerInputModule.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"

namespace Engine {

Camera* PointerEventData::enterEventCamera() const {
    // The hit holds its raycaster through a handle that may read as null, in which case there is
    // no camera to report.
    BaseRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
    BaseRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

EventSystem* EventSystem::current(World& world) {
    return UiSystem::Of(world).CurrentEventSystem();
}

void EventSystem::OnEnable() {
    UiSystem::Of(GetWorld()).Add(this);
}
void EventSystem::OnDisable() {
    UiSystem::Of(GetWorld()).Remove(this);
}

PointerInputModule* EventSystem::currentInputModule() const {
    // Walks the components in place: a list of them would be built on every frame.
    const SceneObject* o = GetSceneObject();
    if (!o) return nullptr;
    for (size_t i = 0; i < o->ComponentCount(); ++i)
        if (auto* m = dynamic_cast<PointerInputModule*>(o->ComponentAt(i)); m && m->IsActiveAndEnabled())
            return m;
    return nullptr;
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    // Handlers run while `selecting_` is set, so a call made from inside one of them is caught
    // here before it can change anything.
    SL_CHECK(!selecting_,
             "SetSelectedGameObject: " + LogNameOf(object) +
                 " is being selected while the selection is changing; the selection stays as it is",
             this);
    SceneObject* old = selected_.Get();
    if (old == object) return;
    selecting_ = true;
    // During OnDeselect the old element still reads as the selected one; by the time OnSelect
    // runs, the new one does. Execute accepts null, so selecting from nothing or clearing the
    // selection needs no special case.
    ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    selected_ = object;
    ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
    GetWorld().GetTrace().Emit("ui.select", object);
}

void EventSystem::Process() {
    if (PointerInputModule* m = currentInputModule()) m->Process(*this);
}

namespace {

// Orders hits for the sort: true if `a` lies above `b`. Camera depth decides only if both
// raycasters have a camera. An overlay canvas has none, so it meets a camera canvas at the sort
// order priority, where its `sortingOrder` stands against INT_MIN.
bool Topmost(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    if (ma != mb && ma && mb) {
        Camera* ca = ma->eventCamera();
        Camera* cb = mb->eventCamera();
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        if (ma->sortOrderPriority() != mb->sortOrderPriority())
            return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Draw depth is compared only within one raycaster, because GraphicRaycaster counts it from 0
    // in each cast and the numbers of two canvases are unrelated.
    if (ma == mb && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

}  // namespace

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results.clear();
    // A raycaster may be disabled by nothing here, but copy the list so the walk stays valid.
    const std::vector<BaseRaycaster*> raycasters = UiSystem::Of(GetWorld()).Raycasters();
    for (BaseRaycaster* r : raycasters) {
        if (!r->IsActiveAndEnabled()) continue;
        size_t first = results.size();
        r->Raycast(data, results);
        for (size_t i = first; i < results.size(); ++i) {
            results[i].module = r;
            // The index becomes the position in the combined list, replacing the raycaster's own
            // count. If the first raycaster finds three hits they get 0 to 2 and the next one
            // starts at 3, so the last tie-break in Topmost meets no equal indices.
            results[i].index = static_cast<int>(i);
        }
    }
    std::stable_sort(results.begin(), results.end(), Topmost);
}

SceneObject* EventSystem::ObjectUnderPointer(int pointerId) const {
    PointerInputModule* m = currentInputModule();
    const PointerEventData* d = m ? m->GetLastPointerEventData(pointerId) : nullptr;
    // No module, no data for this pointer id and nothing hit all give null.
    return d ? d->pointerCurrentRaycast.sceneObject.Get() : nullptr;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    SceneObject* o = ObjectUnderPointer(pointerId);
    return o && o->GetComponent<RectTransform>() != nullptr;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<EventSystem, Component> kEventSystem("Engine.EventSystem", [](auto& t) {
    t.Summary("Sends pointer events to interface elements and colliders, and keeps the selected element.");
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold).Unit("pixels").Min(0);
});

}  // namespace
}  // namespace Engine
