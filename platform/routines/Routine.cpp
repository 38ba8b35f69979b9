#include "platform/routines/Routine.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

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

Step Routine::ChildAwaiter::await_resume() const {
    Step result = parent->childResult.LastStep();
    parent->childResult = RoutineHandle();
    return result;
}

}  // namespace Engine
