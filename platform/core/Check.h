#pragma once
/// Fail, log, return a safe value: the error policy in one line at the call site.
///   SL_CHECK(target, "no target set", this);                 // returns from a void function
///   SL_CHECK_V(index < size, 0.0f, "index out of range", this);

#include "platform/core/Log.h"

#define SL_CHECK(cond, message, object)              \
    do {                                             \
        if (!(cond)) {                               \
            ::Engine::Log::Warning((message), (object)); \
            return;                                  \
        }                                            \
    } while (0)

#define SL_CHECK_V(cond, retval, message, object)    \
    do {                                             \
        if (!(cond)) {                               \
            ::Engine::Log::Warning((message), (object)); \
            return (retval);                         \
        }                                            \
    } while (0)
