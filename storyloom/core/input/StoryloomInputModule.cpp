/*
 * Finds the scene object under a pointer from the last event data held for that pointer, and
 * registers the module's type.
 */
#include "storyloom/core/input/StoryloomInputModule.h"

namespace Storyloom::Core {

// Gives null when there is no data for the pointer, or when its current raycast holds no object.
Engine::SceneObject* StoryloomInputModule::SceneObjectUnderPointer(int pointerId) const {
    const Engine::PointerEventData* data = GetLastPointerEventData(pointerId);
    return data ? data->pointerCurrentRaycast.sceneObject.Get() : nullptr;
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<StoryloomInputModule, Engine::PointerInputModule> kInputModule(
    "Storyloom.Core.StoryloomInputModule", [](auto& t) {
        t.Summary(
            "The pointer input module of the framework's event system: also tells which scene object a "
            "pointer is over.");
    });

}  // namespace
}  // namespace Storyloom::Core
