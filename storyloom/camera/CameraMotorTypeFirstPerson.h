#pragma once
/// The first-person camera: at the player's head (`positionOffset` in the player's local space),
/// turned by mouse or touch input with smoothing, bobbing while the player runs on the ground.
/// On enable it hides the player's model (`Hide3DModel`: the renderers on the player's object and
/// below it that were drawing); disabling shows them again. `StiffSpineAnimation` instead keeps the
/// player's upper spine straight through its character animator while the motor is on. While the
/// player's character is not controllable the camera keeps its forward.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "storyloom/camera/CameraMotorTypeAdventure.h"
#include "storyloom/camera/CameraSmoothing.h"
#include "storyloom/camera/ICameraMotorType.h"
#include "storyloom/variables/BaseProperty.h"

namespace Engine {
class Renderer;
}

namespace Storyloom::Camera {

/// What the first-person camera reads from the player's character, through one seam
/// (`PlayerView`): whether there is one, whether it takes input, whether it stands on ground,
/// and its speeds.
struct PlayerBody {
    bool exists = false;
    bool controllable = true;
    bool grounded = false;
    float forwardSpeed = 0.0f;  ///< world units per second along its forward
    float runSpeed = 0.0f;      ///< its top speed
};
/// The character on the player hook's object, or a body that does not exist.
PlayerBody PlayerView();

class CameraMotorTypeFirstPerson : public ICameraMotorType {
public:
    static constexpr const char* NAME = "First Person Camera";
    static constexpr const char* INPUT_MOUSE_X = CameraMotorTypeAdventure::INPUT_MOUSE_X;
    static constexpr const char* INPUT_MOUSE_Y = CameraMotorTypeAdventure::INPUT_MOUSE_Y;
    static constexpr const char* INPUT_MOUSE_W = CameraMotorTypeAdventure::INPUT_MOUSE_W;
    static constexpr Engine::Rect MOBILE_RECT = CameraMotorTypeAdventure::MOBILE_RECT;

    enum class ModelManipulator { None = 0, Hide3DModel = 1, StiffSpineAnimation = 2 };

    glm::vec3 positionOffset{0.0f, 2.0f, 0.0f};  ///< the player's local space
    float rotationX = 0.0f, rotationY = 0.0f;    ///< current yaw and pitch, degrees
    float targetRotationX = 0.0f, targetRotationY = 0.0f;
    float rotationXVelocity = 0.0f, rotationYVelocity = 0.0f;
    Engine::CursorLockMode cursorLock = Engine::CursorLockMode::None;
    OrbitInput rotateInput = OrbitInput::MouseMove;
    Variables::Vector2Property sensitivity{glm::vec2(2.0f, 2.0f)};
    float maxPitch = 120.0f;      ///< total pitch range, degrees
    float smoothRotation = 0.1f;  ///< seconds
    float headbobPeriod = 0.25f;  ///< seconds
    glm::vec3 headbobAmount{0.1f, 0.05f, 0.01f};
    float headbobLerpAmount = 0.0f;
    float headbobLerpVelocity = 0.0f;
    ModelManipulator modelManipulator = ModelManipulator::Hide3DModel;

    void AddRotation(float yaw, float pitch) {
        targetRotationX += yaw;
        targetRotationY += pitch;
    }
    /// The bob offset in the player's local space: zero standing, walking slowly or airborne;
    /// full from run speed.
    glm::vec3 Headbob() const;

    void EnableMotor() override;
    void DisableMotor() override;
    glm::vec3 GetPosition(CameraController& camera, bool withoutSmoothing) override;
    glm::vec3 GetDirection(CameraController& camera, bool withoutSmoothing) override;
    bool UseSmoothPosition() const override { return false; }
    bool UseSmoothRotation() const override { return false; }

private:
    void RotationInput();
    void HideModel();
    void ShowModel();
    MovingTarget<float> yaw_, pitch_;                    // the wanted angles on the previous frame
    std::vector<Engine::Ref<Engine::Renderer>> hidden_;  // renderers this motor turned off
};

}  // namespace Storyloom::Camera
