#pragma once
/// Actions on list variables: add an object, remove an element, clear the list, move or read its
/// cursor, pick the element nearest to (or farthest from) an object, and run actions or
/// conditions once per element (`ActionListVariableLoop`, the only one that spans frames).
///
/// A list that cannot be found (its holder is missing or has no `ListVariables`) makes the action
/// do nothing, with a warning naming the action. Out-of-range removals and positions are the
/// list's own business: it removes nothing and clamps insertions.
///
///   ActionListVariableLoop loop;                    // every guard in the list runs "alert"
///   loop.listVariables.targetObject = guards;
///   loop.actions = alert;

#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/Conditions.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Variables {

/// Inserts the object `item` resolves to at the list position `listVariables` selects (the front,
/// by default). A list of another type refuses it (the list warns).
class ActionListVariableAdd : public Core::IAction {
public:
    HelperGetListVariable listVariables;
    Core::TargetSceneObject item{Core::TargetSceneObject::Target::SceneObject};

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

/// Removes the element at the selected position (the first, by default); an empty list is left
/// as it is.
class ActionListVariableRemove : public Core::IAction {
public:
    HelperGetListVariable listVariables;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

/// Walks the list from its last element down to its first and removes every element
/// (`ClearAll`) or each empty one: none, or an object that no longer exists or was destroyed this
/// frame (`ClearEmpty`). Each
/// removal raises the list's remove event.
class ActionListVariableClear : public Core::IAction {
public:
    enum class ClearType { ClearAll = 0, ClearEmpty = 1 };

    ClearType clear = ClearType::ClearAll;
    HelperListVariable listVariables;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

/// The list's cursor: set it to `pointer` (clamped into the list), write it into `variable` as a
/// number, or step it forward or back, wrapping round at the ends.
class ActionListVariableIterator : public Core::IAction {
public:
    enum class Operation {
        VariableToIterator = 0,
        IteratorToVariable = 1,
        IteratorToNext = 2,
        IteratorToPrevious = 3
    };

    Operation operation = Operation::VariableToIterator;
    HelperListVariable listVariables;
    VariableProperty variable;
    NumberProperty pointer{0.0f};

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

/// Among the elements that hold an existing scene object, the one whose position is nearest to
/// (or farthest from) the `to` object, written into `assignToVariable` for the invoker; of
/// elements at the same distance the earlier one wins. Nothing is written when the list holds no
/// object or `to` resolves to none.
class ActionListVariableSelect : public Core::IAction {
public:
    enum class Select { Nearest = 0, Farthest = 1 };

    HelperListVariable fromListVariables;
    Select select = Select::Nearest;
    Core::TargetSceneObject to{Core::TargetSceneObject::Target::Invoker};
    VariableProperty assignToVariable;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
    /// The element it would pick for `invoker`, or null.
    Engine::SceneObject* Pick(Engine::SceneObject* invoker) const;
};

/// A routine: for each element i = 0, 1, ... while i is below the list's current count (read
/// again every step, so elements added meanwhile are visited and removed ones shift the later
/// ones forward), with the element as invoker:
///  - `Actions` / `VariableWithActions`: runs the action list and waits for it to finish (a list
///    that is already running is waited for first, then started);
///  - `Conditions` / `VariableWithConditions`: runs the conditions at once and goes on.
/// The `Variable...` sources take the component from the scene object `variable` holds.
/// Elements that hold no existing scene object are skipped. `Stop` stops the running list and
/// ends the loop; the loop also ends when its list variable, `Actions` or `Conditions` is gone.
class ActionListVariableLoop : public Core::IAction {
public:
    enum class Source { Actions = 0, Conditions = 1, VariableWithActions = 2, VariableWithConditions = 3 };

    HelperListVariable listVariables;
    Source source = Source::Actions;
    Engine::Ref<Core::Actions> actions;
    Engine::Ref<Core::Conditions> conditions;
    VariableProperty variable;
    bool executionComplete = false;  ///< run-time
    bool forceStop = false;          ///< run-time

    Engine::Routine Execute(Engine::SceneObject* target, const Core::ActionArray& list, int index) override;
    void Stop() override { forceStop = true; }
    void OnCompleteActions() { executionComplete = true; }
};

}  // namespace Storyloom::Variables
