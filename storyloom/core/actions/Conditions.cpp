/*
 * Picks the first clause that holds, or the default actions, and starts the choice in one of two
 * ways. `Interact` goes through `Actions::Execute`, with its gates and events, and returns without
 * waiting. `InteractRoutine` runs the chosen list directly as a routine and ends when that run
 * does. The last function disposes of a template copy after its running lists have ended, holding
 * those lists in memory meanwhile.
 */
#include "storyloom/core/actions/Conditions.h"

#include "platform/scene/SceneObject.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

namespace {

using ListHolds = std::vector<Engine::Keep<Engine::Component>>;

void DestroyNow(Engine::SceneObject* copy) {
    if (copy && !copy->IsDestroying()) copy->GetWorld().Destroy(copy);
}

// Both parameters are taken by value so that they live in the coroutine frame; the predicate's
// reference to `running` stays valid across the wait. The copy itself is only referenced, so if it
// is destroyed earlier, `Get` gives null and nothing is left to do.
Engine::Routine DestroyWhenIdle(Engine::Ref<Engine::SceneObject> copy, ListHolds running) {
    co_yield Engine::Wait::Until([&running] {
        for (const auto& list : running)
            if (static_cast<const IActionsList*>(list.get())->isExecuting) return false;
        return true;
    });
    DestroyNow(copy.Get());
}

}  // namespace

bool Clause::CheckConditions(Engine::SceneObject* target, const Engine::Parameters& parameters) {
    onCheckConditions.Invoke();
    IConditionsList* list = conditionsList.Get();
    return !list || list->Check(target, parameters);
}

void Clause::ExecuteActions(Engine::SceneObject* target, const Engine::Parameters& parameters) {
    Actions* a = actions.Get();
    // Without actions the clause's start events do not fire either.
    if (!a) return;
    onExecuteActions.Invoke();
    onExecuteActionsCallbacks.Invoke();
    a->Execute(target, parameters);
}

void Conditions::Interact(Engine::SceneObject* target, const Engine::Parameters& parameters) {
    onInteract.Invoke();
    for (size_t i = 0; i < clauses.size(); ++i) {
        Clause* clause = clauses[i].Get();
        if (clause && clause->CheckConditions(target, parameters)) {
            clause->ExecuteActions(target, parameters);
            // A clause that holds ends the search even if it has no actions. With clauses null,
            // false, true, true, the third is executed, the fourth is not checked and the defaults
            // are not used.
            return;
        }
    }
    // The parameters are not passed on to the default actions.
    if (Actions* fallback = defaultActions.Get()) fallback->Execute(target, {});
}

Engine::Routine Conditions::InteractRoutine(Engine::Ref<Engine::SceneObject> target,
                                            std::function<bool(IActionsList*)> onChosen) {
    Actions* chosen = nullptr;
    // Kept apart from `chosen` because a clause that holds may have no actions: then `found` is
    // true and `chosen` null, and the routine ends instead of falling back to the defaults.
    bool found = false;
    for (size_t i = 0; i < clauses.size() && !found; ++i) {
        Clause* clause = clauses[i].Get();
        if (clause && clause->CheckConditions(target.Get(), {})) {
            chosen = clause->actions.Get();
            found = true;
        }
    }
    if (!found) chosen = defaultActions.Get();
    if (!chosen) co_return;
    IActionsList* list = chosen->GetList();
    if (!list) co_return;  // nothing to run
    // Asked before the running check, so the caller can refuse a wait on an existing run as well
    // as a new one.
    if (onChosen && !onChosen(list)) co_return;
    if (list->isExecuting) {
        Engine::Ref<IActionsList> running(list);
        // The reference is tested first: a list that has been destroyed ends the wait instead of
        // being read.
        co_yield Engine::Wait::Until([running] { return !running || !running->isExecuting; });
        co_return;
    }
    Engine::RoutineHandle run = RoutinesManager::Run(list->ExecuteRoutine(target, nullptr, {}));
    // A run that is already over when `Run` returns needs no wait.
    if (run.IsRunning()) co_yield Engine::Wait::For(run);
}

void DestroyOnceItsRunsEnd(Engine::SceneObject& copy) {
    // The lists are held in memory: a run goes on when its object is destroyed meanwhile.
    ListHolds running;
    for (IActionsList* list : copy.GetComponentsInChildren<IActionsList>(true))
        if (list->isExecuting) running.push_back(list->GetSceneObject()->KeepAlive(list));
    // If the waiting routine is not running after `Run`, nobody else may destroy the copy, so it
    // is done here. Had the routine already done so, `DestroyNow` finds the object being destroyed
    // and does nothing.
    if (running.empty() ||
        !RoutinesManager::Run(DestroyWhenIdle(Engine::Ref<Engine::SceneObject>(&copy), std::move(running)))
             .IsRunning())
        DestroyNow(&copy);
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<Clause, Component> kClause("Storyloom.Core.Clause", [](auto& t) {
    t.Field("description", &Clause::description);
    t.Field("conditionsList", &Clause::conditionsList);
    t.Field("actions", &Clause::actions);
    t.Field("isExpanded", &Clause::isExpanded);
    // Files reach the callback list under this name; the event `onCheckConditions` is not
    // registered, so only code can subscribe to it.
    t.Field("onExecuteActions", &Clause::onExecuteActionsCallbacks);
    t.Check([](const Clause& c, Engine::Problems& out) {
        Engine::CheckCallbacks(c.onExecuteActionsCallbacks, "onExecuteActions", out);
    });
});
const TypeRegistrar<Conditions, Component> kConditions("Storyloom.Core.Conditions", [](auto& t) {
    t.Field("clauses", &Conditions::clauses);
    t.Field("defaultActions", &Conditions::defaultActions);
    // `InteractMessage` takes the invoker from the message's argument and passes empty parameters.
    t.Message("Interact", &Conditions::InteractMessage);
});

}  // namespace
}  // namespace Storyloom::Core
