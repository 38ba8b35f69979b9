#pragma once
/// Placing and turning transforms: at once (`ActionTransform`, `ActionLookAt`) or over time
/// (`ActionTransformMove`, `ActionTransformRotate`, `ActionTransformRotateTowards`).
///
/// The timed actions capture their start and end when they start, then blend between them once a
/// frame over `duration` seconds of game time through an `Easing` curve, and finally set the end
/// exactly. `Stop()` leaves the object where the last frame put it; the next run starts from
/// there. A target destroyed while they run ends them at the next frame.

#include <glm/vec3.hpp>

#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/services/Easing.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Core {

/// Sets, in this order, the parent, the position, the rotation and the local scale of an object,
/// each only when its flag says so.
class ActionTransform : public IAction {
public:
    enum class PARENT { DontChange = 0, ChangeParent = 1, ClearParent = 2 };
    enum class RELATIVE { Local = 0, Global = 1 };

    TargetSceneObject target{TargetSceneObject::Target::Player};
    PARENT changeParent = PARENT::DontChange;
    TargetSceneObject newParent;
    bool changePosition = false;
    RELATIVE positionRelativity = RELATIVE::Global;
    TargetPosition position;
    bool changeRotation = false;
    RELATIVE rotationRelativity = RELATIVE::Global;
    glm::vec3 rotation{0.0f};  ///< Euler angles, degrees
    bool changeScale = false;
    glm::vec3 scale{1.0f};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Turns an object to face a point with world up as up, then zeroes each local Euler angle whose
/// `freezeRotation` component is not zero. The default keeps only the turn about the vertical,
/// so the object stays upright.
class ActionLookAt : public IAction {
public:
    TargetSceneObject target;
    TargetPosition lookAtPosition;
    glm::vec3 freezeRotation{1.0f, 0.0f, 1.0f};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// What the three timed actions share: the run loop over `duration` and `Stop()`. Each kind says
/// how it captures its start and end and how it blends.
class TimedTransformAction : public IAction {
public:
    TargetSceneObject target{TargetSceneObject::Target::Player};
    Variables::NumberProperty duration{1.0f};  ///< seconds of game time, read once per run
    Easing::EaseType easing = Easing::EaseType::QuadInOut;
    bool forceStop = false;  ///< run-time

    Engine::Routine Execute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
    void Stop() override { forceStop = true; }

protected:
    struct Span {
        glm::vec3 startPosition{0.0f}, endPosition{0.0f};
        glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f}, endRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    virtual Span Capture(Engine::Transform& transform, Engine::SceneObject* invoker) const = 0;
    /// Puts the transform at fraction `t` (eased, may leave 0..1) between start and end; by
    /// default only the rotation.
    virtual void Blend(Engine::Transform& transform, const Span& span, float t) const;
    /// Puts the transform at the end, after a run that was neither stopped nor lost its target;
    /// by default only the rotation.
    virtual void Finish(Engine::Transform& transform, const Span& span) const;
};

/// Moves an object to a point over time, turning it to face a look point on the way when `rotate`.
class ActionTransformMove : public TimedTransformAction {
public:
    TargetPosition moveTo;
    bool rotate = true;
    /// Invoker: face the end position.
    TargetPosition lookAt{TargetPosition::Target::Invoker};
    /// Self: a fixed `moveTo` point is in the target's local space.
    Engine::Space space = Engine::Space::World;

protected:
    Span Capture(Engine::Transform& transform, Engine::SceneObject* invoker) const override;
    void Blend(Engine::Transform& transform, const Span& span, float t) const override;
    void Finish(Engine::Transform& transform, const Span& span) const override;
};

/// Turns an object to an Euler rotation over time (Self: by that rotation from where it is).
class ActionTransformRotate : public TimedTransformAction {
public:
    Engine::Space space = Engine::Space::Self;
    glm::vec3 rotation{90.0f, 0.0f, 0.0f};  ///< Euler angles, degrees

protected:
    Span Capture(Engine::Transform& transform, Engine::SceneObject* invoker) const override;
};

/// Turns an object over time to face a point.
class ActionTransformRotateTowards : public TimedTransformAction {
public:
    TargetPosition lookAt{TargetPosition::Target::Invoker};

protected:
    Span Capture(Engine::Transform& transform, Engine::SceneObject* invoker) const override;
};

}  // namespace Storyloom::Core
