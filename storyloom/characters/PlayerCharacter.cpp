/*
 * Turns player input into locomotion commands once per frame. Update picks one handler by input
 * mode, then handles jumping and runs the base update last. The stick and axis modes share
 * `direction` and `directionVelocity`, which ComputeMovement advances before the result is sent as
 * a direction; the pointer modes leave both alone and send a target point instead. The handlers do
 * nothing while the character is not controllable, and Update then clears the shared smoothing
 * state. The camera and input lookups are cached, and the registrars at the end publish the fields
 * and check for settings that block movement.
 */
#include "storyloom/characters/PlayerCharacter.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/input/Input.h"
#include "platform/math/Rotation.h"
#include "platform/math/Smoothing.h"
#include "platform/math/Vector.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/input/TouchStickManager.h"
#include "storyloom/core/services/EventSystemManager.h"
#include "storyloom/core/triggers/Platform.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"

namespace Storyloom::Characters {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// The side-scroll axes. UpdateInputSideScroll multiplies by the axis twice, so an axis has to
// point the positive way: with (-1, 0, 0) the two signs would cancel and nothing would be
// reversed. Reversal is the job of `invertAxis`.
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
// Below this squared length both the input and the smoothed direction count as released.
constexpr float kRestSqr = 0.05f;
// The follow-pointer target: how close counts as reached, and how far ahead each frame sets it.
constexpr float kFollowMinDistance = 0.05f;
constexpr float kFollowStep = 1.0f;

}  // namespace

Core::OnLoadSceneData* PlayerCharacter::ON_LOAD_SCENE_DATA() {
    return Core::ScenePlayerPlacement::Current();
}

// The base Awake runs first, so Place is called on a character whose base set-up has already run.
// ApplyTo works on the transform, and the resulting pose is read back from there and passed to
// Place.
void PlayerCharacter::Awake() {
    Character::Awake();
    Engine::SceneObject* object = GetSceneObject();
    if (!object->GetComponent<Core::HookPlayer>()) object->AddComponent<Core::HookPlayer>();
    // A placement applies to the first player created after the scene load only: taking it
    // consumes it.
    if (Core::ScenePlayerPlacement::ApplyTo(object->GetTransform())) {
        const Engine::Transform& t = object->GetTransform();
        Place(t.Position(), t.Rotation());
    }
}

void PlayerCharacter::Update() {
    switch (inputType) {
        case INPUT_TYPE::PointAndClick:
            UpdateInputPointClick();
            break;
        case INPUT_TYPE::Directional:
            UpdateInputDirectional();
            break;
        case INPUT_TYPE::FollowPointer:
            UpdateInputFollowPointer();
            break;
        case INPUT_TYPE::SideScrollX:
            UpdateInputSideScroll(kRight);
            break;
        case INPUT_TYPE::SideScrollZ:
            UpdateInputSideScroll(kForward);
            break;
        case INPUT_TYPE::TankControl:
            UpdateInputTank();
            break;
    }
    if (IsControllable()) {
        if (GetInput().GetKeyDown(jumpKey)) Jump();
    } else {
        // Clearing both values means that regained control starts from rest, not from the
        // direction held when control was lost.
        direction = glm::vec3(0.0f);
        directionVelocity = glm::vec3(0.0f);
    }
    // Runs after the input handling, so the base update already sees this frame's movement command
    // and jump.
    Character::Update();
}

Engine::Input& PlayerCharacter::GetInput() {
    if (!input_) input_ = &Engine::Input::Of(GetWorld());
    return *input_;
}

// The cache is keyed on the camera's rotation, not its identity, so switching to another camera is
// handled too. `yawOf_` starts as the all-zero quaternion, which no real rotation equals, so the
// first call always computes. The returned reference is to a member that a later call may
// overwrite.
const glm::quat& PlayerCharacter::CameraYawRotation(const Engine::Camera& camera) {
    const glm::quat rotation = camera.GetTransform().Rotation();
    if (rotation != yawOf_) {
        yawOf_ = rotation;
        yawRotation_ = Engine::AngleAxis(Engine::EulerAngles(rotation).y, kUp);
    }
    return yawRotation_;
}

