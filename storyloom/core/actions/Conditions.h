#pragma once
/// Ordered clauses (a condition list plus actions): `Interact` runs the actions of the first
/// clause whose conditions hold, or the default actions.

#include <string>

#include "platform/core/Event.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/ICondition.h"

namespace Storyloom::Core {

class Clause : public Engine::Component {
public:
    std::string description = "Clause";
    Engine::Ref<IConditionsList> conditionsList;
    Engine::Ref<Actions> actions;
    bool isExpanded = false;  ///< editor display state only
    Engine::Event<> onCheckConditions;
    /// Invoked before the clause's actions start: code subscribes to the event, files bind the
    /// list (field `onExecuteActions`, without argument).
    Engine::Event<> onExecuteActions;
    Engine::CallbackList onExecuteActionsCallbacks;

    /// A clause without a condition list holds (an empty list is true).
    virtual bool CheckConditions(Engine::SceneObject* target, const Engine::Parameters& parameters);
    virtual void ExecuteActions(Engine::SceneObject* target, const Engine::Parameters& parameters);
};

class Conditions : public Engine::Component {
public:
    std::vector<Engine::Ref<Clause>> clauses;
    Engine::Ref<Actions> defaultActions;
    Engine::Event<> onInteract;

    virtual void Interact() { Interact(nullptr, {}); }
    virtual void Interact(Engine::SceneObject* target, const Engine::Parameters& parameters);
    /// The by-name message "Interact": the object the argument holds is the invoker.
    void InteractMessage(const Engine::Value& argument) { Interact(Engine::ObjectOf(argument), {}); }
    /// The same choice, but waits for the chosen actions (bypassing their gate and events). A
    /// chosen list that is already running is not started again: the routine waits for it to end.
    /// `onChosen`, if set, hears which list it is about to run or wait on, and may refuse it
    /// (returns false): the routine then ends without running or waiting.
    virtual Engine::Routine InteractRoutine(Engine::Ref<Engine::SceneObject> target,
                                            std::function<bool(IActionsList*)> onChosen = nullptr);
};

/// Destroys `copy` (a fresh copy of a template whose Conditions just ran) once every action list
/// in it that is running now has ended; at once when none is.
void DestroyOnceItsRunsEnd(Engine::SceneObject& copy);

}  // namespace Storyloom::Core
