#pragma once
/// Runs routines: starts them (running each at once up to its first suspension), resumes them
/// in the frame phase their step asks for, stops them singly or by owner. Owned by the World.
///
/// Order within a phase is the order in which routines suspended; everything is deterministic.
/// A routine that ends resumes every routine waiting for it at once, in the same frame.
/// A steady frame of waiting routines allocates nothing.

#include <cstdint>
#include <unordered_map>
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
    /// A queued routine: its coroutine frame's address tagged with the Step::Kind it suspended
    /// with (internal/TaggedPointer.h says why); empty once dead. Ending or moving a routine
    /// clears its entry at once (the state knows where it is), so a pass trusts every live entry.
    using Entry = RoutinesInternal::TaggedPointer<void>;
    static_assert(static_cast<unsigned>(Step::Kind::FixedStep) <= Entry::kTagMask,
                  "a step kind fits the tag");
    /// Entries in the order their routines suspended. Appends are stamped with the frame count
    /// (the fixed step count for the fixed list); those carrying the stamp of the pass that reads
    /// the list are a suffix of it, and wait for the next pass: a pass stops at `freshFrom`.
    struct List {
        std::vector<Entry> entries;
        size_t freshFrom = 0;         ///< first entry appended with `freshStamp`
        uint64_t freshStamp = ~0ull;  ///< stamp of the latest append
        void Append(Entry e, uint64_t stamp);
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
    void Compact(List& list);
    List& ListOf(uint8_t queue);
    bool OwnerGone(const RoutineState& s) const;
    void Finish(RoutineState* s, bool stopped);
    void StopState(RoutineState* s);
    /// Timed and predicate waits, once a frame has passed since the routine suspended.
    bool ReadyInUpdate(RoutineState& s, Step::Kind kind);
    /// For a timed wait, when it may resume (from the step it just suspended with).
    void SetWakeUp(RoutineState& s, const Step& step, Step::Kind kind) const;

    // One frame pass over a list, in named steps.
    template <Queue Q>
    void RunList(List& list);
    /// How many entries this pass considers: those queued before it began.
    template <Queue Q>
    size_t PassLength(const List& list) const;
    /// Resumes the routine of a live entry; false when it was finished instead.
    bool ResumeEntry(Routine::promise_type& promise, Routine::Handle coroutine);
    /// The common outcome: it suspended again with a step of this same list, so its entry is
    /// updated in place and nothing else needs a look. False for any other outcome.
    template <Queue Q>
    bool StayedInList(List& list, size_t index, Entry before, Routine::promise_type& promise,
                      Routine::Handle coroutine);
    /// Any other outcome goes the general way (Suspended); coming back to this list, it takes its
    /// old slot. False when its entry is dead afterwards.
    bool Requeue(RoutineState* s, List& list, size_t index);

    // While RunList resumes a routine, its entry can be reused when it suspends into the same
    // list again, so a steady frame neither grows nor compacts the list.
    RoutineState* reuseState_ = nullptr;
    List* reuseList_ = nullptr;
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
    /// Routines not yet ended, by the owner they started with. Tearing down or disabling a
    /// component asks for its routines; most own none, and this answers them without a walk over
    /// every routine (a scene of N components would otherwise take N walks of all routines). An
    /// owner's entry stays at zero while it lives (no allocation when it starts routines again)
    /// and goes when its routines are stopped for it.
    std::unordered_map<const Component*, uint32_t> ownedCounts_;
    List update_, fixed_, endOfFrame_;
    size_t endedSinceCollect_ = 0;  ///< routines ended since the last Collect
    int busy_ = 0;
    bool dying_ = false;
};

}  // namespace Engine
