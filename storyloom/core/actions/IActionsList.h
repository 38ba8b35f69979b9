#pragma once
/// Runs its actions strictly in order: instant ones at once, within the call that starts the run,
/// routine ones one after the other on the routines service. A run goes on to its end even when
/// the list's object is disabled or destroyed (the run keeps the list and its actions alive).
/// An action that throws ends the run there as a failed step (logged with the action); nothing
/// escapes into the frame loop. A run started deep inside chains of other instant runs (lists
/// that start lists that start lists ...) is put off to the next frame, so no chain of any
/// length can exhaust the stack.

#include <functional>
#include <utility>

#include "platform/routines/Routine.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/actions/internal/HeldActions.h"

namespace Storyloom::Core {

class IActionsList : public Engine::Component {
public:
    /// Drives the routine of the action being waited on; `result` is its last step value.
    class ActionRoutine {
    public:
        ActionRoutine() = default;
        explicit ActionRoutine(Engine::Routine target);
        const Engine::RoutineHandle& routine() const { return routine_; }
        /// The last step value the action's routine produced; null until it produces one.
        const Engine::Step* result() const { return routine_.HasStep() ? &routine_.LastStep() : nullptr; }

    private:
        Engine::RoutineHandle routine_;
    };

    using Callback = std::function<void()>;

    /// Marks the list running and starts the run: its leading instant actions run before this
    /// returns, and a routine is started only once an action needs one. Does not check whether a
    /// run is in progress: that is the caller's business (Actions does it).
    void Execute(Engine::SceneObject* target, Callback callback, const Engine::Parameters& parameters);
    /// The whole run as one routine; used directly to wait for a list.
    Engine::Routine ExecuteRoutine(Engine::Ref<Engine::SceneObject> target, Callback callback,
                                   Engine::Parameters parameters);
    /// The current action completes normally; no further action starts.
    void Cancel();
    /// Stops the current action and ends the run.
    void Stop();

    /// The ordered actions; null entries are skipped.
    ActionArray actions;
    int executingIndex = -1;
    bool isExecuting = false;
    ActionRoutine actionRoutine;
    bool cancelExecution = false;

private:
    /// What keeps a destroyed component in memory (see SceneObject::KeepAlive).
    using Holder = Engine::Keep<Engine::Component>;
    /// How a run's routine begins: a fresh run from the first action, a fresh run put off to the
    /// next frame (started too deep inside other runs), or a run already under way whose
    /// `index` is the action that needs its routine.
    enum class Start { Fresh, Deferred, UnderWay };

    /// Marks the list running for a new run.
    void Begin();
    void Close(const Callback& callback);
    Holder HoldSelf() const;
    /// Hands the rest of a run over to its routine. False (the callback left with the caller)
    /// when the routines service refused it, so that the caller closes the run.
    bool HandOver(Engine::SceneObject* target, Callback& callback, const Engine::Parameters& parameters,
                  int64_t index, Start start, Holder& self);
    /// Runs the actions from `index` on while they complete at once. Returns true with `index` at
    /// the first action that needs its routine, false when the run is over (end of the list,
    /// cancelled, or an action threw). `target` must be in memory for the whole call (it may be
    /// destroyed meanwhile: the actions then get null, as through a Ref).
    bool RunInstantActions(int64_t& index, Engine::SceneObject* target, const Engine::Parameters& parameters);
    template <bool kTraced>
    bool RunInstantStretch(int64_t& index, Engine::SceneObject* target, const Engine::Parameters& parameters,
                           Engine::World* world);
    /// Starts the routine of the action at `index` into `actionRoutine`; false when the action
    /// threw instead (logged).
    bool StartActionRoutine(IAction* action, Engine::SceneObject* target, int index,
                            const Engine::Parameters& parameters);
    /// Where a routine action's last step value sends the run: false when the run is over.
    bool Advance(int64_t& index, const Engine::Step& result) const;
    /// The part of a run that spans frames (see Start). `self` keeps the list in memory until the
    /// routine's frame is gone; `entered`, when given, is set as the body begins (a routine
    /// stopped before it starts never runs it).
    Engine::Routine Continue(Engine::Ref<Engine::SceneObject> target, Callback callback,
                             Engine::Parameters parameters, int64_t index, Start start, Holder self,
                             bool* entered);

    internal::HeldActions held_;
};

}  // namespace Storyloom::Core
