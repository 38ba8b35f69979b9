#pragma once
/// Moves the main camera's object after every other update of the frame (LateUpdate): it asks the
/// current motor for a position and a direction, blends from the view at the last motor change
/// over `transitionDuration` seconds, smooths when the motor asks for it, applies the projection
/// settings of the motor, and adds the offsets of the running shakes.
///
/// Shakes are added on top of the motor's view and taken off again on the next frame: smoothing
/// and blending start from the unshaken view, so a shake leaves no trace once it has ended.
/// Every per-frame step follows game time, so the camera takes the same path at any frame rate.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "storyloom/camera/CameraShake.h"
#include "storyloom/camera/CameraSmoothing.h"

namespace Storyloom::Camera {

class CameraMotor;
class ICameraMotorType;

class CameraController : public Engine::Component {
public:
    /// Critically damped smoothing of the camera's position and forward, exact in time for a
    /// moving motor (CameraSmoothing.h).
    struct CameraSmoothTime {
        float positionDuration = 0.1f;  ///< seconds
        float rotationDuration = 0.1f;  ///< seconds
        glm::vec3 positionVelocity{0.0f};
        glm::vec3 rotationVelocity{0.0f};
        /// The motor's position and direction on the previous frames.
        MovingTarget<glm::vec3> positionTarget, directionTarget;
        /// Forgets the motor's motion and the velocities (after a cut).
        void Restart();

        glm::vec3 GetNextPosition(const glm::vec3& current, const glm::vec3& target, float frameTime);
        glm::vec3 GetNextDirection(const glm::vec3& current, const glm::vec3& target, float frameTime);
    };

    /// The motor followed; null: the controller does nothing.
    Engine::Ref<CameraMotor> currentCameraMotor;
    float transitionTime = -1000.0f;  ///< game-clock time of the last motor change
    float transitionDuration = 0.0f;  ///< seconds the last change blends over (0: a cut)
    glm::vec3 transitionInitPosition{0.0f};
    glm::vec3 transitionInitDirection{0.0f, 0.0f, 1.0f};
    CameraSmoothTime cameraSmoothTime;
    std::optional<CameraShake> sustainShake;
    std::vector<CameraShake> shakes;  ///< running bursts, oldest first

    /// Follows `motor` from now on, blending over `transitionTime` seconds (about 0: a cut on this
    /// frame). The motor already current, or a null motor or one without a type, changes nothing.
    void ChangeCameraMotor(CameraMotor* motor, float transitionTime);
    void AddShake(const CameraShake& shake) { shakes.push_back(shake); }
    /// Replaces the sustained shake (the old one stops without fading).
    void SetSustainShake(const CameraShake& shake) { sustainShake = shake; }
    /// Turns the sustained shake into a burst that fades out over `fadeOut` seconds; nothing
    /// without one.
    void StopSustainShake(float fadeOut);

    /// The camera's view before this frame's shake offsets.
    const glm::vec3& ViewPosition() const { return viewPosition_; }
    const glm::quat& ViewRotation() const { return viewRotation_; }
    /// The view's forward (unshaken).
    glm::vec3 ViewForward() const;

    void Start() override;
    void LateUpdate() override;

private:
    void UpdatePosition(ICameraMotorType& type, float now, float frameTime);
    void UpdateRotation(ICameraMotorType& type, float now, float frameTime);
    void UpdateProperties(ICameraMotorType& type, float now);
    void UpdateShake();
    void LookAlong(const glm::vec3& direction);
    /// Writes the view and the shake offsets to the transform.
    void ApplyView();

    glm::vec3 viewPosition_{0.0f};
    glm::quat viewRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasView_ = false;
    float transitionInitFieldOfView = 60.0f;  ///< the hook camera's, at the last change
    float transitionInitSize = 5.0f;
    glm::vec3 shakeOffset_{0.0f};      ///< local position offset of this frame's shakes
    glm::vec3 shakeAngles_{0.0f};      ///< local Euler degrees of this frame's shakes
    glm::vec3 writtenPosition_{0.0f};  ///< the local pose last written, to notice other writers
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Storyloom::Camera
