/*
 * Carries out the scripted actions that act on the camera: switching motors, setting a motor's
 * options, shaking, turning, damping, layers and field of view. InstantExecute looks up what the
 * action needs, writes the new values and returns true; when something is missing it warns,
 * changes nothing and still returns true. The adventure and field-of-view actions return false
 * when a change must be spread over time, and their Execute coroutine does the blend frame by
 * frame. The registrars at the end describe the fields and add checks that find a missing or
 * unsuitable motor from the data alone, using the same exact-type rule as the run-time lookup.
 */
#include "storyloom/camera/CameraActions.h"

#include <cmath>
#include <string>
#include <typeinfo>

#include "platform/core/Check.h"
#include "platform/core/Result.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/world/World.h"
#include "storyloom/camera/CameraController.h"
#include "storyloom/camera/CameraMotor.h"
#include "storyloom/camera/CameraMotorTypeAdventure.h"
#include "storyloom/camera/CameraMotorTypeFirstPerson.h"
#include "storyloom/camera/CameraMotorTypes.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/Easing.h"

namespace Storyloom::Camera {
namespace {

// Durations up to this many seconds count as none: the value is set at once. The blending routines
// divide by their duration, so this limit also keeps them from being started with zero.
constexpr float kTiny = 1e-5f;

// The flag wins: with main on, a named motor is ignored. Either branch can give null, so callers
// test the result before they use it.
CameraMotor* Chosen(bool main, const Engine::Ref<CameraMotor>& motor) {
    return main ? CameraMotor::MAIN_MOTOR() : motor.Get();
}

// The hook camera's controller, or null with a warning naming the action.
CameraController* Controller(const Core::IAction& action, const char* name) {
    // A missing hook and a hook without a controller both end as a null controller, so one check
    // and one warning cover the two cases.
    Core::HookCamera* hook = Core::HookCamera::Instance();
    CameraController* controller = hook ? hook->Get<CameraController>() : nullptr;
    SL_CHECK_V(controller, nullptr,
               std::string(name) + ": no camera hook with a CameraController in the scene; nothing changes",
               &action);
    return controller;
}

// The hook camera's rendering camera, or null with a warning naming the action.
Engine::Camera* HookedCamera(const Core::IAction& action, const char* name) {
    Core::HookCamera* hook = Core::HookCamera::Instance();
    Engine::Camera* camera = hook ? hook->Get<Engine::Camera>() : nullptr;
    SL_CHECK_V(camera, nullptr,
               std::string(name) + ": no camera hook with a camera in the scene; nothing changes", &action);
    return camera;
}

// The motor's type when it is exactly T (not derived from it), else null with a warning.
template <class T>
T* ExactType(CameraMotor* motor, const Core::IAction& action, const char* name) {
    // This test must come first, as the next statement calls a method on the motor.
    SL_CHECK_V(motor, nullptr,
               std::string(name) + ": no camera motor (none named, or no main motor); nothing changes",
               &action);
    ICameraMotorType* type = motor->Type();
    // The null test guards typeid, which throws std::bad_typeid when given a dereferenced null
    // pointer. Comparing typeid looks at the object's real class, so a class derived from T is
    // refused here although a dynamic_cast would accept it.
    SL_CHECK_V(type && typeid(*type) == typeid(T), nullptr,
               std::string(name) + ": the motor " + motor->GetSceneObject()->name + " is " +
                   (type ? "a " + type->TypeName() : "without a motor type") + ", not a " + T::NAME +
                   "; nothing changes",
               &action);
    // The exact match above has proved the class, so a static_cast is enough.
    return static_cast<T*>(type);
}

// Null stands for a shake without an origin. With the flag off, the origin field is not even
// resolved, so whatever it holds has no effect.
Engine::SceneObject* OriginOf(bool setOrigin, const Core::TargetSceneObject& origin,
                              Engine::SceneObject* invoker) {
    return setOrigin ? origin.GetSceneObject(invoker) : nullptr;
}

// Keeps the action in memory while its routine runs: a run goes on when its objects are destroyed.
Engine::Keep<Engine::Component> KeepRunning(Core::IAction* action) {
    // The caller must hold the returned value for as long as it needs the action. An action
    // without a scene object gives an empty one.
    Engine::SceneObject* object = action->GetSceneObject();
    return object ? object->KeepAlive(action) : nullptr;
}

}  // namespace

CameraMotor* ActionCameraMotorBase::Motor() const {
    return Chosen(mainCameraMotor, cameraMotor);
}

// The controller is looked up before the motor, so a scene without a camera hook gives one warning
// and not two. The true results on failure mean that the action is over, not that the camera has
// changed.
bool ActionCameraChange::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    CameraController* controller = Controller(*this, "ActionCameraChange");
    if (!controller) return true;
    CameraMotor* motor = Motor();
    SL_CHECK_V(motor, true,
               "ActionCameraChange: no camera motor (none named, or no main motor); nothing changes", this);
    controller->ChangeCameraMotor(motor, transitionTime);
    return true;
}