// The forced value is only a starting point: the next ComputeMovement eases from it towards the
// input, or replaces it outright when `useAcceleration` is off. Forced while the character is not
// controllable, it is cleared by the next Update.
void PlayerCharacter::ForceDirection(const glm::vec3& newDirection) {
    direction = newDirection;
    directionVelocity = glm::vec3(0.0f);
}

Engine::Camera* PlayerCharacter::GetMainCamera() {
    // The hook is asked on every call and its camera is not cached, so a new hook camera takes
    // effect at once.
    if (Core::HookCamera* hook = Core::HookCamera::Instance())
        if (Engine::Camera* camera = hook->Get<Engine::Camera>()) return camera;
    // While this reference resolves, the search below is skipped, so a later change of main camera
    // is not noticed. Once it gives null, the search runs again.
    if (Engine::Camera* cached = cacheCamera.Get()) return cached;
    Engine::World& world = GetWorld();
    Engine::Camera* camera = Engine::Camera::main(world);
    if (!camera) {
        std::vector<Engine::Camera*> cameras = Engine::Camera::allCameras(world);
        if (!cameras.empty()) camera = cameras.front();
    }
    if (!camera) {
        Engine::Log::Error(ERR_NOCAM, GetSceneObject());
        return nullptr;
    }
    cacheCamera = camera;
    return camera;
}

void PlayerCharacter::ComputeMovement(const glm::vec3& target) {
    if (!useAcceleration) {
        direction = target;
        return;
    }
    const float targetSqr = glm::dot(target, target);
    // Only a target of practically zero selects `deceleration`; easing the stick from 1 to 0.3
    // still uses `acceleration`. The default rates 4 and 2 give smooth times of 0.25 s and 0.5 s.
    const float rate = targetSqr < 1e-6f ? deceleration : acceleration;
    // A rate of 0 or less would be an endless smooth time: the direction then stays as it is.
    if (rate > 0.0f)
        direction = Engine::SmoothDamp(direction, target, directionVelocity, 1.0f / rate,
                                       GetWorld().GetTime().DeltaTime());
    // Both must be small, so a push from rest is not cancelled: a target of length 1 fails the
    // first test however small `direction` still is. The limit is a length of about 0.22, so while
    // smoothing is on a stick held at 0.2 (0.04 squared) stays at rest.
    if (targetSqr < kRestSqr && glm::dot(direction, direction) < kRestSqr) {
        direction = glm::vec3(0.0f);
        directionVelocity = glm::vec3(0.0f);
    }
}

bool PlayerCharacter::UsesTouchStick() const {
    return forceDisplayTouchstick || Core::TouchStickManager::FORCE_USAGE() ||
           Core::CurrentPlatform(GetWorld()) == Core::Platforms::Mobile;
}

// `stick` is written only when the result is true, so callers must test the result before reading
// it. When the touch stick is in use but has no manager, the result is still true with a zero
// stick: the keyboard does not take over.
bool PlayerCharacter::ReadStick(glm::vec2& stick) {
    if (!UsesTouchStick()) return false;
    Core::TouchStickManager* manager = Core::TouchStickManager::Instance();
    stick = manager ? manager->GetDirection(this) : glm::vec2(0.0f);
    return true;
}

void PlayerCharacter::UpdateInputDirectional() {
    if (!IsControllable()) return;
    Engine::Input& input = GetInput();
    glm::vec2 stick;
    const glm::vec3 target = ReadStick(stick)
                                 ? glm::vec3(stick.x, 0.0f, stick.y)
                                 : glm::vec3(input.GetAxisRaw(AXIS_H), 0.0f, input.GetAxisRaw(AXIS_V));
    // Smoothing happens in input space, before the camera's yaw is applied, so turning the camera
    // redirects the movement at once without a smoothing lag.
    ComputeMovement(target);
    Engine::Camera* camera = GetMainCamera();
    if (!camera) return;
    characterLocomotion.SetDirectionalDirection(CameraYawRotation(*camera) * direction);
}

