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

class RoutineState {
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

    // What the scheduler reads for every waiting routine on every frame comes first, so that it
    // fits one cache line; the rest is read only when a routine ends or waits for another.
    Routine::Handle coroutine;
    uint64_t seq = 0;             ///< the list entry that is live for this routine (0: none)
    uint64_t suspendFrame = 0;    ///< frame count when it suspended
    uint64_t suspendFixed = 0;    ///< fixed step count when it suspended
    double resumeAt = 0.0;        ///< for timed waits: the time at which it may resume
    Ref<Component> owner;
    bool hasOwner = false;
    bool hasStep = false;
    bool done = false;
    bool stopped = false;
    bool running = false;
    bool stopRequested = false;

private:
    int refs_ = 0;

public:
    Step last;
    RoutineState* waitingOn = nullptr;     ///< holds a reference while waiting
    RoutineState* nestedChild = nullptr;   ///< a nested routine that stops with this one (reference held)
    std::vector<RoutineState*> waiters;    ///< routines to resume when this one ends
};

}  // namespace Engine
