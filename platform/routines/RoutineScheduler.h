#pragma once
/// Runs routines: starts them (running each at once up to its first suspension), resumes them
/// in the frame phase their step asks for, stops them singly or by owner. Owned by the World.
///
/// Order within a phase is the order in which routines suspended; everything is deterministic.
/// A routine that ends resumes every routine waiting for it at once, in the same frame.
/// A steady frame of waiting routines allocates nothing.

#include <cstdint>
#include <vector>

#include "platform/routines/Routine.h"

namespace Engine {

class Component;
class Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Starts `routine`, owned by `owner` (stopped with it) or by nobody (runs regardless).
    /// An empty routine gives an empty handle.
    RoutineHandle Start(Routine routine, Component* owner = nullptr);
    /// Ends the routine where it is; routines waiting for it go on. Safe from inside the routine.
    void Stop(const RoutineHandle& handle);
    void StopAllOwnedBy(const Component* owner);
    void StopAll();

    size_t RunningCount() const;

    // Frame phases, called by the World.
    void RunUpdatePhase();
    void RunFixedPhase();
    void RunEndOfFramePhase();
    /// Frees ended routines; called when no phase is running.
    void Collect();

private:
    struct Entry {
        RoutineState* state;
        uint64_t seq;
    };
    RoutineState* Create(Routine::Handle coroutine, Component* owner);
    void Advance(RoutineState* s);
    void Schedule(RoutineState* s);
    void Finish(RoutineState* s, bool stopped);
    void StopState(RoutineState* s);
    bool ReadyInUpdate(RoutineState& s);
    template <class Ready>
    void RunList(std::vector<Entry>& list, Ready ready);

    // While RunList resumes a routine, its entry can be reused when it suspends into the same
    // list again, so a steady frame neither grows nor compacts the list.
    RoutineState* reuseState_ = nullptr;
    std::vector<Entry>* reuseList_ = nullptr;
    size_t reuseIndex_ = 0;

    /// Counts the scheduler's own frames on the stack (a resume, a finish, a pass, a stop-all),
    /// so that Start knows whether it may collect: only from outside all of them.
    struct Busy {
        int& depth;
        explicit Busy(int& d) : depth(d) { ++depth; }
        ~Busy() { --depth; }
    };

    const Time& time_;
    std::vector<RoutineState*> all_;
    std::vector<Entry> update_, fixed_, endOfFrame_;
    uint64_t seqCounter_ = 0;
    size_t endedSinceCollect_ = 0;  ///< routines ended since the last Collect
    int busy_ = 0;
    bool dying_ = false;
};

}  // namespace Engine
