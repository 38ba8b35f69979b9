#include "storyloom/core/actions/ControlFlowActions.h"

#include <climits>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

namespace {

Engine::SceneObject* ObjectIn(const Variables::VariableProperty& variable, Engine::SceneObject* target) {
    return dynamic_cast<Engine::SceneObject*>(variable.Get(target).AsObject());
}

float Now() { return Engine::World::Current()->GetTime().GameTime(); }

}  // namespace

// ---------------------------------------------------------------------------------------------

Actions* ActionActions::Resolve(Engine::SceneObject* target) const {
    if (source == Source::Actions) return actions.Get();
    Engine::SceneObject* object = ObjectIn(variable, target);
    return object ? object->GetComponent<Core::Actions>() : nullptr;
}

Engine::Routine ActionActions::Execute(Engine::SceneObject* target, const ActionArray&, int) {
    Engine::Ref<Core::Actions> resolved(Resolve(target));
    IActionsList* list = resolved ? resolved->GetList() : nullptr;
    if (list && list->isExecuting) {
        // Already running: no second run. Waiting waits for that one to end.
        if (waitToFinish) {
            Engine::Ref<IActionsList> running(list);
            co_yield Engine::Wait::Until([running] { return !running || !running->isExecuting; });
        }
    } else if (list) {
        actionsComplete = false;
        forceStop = false;
        Engine::Ref<ActionActions> self(this);
        // Straight to the list: no gate, no blocking rule, no onExecute or onFinish.
        list->Execute(
            target,
            [self] {
                if (auto* a = self.Get()) a->actionsComplete = true;
            },
            {});
        if (waitToFinish) {
            Engine::Ref<IActionsList> nested(list);
            co_yield Engine::Wait::Until([this, resolved, nested] {
                if (!resolved) return true;
                if (forceStop) {
                    if (auto* l = nested.Get()) l->Stop();
                    return true;
                }
                return actionsComplete;
            });
        }
    }
    co_yield 0;
}

// ---------------------------------------------------------------------------------------------

Conditions* ActionConditions::Resolve(Engine::SceneObject* target) const {
    if (source == Source::Conditions) return conditions.Get();
    Engine::SceneObject* object = ObjectIn(variable, target);
    return object ? object->GetComponent<Core::Conditions>() : nullptr;
}

bool ActionConditions::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    if (waitToFinish) return false;
    if (Conditions* c = Resolve(target)) c->Interact(target, {});
    return true;
}

Engine::Routine ActionConditions::Execute(Engine::SceneObject* target, const ActionArray&, int) {
    if (Conditions* c = Resolve(target)) {
        Engine::Ref<ActionConditions> self(this);
        Engine::RoutineHandle run = RoutinesManager::Run(c->InteractRoutine(target, [self](IActionsList* chosen) {
            if (auto* a = self.Get()) a->waitingOn_ = chosen;
        }));
        if (run.IsRunning()) co_yield Engine::Wait::For(run);
        waitingOn_.Reset();
    }
    co_yield 0;
}

void ActionConditions::Stop() {
    if (IActionsList* list = waitingOn_.Get()) list->Stop();
}

// ---------------------------------------------------------------------------------------------

bool ActionCancelActions::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    Core::Actions* a = nullptr;
    if (source == Source::Actions) {
        a = actions.Get();
    } else if (Engine::SceneObject* object = ObjectIn(variable, target)) {
        a = object->GetComponentInChildren<Core::Actions>(true);
    }
    IActionsList* list = a ? a->actionsList.Get() : nullptr;
    if (!list) return true;
    if (stopImmidiately) {
        a->Stop();
    } else {
        list->Cancel();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

Engine::Routine ActionRestartActions::Execute(Engine::SceneObject*, const ActionArray&, int) { co_yield INT_MIN; }

Engine::Routine ActionWait::Execute(Engine::SceneObject*, const ActionArray&, int) {
    forceStop = false;
    const float stopTime = Now() + waitTime;
    Engine::Ref<ActionWait> self(this);
    co_yield Engine::Wait::Until([self, stopTime] {
        ActionWait* a = self.Get();
        return !a || a->forceStop || Now() > stopTime;
    });
    co_yield 0;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<ActionActions::Source> kActionsSource(
    "Storyloom.Core.ActionActions.Source",
    {{"Actions", ActionActions::Source::Actions}, {"Variable", ActionActions::Source::Variable}});
const EnumRegistrar<ActionConditions::Source> kConditionsSource(
    "Storyloom.Core.ActionConditions.Source",
    {{"Conditions", ActionConditions::Source::Conditions}, {"Variable", ActionConditions::Source::Variable}});
const EnumRegistrar<ActionCancelActions::Source> kCancelSource(
    "Storyloom.Core.ActionCancelActions.Source",
    {{"Actions", ActionCancelActions::Source::Actions}, {"Variable", ActionCancelActions::Source::Variable}});

const TypeRegistrar<ActionActions, IAction> kActionActions("Storyloom.Core.ActionActions", [](auto& t) {
    t.Field("source", &ActionActions::source);
    t.Field("actions", &ActionActions::actions);
    t.Field("variable", &ActionActions::variable);
    t.Field("waitToFinish", &ActionActions::waitToFinish);
    t.State("actionsComplete", &ActionActions::actionsComplete);
    t.State("forceStop", &ActionActions::forceStop);
});
const TypeRegistrar<ActionConditions, IAction> kActionConditions("Storyloom.Core.ActionConditions", [](auto& t) {
    t.Field("source", &ActionConditions::source);
    t.Field("conditions", &ActionConditions::conditions);
    t.Field("variable", &ActionConditions::variable);
    t.Field("waitToFinish", &ActionConditions::waitToFinish);
});
const TypeRegistrar<ActionCancelActions, IAction> kActionCancelActions("Storyloom.Core.ActionCancelActions", [](auto& t) {
    t.Field("source", &ActionCancelActions::source);
    t.Field("actions", &ActionCancelActions::actions);
    t.Field("variable", &ActionCancelActions::variable);
    t.Field("stopImmidiately", &ActionCancelActions::stopImmidiately);
});
const TypeRegistrar<ActionRestartActions, IAction> kActionRestartActions("Storyloom.Core.ActionRestartActions",
                                                                         [](auto&) {});
const TypeRegistrar<ActionWait, IAction> kActionWait("Storyloom.Core.ActionWait", [](auto& t) {
    t.Field("waitTime", &ActionWait::waitTime).Unit("seconds").Min(0);
    t.State("forceStop", &ActionWait::forceStop);
});
}  // namespace

}  // namespace Storyloom::Core
