#pragma once
/// Sets up pointer events for the framework: a fresh interface event system on the service's own
/// object, and after every scene load a camera hook (on the "MainCamera" object, else any camera)
/// with a physics pointer raycaster, so pointer events reach colliders in the world.

#include "platform/core/Event.h"
#include "platform/ui/PointerInputModule.h"
#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

class EventSystemManager : public Singleton<EventSystemManager> {
public:
    static constexpr const char* SERVICE_NAME = "EventSystemManager";

    /// The pointer input module of the service's event system.
    Engine::Ref<Engine::PointerInputModule> inputModule;

    /// True when the object under the pointer is an interface element.
    bool IsPointerOverUI(int pointerID);
    /// The object under the given pointer, from the input module's last pointer data.
    Engine::SceneObject* GetPointerSceneObject(int pointerID);
    void Wakeup() {}

    void OnCreate() override;
    void OnDestroy() override;
    /// The camera hook and raycaster set-up, also run when the service is created.
    void SetUpCamera();

private:
    Engine::Event<Engine::Scene&, Engine::LoadSceneMode>::Token sceneLoaded_ = 0;
};

}  // namespace Storyloom::Core