void PlayerCharacter::UpdateInputTank() {
    if (!IsControllable()) return;
    Engine::Input& input = GetInput();
    glm::vec2 stick;
    float forward = 0.0f, turn = 0.0f;
    if (ReadStick(stick)) {
        forward = stick.y;
        turn = stick.x;
    } else {
        forward = input.GetAxisRaw(AXIS_V);
        turn = input.GetAxis(AXIS_H);
    }
    // Here the facing is applied before smoothing, so `direction` is a world vector and swings
    // round gradually as the character turns. The turn value bypasses ComputeMovement and is sent
    // as read.
    ComputeMovement(GetTransform().Rotation() * glm::vec3(0.0f, 0.0f, forward));
    characterLocomotion.SetTankDirection(direction, turn);
}

PlayerCharacter::Pointer PlayerCharacter::ReadPointer() {
    const Engine::Input& input = GetInput();
    const int button = static_cast<int>(mouseButtonMove);
    Pointer pointer;
    pointer.pressed = input.GetMouseButtonDown(button);
    pointer.held = input.GetMouseButton(button);
    pointer.position = input.mousePosition();
    // Fingers press the left button: with the mouse's button free, the first finger points.
    if (!pointer.pressed && !pointer.held && mouseButtonMove == MOUSE_BUTTON::LeftClick &&
        input.touchCount() > 0) {
        const Engine::Touch& touch = input.Touches().front();
        pointer.pressed = touch.phase == Engine::TouchPhase::Began;
        // A finger in its first frame counts as both pressed and held. One that has ended or been
        // cancelled counts as neither, although its position is still copied.
        pointer.held =
            touch.phase != Engine::TouchPhase::Ended && touch.phase != Engine::TouchPhase::Canceled;
        pointer.position = touch.position;
    }
    return pointer;
}

// Recomputes the flag from scratch, so it has to run before a pointer handler tests it. With no
// event system there is no interface to block the pointer.
void PlayerCharacter::UpdateUIConstraints() {
    Core::EventSystemManager* events = Core::EventSystemManager::Instance();
    if (!events) {
        uiConstrained = false;
        return;
    }
    uiConstrained = events->IsPointerOverUI(Engine::kMouseLeftPointerId);
    for (const Engine::Touch& touch : GetInput().Touches())
        if (touch.phase == Engine::TouchPhase::Began && events->IsPointerOverUI(touch.fingerId))
            uiConstrained = true;
}

void PlayerCharacter::UpdateInputPointClick() {
    if (!IsControllable()) return;
    UpdateUIConstraints();
    const Pointer pointer = ReadPointer();
    if (!pointer.pressed || uiConstrained) return;
    Engine::Camera* camera = GetMainCamera();
    if (!camera) return;
    // The cast keeps the bit pattern, so the default mask of -1 becomes all 32 bits set, meaning
    // every layer. The command is sent only in the frame of the press; holding the button does not
    // repeat it.
    characterLocomotion.SetTarget(camera->ScreenPointToRay(pointer.position),
                                  static_cast<uint32_t>(mouseLayerMask), nullptr, 0.0f);
}

void PlayerCharacter::UpdateInputFollowPointer() {
    if (!IsControllable()) return;
    UpdateUIConstraints();
    const Pointer pointer = ReadPointer();
    if (!pointer.held || uiConstrained) return;
    Core::HookPlayer* player = Core::HookPlayer::Instance();
    if (!player || !player->GetSceneObject()) return;
    Engine::Camera* camera = GetMainCamera();
    if (!camera) return;
    // Measured from the object of the player hook, not from this character's own transform.
    const glm::vec3 from = player->GetTransform().Position();
    const Engine::Ray ray = camera->ScreenPointToRay(pointer.position);
    float enter = 0.0f;
    // A ray that does not meet the horizontal plane at the player's height, such as one aimed
    // above the horizon, gives no new target this frame.
    if (!Engine::Plane(kUp, from).Raycast(ray, enter)) return;
    const glm::vec3 hit = ray.GetPoint(enter);
    if (glm::distance(from, hit) < kFollowMinDistance) return;
    // The target is renewed each frame at most one unit ahead: a point 5 away gives a target 1
    // away, a point 0.4 away is used itself. After release no new target is sent, so the last one
    // is at most that step from where the player was.
    characterLocomotion.SetTarget(Engine::MoveTowards(from, hit, kFollowStep), nullptr, 0.0f);
}

