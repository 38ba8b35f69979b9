#pragma once
/// Fail, log, return a safe value: the error policy in one line at the call site.
///
///   SL_CHECK(object, "Destroy: no object given", nullptr);                  // void function
///   SL_CHECK_V(index < size, 0.0f, "GetValue: index " + std::to_string(index) + " is out of range", this);
///
/// When `cond` is false the check logs `message` as a warning naming `object` (its log name:
/// a scene object's path, a component's path and type; null for none) and returns, with
/// `retval` for SL_CHECK_V. The message is built only then, so it may format freely.
/// One style for every message: "Operation: what is wrong[; what happens instead]", the
/// operation being the call a designer or programmer made ("SetParent", "LoadScene").

#include "platform/core/Log.h"

#define SL_CHECK(cond, message, object)                  \
    do {                                                 \
        if (!(cond)) [[unlikely]] {                      \
            ::Engine::Log::Warning((message), (object)); \
            return;                                      \
        }                                                \
    } while (0)

#define SL_CHECK_V(cond, retval, message, object)        \
    do {                                                 \
        if (!(cond)) [[unlikely]] {                      \
            ::Engine::Log::Warning((message), (object)); \
            return (retval);                             \
        }                                                \
    } while (0)
