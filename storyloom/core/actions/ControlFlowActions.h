#pragma once
/// Actions that steer other lists from inside a list: run an `Actions` (`ActionActions`) or a
/// `Conditions` (`ActionConditions`), cancel or stop a running list (`ActionCancelActions`),
/// send the own list back to its first action (`ActionRestartActions`), and wait
/// (`ActionWait`). The list or conditions acted on are named directly or through a variable
/// holding a scene object.
///
/// None of them starts a second run of a list that is already running: without `waitToFinish`
/// the start is dropped, with it they wait for the running one to end.

#include "platform/core/Result.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/Conditions.h"
#include "storyloom/variables/VariableProperty.h"

namespace Engine {
class World;
}

namespace Storyloom::Core {

class ActionActions : public IAction {
public:
    enum class Source { Actions = 0, Variable = 1 };

    Source source = Source::Actions;
    Engine::Ref<Core::Actions> actions;
    Variables::VariableProperty variable{Variables::VariableProperty::GetVarType::LocalVariable};
    bool waitToFinish = false;
    bool actionsComplete = false;  ///< run-time
    bool forceStop = false;        ///< run-time

    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    void Stop() override { forceStop = true; }
    /// The list this action waits for now, or null.
    IActionsList* WaitingOn() const { return waitingOn_.Get(); }

private:
    Core::Actions* Resolve(Engine::SceneObject* target) const;
    Engine::Ref<IActionsList> waitingOn_;
};

class ActionConditions : public IAction {
public:
    enum class Source { Conditions = 0, Variable = 1 };

    Source source = Source::Conditions;
    Engine::Ref<Core::Conditions> conditions;
    Variables::VariableProperty variable{Variables::VariableProperty::GetVarType::LocalVariable};
    bool waitToFinish = true;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    /// Stops the list it waits on.
    void Stop() override;
    /// The list this action waits for now, or null.
    IActionsList* WaitingOn() const { return waitingOn_.Get(); }

private:
    Core::Conditions* Resolve(Engine::SceneObject* target) const;
    Engine::Ref<IActionsList> waitingOn_;
};

class ActionCancelActions : public IAction {
public:
    enum class Source { Actions = 0, Variable = 1 };

    Source source = Source::Actions;
    Engine::Ref<Core::Actions> actions;
    Variables::VariableProperty variable{Variables::VariableProperty::GetVarType::LocalVariable};
    /// True stops the running action; false lets it finish first. (The name is as scenes have it.)
    bool stopImmidiately = false;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

class ActionRestartActions : public IAction {
public:
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

class ActionWait : public IAction {
public:
    /// Seconds of game time.
    float waitTime = 0.0f;
    bool forceStop = false;  ///< run-time

    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    void Stop() override { forceStop = true; }
};

/// The waits in `world` that could never end: every ActionActions and ActionConditions with
/// `waitToFinish` whose `actions` (or one of whose `conditions`' choices) is the very list it runs
/// in, or a list that waits back for it, directly or through other lists. One message per action,
/// "object path (type): field: what is wrong", for `validate`; at run time such a wait is skipped
/// with a warning.
Engine::Problems FindWaitsOnOwnList(const Engine::World& world);

}  // namespace Storyloom::Core