bool ActionCameraChangeVariable::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    CameraController* controller = Controller(*this, "ActionCameraChangeVariable");
    if (!controller) return true;
    // The variable is read when the action runs, so the same action can pick a different motor
    // each time. An empty variable, a value that is no scene object and an object without a motor
    // all lead to the one warning below.
    Engine::SceneObject* object = Core::SceneObjectOf(variable.Get(invoker));
    CameraMotor* motor = object ? object->GetComponent<CameraMotor>() : nullptr;
    SL_CHECK_V(motor, true,
               "ActionCameraChangeVariable: " + variable.ToString() +
                   " holds no scene object with a CameraMotor; nothing changes",
               this);
    controller->ChangeCameraMotor(motor, transitionTime);
    return true;
}

bool ActionCameraCullingMask::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    // The conversion to unsigned keeps the bit pattern, so a mask of -1 becomes 0xFFFFFFFF, with
    // all 32 layer bits set.
    if (Engine::Camera* camera = HookedCamera(*this, "ActionCameraCullingMask"))
        camera->cullingMask = static_cast<uint32_t>(cullingMask);
    return true;
}

// The times are written to the controller and not to a motor, so this action needs no motor and
// has no motor check.
bool ActionCameraDamping::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    if (CameraController* controller = Controller(*this, "ActionCameraDamping")) {
        controller->cameraSmoothTime.positionDuration = dampingTranslation;
        controller->cameraSmoothTime.rotationDuration = dampingRotation;
    }
    return true;
}

bool ActionCameraRotate::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    CameraMotor* motor = Chosen(mainCamera, cameraMotor);
    SL_CHECK_V(motor, true,
               "ActionCameraRotate: no camera motor (none named, or no main motor); nothing changes", this);
    ICameraMotorType* type = motor->Type();
    // Here dynamic_cast is used and not ExactType, so classes derived from the two motor types can
    // be turned as well. A motor without a type is covered too: dynamic_cast of null gives null,
    // and the code falls through to the warning.
    if (auto* adventure = dynamic_cast<CameraMotorTypeAdventure*>(type)) {
        // Yaw goes first and pitch second, the reverse of the order in which the two fields are
        // registered below.
        adventure->AddRotation(yaw.GetValue(invoker), pitch.GetValue(invoker));
    } else if (auto* firstPerson = dynamic_cast<CameraMotorTypeFirstPerson*>(type)) {
        firstPerson->AddRotation(yaw.GetValue(invoker), pitch.GetValue(invoker));
    } else {
        Engine::Log::Warning("ActionCameraRotate: the motor " + motor->GetSceneObject()->name +
                                 " neither orbits nor looks in first person; nothing changes",
                             this);
    }
    return true;
}

