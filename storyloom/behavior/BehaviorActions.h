#pragma once
/// What designers control behaviour graphs with from action lists, and the distance and angle
/// questions that graph guards ask.
///
/// The behaviour actions act on the `Behavior` on the resolved object itself; without one they do
/// nothing. All of them are instant. The conditions are false when either object is missing.

#include "storyloom/behavior/Behavior.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/actions/ICondition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Behavior {

/// Base of the behaviour actions: the target whose `Behavior` they act on.
class ActionBehavior : public Core::IAction {
public:
    Core::TargetSceneObject behavior{Core::TargetSceneObject::Target::SceneObject};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;

protected:
    virtual void Apply(Behavior& target) = 0;
};

/// Starts the behaviour (with cleared states) unless it is running.
class ActionStartBehavior : public ActionBehavior {
protected:
    void Apply(Behavior& target) override { target.StartExecuting(); }
};

/// Makes the behaviour idle; nothing running is stopped.
class ActionStopBehavior : public ActionBehavior {
protected:
    void Apply(Behavior& target) override { target.Stop(); }
};

/// Clears every node state before the behaviour's next tick.
class ActionResetBehavior : public ActionBehavior {
protected:
    void Apply(Behavior& target) override { target.ResetState(); }
};

/// Ticks the graph once now, also when the behaviour is idle; a completed tick applies
/// `onComplete` as any tick does.
class ActionForceUpdateBehavior : public ActionBehavior {
protected:
    void Apply(Behavior& target) override { target.Execute(); }
};

/// Switches the behaviour to ticking every frame, or `frequency` times a second.
class ActionSetUpdateBehavior : public ActionBehavior {
public:
    Behavior::UpdateTime update = Behavior::UpdateTime::SetFrequency;
    int frequency = 1;

protected:
    void Apply(Behavior& target) override;
};

/// True when the two objects' positions are at most `distance` apart.
class ConditionDistanceBelow : public Core::ICondition {
public:
    Core::TargetSceneObject objectA{Core::TargetSceneObject::Target::Invoker};
    Variables::NumberProperty distance{5.0f};
    Core::TargetSceneObject objectB{Core::TargetSceneObject::Target::Player};

    using Core::ICondition::Check;
    bool Check(Engine::SceneObject* invoker) override;
};

/// True when the other object lies within `angle` degrees of the observer's forward direction
/// (the full angle between forward and the direction to it, not half a cone).
class ConditionRelativeAngle : public Core::ICondition {
public:
    Core::TargetSceneObject observer{Core::TargetSceneObject::Target::Invoker};
    Core::TargetSceneObject otherObject{Core::TargetSceneObject::Target::Player};
    Variables::NumberProperty angle{90.0f};

    using Core::ICondition::Check;
    bool Check(Engine::SceneObject* invoker) override;
};

}  // namespace Storyloom::Behavior
