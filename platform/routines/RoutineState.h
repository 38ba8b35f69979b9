#pragma once
/// Book-keeping of one started routine, shared by the scheduler and every RoutineHandle.
/// It outlives the coroutine frame (freed as soon as the routine ends, so its locals are released
/// at once) and keeps the last step value for those who read it afterwards.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/BlockPool.h"

#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"

namespace Engine {

class Component;
class RoutineScheduler;

class alignas(16) RoutineState {  // 16: the promise keeps flags in its address's low bits
public:
    // States come from the block pool, so the states of routines started together sit together.
    static void* operator new(size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { BlockPool::Free(p, size); }

    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ == 0) delete this;
    }

    /// The current step while running, the final one once ended.
    const Step& LastStep() const { return coroutine ? coroutine.promise().step : last; }

    // A frame pass reads only its list entries and the coroutine frames; the state is read when a
    // routine starts, ends, changes lists, waits on time or on another routine, or has an owner.
    Routine::Handle coroutine;
    RoutineScheduler* scheduler = nullptr;  ///< the one that runs it (live while it is not done)
    double resumeAt = 0.0;                  ///< for timed waits: the time at which it may resume
    const bool* stopWait = nullptr;         ///< for GameTimePast: the flag that ends it early
    uint32_t slot = 0;                      ///< index of its live entry in the list named by `queue`
    uint8_t queue = 0;                      ///< which scheduler list holds its live entry (0: none)
    bool hasOwner = false;
    bool done = false;
    bool stopped = false;
    bool hasStep = false;
    bool awaitingChild = false;  ///< the nested routine in `child` was awaited: hand its result back
    Ref<Component> owner;
    /// The owner it was counted under in the scheduler's owner counts (null: not counted).
    const Component* countedOwner = nullptr;

private:
    int refs_ = 0;

public:
    Step last;
    RoutineState* waitingOn = nullptr;    ///< holds a reference while waiting
    RoutineState* nestedChild = nullptr;  ///< a nested routine that stops with this one (reference held)
    /// Routines to resume when this one ends, in the order they began to wait: the first is held
    /// here (most routines have one waiter, and a list's action routines are made and waited on
    /// all the time), the others in `moreWaiters`.
    RoutineState* firstWaiter = nullptr;
    std::vector<RoutineState*> moreWaiters;
    void AddWaiter(RoutineState* waiter) {
        if (!firstWaiter) {
            firstWaiter = waiter;
        } else {
            moreWaiters.push_back(waiter);
        }
    }
    Routine::Handle child;      ///< a nested routine yielded or awaited, not yet started
    RoutineHandle childResult;  ///< the awaited nested routine, read back by `co_await`
};

}  // namespace Engine