// The origin is resolved against the invoker at this moment, and the finished shake is handed to
// the controller; the action keeps no hold on it and is done at once.
bool ActionCameraShakeBurst::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    if (CameraController* controller = Controller(*this, "ActionCameraShakeBurst"))
        controller->AddShake(CameraShake(duration, roughness, magnitude, shakePosition, shakeRotation,
                                         OriginOf(setOrigin, origin, invoker), radius));
    return true;
}

bool ActionCameraShakeSustain::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    CameraController* controller = Controller(*this, "ActionCameraShakeSustain");
    if (!controller) return true;
    // Stopping is dealt with before a shake is built, so it reads nothing but fadeTime. Starting,
    // in turn, ignores fadeTime and reads the other settings.
    if (type == ShakeType::StopShake) {
        controller->StopSustainShake(fadeTime);
        return true;
    }
    // The duration is passed as zero because a sustained shake has no length of its own; it is
    // ended by a later action of the StopShake kind.
    controller->SetSustainShake(CameraShake(0.0f, roughness, magnitude, shakePosition, shakeRotation,
                                            OriginOf(setOrigin, origin, invoker), radius));
    return true;
}

bool ActionAdventureCamera::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    auto* motor = ExactType<CameraMotorTypeAdventure>(Motor(), *this, "ActionAdventureCamera");
    if (!motor) return true;
    // The three flags take effect at once, even when the offsets are blended afterwards; Execute
    // does not touch them.
    motor->allowOrbitInput = allowOrbitInput;
    motor->allowZoom = allowZoom;
    motor->avoidWallClip = avoidWallClip;
    // With neither offset to change there is nothing to blend, so the action ends here whatever
    // its duration says: a duration of 2 does not hold things up for two seconds.
    if (!changeTargetOffset && !changePivotOffset) return true;
    if (duration <= kTiny) {
        if (changeTargetOffset) motor->targetOffset = targetOffset;
        if (changePivotOffset) motor->pivotOffset = pivotOffset;
        return true;
    }
    // False leaves the offsets to Execute. From here on the duration is known to be above kTiny,
    // which the division in that routine relies on.
    return false;
}

Engine::Routine ActionAdventureCamera::Execute(Engine::SceneObject*, const Core::ActionArray&, int) {
    // Not read again, but it must stay: the routine uses the action's own fields after each wait,
    // and this local keeps their memory alive until the routine ends.
    const auto self = KeepRunning(this);
    CameraMotor* chosen = Motor();
    // The motor is looked up afresh, as InstantExecute passes nothing on. The same exact-type rule
    // applies, but without a warning; if the motor no longer fits, the routine ends and changes
    // nothing.
    ICameraMotorType* type = chosen ? chosen->Type() : nullptr;
    if (!type || typeid(*type) != typeid(CameraMotorTypeAdventure)) {
        co_yield 0;
        co_return;
    }
    // The motor can be destroyed while the routine waits, so it is held through a Ref and tested
    // after each wait, not kept as a plain pointer.
    Engine::Ref<CameraMotorTypeAdventure> motor(static_cast<CameraMotorTypeAdventure*>(type));
    const Engine::Time& clock = GetWorld().GetTime();
    const float start = clock.GameTime();
    // The start values are taken once, so each frame blends from the same point and not from the
    // last result. An offset that is not to change gets equal ends and is held at its start value
    // during the blend.
    const glm::vec3 fromTarget = motor->targetOffset, fromPivot = motor->pivotOffset;
    const glm::vec3 toTarget = changeTargetOffset ? targetOffset : fromTarget;
    const glm::vec3 toPivot = changePivotOffset ? pivotOffset : fromPivot;
    // Progress comes from the game clock, so the frame rate does not alter the length. With a
    // start of 10 and a duration of 2, a frame at 10.5 gives t = 0.25, and the first frame after
    // 12 leaves the loop.
    while (motor && clock.GameTime() <= start + duration) {
        const float t = std::clamp((clock.GameTime() - start) / duration, 0.0f, 1.0f);
        motor->targetOffset = glm::mix(fromTarget, toTarget, t);
        motor->pivotOffset = glm::mix(fromPivot, toPivot, t);
        co_yield Engine::Wait::NextFrame();
    }
    // Frames seldom fall exactly on the end time, so the last blend is usually a little short of
    // the target; this sets the exact values, provided the motor still exists.
    if (motor) {
        motor->targetOffset = toTarget;
        motor->pivotOffset = toPivot;
    }
    co_yield 0;
}

