#include "storyloom/core/actions/IActionsList.h"

#include <cstring>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/world/World.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

namespace {

// The held view is checked against `actions` byte for byte: an entry is exactly its handle.
static_assert(sizeof(Engine::Ref<IAction>) == sizeof(Engine::ObjectHandle) &&
              std::is_trivially_copyable_v<Engine::Ref<IAction>> &&
              std::has_unique_object_representations_v<Engine::ObjectHandle>);

constexpr const char* kNoStepValue = "An action's routine ended without a step value; the list stops here";
constexpr const char* kNoRoutines =
    "The routines service is gone (the application is quitting): the list stops at this action, which waits";

}  // namespace

IActionsList::ActionRoutine::ActionRoutine(Engine::Routine target)
    : routine_(RoutinesManager::Run(std::move(target))) {}

IActionsList::Holder IActionsList::HoldSelf() const {
    Holder self{};
    if (Engine::SceneObject* object = GetSceneObject())
        self = object->KeepAlive(const_cast<IActionsList*>(this));
    return self;
}

void IActionsList::Execute(Engine::SceneObject* target, Callback callback,
                           const Engine::Parameters& parameters) {
    if (!RoutinesManager::Instance()) {
        // No routines service (the application is quitting): the start is dropped cleanly.
        isExecuting = false;
        executingIndex = -1;
        return;
    }
    // Destroying the list's object at once from one of its actions keeps it in memory only until
    // the end of the frame; a run that then waits must hold it from the start.
    Holder self = HoldSelf();
    int64_t i = 0;
    {
        RunCount run(activeRuns_);
        if (activeRuns_ == 1) HoldActions();
        cancelExecution = false;
        isExecuting = true;
        if (RunInstantActions(i, target, parameters)) {
            // An action needs its routine: the rest of the run goes on there, started now (which
            // runs it at once up to its first suspension, so the order is that of one routine).
            if (RoutinesManager::Instance()) {
                // Starting runs the routine at once; one refused or stopped before it began (its
                // service going away) never runs its end, so the run is closed here instead.
                bool entered = false;
                Callback keep = callback;
                RoutinesManager::Run(Continue(Engine::Ref<Engine::SceneObject>(target), std::move(callback),
                                              parameters, i, true, std::move(self), &entered));
                if (entered) return;
                callback = std::move(keep);
            }
            Engine::Log::Warning(kNoRoutines, heldRaw_[static_cast<size_t>(i)]);
        }
    }
    Close(callback);
}

Engine::Routine IActionsList::ExecuteRoutine(Engine::Ref<Engine::SceneObject> target, Callback callback,
                                             Engine::Parameters parameters) {
    return Continue(std::move(target), std::move(callback), std::move(parameters), 0, false, HoldSelf(), nullptr);
}

void IActionsList::Close(const Callback& callback) {
    executingIndex = -1;
    isExecuting = false;
    if (callback) callback();
}

bool IActionsList::HeldViewIsCurrent() const {
    const size_t count = actions.size();
    if (heldRaw_.size() != count) return false;
    if (count == 0) return true;
    if (std::memcmp(actions.data(), heldFrom_.data(), count * sizeof(actions[0])) != 0) return false;
    // Same handles: an entry still resolves to the action it held unless that action has been
    // destroyed since (a handle that resolved to nothing keeps resolving to nothing). With no handle
    // released anywhere since the last check, nothing can have been.
    const Engine::ObjectTable& table = Engine::ObjectTable::Current();
    if (table.Id() == checkedInTable_ && table.ReleaseCount() == checkedAtRelease_) return true;
    bool current = true;
    if (unheld_ == 0) {
        // Held actions are in memory, so they are asked directly: one load per entry and no
        // branch (a null entry is probed through this list; a destroyed list only costs a rebuild).
        for (const Engine::Object* probe : liveProbes_) current &= probe->IsAlive();
    } else {
        // The others (rare) go through the object table.
        for (size_t i = 0; current && i < count; ++i) {
            if (IAction* a = heldRaw_[i]; a && (held_[i] ? !a->IsAlive() : actions[i].Get() != a)) current = false;
        }
    }
    if (current) {
        checkedInTable_ = table.Id();
        checkedAtRelease_ = table.ReleaseCount();
    }
    return current;
}

