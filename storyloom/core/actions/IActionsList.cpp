#include "storyloom/core/actions/IActionsList.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/world/World.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

namespace {

constexpr const char* kNoStepValue = "An action's routine ended without a step value; the list stops here";
constexpr const char* kNoRoutines =
    "The routines service is gone (the application is quitting): the list stops at this action, which waits";
constexpr const char* kThrew = "An action threw an exception, so the list stops here: ";

/// How many instant runs (and starts of action routines, which run at once up to their first
/// suspension) are nested on this thread's stack right now. It measures the stack of the one
/// thread that runs the frame loop, not game state, which is why it is not kept in the World.
thread_local int instantNesting = 0;
/// Deeper than this, a run is put off to the next frame. No designer's chain comes near it; a
/// generated chain of thousands of links then costs one frame per this many links, not a crash.
constexpr int kMaxInstantNesting = 64;

struct Nesting {
    Nesting() { ++instantNesting; }
    ~Nesting() { --instantNesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
};

bool TooDeep() {
    return instantNesting >= kMaxInstantNesting;
}

void ReportThrow(const IAction* action, const char* what) {
    Engine::Log::Error(std::string(kThrew) + what, action);
}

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
    if (TooDeep()) {
        // Started deep inside other runs: this one begins on the next frame, from a fresh stack.
        Begin();
        if (!HandOver(target, callback, parameters, 0, Start::Deferred, self)) Close(callback);
        return;
    }
    {
        internal::HeldActions::Use use(held_, actions, *this);
        Begin();
        int64_t i = 0;
        if (RunInstantActions(i, target, parameters)) {
            // An action needs its routine: the rest of the run goes on there.
            if (HandOver(target, callback, parameters, i, Start::UnderWay, self)) return;
            Engine::Log::Warning(kNoRoutines, held_.At(i));
        }
    }
    Close(callback);
}

Engine::Routine IActionsList::ExecuteRoutine(Engine::Ref<Engine::SceneObject> target, Callback callback,
                                             Engine::Parameters parameters) {
    return Continue(std::move(target), std::move(callback), std::move(parameters), 0, Start::Fresh,
                    HoldSelf(), nullptr);
}

void IActionsList::Begin() {
    cancelExecution = false;
    isExecuting = true;
}

void IActionsList::Close(const Callback& callback) {
    executingIndex = -1;
    isExecuting = false;
    if (callback) callback();
}

bool IActionsList::HandOver(Engine::SceneObject* target, Callback& callback,
                            const Engine::Parameters& parameters, int64_t index, Start start, Holder& self) {
    if (!RoutinesManager::Instance()) return false;
    // Starting runs the routine at once up to its first suspension, so the order is that of one
    // routine. One refused or stopped before it began (its service going away) never runs its
    // end, so the caller closes the run instead.
    bool entered = false;
    Callback keep = callback;
    RoutinesManager::Run(Continue(Engine::Ref<Engine::SceneObject>(target), std::move(callback), parameters,
                                  index, start, std::move(self), &entered));
    if (entered) return true;
    callback = std::move(keep);
    return false;
}

bool IActionsList::RunInstantActions(int64_t& index, Engine::SceneObject* target,
                                     const Engine::Parameters& parameters) {
    Engine::World* world = Engine::World::Current();
    Nesting nesting;
    try {
        // Whether to trace is decided once per stretch of instant actions: the stretch is one
        // step of the run, and the untraced loop stays as lean as a loop of calls can be.
        if (world && world->GetTrace().Enabled())
            return RunInstantStretch<true>(index, target, parameters, world);
        return RunInstantStretch<false>(index, target, parameters, world);
    } catch (const std::exception& e) {
        ReportThrow(held_.At(executingIndex), e.what());
    } catch (...) {
        ReportThrow(held_.At(executingIndex), "an unknown exception");
    }
    return false;
}

template <bool kTraced>
bool IActionsList::RunInstantStretch(int64_t& index, Engine::SceneObject* target,
                                     const Engine::Parameters& parameters, Engine::World* world) {
    // The view is not rebuilt while a run uses it, so its storage can be read through a local.
    IAction* const* order = held_.Data();
    const int64_t count = static_cast<int64_t>(held_.Size());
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

bool IActionsList::StartActionRoutine(IAction* action, Engine::SceneObject* target, int index,
                                      const Engine::Parameters& parameters) {
    // The start runs the action's routine at once up to its first suspension, which may start
    // other runs: it counts as nesting too.
    Nesting nesting;
    try {
        actionRoutine = ActionRoutine(action->Execute(target, actions, index, parameters));
        return true;
    } catch (const std::exception& e) {
        ReportThrow(action, e.what());
    } catch (...) {
        ReportThrow(action, "an unknown exception");
    }
    return false;
}

bool IActionsList::Advance(int64_t& index, const Engine::Step& result) const {
    // Adding in 64 bits: a large result finishes the list and never wraps round.
    if (result.IsInteger()) index += result.Integer();
    if (index >= static_cast<int64_t>(held_.Size())) return false;
    if (index < 0) index = -1;
    ++index;
    return true;
}

Engine::Routine IActionsList::Continue(Engine::Ref<Engine::SceneObject> target, Callback callback,
                                       Engine::Parameters parameters, int64_t i, Start start, Holder self,
                                       bool* entered) {
    if (entered) *entered = true;
    if (start == Start::Fresh && TooDeep()) {
        Begin();
        start = Start::Deferred;
    }
    // Put off: the run begins on the next frame, from the scheduler's fresh stack. A Cancel or
    // Stop meanwhile ends it before its first action.
    if (start == Start::Deferred) co_yield nullptr;
    // The run walks the actions as they were when it began (a second run of the same list, which
    // the Actions gate normally prevents, shares that view rather than rebuild it).
    internal::HeldActions::Use use(held_, actions, *this);
    bool waits = start == Start::UnderWay;
    if (!waits) {
        if (start == Start::Fresh) Begin();
        waits = RunInstantActions(i, target.Get(), parameters);
    }
    while (waits) {
        IAction* action = held_.At(i);
        if (!StartActionRoutine(action, target.Get(), static_cast<int>(i), parameters)) break;
        if (actionRoutine.routine().IsRunning()) co_yield Engine::Wait::For(actionRoutine.routine());
        const Engine::Step* result = actionRoutine.result();
        if (!result || result->IsNull()) {
            // The action's routine produced no step value: the run ends here, closed as at a
            // normal end so that the list (and a blocking flag) can be used again.
            Engine::Log::Warning(kNoStepValue, action);
            break;
        }
        waits = Advance(i, *result) && RunInstantActions(i, target.Get(), parameters);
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
    if (IAction* action = held_.At(executingIndex)) action->Stop();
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
    t.State("executingIndex", &IActionsList::executingIndex);
    t.State("isExecuting", &IActionsList::isExecuting);
    t.State("cancelExecution", &IActionsList::cancelExecution);
});

}  // namespace
}  // namespace Storyloom::Core
