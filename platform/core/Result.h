#pragma once
/// Result<T>: what a call that can fail gives back, the value or the message that says why.
///
///   Result<Config> ReadConfig(const std::string& path) {
///       if (!Exists(path)) return Fail(path + ": no such file");
///       return Config{...};
///   }
///   auto config = ReadConfig(path);
///   if (!config) { Log::Error(config.Error()); return; }
///   Use(*config);
///
/// The message names what is at fault in the form docs/errors.md gives ("file: object path:
/// field: what is wrong"). Loaders that go on past a problem keep their `Problems` beside the
/// result: the Result says whether anything usable came out, the problems say what was skipped.
/// Nothing here throws; reading the value of a failed result is a programming error (asserted).

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

/// Problems a loader met and went on past, one message each.
using Problems = std::vector<std::string>;

/// The failed side of a Result, convertible to a Result of any type: `return Fail("...")`.
struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts to its success
    Result(Failure failure) : error_(std::move(failure.message)) {}  // NOLINT

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    /// The value; only on success.
    T& Value() & { return assert(Ok()), *value_; }
    const T& Value() const& { return assert(Ok()), *value_; }
    T&& Value() && { return assert(Ok()), std::move(*value_); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    /// The value, or `fallback` on failure.
    T ValueOr(T fallback) const& { return Ok() ? *value_ : std::move(fallback); }

    /// What went wrong; empty on success.
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

/// A call with nothing to give back but success: `return Success();` or `return Fail("...")`.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;  ///< success
    Result(Failure failure) : ok_(false), error_(std::move(failure.message)) {}  // NOLINT

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& Error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

inline Result<void> Success() { return {}; }

}  // namespace Engine
