/*
 * Turns orbit input into a camera pose in stages. Input and idle recovery change the wanted
 * angles, the wheel changes the wanted zoom, and UpdateMotor limits these and eases the motor's
 * transform and its pivot towards them; GetPosition and GetDirection then read the result back.
 * Awake provides the pivot and EnableMotor seeds the angles, so both belong before the first
 * update. FixedUpdate passes its result to UpdateMotor through wallConstrainZoom alone, so a wall
 * shortens the distance without touching desiredZoom.
 */
#include "storyloom/camera/CameraMotorTypeAdventure.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Screen.h"
#include "platform/world/World.h"
#include "storyloom/camera/CameraController.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/triggers/Platform.h"

namespace Storyloom::Camera {

// Both input paths scale by the time scale, so a paused game (scale 0) gives a zero delta. The
// caller owns cursorLock and has to pass the same variable on each call, since it carries the last
// seen lock state from frame to frame.
OrbitReading ReadOrbitInput(Engine::World& world, OrbitInput mode, const glm::vec2& sensitivity,
                            Engine::CursorLockMode& cursorLock) {
    Engine::Input& input = Engine::Input::Of(world);
    const float timeScale = world.GetTime().TimeScale();
    OrbitReading reading;
    if (Core::CurrentPlatform(world) == Core::Platforms::Mobile) {
        const Engine::Screen& screen = Engine::Screen::Of(world);
        const auto width = static_cast<float>(screen.width()), height = static_cast<float>(screen.height());
        const Engine::Rect& area = CameraMotorTypeAdventure::MOBILE_RECT;
        // MOBILE_RECT is in fractions of the screen while touches are in pixels: on a 2000 by 1000
        // screen the area starts at x = 1000 and is 1000 wide and 1000 high.
        const Engine::Rect pixels(area.x * width, area.y * height, area.width * width, area.height * height);
        for (const Engine::Touch& touch : input.Touches()) {
            if (touch.phase != Engine::TouchPhase::Moved || !pixels.Contains(touch.position)) continue;
            // Dividing by the screen size makes a drag count the same at any resolution: a move
            // over a tenth of the width with sensitivity 10 and time scale 1 gives 10 * 0.1 * 10 =
            // 10 degrees of yaw. The first moved touch inside the area wins, so a second finger
            // adds nothing.
            reading.delta = {timeScale * sensitivity.x * (touch.deltaPosition.x / width) * 10.0f,
                             timeScale * sensitivity.y * (touch.deltaPosition.y / height) * 10.0f};
            reading.used = true;
            break;
        }
        return reading;
    }
    // The enum values are one above the button indices: HoldRightMouse (2) asks for button 1.
    // MouseMove (0) is tested first because it would ask for button -1.
    if (mode != OrbitInput::MouseMove && !input.GetMouseButton(static_cast<int>(mode) - 1)) return reading;
    const float mx = input.GetAxisRaw(CameraMotorTypeAdventure::INPUT_MOUSE_X);
    const float my = input.GetAxisRaw(CameraMotorTypeAdventure::INPUT_MOUSE_Y);
    // cursorLock is updated only when a movement is dropped, so a lock change while the pointer
    // rests stays pending until the pointer moves.
    if (input.cursorLockState() != cursorLock && !Engine::Approximately(mx + my, 0.0f)) {
        // Locking or unlocking the pointer moves it: that first movement is no orbit input.
        cursorLock = input.cursorLockState();
        return reading;
    }
    reading.delta = {mx * sensitivity.x * timeScale, my * sensitivity.y * timeScale};
    // A resting pointer must not count as used: RotationInput would restamp orbitInputTime each
    // frame and the automatic recovery would not start.
    reading.used = reading.delta.x != 0.0f || reading.delta.y != 0.0f;
    return reading;
}

namespace {

// The hook camera's controller, or null.
CameraController* HookedController() {
    Core::HookCamera* hook = Core::HookCamera::Instance();
    return hook ? hook->Get<CameraController>() : nullptr;
}

}  // namespace

void CameraMotorTypeAdventure::Awake() {
    // A pivot that is already set is kept, along with its current zoom.
    if (pivot) return;
    Engine::SceneObject* made = GetWorld().CreateObject(GetSceneObject()->name + " Pivot", &GetTransform());
    made->GetTransform().SetLocalPosition(Engine::Vector::Forward * initialZoom + pivotOffset);
    made->GetTransform().SetLocalRotation(Engine::kIdentityRotation);
    pivot = Engine::Ref<Engine::SceneObject>(made);
    // The pivot starts at the initial distance: the zoom starts there too, so the first frames do
    // not pull the camera into the target and out again.
    targetZoom = initialZoom;
}

// Puts the motor at the orbit centre and start angles at once instead of easing there. The
// smoothed distance targetZoom is left as it is and eases to initialZoom from its present value.
// Without a target the motor keeps its position.
void CameraMotorTypeAdventure::EnableMotor() {
    Engine::Transform& self = GetTransform();
    Engine::Transform* followed = target.GetTransform(GetSceneObject());
    // The motor's own rotation is the fallback: it stays in use for MotorDirection, and also when
    // the chosen target or hook camera is absent.
    glm::quat reference = self.Rotation();
    if (initialDirection == InitDirection::TargetDirection && followed) reference = followed->Rotation();
    if (initialDirection == InitDirection::CameraDirection)
        if (Core::HookCamera* hook = Core::HookCamera::Instance(); hook && hook->GetSceneObject())
            reference = hook->GetTransform().Rotation();
    const glm::vec3 angles = Engine::EulerAngles(reference);
    // The pivot lies along the motor's forward, so the motor has to face against the view: a
    // target facing yaw 30 gives motor yaw 210, which puts the pivot behind the target and,
    // looking back along -forward, a view yaw of 30.
    targetRotationX = angles.y + 180.0f;
    targetRotationY = angles.x;
    if (followed) self.SetPosition(followed->TransformPoint(targetOffset));
    self.SetRotation(Engine::Euler(targetRotationY, targetRotationX, 0.0f));
    // The limit starts fully open, until the next FixedUpdate looks for walls.
    wallConstrainZoom = zoomLimits.y;
    desiredZoom = currentZoom = initialZoom;
    motorEnabled = true;
    // Drops the values remembered from an earlier activation, which would otherwise pass for the
    // previous frame's targets in the first smoothing step.
    for (auto* moving : {&zoom_, &recoverYaw_, &recoverPitch_}) moving->Restart();
    centre_.Restart();
    rotation_.Restart();
    cursorLock = Engine::Input::Of(GetWorld()).cursorLockState();
}

glm::vec2 CameraMotorTypeAdventure::RotationInput() {
    const OrbitReading reading =
        ReadOrbitInput(GetWorld(), orbitInput, sensitivity.GetValue(GetSceneObject()), cursorLock);
    if (reading.used) {
        orbitInputTime = GetWorld().GetTime().GameTime();
        // Clearing the speeds makes the next automatic turn start from rest, not with the speed it
        // had when the player interrupted it.
        recoverSpeedX = recoverSpeedY = 0.0f;
    }
    return reading.delta;
}

// Moves only the wanted angles towards the pose behind the target; UpdateMotor still limits them
// and turns the motor. The half turn matches EnableMotor. autoRepositionSpeed is passed as a
// smooth time, so a larger value turns more slowly.
void CameraMotorTypeAdventure::RotationRecover(Engine::Transform* followed) {
    if (!followed) return;
    const float dt = GetWorld().GetTime().DeltaTime();
    const glm::vec3 angles = Engine::EulerAngles(followed->Rotation());
    const float yaw = angles.y + 180.0f, pitch = angles.x;
    targetRotationX = SmoothTowardsAngle(targetRotationX, recoverYaw_.Step(yaw), yaw, recoverSpeedX,
                                         autoRepositionSpeed, dt);
    targetRotationY = SmoothTowardsAngle(targetRotationY, recoverPitch_.Step(pitch), pitch, recoverSpeedY,
                                         autoRepositionSpeed, dt);
}

// Input comes first because it stamps orbitInputTime, so a frame with input is not also pulled
// back by the recovery, even with a timeout of 0. Both then pass the same angle limits before the
// transform is turned.
void CameraMotorTypeAdventure::UpdateMotor() {
    Engine::World& world = GetWorld();
    const float now = world.GetTime().GameTime(), dt = world.GetTime().DeltaTime();
    if (allowOrbitInput) {
        const glm::vec2 d = RotationInput();
        AddRotation(d.x, d.y);
    }
    Engine::Transform* followed = target.GetTransform(GetSceneObject());
    if (autoRepositionBehind && now > orbitInputTime + autoRepositionTimeout) {
        RotationRecover(followed);
    } else {
        // While recovery is off its remembered targets are dropped, so that the next recovery does
        // not take all the turning the target did meanwhile for the change of a single frame.
        recoverYaw_.Restart();
        recoverPitch_.Restart();
    }
    targetRotationX = std::fmod(targetRotationX, 360.0f);
    // maxPitch is the whole range: 120 gives -60 to 60. The wrap has to come before the clamp,
    // because a pitch of 350 means -10 and would otherwise be held at 60. A negative maxPitch
    // counts as 0, since std::clamp needs a lower bound that is not above the upper.
    const float halfPitch = std::max(maxPitch, 0.0f) * 0.5f;
    targetRotationY = std::clamp(Engine::WrapAngle180(targetRotationY), -halfPitch, halfPitch);

    Engine::Transform& self = GetTransform();
    if (followed) {
        const CameraController* controller = HookedController();
        const float smooth = controller ? controller->cameraSmoothTime.positionDuration : 0.1f;
        const glm::vec3 centre = followed->TransformPoint(targetOffset);
        self.SetPosition(
            SmoothTowards(self.Position(), centre_.Step(centre), centre, _velocityPosition, smooth, dt));
    }
    const glm::quat wanted = Engine::Euler(targetRotationY, targetRotationX, 0.0f);
    self.SetRotation(FollowTowards(self.Rotation(), rotation_.Step(wanted), wanted, orbitSpeed, dt));

    if (allowZoom) {
        const float wheel = Engine::Input::Of(world).GetAxisRaw(INPUT_MOUSE_W);
        // A positive wheel value brings the camera nearer: from 3 with a wheel value of 0.1 and
        // sensitivity 5 it goes to 2.5. The inner max keeps the bounds in order for std::clamp if
        // the limits are swapped.
        desiredZoom = std::clamp(desiredZoom - wheel * zoomSensitivity, zoomLimits.x,
                                 std::max(zoomLimits.x, zoomLimits.y));
    }
    // The wall limit is applied last and not written back: with desiredZoom 6 and a wall limit of
    // 3 the distance is 3, and it returns to 6 once the wall is gone.
    currentZoom = std::min(std::max(zoomLimits.x, desiredZoom), wallConstrainZoom);
    targetZoom = FollowTowards(targetZoom, zoom_.Step(currentZoom), currentZoom, zoomSpeed, dt);
    if (Engine::SceneObject* p = pivot.Get())
        p->GetTransform().SetLocalPosition(Engine::Vector::Forward * targetZoom + pivotOffset);
}

void CameraMotorTypeAdventure::FixedUpdate() {
    // Reopened before the early return, so that an old limit does not outlast its wall or the
    // switching off of avoidWallClip.
    wallConstrainZoom = zoomLimits.y;
    Engine::SceneObject* p = pivot.Get();
    if (!motorEnabled || !avoidWallClip || !p || !Core::HookCamera::Instance()) return;
    const glm::vec3 d = p->GetTransform().Forward();
    // The sweep starts one radius along the forward, and that radius is added back below: a hit
    // 2.6 into the sweep with radius 0.4 puts the sphere's centre 3.0 from the orbit centre.
    const Engine::Ray ray{GetTransform().Position() + d * wallClipRadius, d};
    const Engine::QueryFilter filter{static_cast<uint32_t>(wallClipLayerMask),
                                     Engine::QueryTriggerInteraction::Ignore};
    Engine::Transform* followed = target.GetTransform(GetSceneObject());
    float nearest = zoomLimits.y;
    for (const Engine::RaycastHit& hit :
         Engine::Physics::SphereCastAll(ray, wallClipRadius, zoomLimits.y, filter)) {
        Engine::Transform* hitTransform = hit.GetTransform();
        // The target's own colliders lie around the orbit centre and would otherwise count as a
        // wall and pull the camera in.
        if (followed && hitTransform && (hitTransform == followed || hitTransform->IsChildOf(*followed)))
            continue;
        const float distance = hit.distance + wallClipRadius;
        // The loop does not rely on the order of the hits, so it tracks the nearest itself.
        // Starting from zoomLimits.y leaves out hits beyond the farthest zoom.
        if (distance <= nearest) {
            wallConstrainZoom = std::clamp(distance, zoomLimits.x, std::max(zoomLimits.x, zoomLimits.y));
            nearest = distance;
        }
    }
}

// UpdateMotor has already eased the pivot, so its world position is returned as it is, whatever
// withoutSmoothing says; the flag matters only to the fallback without a pivot.
glm::vec3 CameraMotorTypeAdventure::GetPosition(CameraController& camera, bool withoutSmoothing) {
    Engine::SceneObject* p = pivot.Get();
    return p ? p->GetTransform().Position() : ICameraMotorType::GetPosition(camera, withoutSmoothing);
}

glm::vec3 CameraMotorTypeAdventure::GetDirection(CameraController&, bool) {
    return -GetTransform().Forward();
}

namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using Adventure = CameraMotorTypeAdventure;

const EnumRegistrar<OrbitInput> kOrbitInput("Storyloom.Camera.CameraMotorTypeAdventure.OrbitInput",
                                            {{"MouseMove", OrbitInput::MouseMove},
                                             {"HoldLeftMouse", OrbitInput::HoldLeftMouse},
                                             {"HoldRightMouse", OrbitInput::HoldRightMouse},
                                             {"HoldMiddleMouse", OrbitInput::HoldMiddleMouse}});
const EnumRegistrar<Adventure::InitDirection> kInitDirection(
    "Storyloom.Camera.CameraMotorTypeAdventure.InitDirection",
    {{"TargetDirection", Adventure::InitDirection::TargetDirection},
     {"MotorDirection", Adventure::InitDirection::MotorDirection},
     {"CameraDirection", Adventure::InitDirection::CameraDirection}});

const TypeRegistrar<Adventure, ICameraMotorType> kAdventure(
    "Storyloom.Camera.CameraMotorTypeAdventure", [](auto& t) {
        t.Summary("Orbits the camera around a target with zoom, pitch limits and wall avoidance.");
        t.State("pivot", &Adventure::pivot);
        t.State("motorEnabled", &Adventure::motorEnabled);
        t.State("targetRotationX", &Adventure::targetRotationX);
        t.State("targetRotationY", &Adventure::targetRotationY);
        t.State("_velocityPosition", &Adventure::_velocityPosition);
        t.Field("target", &Adventure::target);
        t.Field("targetOffset", &Adventure::targetOffset).Unit("world units");
        t.Field("pivotOffset", &Adventure::pivotOffset).Unit("world units");
        t.Field("initialDirection", &Adventure::initialDirection);
        t.Field("allowOrbitInput", &Adventure::allowOrbitInput);
        t.Field("orbitInput", &Adventure::orbitInput);
        t.Field("orbitSpeed", &Adventure::orbitSpeed).Unit("per second").Min(0);
        t.State("orbitInputTime", &Adventure::orbitInputTime);
        t.Field("maxPitch", &Adventure::maxPitch).Unit("degrees").Range(0, 360);
        t.Field("sensitivity", &Adventure::sensitivity);
        t.Field("allowZoom", &Adventure::allowZoom);
        t.Field("zoomSpeed", &Adventure::zoomSpeed).Unit("per second").Min(0);
        t.Field("initialZoom", &Adventure::initialZoom).Unit("world units").Min(0);
        t.Field("zoomSensitivity", &Adventure::zoomSensitivity).Unit("world units");
        t.Field("zoomLimits", &Adventure::zoomLimits).Unit("world units");
        t.State("wallConstrainZoom", &Adventure::wallConstrainZoom);
        t.State("desiredZoom", &Adventure::desiredZoom);
        t.State("currentZoom", &Adventure::currentZoom);
        t.State("targetZoom", &Adventure::targetZoom);
        t.Field("avoidWallClip", &Adventure::avoidWallClip);
        t.Field("wallClipRadius", &Adventure::wallClipRadius).Unit("world units").Min(0);
        t.Field("wallClipLayerMask", &Adventure::wallClipLayerMask);
        t.Field("autoRepositionBehind", &Adventure::autoRepositionBehind);
        t.Field("autoRepositionTimeout", &Adventure::autoRepositionTimeout).Unit("seconds").Min(0);
        t.Field("autoRepositionSpeed", &Adventure::autoRepositionSpeed).Unit("seconds").Min(0);
        t.State("recoverSpeedX", &Adventure::recoverSpeedX);
        t.State("recoverSpeedY", &Adventure::recoverSpeedY);
        // The check only reports: the values stay as they were set.
        t.Check([](const Adventure& m, Engine::Problems& out) {
            if (m.zoomLimits.x > m.zoomLimits.y)
                out.push_back(
                    "zoomLimits: the nearest distance (x) is beyond the farthest (y); the camera stays at "
                    "the nearest");
            if (m.initialZoom < m.zoomLimits.x || m.initialZoom > m.zoomLimits.y)
                out.push_back("initialZoom: outside zoomLimits; the first wheel turn brings it inside");
        });
    });

}  // namespace
}  // namespace Storyloom::Camera
