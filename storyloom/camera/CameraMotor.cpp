/*
 * Keeps one main motor per World: a motor marked as main puts itself into a slot held by its World
 * when it awakes, and MAIN_MOTOR reads the slot of the current World back.
 */
#include "storyloom/camera/CameraMotor.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/camera/ICameraMotorType.h"

namespace Storyloom::Camera {
namespace {

// Where the current World keeps its main motor.
struct MainMotorSlot {
    Engine::Ref<CameraMotor> motor;
};

}  // namespace

CameraMotor* CameraMotor::MAIN_MOTOR() {
    Engine::World* world = Engine::World::Current();
    return world ? world->Local<MainMotorSlot>().motor.Get() : nullptr;
}

void CameraMotor::Awake() {
    Engine::SceneObject* object = GetSceneObject();
    if (!cameraMotorType && object)
        cameraMotorType = Engine::Ref<ICameraMotorType>(object->GetComponent<ICameraMotorType>());
    // A later main motor replaces an earlier one in the slot, so the last to awake wins.
    if (isMainCameraMotor) GetWorld().Local<MainMotorSlot>().motor = Engine::Ref<CameraMotor>(this);
    // Comes after the lookup above, so that a type found on the object is initialised as well as
    // one set beforehand.
    if (ICameraMotorType* type = Type()) type->Initialize(this);
    if (object)
        for (Engine::Camera* camera : object->GetComponents<Engine::Camera>()) camera->SetEnabled(false);
}

namespace {

const Engine::TypeRegistrar<CameraMotor, Engine::Component> kCameraMotor(
    "Storyloom.Camera.CameraMotor", [](auto& t) {
        t.Summary("A place the camera can follow; its motor type on the same object says how.");
        t.Field("isMainCameraMotor", &CameraMotor::isMainCameraMotor);
        t.Field("cameraMotorType", &CameraMotor::cameraMotorType);
    });

}  // namespace
}  // namespace Storyloom::Camera
