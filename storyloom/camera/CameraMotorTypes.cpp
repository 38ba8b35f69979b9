/*
 * Works out where five kinds of camera motor stand and look. The fixed, follow and target motors
 * are read through their own transform by the inherited GetPosition, while the railway and tween
 * motors stay put and move a child head that their GetPosition returns instead. UpdateMotor stores
 * the placement and the getters read it back, so a getter reports the state of the last update.
 * Awake has to make the head first: until it exists, UpdateMotor does nothing and the getters fall
 * back to the motor itself. The registrars at the end describe the members to the type registry.
 */
#include "storyloom/camera/CameraMotorTypes.h"

#include <cmath>

#include "platform/core/Result.h"
#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Camera {
namespace {

constexpr float kTiny = 1e-5f;

float Now(const Engine::Component& c) {
    return c.GetWorld().GetTime().GameTime();
}

}  // namespace

// Zero local position and identity rotation make the head start exactly on the motor. As a child
// it also moves with the motor until the next UpdateMotor writes its world position.
Engine::SceneObject* MakeMotorHead(Engine::Component& motor) {
    Engine::SceneObject* head = motor.GetWorld().CreateObject("Motor Head", &motor.GetTransform());
    head->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    head->GetTransform().SetLocalRotation(Engine::kIdentityRotation);
    return head;
}

glm::vec3 CameraMotorTypeFixed::GetDirection(CameraController&, bool) {
    return lookAt.GetDirection(GetSceneObject());
}

void CameraMotorTypeFollow::UpdateMotor() {
    // Without an anchor the motor keeps its last position. The offset is added unrotated, so the
    // motor does not swing round when the anchor turns, unlike in CameraMotorTypeTarget.
    if (Engine::Transform* a = anchor.GetTransform(GetSceneObject()))
        GetTransform().SetPosition(a->Position() + anchorOffset);
}

glm::vec3 CameraMotorTypeFollow::GetDirection(CameraController&, bool) {
    return lookAt.GetDirection(GetSceneObject());
}

void CameraMotorTypeTarget::UpdateMotor() {
    Engine::Transform* a = anchor.GetTransform(GetSceneObject());
    if (!a) return;
    Engine::Transform& self = GetTransform();
    const glm::vec3 from = a->Position() + a->Rotation() * anchorOffset;
    const glm::vec3 at = target.GetPosition(GetSceneObject());
    // The rotation must be set before the final position, because self.Right() below reads the new
    // rotation.
    self.SetPositionAndRotation(from, Engine::LookRotation(at - from, Engine::Vector::Up, self.Rotation()));
    // Backs away from the target, then steps sideways: with from (0,0,0), at (0,0,10) and
    // anchorDistance 3 the motor lands at (0,0,-3) plus horizontalOffset along its right axis. The
    // rotation is not recomputed, so the view stays parallel to the line from anchor to target.
    self.SetPosition(from + Engine::SafeNormalize(from - at) * anchorDistance +
                     self.Right() * horizontalOffset);
}

float CameraMotorTypeRailway::Progress() const {
    // Points after the second are ignored; with fewer than two there is no rail to measure.
    if (targetPoints.size() < 2) return 0.0f;
    const glm::vec3 rail = targetPoints[1] - targetPoints[0];
    const float length = glm::length(rail);
    if (length <= kTiny) return 0.0f;
    // Distance sideways from the rail does not count. For points (0,-5,0) and (5,-5,0) and a
    // target at (2,0,3), v is (2,5,3), the dot product 10 and the result 10 / 25 = 0.4.
    const glm::vec3 v = target.GetPosition(GetSceneObject()) - targetPoints[0];
    // The signed length of v's projection on the rail, in rail lengths.
    return glm::dot(v, rail) / (length * length);
}

void CameraMotorTypeRailway::Awake() {
    // A head that is already referenced is kept, so a repeated Awake does not add a second child.
    if (!cameraHead) cameraHead = Engine::Ref<Engine::SceneObject>(MakeMotorHead(*this));
}

void CameraMotorTypeRailway::UpdateMotor() {
    Engine::SceneObject* head = cameraHead.Get();
    if (!head) return;
    const float t = Engine::Clamp01(Progress());
    // The start is read from the motor on each update, so moving the motor shifts the start of the
    // path but not cameraEndPoint. From (0,0,0) to (5,0,0), progress 0.4 puts the head at x = 2.
    head->GetTransform().SetPosition(glm::mix(GetTransform().Position(), cameraEndPoint, t));
}

glm::vec3 CameraMotorTypeRailway::GetPosition(CameraController& camera, bool withoutSmoothing) {
    Engine::SceneObject* head = cameraHead.Get();
    return head ? head->GetTransform().Position() : ICameraMotorType::GetPosition(camera, withoutSmoothing);
}

glm::vec3 CameraMotorTypeRailway::GetDirection(CameraController&, bool) {
    Engine::SceneObject* head = cameraHead.Get();
    return lookAt.GetDirection(head ? head : GetSceneObject());
}

void CameraMotorTypeTween::Awake() {
    if (!cameraHead) cameraHead = Engine::Ref<Engine::SceneObject>(MakeMotorHead(*this));
}

