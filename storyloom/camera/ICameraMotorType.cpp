/*
 * Supplies the defaults that motor types inherit: the camera takes the position and forward
 * direction of the motor's own transform. A type that moves something else, or aims by other
 * means, overrides the getters. The settings shared by the motor types are registered here too.
 */
#include "storyloom/camera/ICameraMotorType.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/camera/CameraController.h"
#include "storyloom/camera/CameraMotor.h"

namespace Storyloom::Camera {

void ICameraMotorType::Initialize(CameraMotor* motor) {
    cameraMotor = Engine::Ref<CameraMotor>(motor);
}

// Both parameters are ignored here, so the result is the same with or without smoothing.
glm::vec3 ICameraMotorType::GetPosition(CameraController&, bool) {
    return GetTransform().Position();
}

glm::vec3 ICameraMotorType::GetDirection(CameraController&, bool) {
    return GetTransform().Forward();
}

namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<ICameraMotorType::Projection> kProjection(
    "Storyloom.Camera.ICameraMotorType.Projection",
    {{"Orthographic", ICameraMotorType::Projection::Orthographic},
     {"Perspective", ICameraMotorType::Projection::Perspective}});

const TypeRegistrar<ICameraMotorType, Engine::Component> kICameraMotorType(
    "Storyloom.Camera.ICameraMotorType", [](auto& t) {
        t.Summary("The base of every camera motor type: where the camera goes while its motor is current.");
        t.State("cameraMotor", &ICameraMotorType::cameraMotor);
        t.Field("setCameraProperties", &ICameraMotorType::setCameraProperties);
        t.Field("projection", &ICameraMotorType::projection);
        t.Field("cameraSize", &ICameraMotorType::cameraSize).Unit("world units").Min(0);
        // The limits keep the angle above 0 and below 180 degrees, where a perspective projection
        // breaks down.
        t.Field("fieldOfView", &ICameraMotorType::fieldOfView).Unit("degrees").Range(0.0001, 179);
    });

}  // namespace
}  // namespace Storyloom::Camera
