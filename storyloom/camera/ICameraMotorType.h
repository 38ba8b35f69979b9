#pragma once
/// The behaviour of a camera motor: where the camera should be and where it should look while its
/// `CameraMotor` is the controller's current one. A motor type sits on the motor's scene object
/// and updates its own state every frame (`UpdateMotor`), whether its motor is current or not.

#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Storyloom::Camera {

class CameraController;
class CameraMotor;

class ICameraMotorType : public Engine::Component {
public:
    static constexpr const char* NAME = "ICameraMotor";
    enum class Projection { Orthographic = 0, Perspective = 1 };

    Engine::Ref<CameraMotor> cameraMotor;  ///< set by Initialize
    /// Also drive the camera's projection (blended over the controller's transition).
    bool setCameraProperties = false;
    Projection projection = Projection::Perspective;
    float cameraSize = 5.0f;    ///< orthographic half height, world units
    float fieldOfView = 60.0f;  ///< vertical, degrees

    void Initialize(CameraMotor* motor);

    virtual void EnableMotor() {}
    virtual void DisableMotor() {}
    /// The motor's own per-frame step.
    virtual void UpdateMotor() {}
    /// World position the camera should take.
    virtual glm::vec3 GetPosition(CameraController& camera, bool withoutSmoothing);
    /// World direction the camera should look along (unit, or zero to keep the current one).
    virtual glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing);
    virtual bool UseSmoothPosition() const { return true; }
    virtual bool UseSmoothRotation() const { return true; }

    void Update() override { UpdateMotor(); }
};

}  // namespace Storyloom::Camera
