#include "platform/routines/Routine.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/routines/RoutineState.h"

namespace Engine {

void Routine::promise_type::unhandled_exception() noexcept {
    // Nothing may escape into the frame loop: the routine ends here and the error is logged.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
    step = Step();
}

// The scheduler picks the nested routine up from the state when the parent suspends.
std::suspend_always Routine::promise_type::yield_value(Routine&& nested) noexcept {
    RoutineState* s = State();
    s->child = nested.Release();
    s->awaitingChild = false;
    Set(kChildPending, static_cast<bool>(s->child));
    return {};
}

Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& nested) noexcept {
    RoutineState* s = State();
    s->child = nested.Release();
    s->awaitingChild = true;
    Set(kChildPending, static_cast<bool>(s->child));
    return ChildAwaiter{this};
}

Step Routine::ChildAwaiter::await_resume() const {
    RoutineState* s = parent->State();
    Step result = s->childResult.LastStep();
    s->childResult = RoutineHandle();
    return result;
}

}  // namespace Engine