bool ActionFPSCamera::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    // The names differ on the two sides: period and amount here are the motor's head bob settings.
    if (auto* motor = ExactType<CameraMotorTypeFirstPerson>(Motor(), *this, "ActionFPSCamera")) {
        motor->positionOffset = positionOffset;
        motor->headbobPeriod = period;
        motor->headbobAmount = amount;
        motor->modelManipulator = modelManipulator;
    }
    return true;
}

bool ActionFixedCamera::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    if (auto* motor = ExactType<CameraMotorTypeFixed>(Motor(), *this, "ActionFixedCamera"))
        motor->lookAt = lookAt;
    return true;
}

bool ActionFollowCamera::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    // Both targets are replaced together and there is no flag to leave one alone, so an action
    // meant to change just the anchor must also carry the wanted lookAt.
    if (auto* motor = ExactType<CameraMotorTypeFollow>(Motor(), *this, "ActionFollowCamera")) {
        motor->anchor = anchor;
        motor->lookAt = lookAt;
    }
    return true;
}

bool ActionRailwayCamera::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    if (auto* motor = ExactType<CameraMotorTypeRailway>(Motor(), *this, "ActionRailwayCamera"))
        motor->target = target;
    return true;
}

bool ActionTargetCamera::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    // All four settings are overwritten on each run, including those left at their defaults in the
    // action.
    if (auto* motor = ExactType<CameraMotorTypeTarget>(Motor(), *this, "ActionTargetCamera")) {
        motor->anchorDistance = anchorDistance;
        motor->horizontalOffset = horizontalOffset;
        motor->anchor = anchor;
        motor->target = target;
    }
    return true;
}

bool ActionCameraFOV::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    // The camera is looked up before the duration is tested, so a scene without one is reported
    // here and the routine is not started.
    Engine::Camera* camera = HookedCamera(*this, "ActionCameraFOV");
    if (!camera) return true;
    if (duration > kTiny) return false;
    // The value is read for the invoker only on this immediate path; an eased change reads it when
    // Execute starts.
    camera->fieldOfView = fieldOfView.GetValue(invoker);
    return true;
}

Engine::Routine ActionCameraFOV::Execute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    const auto self = KeepRunning(this);
    Core::HookCamera* hook = Core::HookCamera::Instance();
    // As with the motor above, the Ref lets the loop notice that the camera has gone between two
    // frames.
    Engine::Ref<Engine::Camera> camera(hook ? hook->Get<Engine::Camera>() : nullptr);
    if (!camera) {
        co_yield 0;
        co_return;
    }
    const Engine::Time& clock = GetWorld().GetTime();
    // Both ends are fixed at the start: a variable behind fieldOfView that changes during the ease
    // does not move the target.
    const float from = camera->fieldOfView, to = fieldOfView.GetValue(invoker);
    for (float t = 0.0f; camera && t <= 1.0f;) {
        // Time is added before the value is computed, so the first pass already moves the view.
        // With a duration of 2 and frames of 0.5 seconds, t runs 0.25, 0.5, 0.75, 1 and then 1.25,
        // since 1 still passes the loop test. While the frame time is zero, t stands still and the
        // routine keeps waiting.
        t += clock.DeltaTime() / duration;
        camera->fieldOfView = Core::Easing::GetEase(Core::Easing::EaseType::ExpoInOut, from, to, t);
        co_yield Engine::Wait::NextFrame();
    }
    // Sets the exact target, as the last t need not have been 1.
    if (camera) camera->fieldOfView = to;
    co_yield 0;
}

