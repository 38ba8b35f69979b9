#pragma once
/// Runs its actions strictly in order: instant ones at once, within the call that starts the run,
/// routine ones one after the other on the routines service. A run goes on to its end even when
/// the list's object is disabled or destroyed (the run keeps the list and its actions alive).

#include <functional>
#include <utility>

#include "platform/routines/Routine.h"
#include "platform/scene/SceneObject.h"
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

    /// Counts a run in progress for as long as it lives (also when a routine's frame is destroyed
    /// by a stop from outside), so that the held view is not rebuilt under a run.
    class RunCount {
    public:
        explicit RunCount(int& runs) : runs_(runs) { ++runs_; }
        ~RunCount() { --runs_; }
        RunCount(const RunCount&) = delete;
        RunCount& operator=(const RunCount&) = delete;

    private:
        int& runs_;
    };

    void Close(const Callback& callback);
    Holder HoldSelf() const;
    /// Strong references to the actions of the current run, so that it can go on to its end when
    /// its objects are destroyed (they read as destroyed to everyone else). Rebuilt only when the
    /// actions change, so a run allocates nothing in steady state.
    void HoldActions();
    /// True when the held view is what resolving `actions` now would give.
    bool HeldViewIsCurrent() const;
    /// Runs the actions from `index` on while they complete at once. Returns true with `index` at
    /// the first action that needs its routine, false when the run is over (end of the list or
    /// cancelled). `target` must be in memory for the whole call (it may be destroyed meanwhile:
    /// the actions then get null, as through a Ref).
    bool RunInstantActions(int64_t& index, Engine::SceneObject* target, const Engine::Parameters& parameters);
    template <bool kTraced>
    bool RunInstantStretch(int64_t& index, Engine::SceneObject* target, const Engine::Parameters& parameters,
                           Engine::World* world);
    /// The part of a run that spans frames. With `started` the run is already under way and
    /// `index` is the action that needs its routine; otherwise it is a fresh run from the first
    /// action. `self` keeps the list in memory until the routine's frame is gone; `entered`, when
    /// given, is set as the body begins (a routine stopped before it starts never runs it).
    Engine::Routine Continue(Engine::Ref<Engine::SceneObject> target, Callback callback,
                             Engine::Parameters parameters, int64_t index, bool started, Holder self,
                             bool* entered);

    std::vector<Holder> held_;
    std::vector<IAction*> heldRaw_;
    std::vector<const Engine::Object*> liveProbes_;  ///< `heldRaw_` with this list for null entries
    ActionArray heldFrom_;                           ///< the entries `heldRaw_` was resolved from
    size_t unheld_ = 0;                              ///< entries of `heldRaw_` that nothing keeps in memory
    /// The object table's release count when the held view was last found current, and which
    /// table that was: while neither changes, no held action can have been destroyed since.
    mutable uint64_t checkedAtRelease_ = 0;
    mutable uint32_t checkedInTable_ = 0;
    int activeRuns_ = 0;
};

}  // namespace Storyloom::Core
