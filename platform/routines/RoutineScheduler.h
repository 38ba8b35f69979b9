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
    /// A queued routine. Ending or moving a routine clears its entry at once (the state knows
    /// where it is), so a pass trusts every entry with a frame and never reads the state for it.
    struct Entry {
        void* frame;     ///< the routine's coroutine frame; null once the entry is dead
        uint64_t stamp;  ///< frame count (fixed step count in the fixed list) when it suspended << 8
                         ///< | the Step::Kind it suspended with
        uint64_t When() const { return stamp >> 8; }
        Step::Kind Kind() const { return static_cast<Step::Kind>(stamp & 0xff); }
        static uint64_t Stamp(uint64_t when, Step::Kind kind) {
            return when << 8 | static_cast<uint8_t>(kind);
        }
    };
    /// The lists, as stored in RoutineState::queue.
    enum Queue : uint8_t { kNone, kUpdate, kFixed, kEndOfFrame };

    RoutineState* Create(Routine::Handle coroutine, Component* owner, bool hasOwner);
    /// Resumes `s` up to its next suspension and queues it, or finishes it.
    void Advance(RoutineState* s);
    /// Resumes `s` once if it may still run; false when it was finished instead.
    bool Resume(RoutineState* s);
    /// After a resume: finishes `s`, starts its nested routine, makes it wait for another, or queues it.
    void Suspended(RoutineState* s);
    void Schedule(RoutineState* s);
    /// Clears the live entry of `s`, if it has one.
    void Unqueue(RoutineState& s);
    /// Drops dead entries, keeping the order of the others and telling their states where they are.
    void Compact(std::vector<Entry>& list);
    std::vector<Entry>& ListOf(uint8_t queue);
    bool OwnerGone(const RoutineState& s) const;
    void Finish(RoutineState* s, bool stopped);
    void StopState(RoutineState* s);
    /// Timed and predicate waits, once a frame has passed since the routine suspended.
    bool ReadyInUpdate(RoutineState& s, Step::Kind kind);
    template <Queue Q>
    void RunList(std::vector<Entry>& list);

    // While RunList resumes a routine, its entry can be reused when it suspends into the same
    // list again, so a steady frame neither grows nor compacts the list.
    RoutineState* reuseState_ = nullptr;
    std::vector<Entry>* reuseList_ = nullptr;
    size_t reuseIndex_ = 0;

    /// Counts the scheduler's own frames on the stack (a start, a finish, a pass, a stop-all),
    /// so that Start knows whether it may collect: only from outside all of them. Every resume
    /// happens inside one of them, so a resume needs no count of its own.
    struct Busy {
        int& depth;
        explicit Busy(int& d) : depth(d) { ++depth; }
        ~Busy() { --depth; }
    };

    const Time& time_;
    std::vector<RoutineState*> all_;
    std::vector<Entry> update_, fixed_, endOfFrame_;
    size_t endedSinceCollect_ = 0;  ///< routines ended since the last Collect
    int busy_ = 0;
    bool dying_ = false;
};

}  // namespace Engine
