#pragma once
/// The motor types that place the camera from plain points and resolvers: fixed, follow, target,
/// railway and tween. The orbiting and first-person types have files of their own.
/// Resolvers are evaluated with the motor's object as the invoker (the railway's and the tween's
/// look-at with their camera head), every frame.

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/camera/ICameraMotorType.h"
#include "storyloom/core/services/Easing.h"
#include "storyloom/core/targets/TargetDirection.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"

namespace Storyloom::Camera {

/// Stays where the motor is and looks along `lookAt`.
class CameraMotorTypeFixed : public ICameraMotorType {
public:
    static constexpr const char* NAME = "Fixed Camera";
    Core::TargetDirection lookAt{Core::TargetDirection::Target::CurrentDirection};

    glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing) override;
};

/// Keeps the motor at the anchor plus a world-axes offset, looking along `lookAt`.
class CameraMotorTypeFollow : public ICameraMotorType {
public:
    static constexpr const char* NAME = "Follow Camera";
    Core::TargetSceneObject anchor{Core::TargetSceneObject::Target::Player};
    glm::vec3 anchorOffset{0.0f, 2.0f, -3.0f};  ///< world axes
    Core::TargetDirection lookAt{Core::TargetDirection::Target::Player};

    void UpdateMotor() override;
    glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing) override;
};

/// Places the motor behind the anchor, `anchorDistance` further from the target and
/// `horizontalOffset` to its right, looking at the target.
class CameraMotorTypeTarget : public ICameraMotorType {
public:
    static constexpr const char* NAME = "Target Camera";
    float anchorDistance = 3.0f;    ///< world units
    float horizontalOffset = 0.5f;  ///< world units
    Core::TargetSceneObject anchor{Core::TargetSceneObject::Target::Player};
    glm::vec3 anchorOffset{0.0f};  ///< the anchor's local axes
    Core::TargetPosition target{Core::TargetPosition::Target::Player};

    void UpdateMotor() override;
};

/// Slides a camera head from the motor towards `cameraEndPoint` as the target moves from
/// `targetPoints[0]` to `targetPoints[1]` (the target's progress projected on that rail,
/// clamped to 0..1).
class CameraMotorTypeRailway : public ICameraMotorType {
public:
    static constexpr const char* NAME = "Railway Camera";
    static constexpr glm::vec3 CAM_DEFLT_ENDPOINT{5.0f, 0.0f, 0.0f};
    static constexpr glm::vec3 TAR_DEFAULT_POINT1{0.0f, -5.0f, 0.0f};
    static constexpr glm::vec3 TAR_DEFAULT_POINT2{5.0f, -5.0f, 0.0f};

    glm::vec3 cameraEndPoint = CAM_DEFLT_ENDPOINT;  ///< world
    std::vector<glm::vec3> targetPoints{TAR_DEFAULT_POINT1, TAR_DEFAULT_POINT2};
    Core::TargetPosition target{Core::TargetPosition::Target::Player};
    Core::TargetDirection lookAt{Core::TargetDirection::Target::Player};
    Engine::Ref<Engine::SceneObject> cameraHead;  ///< "Motor Head", made when the motor is

    /// The target's progress along the rail, before clamping (0 for a rail of no length).
    float Progress() const;

    void Awake() override;
    void UpdateMotor() override;
    glm::vec3 GetPosition(CameraController& camera, bool withoutSmoothing) override;
    glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing) override;
};

/// Eases a camera head from the motor to `cameraEndPoint` over `duration` seconds from the moment
/// the motor is enabled.
class CameraMotorTypeTween : public ICameraMotorType {
public:
    static constexpr const char* NAME = "Tween Camera";
    static constexpr glm::vec3 CAMERA_END{5.0f, 0.0f, 0.0f};

    glm::vec3 cameraEndPoint = CAMERA_END;  ///< world
    float duration = 2.0f;                  ///< seconds
    Core::Easing::EaseType easing = Core::Easing::EaseType::Linear;
    Core::TargetDirection lookAt{Core::TargetDirection::Target::CurrentDirection};
    float beginTime = 0.0f;                       ///< game-clock time of the last enable
    Engine::Ref<Engine::SceneObject> cameraHead;  ///< "Motor Head", made when the motor is

    void Awake() override;
    void EnableMotor() override;
    void UpdateMotor() override;
    glm::vec3 GetPosition(CameraController& camera, bool withoutSmoothing) override;
    glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing) override;
};

/// A child of `motor` named "Motor Head" at its origin, for the motor types that move a head.
Engine::SceneObject* MakeMotorHead(Engine::Component& motor);

}  // namespace Storyloom::Camera
