/*
 * Keeps an unshaken world-space view and, once per frame in LateUpdate, moves it towards what the
 * current motor returns before writing it to the transform. Position, rotation and lens settings
 * share one blend clock, started by ChangeCameraMotor, and position and direction fall back to
 * optional smoothing once the blend has run out. Shake offsets are summed last and go only to the
 * transform, never into the stored view. The local pose written is remembered, so that a pose set
 * by other code is noticed on the next frame and becomes the new starting view.
 */
#include "storyloom/camera/CameraController.h"

#include <cmath>

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/math/Smoothing.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/camera/CameraMotor.h"
#include "storyloom/camera/ICameraMotorType.h"
#include "storyloom/core/hooks/IHook.h"

namespace Storyloom::Camera {
namespace {

constexpr float kTiny = 1e-5f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Turns direction `from` towards `to` by the share t of the angle between them (lengths ignored).
glm::vec3 SlerpDirection(const glm::vec3& from, const glm::vec3& to, float t) {
    // A normalized vector has a squared length of 1, so a result below 0.5 means the input had no
    // usable direction, and the other one is returned. For example, turning (0,0,1) towards
    // (1,0,0) with t = 0.25 covers 22.5 of the 90 degrees.
    const glm::vec3 a = Engine::SafeNormalize(from), b = Engine::SafeNormalize(to);
    if (glm::dot(a, a) < 0.5f) return b;
    if (glm::dot(b, b) < 0.5f) return a;
    return Engine::Slerp(Engine::kIdentityRotation, Engine::FromToRotation(a, b), t) * a;
}

// The hook camera's rendering camera, or null.
Engine::Camera* HookedCamera() {
    Core::HookCamera* hook = Core::HookCamera::Instance();
    return hook ? hook->Get<Engine::Camera>() : nullptr;
}

}  // namespace

glm::vec3 CameraController::CameraSmoothTime::GetNextPosition(const glm::vec3& current,
                                                              const glm::vec3& target, float frameTime) {
    // Step both stores this frame's target and yields the earlier one, so it must run once per
    // frame; a second call would make the motor look as if it stood still.
    const glm::vec3 previous = positionTarget.Step(target);
    return SmoothTowards(current, previous, target, positionVelocity, positionDuration, frameTime);
}

glm::vec3 CameraController::CameraSmoothTime::GetNextDirection(const glm::vec3& current,
                                                               const glm::vec3& target, float frameTime) {
    const glm::vec3 previous = directionTarget.Step(target);
    return SmoothTowards(current, previous, target, rotationVelocity, rotationDuration, frameTime);
}

void CameraController::CameraSmoothTime::Restart() {
    positionVelocity = rotationVelocity = glm::vec3(0.0f);
    positionTarget.Restart();
    directionTarget.Restart();
}

glm::vec3 CameraController::ViewForward() const {
    return viewRotation_ * Engine::Vector::Forward;
}

void CameraController::LookAlong(const glm::vec3& direction) {
    // A NaN or infinite direction leaves the last rotation in place, because a bad value stored
    // here would carry over into the following frames.
    if (!Finite(direction)) return;
    viewRotation_ = Engine::LookRotation(direction, Engine::Vector::Up, viewRotation_);
}

void CameraController::ChangeCameraMotor(CameraMotor* motor, float transition) {
    CameraMotor* current = currentCameraMotor.Get();
    // Asking for the motor already in use neither restarts a running blend nor enables the motor
    // again.
    if (current && motor == current) return;
    if (!motor || !motor->Type()) return;
    // A change can arrive before Start has run, and the blend needs a real pose to begin from.
    if (!hasView_) {
        viewPosition_ = GetTransform().Position();
        viewRotation_ = GetTransform().Rotation();
        hasView_ = true;
    }
    // The old motor is disabled before the new one is enabled, so the two are not active together
    // during the blend; only the stored starting view represents the old one.
    if (current && current->Type()) current->Type()->DisableMotor();
    currentCameraMotor = Engine::Ref<CameraMotor>(motor);
    ICameraMotorType* type = motor->Type();
    type->EnableMotor();
    // A cut takes the new pose at once and drops the smoothing history, which would otherwise drag
    // the camera across from the old motor's place.
    if (std::fabs(transition) <= kTiny) {
        viewPosition_ = type->GetPosition(*this, false);
        LookAlong(type->GetDirection(*this, false));
        cameraSmoothTime.Restart();
        ApplyView();
    }
    // The blend starts from the view on screen without its shake, even when an earlier blend was
    // still under way, so interrupting a blend causes no jump in position.
    transitionTime = GetWorld().GetTime().GameTime();
    transitionDuration = transition;
    transitionInitPosition = viewPosition_;
    transitionInitDirection = ViewForward();
    if (Engine::Camera* camera = HookedCamera()) {
        transitionInitFieldOfView = camera->fieldOfView;
        transitionInitSize = camera->orthographicSize;
    }
}

void CameraController::StopSustainShake(float fadeOut) {
    if (!sustainShake) return;
    // The burst is built from the sustained shake, so this has to come before the reset. From then
    // on it is scaled by its easing and removed by UpdateShake when finished.
    shakes.emplace_back(fadeOut, *sustainShake);
    sustainShake.reset();
}

void CameraController::Start() {
    viewPosition_ = GetTransform().Position();
    viewRotation_ = GetTransform().Rotation();
    hasView_ = true;
    CameraMotor* motor = currentCameraMotor.Get();
    if (ICameraMotorType* type = motor ? motor->Type() : nullptr) {
        type->EnableMotor();
        // Only here do the motor calls pass true; the calls in the rest of this code pass false.
        viewPosition_ = type->GetPosition(*this, true);
        LookAlong(type->GetDirection(*this, true));
        ApplyView();
    }
    // A start time far in the past with zero duration means no blend is running. It also keeps the
    // elapsed time well above zero on the first frame, so UpdateRotation does not skip it.
    transitionTime = -1000.0f;
    transitionDuration = 0.0f;
    transitionInitPosition = viewPosition_;
    transitionInitDirection = ViewForward();
    if (Engine::Camera* camera = HookedCamera()) {
        transitionInitFieldOfView = camera->fieldOfView;
        transitionInitSize = camera->orthographicSize;
    }
}

void CameraController::LateUpdate() {
    CameraMotor* motor = currentCameraMotor.Get();
    ICameraMotorType* type = motor ? motor->Type() : nullptr;
    // Without a motor type the transform is left alone and the shakes do not advance.
    if (!type) return;
    // Someone else moved the camera since the last frame: that is the view to go on from.
    Engine::Transform& transform = GetTransform();
    // Local poses are compared, so a moving parent does not count as another writer. While they
    // match, the stored view is used instead of the transform, which still holds last frame's
    // shake.
    if (!hasView_ || transform.LocalPosition() != writtenPosition_ ||
        transform.LocalRotation() != writtenRotation_) {
        viewPosition_ = transform.Position();
        viewRotation_ = transform.Rotation();
        hasView_ = true;
    }
    const Engine::Time& clock = GetWorld().GetTime();
    const float now = clock.GameTime(), frameTime = clock.DeltaTime();
    // Position comes first, so a motor asked for its direction already finds this frame's
    // ViewPosition(). The shake comes last because it writes the finished view to the transform.
    UpdatePosition(*type, now, frameTime);
    UpdateRotation(*type, now, frameTime);
    if (type->setCameraProperties) UpdateProperties(*type, now);
    UpdateShake();
}

void CameraController::UpdatePosition(ICameraMotorType& type, float now, float frameTime) {
    const float t = std::max(now - transitionTime, 0.0f);
    glm::vec3 p = type.GetPosition(*this, false);
    // The blend runs towards the motor's present position, not the one it had at the change. With
    // a change at 10 s and a duration of 2 s, the motor's weight at 10.5 s is 0.25.
    if (transitionDuration > 0.0f && t / transitionDuration < 1.0f) {
        cameraSmoothTime.positionTarget.Step(p);  // the smoothing after the blend starts from its motion
        p = glm::mix(transitionInitPosition, p, t / transitionDuration);
    } else if (type.UseSmoothPosition()) {
        p = cameraSmoothTime.GetNextPosition(viewPosition_, p, frameTime);
    }
    if (Finite(p)) viewPosition_ = p;
}

void CameraController::UpdateRotation(ICameraMotorType& type, float now, float frameTime) {
    const float t = std::max(now - transitionTime, 0.0f);
    // Nothing is lost by this: a cut has already set its rotation in ChangeCameraMotor, and a
    // blend would have weight 0 here.
    if (Engine::Approximately(t, 0.0f)) return;  // the frame of a change keeps its rotation
    glm::vec3 d = type.GetDirection(*this, false);
    if (transitionDuration > 0.0f && t / transitionDuration < 1.0f) {
        cameraSmoothTime.directionTarget.Step(d);
        d = SlerpDirection(transitionInitDirection, d, t / transitionDuration);
    } else if (type.UseSmoothRotation()) {
        d = cameraSmoothTime.GetNextDirection(ViewForward(), d, frameTime);
    }
    LookAlong(d);
}

void CameraController::UpdateProperties(ICameraMotorType& type, float now) {
    Engine::Camera* camera = HookedCamera();
    if (!camera) return;
    // Zero duration counts as a finished blend, which also avoids dividing by zero.
    const float t = transitionDuration > 0.0f ? (now - transitionTime) / transitionDuration : 1.0f;
    const bool orthographic = type.projection == ICameraMotorType::Projection::Orthographic;
    // Values are interpolated only while the camera already uses the motor's projection. Going
    // from 60 to 40 degrees over 2 s, the field of view is 55 after 0.5 s.
    if (t < 1.0f && camera->orthographic == orthographic) {
        if (orthographic)
            camera->orthographicSize = Engine::Lerp(transitionInitSize, type.cameraSize, t);
        else
            camera->fieldOfView = Engine::Lerp(transitionInitFieldOfView, type.fieldOfView, t);
        return;
    }
    if (orthographic)
        camera->orthographicSize = type.cameraSize;
    else
        camera->fieldOfView = type.fieldOfView;
    camera->orthographic = orthographic;
}

void CameraController::UpdateShake() {
    glm::vec3 position(0.0f), rotation(0.0f);
    if (sustainShake) {
        const glm::vec3 s = sustainShake->Update(viewPosition_);
        position += s * sustainShake->GetInfluencePosition();
        rotation += s * sustainShake->GetInfluenceRotation();
    }
    // Walking backwards lets a finished shake be erased without skipping one, since the elements
    // that shift down have already been handled. Its last offset is added before it goes.
    for (size_t i = shakes.size(); i-- > 0;) {
        CameraShake& shake = shakes[i];
        const glm::vec3 s = shake.Update(viewPosition_) * shake.GetEasing();
        position += s * shake.GetInfluencePosition();
        rotation += s * shake.GetInfluenceRotation();
        if (shake.GetNormalizedProgress() >= 1.0f)
            shakes.erase(shakes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // With no shake running both sums are zero, so ApplyView puts the transform back on the plain
    // view.
    shakeOffset_ = position * CameraShake::COEF_SHAKE_POSITION;
    shakeAngles_ = rotation * CameraShake::COEF_SHAKE_ROTATION;
    ApplyView();
}

void CameraController::ApplyView() {
    Engine::Transform& transform = GetTransform();
    // Writing the whole pose first wipes out last frame's offsets, so shakes do not pile up. With
    // no parent, a view at (0,2,0) and an offset of (0.1,0,0) put the transform at (0.1,2,0) while
    // the view stays at (0,2,0).
    transform.SetPositionAndRotation(viewPosition_, viewRotation_);
    if (shakeOffset_ != glm::vec3(0.0f)) transform.SetLocalPosition(transform.LocalPosition() + shakeOffset_);
    if (shakeAngles_ != glm::vec3(0.0f))
        transform.SetLocalRotation(
            Engine::Euler(Engine::EulerAngles(transform.LocalRotation()) + shakeAngles_));
    // The pose is read back rather than computed, because LateUpdate compares it exactly and
    // rounding in the conversion to local space would look like another writer.
    writtenPosition_ = transform.LocalPosition();
    writtenRotation_ = transform.LocalRotation();
}

namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<CameraController::CameraSmoothTime> kCameraSmoothTime(
    "Storyloom.Camera.CameraController.CameraSmoothTime", [](auto& t) {
        t.Summary("How long the camera takes to catch up with its motor's position and direction.");
        t.Field("positionDuration", &CameraController::CameraSmoothTime::positionDuration)
            .Unit("seconds")
            .Min(0);
        t.Field("rotationDuration", &CameraController::CameraSmoothTime::rotationDuration)
            .Unit("seconds")
            .Min(0);
        t.State("positionVelocity", &CameraController::CameraSmoothTime::positionVelocity);
        t.State("rotationVelocity", &CameraController::CameraSmoothTime::rotationVelocity);
    });

// The registered name is a literal, independent of the class name. The running shakes and the
// stored view have no entry here.
const TypeRegistrar<CameraController, Engine::Component> kCameraController(
    "Storyloom.Camera.CameraController", [](auto& t) {
        t.Summary("Moves the main camera after every other update: follows, blends, smooths and shakes.");
        t.Field("currentCameraMotor", &CameraController::currentCameraMotor);
        t.State("transitionTime", &CameraController::transitionTime);
        t.State("transitionDuration", &CameraController::transitionDuration);
        t.State("transitionInitPosition", &CameraController::transitionInitPosition);
        t.State("transitionInitDirection", &CameraController::transitionInitDirection);
        t.Field("cameraSmoothTime", &CameraController::cameraSmoothTime);
    });

}  // namespace
}  // namespace Storyloom::Camera
