/*
 * Derives the view from the player: the position is a point on the player's body plus the bob, the
 * direction a smoothed yaw and pitch turned by the pointer. There is no update method here;
 * GetDirection itself advances the smoothing and reads the input, so the angles move on when a
 * direction is asked for. EnableMotor seeds the angles and applies the chosen change to the model,
 * DisableMotor reverts it, and hidden_ carries the switched-off renderers between the two. The
 * player is looked up through its hook on each use, so it may be absent or change.
 */
#include "storyloom/camera/CameraMotorTypeFirstPerson.h"

#include <cmath>

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/world/World.h"
#include "storyloom/camera/CameraController.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/CharacterAnimator.h"
#include "storyloom/core/hooks/IHook.h"

namespace Storyloom::Camera {
namespace {

Engine::Transform* PlayerTransform() {
    Core::HookPlayer* hook = Core::HookPlayer::Instance();
    return hook && hook->GetSceneObject() ? &hook->GetTransform() : nullptr;
}

// Yaw about up, then pitch about the left axis (positive pitch looks up), applied to forward.
glm::vec3 Look(float yaw, float pitch) {
    // The rightmost rotation acts first: forward is tilted about the unturned left axis, and the
    // result is then swung about up, which keeps the tilt independent of the heading.
    return Engine::AngleAxis(yaw, Engine::Vector::Up) * Engine::AngleAxis(pitch, Engine::Vector::Left) *
           Engine::Vector::Forward;
}

// The player's character animator, or null.
Characters::CharacterAnimator* PlayerAnimator() {
    Core::HookPlayer* hook = Core::HookPlayer::Instance();
    Engine::SceneObject* object = hook ? hook->GetSceneObject() : nullptr;
    const auto* character = object ? object->GetComponent<Characters::Character>() : nullptr;
    return character ? character->GetCharacterAnimator() : nullptr;
}

}  // namespace

PlayerBody PlayerView() {
    Core::HookPlayer* hook = Core::HookPlayer::Instance();
    Engine::SceneObject* object = hook ? hook->GetSceneObject() : nullptr;
    const auto* character = object ? object->GetComponent<Characters::Character>() : nullptr;
    // The empty body has exists false but controllable true, so callers have to test exists before
    // they trust the other members.
    if (!character) return {};
    PlayerBody body;
    body.exists = true;
    body.controllable = character->IsControllable();
    body.grounded = character->IsGrounded();
    body.forwardSpeed = character->GetCharacterState().forwardSpeed.z;
    body.runSpeed = character->characterLocomotion.runSpeed;
    return body;
}

glm::vec3 CameraMotorTypeFirstPerson::Headbob() const {
    const PlayerBody body = PlayerView();
    // The period is a divisor below, so a period of zero switches the bob off.
    if (!body.exists || Engine::Approximately(headbobPeriod, 0.0f) || !body.grounded) return glm::vec3(0.0f);
    // The weight fades the bob in over the upper half of the speed range: with run speed 4 it is 0
    // at speed 2, 0.5 at 3 and 1 at 4. The absolute value makes running backwards bob too.
    const float w = Engine::InverseLerp(body.runSpeed * 0.5f, body.runSpeed, std::fabs(body.forwardSpeed));
    const float t = GetWorld().GetTime().GameTime();
    // The time is divided by the period inside the sine, so one full up and down cycle takes 2 pi
    // times headbobPeriod, about 1.57 seconds at 0.25. The sideways part runs at twice that rate.
    const float slow = std::sin(t / headbobPeriod);
    return glm::vec3(std::sin(2.0f * t / headbobPeriod) * headbobAmount.x, slow * headbobAmount.y,
                     slow * headbobAmount.z) *
           w;
}

void CameraMotorTypeFirstPerson::EnableMotor() {
    if (Engine::Transform* player = PlayerTransform()) {
        const glm::vec3 angles = Engine::EulerAngles(player->Rotation());
        // Current and wanted angles get the same value, so the view starts on the player's heading
        // with nothing to catch up. The wrap turns a pitch of 350 into -10, the form that
        // RotationInput clamps. Without a player the earlier angles remain.
        targetRotationX = rotationX = angles.y;
        targetRotationY = rotationY = Engine::WrapAngle180(angles.x);
    }
    if (modelManipulator == ModelManipulator::Hide3DModel) HideModel();
    if (modelManipulator == ModelManipulator::StiffSpineAnimation)
        if (Characters::CharacterAnimator* animator = PlayerAnimator()) animator->SetStiffBody(true);
    cursorLock = Engine::Input::Of(GetWorld()).cursorLockState();
    yaw_.Restart();
    pitch_.Restart();
}

void CameraMotorTypeFirstPerson::DisableMotor() {
    // Called whatever the mode is, so the renderers come back even if modelManipulator was changed
    // while the motor was on.
    ShowModel();
    if (modelManipulator == ModelManipulator::StiffSpineAnimation)
        if (Characters::CharacterAnimator* animator = PlayerAnimator()) animator->SetStiffBody(false);
}

void CameraMotorTypeFirstPerson::HideModel() {
    // Restoring first means that enabling twice in a row rebuilds the list from what the present
    // player object draws, instead of adding to an old one.
    ShowModel();
    Core::HookPlayer* hook = Core::HookPlayer::Instance();
    Engine::SceneObject* object = hook ? hook->GetSceneObject() : nullptr;
    if (!object) return;
    // The renderers that were drawing: only those are shown again.
    for (Engine::Renderer* renderer : object->GetComponentsInChildren<Engine::Renderer>()) {
        if (!renderer->Enabled()) continue;
        renderer->SetEnabled(false);
        hidden_.emplace_back(renderer);
    }
}

void CameraMotorTypeFirstPerson::ShowModel() {
    // A renderer can be destroyed while it is hidden, so each reference is tested. Clearing the
    // list makes a repeated call do nothing.
    for (const Engine::Ref<Engine::Renderer>& renderer : hidden_)
        if (renderer) renderer->SetEnabled(true);
    hidden_.clear();
}

glm::vec3 CameraMotorTypeFirstPerson::GetPosition(CameraController& camera, bool withoutSmoothing) {
    Engine::Transform* player = PlayerTransform();
    if (!player) return ICameraMotorType::GetPosition(camera, withoutSmoothing);
    const glm::quat rotation = player->Rotation();
    // The player's rotation takes both local offsets to world space, so head point and bob turn
    // with the body and not with the view angles.
    return player->Position() + rotation * positionOffset + rotation * Headbob();
}

// On the ordinary path each call advances the smoothing by one DeltaTime and applies the pointer
// input, so a second call in the same frame would step the view again. The two early returns leave
// the angles untouched.
glm::vec3 CameraMotorTypeFirstPerson::GetDirection(CameraController& camera, bool withoutSmoothing) {
    Engine::Transform* player = PlayerTransform();
    if (player) {
        const PlayerBody body = PlayerView();
        // No input is read while control is taken away, so the wanted angles wait unchanged until
        // it returns.
        if (body.exists && !body.controllable) return camera.ViewForward();
    }
    if (withoutSmoothing && player) {
        const glm::vec3 angles = Engine::EulerAngles(player->Rotation());
        return Look(angles.y, angles.x);
    }
    const float dt = GetWorld().GetTime().DeltaTime();
    rotationX = SmoothTowardsAngle(rotationX, yaw_.Step(targetRotationX), targetRotationX, rotationXVelocity,
                                   smoothRotation, dt);
    rotationY = SmoothTowardsAngle(rotationY, pitch_.Step(targetRotationY), targetRotationY,
                                   rotationYVelocity, smoothRotation, dt);
    // Read after the smoothing, so this frame's movement changes the wanted angles that the next
    // call follows.
    RotationInput();
    // Each smoothing step starts from the previous angle, so a NaN would carry on from frame to
    // frame; the wanted angle replaces it.
    if (std::isnan(rotationX)) rotationX = targetRotationX;
    if (std::isnan(rotationY)) rotationY = targetRotationY;
    return Look(rotationX, rotationY);
}

void CameraMotorTypeFirstPerson::RotationInput() {
    const OrbitReading reading =
        ReadOrbitInput(GetWorld(), rotateInput, sensitivity.GetValue(GetSceneObject()), cursorLock);
    AddRotation(reading.delta.x, reading.delta.y);
    // Keeps the yaw small without changing the heading: 370 becomes 10 and -370 becomes -10.
    targetRotationX = std::fmod(targetRotationX, 360.0f);
    const float halfPitch = std::max(maxPitch, 0.0f) * 0.5f;
    // The wanted pitch is limited, not the smoothed one: with maxPitch 120 a wanted 75 becomes 60
    // and the view eases up to that limit.
    targetRotationY = std::clamp(Engine::WrapAngle180(targetRotationY), -halfPitch, halfPitch);
}

namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using FirstPerson = CameraMotorTypeFirstPerson;

const EnumRegistrar<FirstPerson::ModelManipulator> kModelManipulator(
    "Storyloom.Camera.CameraMotorTypeFirstPerson.ModelManipulator",
    {{"None", FirstPerson::ModelManipulator::None},
     {"Hide3DModel", FirstPerson::ModelManipulator::Hide3DModel},
     {"StiffSpineAnimation", FirstPerson::ModelManipulator::StiffSpineAnimation}});

const TypeRegistrar<FirstPerson, ICameraMotorType> kFirstPerson(
    "Storyloom.Camera.CameraMotorTypeFirstPerson", [](auto& t) {
        t.Summary("Puts the camera at the player's head, turned by the pointer, bobbing while running.");
        t.Field("positionOffset", &FirstPerson::positionOffset).Unit("world units");
        t.State("rotationX", &FirstPerson::rotationX);
        t.State("rotationY", &FirstPerson::rotationY);
        t.State("targetRotationX", &FirstPerson::targetRotationX);
        t.State("targetRotationY", &FirstPerson::targetRotationY);
        t.State("rotationXVelocity", &FirstPerson::rotationXVelocity);
        t.State("rotationYVelocity", &FirstPerson::rotationYVelocity);
        t.Field("rotateInput", &FirstPerson::rotateInput);
        t.Field("sensitivity", &FirstPerson::sensitivity);
        // At the upper end, 360, the clamp is -180 to 180 and cuts off no wrapped pitch.
        t.Field("maxPitch", &FirstPerson::maxPitch).Unit("degrees").Range(0, 360);
        t.Field("smoothRotation", &FirstPerson::smoothRotation).Unit("seconds").Min(0);
        t.Field("headbobPeriod", &FirstPerson::headbobPeriod).Unit("seconds").Min(0);
        t.Field("headbobAmount", &FirstPerson::headbobAmount).Unit("world units");
        t.State("headbobLerpAmount", &FirstPerson::headbobLerpAmount);
        t.State("headbobLerpVelocity", &FirstPerson::headbobLerpVelocity);
        t.Field("modelManipulator", &FirstPerson::modelManipulator);
    });

}  // namespace
}  // namespace Storyloom::Camera
