/*
 * Keeps one event system in the World, on the service's own object, and answers which object a
 * pointer is over. Creation removes event systems and input modules found on other objects, fills
 * in what its own object lacks, and subscribes to scene loads so that the camera set-up runs again
 * after each one. Pointer queries go through the module stored at creation, or through the current
 * event system when that module is of another type.
 */
#include "storyloom/core/services/EventSystemManager.h"

#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PhysicsRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/input/StoryloomInputModule.h"

namespace Storyloom::Core {

void EventSystemManager::OnCreate() {
    Engine::World& world = GetWorld();
    // One event system: any other, with its input module, goes.
    for (auto* other : world.FindObjectsOfType<Engine::EventSystem>(true)) {
        if (other->GetSceneObject() != GetSceneObject()) world.DestroyImmediate(other);
    }
    // A second pass, because the first removes only the event system components and leaves the
    // modules beside them.
    for (auto* other : world.FindObjectsOfType<Engine::PointerInputModule>(true)) {
        if (other->GetSceneObject() != GetSceneObject()) world.DestroyImmediate(other);
    }
    Engine::SceneObject* self = GetSceneObject();
    if (!self->GetComponent<Engine::EventSystem>()) self->AddComponent<Engine::EventSystem>();
    Engine::PointerInputModule* module = self->GetComponent<Engine::PointerInputModule>();
    // A module already on this object is kept whatever its class, so inputModule need not be a
    // StoryloomInputModule.
    if (!module) module = self->AddComponent<StoryloomInputModule>();
    inputModule = module;
    // The callback holds a Ref instead of a bare this, so a load that arrives after the service is
    // gone does nothing.
    sceneLoaded_ = world.GetSceneManager().sceneLoaded.Subscribe(
        [ref = Engine::Ref<EventSystemManager>(this)](Engine::Scene&, Engine::LoadSceneMode) {
            if (auto* self = ref.Get()) self->SetUpCamera();
        });
    // The scene that is already loaded will not raise the event for this new subscription.
    SetUpCamera();
}

void EventSystemManager::OnDestroy() {
    // The token is still zero on an instance whose OnCreate never ran.
    if (sceneLoaded_) GetWorld().GetSceneManager().sceneLoaded.Unsubscribe(sceneLoaded_);
    Singleton<EventSystemManager>::OnDestroy();
}

void EventSystemManager::SetUpCamera() {
    Engine::World& world = GetWorld();
    if (!HookCamera::Instance()) {
        Engine::SceneObject* cameraObject = world.FindWithTag("MainCamera");
        // A tagged object without a Camera component counts as not found.
        if (!cameraObject || !cameraObject->GetComponent<Engine::Camera>()) {
            std::vector<Engine::Camera*> cameras = Engine::Camera::allCameras(world);
            cameraObject = cameras.empty() ? nullptr : cameras.front()->GetSceneObject();
        }
        if (!cameraObject) return;  // no camera after this load: no raycasters to add
        cameraObject->AddComponent<HookCamera>();
    }
    HookCamera* hook = HookCamera::Instance();
    if (!hook || !hook->GetSceneObject()) return;
    // Pointer events in the world come through a physics raycaster on the hooked camera (this
    // engine has no 2D physics, so there is no 2D raycaster to add).
    if (!hook->GetSceneObject()->GetComponent<Engine::PhysicsRaycaster>())
        hook->GetSceneObject()->AddComponent<Engine::PhysicsRaycaster>();
}

Engine::SceneObject* EventSystemManager::GetPointerSceneObject(int pointerID) {
    if (auto* own = dynamic_cast<StoryloomInputModule*>(inputModule.Get()))
        return own->SceneObjectUnderPointer(pointerID);
    Engine::EventSystem* system = Engine::EventSystem::current(GetWorld());
    return system ? system->ObjectUnderPointer(pointerID) : nullptr;
}

bool EventSystemManager::IsPointerOverUI(int pointerID) {
    Engine::SceneObject* object = GetPointerSceneObject(pointerID);
    // No object under the pointer gives false, as does a world object without a RectTransform.
    return object && object->GetComponent<Engine::RectTransform>() != nullptr;
}

}  // namespace Storyloom::Core