void PlayerCharacter::UpdateInputSideScroll(const glm::vec3& axis) {
    if (!IsControllable()) return;
    glm::vec2 stick;
    const float value = ReadStick(stick) ? stick.x : GetInput().GetAxis(AXIS_H);
    const glm::vec3 target = axis * value;
    if (!GetMainCamera()) return;
    ComputeMovement(target);
    const float sign = invertAxis ? -1.0f : 1.0f;
    const glm::vec3 along = direction * axis * sign;
    const float length = glm::length(direction);
    const float alongLength = glm::length(along);
    // Puts the full length of `direction` on the axis, so sideways remains from another mode or
    // ForceDirection do not slow the walk: (0.3, 0, 0.4) along x gives (0.5, 0, 0), or (-0.5, 0,
    // 0) when inverted. With no part along the axis the move is zero.
    const glm::vec3 move = alongLength > 1e-6f ? along / alongLength * length : glm::vec3(0.0f);
    characterLocomotion.SetDirectionalDirection(move);
}

}  // namespace Storyloom::Characters

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using PC = PlayerCharacter;

const EnumRegistrar<PC::INPUT_TYPE> kInputType("Storyloom.Characters.PlayerCharacter.INPUT_TYPE",
                                               {{"PointAndClick", PC::INPUT_TYPE::PointAndClick},
                                                {"Directional", PC::INPUT_TYPE::Directional},
                                                {"FollowPointer", PC::INPUT_TYPE::FollowPointer},
                                                {"SideScrollX", PC::INPUT_TYPE::SideScrollX},
                                                {"SideScrollZ", PC::INPUT_TYPE::SideScrollZ},
                                                {"TankControl", PC::INPUT_TYPE::TankControl}});
const EnumRegistrar<PC::MOUSE_BUTTON> kMouseButton("Storyloom.Characters.PlayerCharacter.MOUSE_BUTTON",
                                                   {{"LeftClick", PC::MOUSE_BUTTON::LeftClick},
                                                    {"RightClick", PC::MOUSE_BUTTON::RightClick},
                                                    {"MiddleClick", PC::MOUSE_BUTTON::MiddleClick}});

const TypeRegistrar<PlayerCharacter, Character> kPlayerCharacter(
    "Storyloom.Characters.PlayerCharacter", [](auto& t) {
        t.Summary(
            "The character the player steers: keys, touch stick, mouse or fingers, in one of six input "
            "modes.");
        t.Field("inputType", &PC::inputType);
        t.Field("mouseButtonMove", &PC::mouseButtonMove);
        t.Field("mouseLayerMask", &PC::mouseLayerMask);
        t.Field("invertAxis", &PC::invertAxis);
        t.Field("jumpKey", &PC::jumpKey);
        t.State("uiConstrained", &PC::uiConstrained);
        t.State("cacheCamera", &PC::cacheCamera);
        t.State("direction", &PC::direction);
        t.State("directionVelocity", &PC::directionVelocity);
        t.Field("useAcceleration", &PC::useAcceleration);
        t.Field("acceleration", &PC::acceleration).Unit("per second").Min(0);
        t.Field("deceleration", &PC::deceleration).Unit("per second").Min(0);
        t.Field("forceDisplayTouchstick", &PC::forceDisplayTouchstick);
        // Min(0) still admits a rate of 0, which matters only while smoothing is on, because
        // ComputeMovement then leaves `direction` unchanged. The negated comparisons also catch
        // NaN.
        t.Check([](const PlayerCharacter& self, Engine::Problems& out) {
            if (self.useAcceleration && !(self.acceleration > 0.0f))
                out.push_back(
                    "acceleration: must be above 0 while useAcceleration is on; the input never takes hold");
            if (self.useAcceleration && !(self.deceleration > 0.0f))
                out.push_back(
                    "deceleration: must be above 0 while useAcceleration is on; a released input never comes "
                    "to rest");
            if (self.inputType == PC::INPUT_TYPE::PointAndClick && self.mouseLayerMask == 0)
                out.push_back("mouseLayerMask: no layers; a click never hits anything to walk to");
        });
    });

}  // namespace
}  // namespace Storyloom::Characters
