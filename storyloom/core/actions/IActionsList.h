#pragma once
/// Runs its actions strictly in order on the routines service: instant ones within the frame,
/// routine ones one after the other. A run goes on to its end even when the list's object is
/// disabled or destroyed (the run keeps the list and its actions alive).

#include <functional>

#include "platform/routines/Routine.h"
#include "storyloom/core/actions/IAction.h"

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

    /// Marks the list running and starts the run. Does not check whether a run is in progress:
    /// that is the caller's business (Actions does it).
    void Execute(Engine::SceneObject* target, Callback callback, const Engine::Parameters& parameters);
    /// The run itself; also used directly to wait for a list.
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
    void Close(const Callback& callback);
    /// Strong references to the actions of the current run, so that it can go on to its end when
    /// its objects are destroyed (they read as destroyed to everyone else). Rebuilt only when the
    /// actions change, so a run allocates nothing in steady state.
    void HoldActions();
    /// Runs the actions from `index` on while they complete at once (an ordinary function, so the
    /// loop keeps its state in registers rather than in the routine's frame). Returns true with
    /// `index` at the first action that needs its routine, false when the run is over (end of the
    /// list or cancelled).
    bool RunInstantActions(int64_t& index, const Engine::Ref<Engine::SceneObject>& target,
                           const Engine::Parameters& parameters);
    std::vector<Engine::Keep<Engine::Component>> held_;
    std::vector<IAction*> heldRaw_;
    std::vector<Engine::ObjectHandle> heldHandles_;  ///< the handles `heldRaw_` was resolved from
    int activeRuns_ = 0;
};

}  // namespace Storyloom::Core