void IActionsList::HoldActions() {
    if (HeldViewIsCurrent()) return;
    held_.clear();
    heldRaw_.clear();
    liveProbes_.clear();
    unheld_ = 0;
    heldFrom_ = actions;
    // Resolved now, so current as of the table's releases now.
    const Engine::ObjectTable& table = Engine::ObjectTable::Current();
    checkedInTable_ = table.Id();
    checkedAtRelease_ = table.ReleaseCount();
    for (const auto& ref : actions) {
        IAction* a = ref.Get();
        Engine::SceneObject* owner = a ? a->GetSceneObject() : nullptr;
        heldRaw_.push_back(a);
        liveProbes_.push_back(a ? static_cast<const Engine::Object*>(a) : this);
        held_.emplace_back();
        if (owner) held_.back() = owner->KeepAlive(a);
        if (a && !held_.back()) ++unheld_;
    }
}

bool IActionsList::RunInstantActions(int64_t& index, Engine::SceneObject* target,
                                     const Engine::Parameters& parameters) {
    Engine::World* world = Engine::World::Current();
    // Whether to trace is decided once per stretch of instant actions: the stretch is one step of
    // the run, and the untraced loop stays as lean as a loop of calls can be.
    if (world && world->GetTrace().Enabled())
        return RunInstantStretch<true>(index, target, parameters, world);
    return RunInstantStretch<false>(index, target, parameters, world);
}

template <bool kTraced>
bool IActionsList::RunInstantStretch(int64_t& index, Engine::SceneObject* target,
                                     const Engine::Parameters& parameters, Engine::World* world) {
    // The view is not rebuilt while a run is active, so its storage can be read through a local.
    IAction* const* order = heldRaw_.data();
    const int64_t count = static_cast<int64_t>(heldRaw_.size());
    for (int64_t i = index; i < count; ++i) {
        if (cancelExecution) {
            index = i;
            return false;
        }
        IAction* action = order[i];
        if (!action) continue;
        const int at = static_cast<int>(i);
        executingIndex = at;
        if constexpr (kTraced) world->GetTrace().Emit("action.run", action, {{"index", at}});
        // What a Ref to the invoker would give now: an earlier action may have destroyed it (its
        // memory stays until the end of the frame), and a destroyed object never comes back.
        if (target && !target->IsAlive()) target = nullptr;
        if (!action->InstantExecute(target, actions, at, parameters)) {
            index = i;
            return true;
        }
    }
    index = count;
    return false;
}

Engine::Routine IActionsList::Continue(Engine::Ref<Engine::SceneObject> target, Callback callback,
                                       Engine::Parameters parameters, int64_t i, bool started, Holder self,
                                       bool* entered) {
    if (entered) *entered = true;
    RunCount run(activeRuns_);
    if (!started) {
        // The run walks the actions as they were when it started (a second run of the same list,
        // which the Actions gate normally prevents, shares that view rather than rebuild it).
        if (activeRuns_ == 1) HoldActions();
        cancelExecution = false;
        isExecuting = true;
        started = RunInstantActions(i, target.Get(), parameters);
    }
    const std::vector<IAction*>& order = heldRaw_;
    while (started) {
        IAction* action = order[static_cast<size_t>(i)];
        const int index = static_cast<int>(i);
        actionRoutine = ActionRoutine(action->Execute(target.Get(), actions, index, parameters));
        if (actionRoutine.routine().IsRunning()) co_yield Engine::Wait::For(actionRoutine.routine());
        const Engine::Step* result = actionRoutine.result();
        if (!result || result->IsNull()) {
            // The action's routine produced no step value: the run ends here, closed as at a
            // normal end so that the list (and a blocking flag) can be used again.
            Engine::Log::Warning(kNoStepValue, action);
            break;
        }
        // Adding in 64 bits: a large result finishes the list and never wraps round.
        if (result->IsInteger()) i += result->Integer();
        if (i >= static_cast<int64_t>(order.size())) break;
        if (i < 0) i = -1;
        ++i;
        started = RunInstantActions(i, target.Get(), parameters);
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

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<IActionsList, Component> kIActionsList("Storyloom.Core.IActionsList", [](auto& t) {
    t.Field("actions", &IActionsList::actions);
    t.Field("executingIndex", &IActionsList::executingIndex);
    t.Field("isExecuting", &IActionsList::isExecuting);
    t.Field("cancelExecution", &IActionsList::cancelExecution);
});

}  // namespace
}  // namespace Storyloom::Core
