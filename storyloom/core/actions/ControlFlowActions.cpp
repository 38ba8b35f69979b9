#include "storyloom/core/actions/ControlFlowActions.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

namespace {

constexpr const char* kWaitsOnItsOwnList =
    "It waits for its own list to finish, which can never happen while it runs: it goes on without waiting: ";

Engine::SceneObject* ObjectIn(const Variables::VariableProperty& variable, Engine::SceneObject* target) {
    return dynamic_cast<Engine::SceneObject*>(variable.Get(target).AsObject());
}

float Now() {
    return Engine::World::Current()->GetTime().GameTime();
}

/// Keeps `component` in memory while the routine that holds it lives. A run goes on to its end
/// when its objects are destroyed; the routines of its actions may outlive the run itself (a run
/// stopped from outside), and they read their own fields to the end.
Engine::Keep<Engine::Component> KeepInMemory(Engine::Component* component) {
    Engine::SceneObject* object = component ? component->GetSceneObject() : nullptr;
    return object ? object->KeepAlive(component) : nullptr;
}

constexpr const char* kWaitsInACircle =
    "It waits for a list that waits, directly or through other lists, for its own list to finish: none of "
    "them could ever finish; it goes on without waiting: ";
/// Lists followed at most when looking for a circle of waits.
constexpr int kMaxWaitChain = 256;

const IActionsList* WaitedOn(const IAction* action) {
    if (auto* run = dynamic_cast<const ActionActions*>(action)) return run->WaitingOn();
    if (auto* ask = dynamic_cast<const ActionConditions*>(action)) return ask->WaitingOn();
    return nullptr;
}

/// True when `list`, or a list it waits for now (and so on), waits for the list whose entries are
/// `runningIn`: a wait on `list` would then close a circle that nothing can break.
bool WaitsBack(const IActionsList& list, const ActionArray& runningIn) {
    std::vector<const IActionsList*> seen{&list};
    for (size_t i = 0; i < seen.size() && i < kMaxWaitChain; ++i) {
        for (const auto& entry : seen[i]->actions) {
            const IActionsList* next = WaitedOn(entry.Get());
            if (!next) continue;
            if (&next->actions == &runningIn) return true;
            if (std::find(seen.begin(), seen.end(), next) == seen.end()) seen.push_back(next);
        }
    }
    return false;
}

/// True when `waiter`, run by the list whose entries are `runningIn`, would wait on that same
/// list, or on one that waits back for it: they run until the waiter ends, so the wait would never
/// end. Warns naming both.
bool WaitsOnItsOwnList(const IAction& waiter, const ActionArray& runningIn, const IActionsList& list) {
    SL_CHECK_V(&list.actions != &runningIn, true, std::string(kWaitsOnItsOwnList) + list.LogName(), &waiter);
    SL_CHECK_V(!WaitsBack(list, runningIn), true, std::string(kWaitsInACircle) + list.LogName(), &waiter);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Actions* ActionActions::Resolve(Engine::SceneObject* target) const {
    if (source == Source::Actions) return actions.Get();
    Engine::SceneObject* object = ObjectIn(variable, target);
    return object ? object->GetComponent<Core::Actions>() : nullptr;
}

Engine::Routine ActionActions::Execute(Engine::SceneObject* target, const ActionArray& runningIn, int) {
    const auto self = KeepInMemory(this);
    Engine::Ref<Core::Actions> resolved(Resolve(target));
    IActionsList* list = resolved ? resolved->GetList() : nullptr;
    forceStop = false;
    if (!list || (waitToFinish && WaitsOnItsOwnList(*this, runningIn, *list))) {
        co_yield 0;
        co_return;
    }
    // The list waited on stays in memory for the wait (its run goes on when it is destroyed), so
    // that a stop can still reach it.
    const auto held = KeepInMemory(list);
    if (list->isExecuting) {
        // Already running: no second run. Waiting waits for that one to end; a stop of this
        // list stops it, as it would stop a list this action had started.
        if (waitToFinish) {
            waitingOn_ = Engine::Ref<IActionsList>(list);
            co_yield Engine::Wait::Until([this, list] {
                if (forceStop) list->Stop();
                return forceStop || !list->isExecuting;
            });
            waitingOn_.Reset();
        }
        co_yield 0;
        co_return;
    }
    // The completion flag belongs to this run, not to the action's object: it is set however
    // long the nested run outlives this routine, and whatever became of the action meanwhile.
    actionsComplete = false;
    auto complete = std::make_shared<bool>(false);
    // Known as waited for before the list starts: its first actions may already look.
    if (waitToFinish) waitingOn_ = Engine::Ref<IActionsList>(list);
    // Straight to the list: no gate, no blocking rule, no onExecute or onFinish.
    list->Execute(target, [complete] { *complete = true; }, {});
    if (waitToFinish) {
        // The wait holds a plain pointer: `complete` lives in this routine's frame meanwhile (and
        // a predicate that owns nothing is safe to copy and destroy in any order).
        const bool* done = complete.get();
        co_yield Engine::Wait::Until([this, resolved, list, done] {
            if (!resolved) return true;
            if (forceStop) {
                list->Stop();
                return true;
            }
            return *done;
        });
        waitingOn_.Reset();
    }
    actionsComplete = *complete;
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

Engine::Routine ActionConditions::Execute(Engine::SceneObject* target, const ActionArray& runningIn, int) {
    const auto self = KeepInMemory(this);
    if (Conditions* c = Resolve(target)) {
        // The choice is made as the routine starts, within this call: `this` is in memory then.
        Engine::RoutineHandle run =
            RoutinesManager::Run(c->InteractRoutine(target, [this, &runningIn](IActionsList* chosen) {
                if (WaitsOnItsOwnList(*this, runningIn, *chosen)) return false;
                waitingOn_ = chosen;
                return true;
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

Engine::Problems FindWaitsOnOwnList(const Engine::World& world) {
    // The lists each waiting action can wait for, as the scene names them.
    struct Wait {
        const IAction* action;
        const IActionsList* from;
        std::vector<const IActionsList*> to;
        bool conditions;
    };
    std::vector<Wait> waits;
    for (Engine::SceneObject* object : world.AllObjects()) {
        for (IActionsList* list : object->GetComponents<IActionsList>()) {
            for (const auto& entry : list->actions) {
                IAction* action = entry.Get();
                if (auto* run = dynamic_cast<ActionActions*>(action);
                    run && run->waitToFinish && run->source == ActionActions::Source::Actions &&
                    run->actions) {
                    if (const IActionsList* to = run->actions->actionsList.Get())
                        waits.push_back({run, list, {to}, false});
                } else if (auto* ask = dynamic_cast<ActionConditions*>(action);
                           ask && ask->waitToFinish && ask->source == ActionConditions::Source::Conditions &&
                           ask->conditions) {
                    Wait w{ask, list, {}, true};
                    const Conditions& c = *ask->conditions;
                    if (const Actions* d = c.defaultActions.Get(); d && d->actionsList.Get())
                        w.to.push_back(d->actionsList.Get());
                    for (const auto& clause : c.clauses)
                        if (const Actions* a = clause ? clause->actions.Get() : nullptr;
                            a && a->actionsList.Get())
                            w.to.push_back(a->actionsList.Get());
                    if (!w.to.empty()) waits.push_back(std::move(w));
                }
            }
        }
    }
    // A wait closes a circle when its list and the list it waits for lie in one strongly
    // connected group of the graph of waits (Tarjan's algorithm, with its own stack: no recursion).
    std::unordered_map<const IActionsList*, int> node;
    std::vector<std::vector<int>> next;
    const auto nodeOf = [&](const IActionsList* list) {
        auto [at, added] = node.try_emplace(list, static_cast<int>(next.size()));
        if (added) next.emplace_back();
        return at->second;
    };
    for (const Wait& w : waits) {
        const int from = nodeOf(w.from);
        for (const IActionsList* to : w.to) {
            const int t = nodeOf(to);
            next[static_cast<size_t>(from)].push_back(t);
        }
    }
    const int count = static_cast<int>(next.size());
    std::vector<int> index(count, -1), low(count, 0), group(count, -1), stack;
    std::vector<bool> onStack(count, false);
    std::vector<std::pair<int, size_t>> walk;  // (node, next edge to follow)
    int counter = 0;
    for (int root = 0; root < count; ++root) {
        if (index[root] >= 0) continue;
        walk.push_back({root, 0});
        while (!walk.empty()) {
            auto& [v, edge] = walk.back();
            if (edge == 0 && index[v] < 0) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = true;
            }
            if (edge < next[v].size()) {
                const int t = next[v][edge++];
                if (index[t] < 0) {
                    walk.push_back({t, 0});
                } else if (onStack[t]) {
                    low[v] = std::min(low[v], index[t]);
                }
                continue;
            }
            const int done = v;
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
            if (low[done] == index[done]) {
                int member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack[member] = false;
                    group[member] = done;
                } while (member != done);
            }
        }
    }
    const auto inCircle = [&](const IActionsList* from, const IActionsList* to) {
        return group[node.at(from)] == group[node.at(to)];
    };
    Engine::Problems problems;
    for (const Wait& w : waits) {
        const char* field = w.conditions ? "conditions" : "actions";
        const bool own = std::find(w.to.begin(), w.to.end(), w.from) != w.to.end();
        if (own) {
            problems.push_back(w.action->LogName() + ": " + field + ": " +
                               (w.conditions
                                    ? "can choose its own list and wait for it, which can never finish"
                                    : "waits for its own list, which can never finish while it waits"));
            continue;
        }
        for (const IActionsList* to : w.to) {
            if (!inCircle(w.from, to)) continue;
            problems.push_back(w.action->LogName() + ": " + field + ": " +
                               (w.conditions ? "can choose " : "waits for ") + to->LogName() +
                               ", which waits back for this list: neither could ever finish");
            break;
        }
    }
    return problems;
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

Engine::Routine ActionRestartActions::Execute(Engine::SceneObject*, const ActionArray&, int) {
    co_yield INT_MIN;
}

Engine::Routine ActionWait::Execute(Engine::SceneObject*, const ActionArray&, int) {
    // A wait keeps its time when its object is destroyed: the run goes on to its end.
    const auto self = KeepInMemory(this);
    forceStop = false;
    const float stopTime = Now() + waitTime;
    // The scheduler compares the game time and the flag itself: no call per frame.
    co_yield Engine::Wait::GameTimePast(stopTime, &forceStop);
    co_yield 0;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<ActionActions::Source> kActionsSource("Storyloom.Core.ActionActions.Source",
                                                          {{"Actions", ActionActions::Source::Actions},
                                                           {"Variable", ActionActions::Source::Variable}});
const EnumRegistrar<ActionConditions::Source> kConditionsSource(
    "Storyloom.Core.ActionConditions.Source",
    {{"Conditions", ActionConditions::Source::Conditions}, {"Variable", ActionConditions::Source::Variable}});
const EnumRegistrar<ActionCancelActions::Source> kCancelSource(
    "Storyloom.Core.ActionCancelActions.Source",
    {{"Actions", ActionCancelActions::Source::Actions}, {"Variable", ActionCancelActions::Source::Variable}});

const TypeRegistrar<ActionActions, IAction> kActionActions("Storyloom.Core.ActionActions", [](auto& t) {
    t.Summary("Runs another action list, optionally waiting for it to finish.");
    t.Field("source", &ActionActions::source);
    t.Field("actions", &ActionActions::actions);
    t.Field("variable", &ActionActions::variable);
    t.Field("waitToFinish", &ActionActions::waitToFinish);
    t.State("actionsComplete", &ActionActions::actionsComplete);
    t.State("forceStop", &ActionActions::forceStop);
});
const TypeRegistrar<ActionConditions, IAction> kActionConditions(
    "Storyloom.Core.ActionConditions", [](auto& t) {
        t.Summary("Runs a Conditions component: the actions of the first clause that holds.");
        t.Field("source", &ActionConditions::source);
        t.Field("conditions", &ActionConditions::conditions);
        t.Field("variable", &ActionConditions::variable);
        t.Field("waitToFinish", &ActionConditions::waitToFinish);
    });
const TypeRegistrar<ActionCancelActions, IAction> kActionCancelActions(
    "Storyloom.Core.ActionCancelActions", [](auto& t) {
        t.Summary("Cancels a running action list, at once or after its current action.");
        t.Field("source", &ActionCancelActions::source);
        t.Field("actions", &ActionCancelActions::actions);
        t.Field("variable", &ActionCancelActions::variable);
        t.Field("stopImmidiately", &ActionCancelActions::stopImmidiately);
    });
const TypeRegistrar<ActionRestartActions, IAction> kActionRestartActions(
    "Storyloom.Core.ActionRestartActions",
    [](auto& t) { t.Summary("Sends its own list back to the first action."); });
const TypeRegistrar<ActionWait, IAction> kActionWait("Storyloom.Core.ActionWait", [](auto& t) {
    t.Summary("Waits a number of seconds of game time.");
    t.Field("waitTime", &ActionWait::waitTime).Unit("seconds").Min(0);
    t.State("forceStop", &ActionWait::forceStop);
});
}  // namespace

}  // namespace Storyloom::Core
