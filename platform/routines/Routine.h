#pragma once
/// `Routine`: the coroutine type of frame-spanning work. A function returning `Routine` may
/// `co_yield` step values (see Step.h) and `co_await` a nested Routine. A Routine does nothing
/// until it is started on a RoutineScheduler (usually through `Component::StartRoutine` or the
/// world's scheduler); starting runs it at once up to its first suspension.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/core/BlockPool.h"

#include "platform/routines/Step.h"
#include "platform/routines/internal/TaggedPointer.h"

namespace Engine {

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    /// Suspends the parent until a nested routine has ended; gives back its last step value.
    struct ChildAwaiter {
        promise_type* parent;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle) const noexcept {}
        Step await_resume() const;
    };

    struct promise_type {
        // Only what a resume touches lives here, so the frame of a small routine stays within one
        // 64-byte pool block; the rest of the book-keeping is in the RoutineState.
        Step step;  ///< what the routine suspended with

        enum Flag : unsigned {
            kRunning = 1,        ///< being resumed right now
            kStopRequested = 2,  ///< stopped while running: it ends when it suspends
            kChildPending = 4,   ///< it yielded or awaited a nested routine (held by the state)
            kHasOwner = 8,       ///< started by a component: checked before each resume
        };
        /// Set when started.
        RoutineState* State() const { return state_.Pointer(); }
        void SetState(RoutineState* s) { state_.SetPointer(s); }
        bool Has(Flag f) const { return state_.HasBits(f); }
        void Set(Flag f, bool on) { state_.SetBits(f, on); }

        // Frames come from the block pool: most frames of one routine function have the same
        // size, so a started routine reuses the frame of one that just ended.
        static void* operator new(size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* frame, size_t size) noexcept { BlockPool::Free(frame, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        std::suspend_always yield_value(Step s) noexcept {
            step = std::move(s);
            return {};
        }
        std::suspend_always yield_value(int v) noexcept {
            step.SetInteger(v);
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) noexcept {
            step.SetNull();
            return {};
        }
        /// `co_yield Child();` starts the child and waits for it; the parent produces its steps.
        std::suspend_always yield_value(Routine&& nested) noexcept;
        ChildAwaiter await_transform(Routine&& nested) noexcept;

    private:
        RoutinesInternal::TaggedPointer<RoutineState> state_;  ///< the state, with the flags
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

}  // namespace Engine
