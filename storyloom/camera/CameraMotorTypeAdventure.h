#pragma once
/// The third-person camera: orbits a target (the player by default) at a distance the player
/// zooms with the wheel, turns with mouse or touch input, drifts back behind the target after
/// idle input, and stays in front of walls between the target and the camera.
///
/// The motor object sits at the orbit centre (the target's point `targetOffset`, followed with
/// critically damped smoothing) and is turned to Euler(pitch, yaw); its child "<motor> Pivot",
/// `targetZoom` along the motor's forward, is where the camera goes; the camera looks back along
/// -forward. Pitch is kept within ±`maxPitch` ÷ 2 (wrapped to (-180, 180] first).
///
/// Walls: every physics step a sphere of `wallClipRadius` is swept from the orbit centre along
/// the forward; the nearest hit (not the target nor its children) limits the distance, so the
/// camera centre stays one radius in front of the wall. The zoom the player asked for is kept.
///
/// Rates per second (`orbitSpeed`, `zoomSpeed`) give the same path at any frame rate.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/render/Rect.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/camera/CameraSmoothing.h"
#include "storyloom/camera/ICameraMotorType.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Camera {

/// The pointer-drag orbit input shared by the adventure and first-person motors: the yaw and
/// pitch to add this frame (degrees), from a moved touch in the right half of the screen on
/// mobile, else from "Mouse X" / "Mouse Y" while the chosen button is held (or always for
/// MouseMove). The first movement after the cursor lock changes is dropped.
enum class OrbitInput { MouseMove = 0, HoldLeftMouse = 1, HoldRightMouse = 2, HoldMiddleMouse = 3 };
struct OrbitReading {
    glm::vec2 delta{0.0f};  ///< yaw, pitch
    bool used = false;      ///< input was given this frame
};
OrbitReading ReadOrbitInput(Engine::World& world, OrbitInput mode, const glm::vec2& sensitivity,
                            Engine::CursorLockMode& cursorLock);

class CameraMotorTypeAdventure : public ICameraMotorType {
public:
    static constexpr const char* NAME = "Adventure Camera";
    static constexpr const char* INPUT_MOUSE_X = "Mouse X";
    static constexpr const char* INPUT_MOUSE_Y = "Mouse Y";
    static constexpr const char* INPUT_MOUSE_W = "Mouse ScrollWheel";
    static constexpr Engine::Rect MOBILE_RECT{0.5f, 0.0f, 0.5f, 1.0f};

    enum class InitDirection { TargetDirection = 0, MotorDirection = 1, CameraDirection = 2 };

    Engine::Ref<Engine::SceneObject> pivot;  ///< "<motor> Pivot", made when the motor is
    bool motorEnabled = false;
    float targetRotationX = 0.0f;  ///< wanted yaw, degrees
    float targetRotationY = 0.0f;  ///< wanted pitch, degrees
    glm::vec3 _velocityPosition{0.0f};

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    glm::vec3 targetOffset{0.0f, 1.0f, 0.0f};  ///< orbit centre, target's local space
    glm::vec3 pivotOffset{0.0f};               ///< extra local offset of the pivot
    InitDirection initialDirection = InitDirection::TargetDirection;

    bool allowOrbitInput = true;
    OrbitInput orbitInput = OrbitInput::MouseMove;
    float orbitSpeed = 25.0f;         ///< rotation follow rate, per second
    float orbitInputTime = -1000.0f;  ///< game-clock time of the last orbit input
    float maxPitch = 120.0f;          ///< total pitch range, degrees
    Variables::Vector2Property sensitivity{glm::vec2(10.0f, 10.0f)};

    bool allowZoom = true;
    float zoomSpeed = 25.0f;  ///< zoom follow rate, per second
    float initialZoom = 3.0f;
    float zoomSensitivity = 5.0f;  ///< world units per wheel unit
    glm::vec2 zoomLimits{1.0f, 10.0f};
    float wallConstrainZoom = 10.0f;
    float desiredZoom = 3.0f;
    float currentZoom = 3.0f;
    float targetZoom = 0.0f;

    bool avoidWallClip = true;
    float wallClipRadius = 0.4f;
    int wallClipLayerMask = ~(1 << 2);  ///< layer bits; every layer but Ignore Raycast

    bool autoRepositionBehind = true;
    float autoRepositionTimeout = 1.5f;  ///< idle seconds
    float autoRepositionSpeed = 2.5f;    ///< smooth time, seconds
    float recoverSpeedX = 0.0f;
    float recoverSpeedY = 0.0f;
    Engine::CursorLockMode cursorLock = Engine::CursorLockMode::None;

    void AddRotation(float yaw, float pitch) {
        targetRotationX += yaw;
        targetRotationY += pitch;
    }

    void Awake() override;
    void EnableMotor() override;
    void DisableMotor() override { motorEnabled = false; }
    void UpdateMotor() override;
    void FixedUpdate() override;
    glm::vec3 GetPosition(CameraController& camera, bool withoutSmoothing) override;
    glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing) override;
    bool UseSmoothPosition() const override { return false; }
    bool UseSmoothRotation() const override { return false; }

private:
    glm::vec2 RotationInput();
    void RotationRecover(Engine::Transform* followed);

    // What the smoothing steps follow, as it was on the previous frame.
    MovingTarget<glm::vec3> centre_;
    MovingTarget<glm::quat> rotation_;
    MovingTarget<float> zoom_, recoverYaw_, recoverPitch_;
};

}  // namespace Storyloom::Camera
