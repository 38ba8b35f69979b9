#pragma once
/// A camera motor: a placeholder scene object that carries one motor type (`ICameraMotorType`,
/// on the same object) describing how the view is computed. Designers place several and switch
/// the `CameraController` between them with the camera actions. A motor is no camera: any camera
/// component on its object is disabled when the motor is created.

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Storyloom::Camera {

class ICameraMotorType;

class CameraMotor : public Engine::Component {
public:
    /// The motor marked as main that was created last in the current World, or null (also once it
    /// is destroyed).
    static CameraMotor* MAIN_MOTOR();

    bool isMainCameraMotor = false;
    /// The type on the same object (found there when not set).
    Engine::Ref<ICameraMotorType> cameraMotorType;

    ICameraMotorType* Type() const { return cameraMotorType.Get(); }

    void Awake() override;
};

}  // namespace Storyloom::Camera