namespace {

using Core::IAction;
using Engine::EnumRegistrar;
using Engine::Problems;
using Engine::TypeRegistrar;

// What the file shows about the motor an action aims at: none at all, or one of another type.
template <class T>
void CheckMotor(bool main, const Engine::Ref<CameraMotor>& motor, Problems& out) {
    // The main motor is found at run time through CameraMotor, not named in the action's data, so
    // there is nothing to check here.
    if (main) return;
    CameraMotor* m = motor.Get();
    if (!m) {
        out.push_back("cameraMotor: not set and mainCameraMotor is off; the action changes nothing");
        return;
    }
    // T = void means that any kind of motor will do. The branch has to be constexpr because
    // T::NAME does not compile for void.
    if constexpr (!std::is_same_v<T, void>) {
        const ICameraMotorType* type = m->Type();
        // A motor that does not yet report its type is given a second chance through the
        // components on its object, so that it is not wrongly listed as having none.
        if (!type && m->GetSceneObject()) type = m->GetSceneObject()->GetComponent<ICameraMotorType>();
        if (type && typeid(*type) != typeid(T))
            out.push_back("cameraMotor: " + m->GetSceneObject()->name + " carries a " + type->TypeName() +
                          ", not a " + T::NAME + "; the action changes nothing");
        if (!type)
            out.push_back("cameraMotor: " + m->GetSceneObject()->name +
                          " has no motor type; the action changes nothing");
    }
}

const TypeRegistrar<ActionCameraMotorBase, IAction> kMotorBase(
    "Storyloom.Camera.ActionCameraMotorBase", [](auto& t) {
        t.Summary("The base of the camera actions that act on one motor: the main one or the one named.");
        t.Field("mainCameraMotor", &ActionCameraMotorBase::mainCameraMotor);
        t.Field("cameraMotor", &ActionCameraMotorBase::cameraMotor);
    });

const TypeRegistrar<ActionCameraChange, ActionCameraMotorBase> kChange(
    "Storyloom.Camera.ActionCameraChange", [](auto& t) {
        t.Summary("Switches the camera to another motor, blending over a transition time.");
        t.Field("transitionTime", &ActionCameraChange::transitionTime).Unit("seconds").Min(0);
        // Any motor can be switched to, so only a missing one is a problem, hence void.
        t.Check([](const ActionCameraChange& a, Problems& out) {
            CheckMotor<void>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

// No check is added: which motor is meant depends on what the variable holds when the action runs.
const TypeRegistrar<ActionCameraChangeVariable, IAction> kChangeVariable(
    "Storyloom.Camera.ActionCameraChangeVariable", [](auto& t) {
        t.Summary("Switches the camera to the motor on the scene object a variable holds.");
        t.Field("variable", &ActionCameraChangeVariable::variable);
        t.Field("transitionTime", &ActionCameraChangeVariable::transitionTime).Unit("seconds").Min(0);
    });

const TypeRegistrar<ActionCameraCullingMask, IAction> kCullingMask(
    "Storyloom.Camera.ActionCameraCullingMask", [](auto& t) {
        t.Summary("Sets the layers the main camera sees.");
        t.Field("cullingMask", &ActionCameraCullingMask::cullingMask);
    });

const TypeRegistrar<ActionCameraDamping, IAction> kDamping(
    "Storyloom.Camera.ActionCameraDamping", [](auto& t) {
        t.Summary("Sets how long the camera takes to catch up with its motor's position and direction.");
        t.Field("dampingTranslation", &ActionCameraDamping::dampingTranslation).Unit("seconds").Min(0);
        t.Field("dampingRotation", &ActionCameraDamping::dampingRotation).Unit("seconds").Min(0);
    });

// This action has its own mainCamera flag and derives from IAction directly, not from
// ActionCameraMotorBase. Its check asks only for a motor; one that cannot be turned is reported
// when the action runs.
const TypeRegistrar<ActionCameraRotate, IAction> kRotate("Storyloom.Camera.ActionCameraRotate", [](auto& t) {
    t.Summary("Turns an orbiting or first-person camera by a yaw and a pitch.");
    t.Field("mainCamera", &ActionCameraRotate::mainCamera);
    t.Field("cameraMotor", &ActionCameraRotate::cameraMotor);
    t.Field("pitch", &ActionCameraRotate::pitch).Unit("degrees");
    t.Field("yaw", &ActionCameraRotate::yaw).Unit("degrees");
    t.Check([](const ActionCameraRotate& a, Problems& out) {
        CheckMotor<void>(a.mainCamera, a.cameraMotor, out);
    });
});

const TypeRegistrar<ActionCameraShakeBurst, IAction> kShakeBurst(
    "Storyloom.Camera.ActionCameraShakeBurst", [](auto& t) {
        t.Summary("Shakes the camera in a burst that fades out by itself.");
        t.Field("duration", &ActionCameraShakeBurst::duration).Unit("seconds").Min(0);
        t.Field("roughness", &ActionCameraShakeBurst::roughness).Unit("per second").Min(0);
        t.Field("magnitude", &ActionCameraShakeBurst::magnitude).Min(0);
        t.Field("shakePosition", &ActionCameraShakeBurst::shakePosition);
        t.Field("shakeRotation", &ActionCameraShakeBurst::shakeRotation);
        t.Field("setOrigin", &ActionCameraShakeBurst::setOrigin);
        t.Field("origin", &ActionCameraShakeBurst::origin);
        t.Field("radius", &ActionCameraShakeBurst::radius).Unit("world units").Min(0);
    });

const EnumRegistrar<ActionCameraShakeSustain::ShakeType> kShakeType(
    "Storyloom.Camera.ActionCameraShakeSustain.ShakeType",
    {{"StartShake", ActionCameraShakeSustain::ShakeType::StartShake},
     {"StopShake", ActionCameraShakeSustain::ShakeType::StopShake}});

const TypeRegistrar<ActionCameraShakeSustain, IAction> kShakeSustain(
    "Storyloom.Camera.ActionCameraShakeSustain", [](auto& t) {
        t.Summary("Starts a shake that lasts until stopped, or fades the running one out.");
        t.Field("type", &ActionCameraShakeSustain::type);
        t.Field("fadeTime", &ActionCameraShakeSustain::fadeTime).Unit("seconds").Min(0);
        t.Field("roughness", &ActionCameraShakeSustain::roughness).Unit("per second").Min(0);
        t.Field("magnitude", &ActionCameraShakeSustain::magnitude).Min(0);
        t.Field("shakePosition", &ActionCameraShakeSustain::shakePosition);
        t.Field("shakeRotation", &ActionCameraShakeSustain::shakeRotation);
        t.Field("setOrigin", &ActionCameraShakeSustain::setOrigin);
        t.Field("origin", &ActionCameraShakeSustain::origin);
        t.Field("radius", &ActionCameraShakeSustain::radius).Unit("world units").Min(0);
    });

const TypeRegistrar<ActionAdventureCamera, ActionCameraMotorBase> kAdventure(
    "Storyloom.Camera.ActionAdventureCamera", [](auto& t) {
        t.Summary("Sets an orbiting camera's input, zoom and wall flags, and blends its offsets.");
        t.Field("allowOrbitInput", &ActionAdventureCamera::allowOrbitInput);
        t.Field("allowZoom", &ActionAdventureCamera::allowZoom);
        t.Field("avoidWallClip", &ActionAdventureCamera::avoidWallClip);
        t.Field("changeTargetOffset", &ActionAdventureCamera::changeTargetOffset);
        t.Field("changePivotOffset", &ActionAdventureCamera::changePivotOffset);
        // Zero is allowed and means that the offsets are set at once.
        t.Field("duration", &ActionAdventureCamera::duration).Unit("seconds").Min(0);
        t.Field("targetOffset", &ActionAdventureCamera::targetOffset).Unit("world units");
        t.Field("pivotOffset", &ActionAdventureCamera::pivotOffset).Unit("world units");
        t.Check([](const ActionAdventureCamera& a, Problems& out) {
            CheckMotor<CameraMotorTypeAdventure>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

const TypeRegistrar<ActionFPSCamera, ActionCameraMotorBase> kFPS(
    "Storyloom.Camera.ActionFPSCamera", [](auto& t) {
        t.Summary("Sets a first-person camera's head offset, head bob and model handling.");
        t.Field("positionOffset", &ActionFPSCamera::positionOffset).Unit("world units");
        // The period may not be negative, while the amount on the next line has no lower limit.
        t.Field("period", &ActionFPSCamera::period).Unit("seconds").Min(0);
        t.Field("amount", &ActionFPSCamera::amount).Unit("world units");
        t.Field("modelManipulator", &ActionFPSCamera::modelManipulator);
        t.Check([](const ActionFPSCamera& a, Problems& out) {
            CheckMotor<CameraMotorTypeFirstPerson>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

const TypeRegistrar<ActionFixedCamera, ActionCameraMotorBase> kFixed(
    "Storyloom.Camera.ActionFixedCamera", [](auto& t) {
        t.Summary("Sets where a fixed camera looks.");
        t.Field("lookAt", &ActionFixedCamera::lookAt);
        t.Check([](const ActionFixedCamera& a, Problems& out) {
            CheckMotor<CameraMotorTypeFixed>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

const TypeRegistrar<ActionFollowCamera, ActionCameraMotorBase> kFollow(
    "Storyloom.Camera.ActionFollowCamera", [](auto& t) {
        t.Summary("Sets what a follow camera follows and where it looks.");
        t.Field("anchor", &ActionFollowCamera::anchor);
        t.Field("lookAt", &ActionFollowCamera::lookAt);
        t.Check([](const ActionFollowCamera& a, Problems& out) {
            CheckMotor<CameraMotorTypeFollow>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

const TypeRegistrar<ActionRailwayCamera, ActionCameraMotorBase> kRailway(
    "Storyloom.Camera.ActionRailwayCamera", [](auto& t) {
        t.Summary("Sets whose progress drives a railway camera.");
        t.Field("target", &ActionRailwayCamera::target);
        t.Check([](const ActionRailwayCamera& a, Problems& out) {
            CheckMotor<CameraMotorTypeRailway>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

const TypeRegistrar<ActionTargetCamera, ActionCameraMotorBase> kTarget(
    "Storyloom.Camera.ActionTargetCamera", [](auto& t) {
        t.Summary("Sets a target camera's distance, side offset, anchor and target.");
        t.Field("anchorDistance", &ActionTargetCamera::anchorDistance).Unit("world units");
        t.Field("horizontalOffset", &ActionTargetCamera::horizontalOffset).Unit("world units");
        t.Field("anchor", &ActionTargetCamera::anchor);
        t.Field("target", &ActionTargetCamera::target);
        t.Check([](const ActionTargetCamera& a, Problems& out) {
            CheckMotor<CameraMotorTypeTarget>(a.mainCameraMotor, a.cameraMotor, out);
        });
    });

// Acts on the hook's rendering camera and not on a motor, so it has no motor fields and needs no
// motor check.
const TypeRegistrar<ActionCameraFOV, IAction> kFOV("Storyloom.Camera.ActionCameraFOV", [](auto& t) {
    t.Summary("Changes the main camera's field of view, at once or eased over a duration.");
    t.Field("duration", &ActionCameraFOV::duration).Unit("seconds").Min(0);
    t.Field("fieldOfView", &ActionCameraFOV::fieldOfView).Unit("degrees");
});

}  // namespace
}  // namespace Storyloom::Camera
