#include "storyloom/core/actions/IActionsList.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

IActionsList::ActionRoutine::ActionRoutine(Engine::Routine target) : routine_(RoutinesManager::Run(std::move(target))) {}

void IActionsList::Execute(Engine::SceneObject* target, Callback callback, const Engine::Parameters& parameters) {
    isExecuting = true;
    Engine::RoutineHandle run = RoutinesManager::Run(ExecuteRoutine(target, std::move(callback), parameters));
    if (!run.IsValid()) {
        // No routines service (the application is quitting): the start is dropped cleanly.
        isExecuting = false;
        executingIndex = -1;
    }
}

void IActionsList::Close(const Callback& callback) {
    executingIndex = -1;
    isExecuting = false;
    if (callback) callback();
}

void IActionsList::HoldActions() {
    // The held view is still right when every entry resolves to the action it held. That is
    // checked without going through the object table: an entry still resolves to the same action
    // when its handle is the one it was resolved from and that action (kept in memory by `held_`)
    // has not been destroyed since; a handle that resolved to nothing keeps resolving to nothing.
    bool same = heldRaw_.size() == actions.size();
    for (size_t i = 0; same && i < actions.size(); ++i) {
        if (actions[i].Handle() != heldHandles_[i]) {
            same = false;
        } else if (IAction* a = heldRaw_[i]) {
            same = held_[i] ? a->IsAlive() : actions[i].Get() == a;
        }
    }
    if (same) return;
    held_.clear();
    heldRaw_.clear();
    heldHandles_.clear();
    for (const auto& ref : actions) {
        IAction* a = ref.Get();
        heldRaw_.push_back(a);
        heldHandles_.push_back(ref.Handle());
        Engine::SceneObject* owner = a ? a->GetSceneObject() : nullptr;
        held_.push_back(owner ? owner->KeepAlive(a) : nullptr);
    }
}

bool IActionsList::RunInstantActions(int64_t& index, const Engine::Ref<Engine::SceneObject>& target,
                                     const Engine::Parameters& parameters) {
    const std::vector<IAction*>& order = heldRaw_;  // not rebuilt while a run is active
    const int64_t count = static_cast<int64_t>(order.size());
    Engine::World* world = Engine::World::Current();
    Engine::Trace* trace = world ? &world->GetTrace() : nullptr;
    int64_t i = index;
    while (i < count && !cancelExecution) {
        IAction* action = order[static_cast<size_t>(i)];
        if (!action) {
            ++i;
            continue;
        }
        executingIndex = static_cast<int>(i);
        const int at = static_cast<int>(i);
        if (trace && trace->Enabled()) trace->Emit("action.run", action, {{"index", at}});
        if (!action->InstantExecute(target.Get(), actions, at, parameters)) {
            index = i;
            return true;
        }
        ++i;
    }
    index = i;
    return false;
}

Engine::Routine IActionsList::ExecuteRoutine(Engine::Ref<Engine::SceneObject> target, Callback callback,
                                             Engine::Parameters parameters) {
    // The run goes on to its end even if this list is destroyed meanwhile: hold it alive. Its
    // actions are held by `actions` itself.
    Engine::Keep<Engine::Component> self = GetSceneObject() ? GetSceneObject()->KeepAlive(this) : nullptr;
    // The run walks the actions as they were when it started (a second run of the same list,
    // which the Actions gate normally prevents, shares that view rather than rebuild it).
    if (activeRuns_++ == 0) HoldActions();
    struct RunCount {  // also right when the run is stopped from outside and its frame destroyed
        int& runs;
        ~RunCount() { --runs; }
    } runCount{activeRuns_};
    const std::vector<IAction*>& order = heldRaw_;
    cancelExecution = false;
    isExecuting = true;
    int64_t i = 0;
    // Instant actions run in RunInstantActions; the routine only handles the actions that wait.
    while (RunInstantActions(i, target, parameters)) {
        IAction* action = order[static_cast<size_t>(i)];
        const int index = static_cast<int>(i);
        actionRoutine = ActionRoutine(action->Execute(target.Get(), actions, index, parameters));
        if (actionRoutine.routine().IsRunning()) co_yield Engine::Wait::For(actionRoutine.routine());
        const Engine::Step* result = actionRoutine.result();
        if (!result || result->IsNull()) {
            // The action's routine produced no step value: the run ends here, closed as at a
            // normal end so that the list (and a blocking flag) can be used again.
            Engine::Log::Warning("An action's routine ended without a step value; the list stops here", action);
            break;
        }
        // Adding in 64 bits: a large result finishes the list and never wraps round.
        if (result->IsInteger()) i += result->Integer();
        if (i >= static_cast<int64_t>(order.size())) break;
        if (i < 0) i = -1;
        ++i;
    }
    Close(callback);
}

void IActionsList::Cancel() {
    if (isExecuting) cancelExecution = true;
}

void IActionsList::Stop() {
    if (!isExecuting) return;
    cancelExecution = true;
    // The run's own view: a destroyed action of a running list can still be told to stop.
    if (executingIndex >= 0 && static_cast<size_t>(executingIndex) < heldRaw_.size()) {
        if (IAction* action = heldRaw_[static_cast<size_t>(executingIndex)]) action->Stop();
    }
    executingIndex = 0;
}

}  // namespace Storyloom::Core