void CameraMotorTypeTween::EnableMotor() {
    beginTime = Now(*this);
    // Updating at once puts the head at the start of the new run; otherwise it could be read where
    // the previous run left it until the next frame.
    UpdateMotor();
}

void CameraMotorTypeTween::UpdateMotor() {
    Engine::SceneObject* head = cameraHead.Get();
    if (!head) return;
    // A duration of about zero counts as finished, which also avoids dividing by zero. Half a
    // second into a 2 second tween t is 0.25.
    const float t = duration <= kTiny ? 1.0f : (Now(*this) - beginTime) / duration;
    const glm::vec3 from = GetTransform().Position();
    glm::vec3 p;
    for (int axis = 0; axis < 3; ++axis)
        p[axis] = Core::Easing::GetEase(easing, from[axis], cameraEndPoint[axis], t);
    head->GetTransform().SetPosition(p);
}

glm::vec3 CameraMotorTypeTween::GetPosition(CameraController& camera, bool withoutSmoothing) {
    Engine::SceneObject* head = cameraHead.Get();
    return head ? head->GetTransform().Position() : ICameraMotorType::GetPosition(camera, withoutSmoothing);
}

glm::vec3 CameraMotorTypeTween::GetDirection(CameraController&, bool) {
    Engine::SceneObject* head = cameraHead.Get();
    return lookAt.GetDirection(head ? head : GetSceneObject());
}

namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<CameraMotorTypeFixed, ICameraMotorType> kFixed(
    "Storyloom.Camera.CameraMotorTypeFixed", [](auto& t) {
        t.Summary("Keeps the camera where the motor is, looking along a direction.");
        t.Field("lookAt", &CameraMotorTypeFixed::lookAt);
    });

const TypeRegistrar<CameraMotorTypeFollow, ICameraMotorType> kFollow(
    "Storyloom.Camera.CameraMotorTypeFollow", [](auto& t) {
        t.Summary("Keeps the camera at an object plus a fixed world offset, looking along a direction.");
        t.Field("anchor", &CameraMotorTypeFollow::anchor);
        t.Field("anchorOffset", &CameraMotorTypeFollow::anchorOffset).Unit("world units");
        t.Field("lookAt", &CameraMotorTypeFollow::lookAt);
    });

const TypeRegistrar<CameraMotorTypeTarget, ICameraMotorType> kTarget(
    "Storyloom.Camera.CameraMotorTypeTarget", [](auto& t) {
        t.Summary("Places the camera behind an object, looking past it at a target.");
        t.Field("anchorDistance", &CameraMotorTypeTarget::anchorDistance).Unit("world units");
        t.Field("horizontalOffset", &CameraMotorTypeTarget::horizontalOffset).Unit("world units");
        t.Field("anchor", &CameraMotorTypeTarget::anchor);
        t.Field("anchorOffset", &CameraMotorTypeTarget::anchorOffset).Unit("world units");
        t.Field("target", &CameraMotorTypeTarget::target);
    });

const TypeRegistrar<CameraMotorTypeRailway, ICameraMotorType> kRailway(
    "Storyloom.Camera.CameraMotorTypeRailway", [](auto& t) {
        t.Summary("Slides the camera along a rail as the target moves between two points.");
        t.Field("cameraEndPoint", &CameraMotorTypeRailway::cameraEndPoint).Unit("world units");
        t.Field("targetPoints", &CameraMotorTypeRailway::targetPoints).Unit("world units");
        t.Field("target", &CameraMotorTypeRailway::target);
        t.Field("lookAt", &CameraMotorTypeRailway::lookAt);
        t.State("cameraHead", &CameraMotorTypeRailway::cameraHead);
        // The size is tested first because the second test indexes both points. It uses the same
        // kTiny as Progress(), so it reports the rail lengths that Progress() treats as zero.
        t.Check([](const CameraMotorTypeRailway& m, Engine::Problems& out) {
            if (m.targetPoints.size() != 2)
                out.push_back("targetPoints: holds " + std::to_string(m.targetPoints.size()) +
                              " points, not 2; the camera stays at the motor");
            else if (glm::length(m.targetPoints[1] - m.targetPoints[0]) <= kTiny)
                out.push_back("targetPoints: both points are the same; the camera stays at the motor");
        });
    });

const TypeRegistrar<CameraMotorTypeTween, ICameraMotorType> kTween(
    "Storyloom.Camera.CameraMotorTypeTween", [](auto& t) {
        t.Summary("Eases the camera from the motor to an end point once the motor is enabled.");
        t.Field("cameraEndPoint", &CameraMotorTypeTween::cameraEndPoint).Unit("world units");
        // Zero is allowed: UpdateMotor then goes straight to the end of the ease.
        t.Field("duration", &CameraMotorTypeTween::duration).Unit("seconds").Min(0);
        t.Field("easing", &CameraMotorTypeTween::easing);
        t.Field("lookAt", &CameraMotorTypeTween::lookAt);
        t.State("beginTime", &CameraMotorTypeTween::beginTime);
        t.State("cameraHead", &CameraMotorTypeTween::cameraHead);
    });

}  // namespace
}  // namespace Storyloom::Camera
