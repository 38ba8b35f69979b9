#pragma once
/// The framework's pointer input module: the engine's standard one (mouse, its buttons and every
/// finger), plus the question which scene object a pointer is over. The event-system service
/// installs it on its event system's object.

#include "platform/ui/PointerInputModule.h"

namespace Storyloom::Core {

class StoryloomInputModule : public Engine::PointerInputModule {
public:
    /// The object hit by the pointer's interface raycast in its last pointer event (an interface
    /// element or a collider seen through a camera), or null when that pointer has no event data.
    /// Pointer ids: -1 the mouse (its left button), -2 right, -3 middle, 0.. fingers.
    Engine::SceneObject* SceneObjectUnderPointer(int pointerId) const;
    /// The same for the mouse (pointer id -1).
    Engine::SceneObject* SceneObjectUnderPointer() const {
        return SceneObjectUnderPointer(Engine::kMouseLeftPointerId);
    }
};

}  // namespace Storyloom::Core
