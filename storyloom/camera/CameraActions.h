#pragma once
/// The camera actions: switch the camera controller to another motor, retune a motor of a given
/// type, add shakes, change damping, field of view and culling mask, or nudge the orbit angles.
/// They reach the camera through the camera hook (its object carries the `CameraController` and
/// the rendering camera) and a motor through `cameraMotor`, or the main motor
/// (`CameraMotor::MAIN_MOTOR()`) when `mainCameraMotor` is set.
///
/// A tuning action acts only on a motor whose type is exactly the one it names; on any other
/// motor, or without a motor, hook, controller or camera, it does nothing and finishes, with a
/// warning naming the action. The resolvers copied into a motor resolve later with the motor's
/// invoker, as the motor's own would.

#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "storyloom/camera/CameraMotorTypeFirstPerson.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetDirection.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Camera {

class CameraMotor;

/// The base of the actions that act on one motor: the main one (`mainCameraMotor`) or the one
/// named.
class ActionCameraMotorBase : public Core::IAction {
public:
    bool mainCameraMotor = false;
    Engine::Ref<CameraMotor> cameraMotor;

    /// The motor chosen, or null.
    CameraMotor* Motor() const;
};

/// Switches the camera to a motor, blending over `transitionTime` seconds.
class ActionCameraChange : public ActionCameraMotorBase {
public:
    static constexpr const char* TOOLTIP_TRANS_TIME =
        "0: No transition. Values between 0.5 and 1.5 are recommended";
    float transitionTime = 0.0f;  ///< seconds

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Switches the camera to the motor on the scene object a variable holds.
class ActionCameraChangeVariable : public Core::IAction {
public:
    static constexpr const char* TOOLTIP_TRANS_TIME = ActionCameraChange::TOOLTIP_TRANS_TIME;
    Variables::VariableProperty variable{Variables::VariableProperty::GetVarType::GlobalVariable};
    float transitionTime = 0.0f;  ///< seconds

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets the layers the hook camera sees.
class ActionCameraCullingMask : public Core::IAction {
public:
    int cullingMask = -1;  ///< layer bits; -1 every layer

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets how long the camera takes to catch up with its motor.
class ActionCameraDamping : public Core::IAction {
public:
    float dampingTranslation = 0.1f;  ///< seconds
    float dampingRotation = 0.1f;     ///< seconds

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Adds yaw and pitch to an adventure or first-person motor (or one derived from them).
class ActionCameraRotate : public Core::IAction {
public:
    bool mainCamera = true;
    Engine::Ref<CameraMotor> cameraMotor;
    Variables::NumberProperty pitch{10.0f};  ///< degrees
    Variables::NumberProperty yaw{0.0f};     ///< degrees

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Adds a burst shake that fades out over `duration` seconds.
class ActionCameraShakeBurst : public Core::IAction {
public:
    float duration = 1.0f;
    float roughness = 10.0f;
    float magnitude = 0.5f;
    bool shakePosition = true;
    bool shakeRotation = true;
    bool setOrigin = false;
    Core::TargetSceneObject origin{Core::TargetSceneObject::Target::Camera};
    float radius = 10.0f;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Starts a sustained shake (replacing the running one at once) or fades it out over `fadeTime`.
class ActionCameraShakeSustain : public Core::IAction {
public:
    enum class ShakeType { StartShake = 0, StopShake = 1 };
    ShakeType type = ShakeType::StartShake;
    float fadeTime = 3.0f;
    float roughness = 5.0f;
    float magnitude = 0.2f;
    bool shakePosition = true;
    bool shakeRotation = true;
    bool setOrigin = false;
    Core::TargetSceneObject origin{Core::TargetSceneObject::Target::Camera};
    float radius = 10.0f;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets an adventure motor's input, zoom and wall flags at once, and blends its target and pivot
/// offsets to new values over `duration` seconds when asked to.
class ActionAdventureCamera : public ActionCameraMotorBase {
public:
    bool allowOrbitInput = true;
    bool allowZoom = true;
    bool avoidWallClip = true;
    bool changeTargetOffset = false;
    bool changePivotOffset = false;
    float duration = 0.2f;  ///< seconds
    glm::vec3 targetOffset{0.0f};
    glm::vec3 pivotOffset{0.0f};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
    Engine::Routine Execute(Engine::SceneObject* invoker, const Core::ActionArray& actions,
                            int index) override;
};

/// Sets a first-person motor's head offset, bob and model handling.
class ActionFPSCamera : public ActionCameraMotorBase {
public:
    glm::vec3 positionOffset{0.0f, 2.0f, 0.0f};
    float period = 0.5f;
    glm::vec3 amount{0.05f, 0.05f, 0.01f};
    CameraMotorTypeFirstPerson::ModelManipulator modelManipulator =
        CameraMotorTypeFirstPerson::ModelManipulator::StiffSpineAnimation;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets where a fixed motor looks.
class ActionFixedCamera : public ActionCameraMotorBase {
public:
    Core::TargetDirection lookAt{Core::TargetDirection::Target::CurrentDirection};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets what a follow motor follows and where it looks.
class ActionFollowCamera : public ActionCameraMotorBase {
public:
    Core::TargetSceneObject anchor{Core::TargetSceneObject::Target::Invoker};
    Core::TargetDirection lookAt{Core::TargetDirection::Target::Player};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets whose progress drives a railway motor.
class ActionRailwayCamera : public ActionCameraMotorBase {
public:
    Core::TargetPosition target{Core::TargetPosition::Target::Invoker};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Sets a target motor's distance, side offset, anchor and target.
class ActionTargetCamera : public ActionCameraMotorBase {
public:
    float anchorDistance = 3.0f;
    float horizontalOffset = 0.5f;
    Core::TargetSceneObject anchor{Core::TargetSceneObject::Target::Player};
    Core::TargetPosition target{Core::TargetPosition::Target::Invoker};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

/// Changes the hook camera's field of view, at once or eased (ExpoInOut) over `duration` seconds.
class ActionCameraFOV : public Core::IAction {
public:
    float duration = 0.5f;                         ///< seconds
    Variables::NumberProperty fieldOfView{60.0f};  ///< degrees

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
    Engine::Routine Execute(Engine::SceneObject* invoker, const Core::ActionArray& actions,
                            int index) override;
};

}  // namespace Storyloom::Camera
