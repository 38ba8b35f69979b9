#pragma once
/// The value a routine suspends with. It says both what the routine waits for and what it
/// "produced": an action list reads the last step value of an action's routine to know where to
/// continue (an integer steps the index; anything else leaves it).
///
///   co_yield 0;                          // wait one frame, produce the integer 0
///   co_yield nullptr;                    // wait one frame, produce null
///   co_yield Wait::Seconds(1.5f);        // wait 1.5 s of game time (frozen at time scale 0)
///   co_yield Wait::RealSeconds(0.2f);    // wait 0.2 s of real time
///   co_yield Wait::GameTimePast(t, &stop); // until the game time is past t, or `stop` is set
///   co_yield Wait::Until([&]{ return done; });
///   co_yield Wait::For(handle);          // wait until another routine has ended
///   co_yield Wait::EndOfFrame();         // resume at the end of this frame
///   co_yield Wait::FixedStep();          // resume after the next physics step
///   Step last = co_await Child();        // run a nested routine; its last step value comes back

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/BlockPool.h"
#include "platform/core/Value.h"

namespace Engine {

class RoutineState;

/// A shared, reference-counted view of a started routine: whether it still runs and its last step.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(RoutineState* state);
    RoutineHandle(const RoutineHandle& other);
    RoutineHandle(RoutineHandle&& other) noexcept;
    RoutineHandle& operator=(RoutineHandle other) noexcept;
    ~RoutineHandle();

    bool IsValid() const { return state_ != nullptr; }
    /// Started and not yet ended or stopped.
    bool IsRunning() const;
    /// Ended normally or stopped (false for an empty handle).
    bool IsDone() const;
    bool WasStopped() const;
    /// The last step value the routine produced; null step when it produced none.
    const class Step& LastStep() const;
    /// True once the routine has suspended at least once.
    bool HasStep() const;

    RoutineState* State() const { return state_; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.state_ == b.state_; }

private:
    RoutineState* state_ = nullptr;
};

class Step {
public:
    enum class Kind : uint8_t {
        Null,         ///< wait one frame; produces null
        Integer,      ///< wait one frame; produces an integer
        Value,        ///< wait one frame; produces another value
        GameSeconds,  ///< wait scaled game time
        RealSeconds,  ///< wait unscaled real time
        /// wait until the game time, as `Time::GameTime()` reads it, is past a moment, or a flag
        /// is set: one look at two numbers a frame, where a predicate would be a call
        GameTimePast,
        Until,       ///< wait until the predicate is true (checked once per frame)
        While,       ///< wait while the predicate is true
        Routine,     ///< wait until another routine has ended
        EndOfFrame,  ///< resume at the end of the current frame
        FixedStep,   ///< resume after the next physics step
    };

    Step() = default;
    Step(std::nullptr_t) {}
    Step(int value) : kind_(Kind::Integer), bits_(static_cast<uint32_t>(value)) {}
    Step(const Step& other);
    Step& operator=(const Step& other);
    Step(Step&&) noexcept = default;
    Step& operator=(Step&&) noexcept = default;

    static Step Produce(Engine::Value value);
    static Step GameSeconds(float seconds);
    static Step RealSeconds(float seconds);
    /// Until `Time::GameTime() > moment`, or until `*stop` is true (`stop` may be null; it must
    /// outlive the wait).
    static Step GameTimePast(float moment, const bool* stop);
    static Step Until(std::function<bool()> predicate);
    static Step While(std::function<bool()> predicate);
    static Step For(RoutineHandle routine);
    static Step EndOfFrame() { return Step(Kind::EndOfFrame); }
    static Step FixedStep() { return Step(Kind::FixedStep); }

    /// Makes this a one-frame step that produces null. Same as assigning `Step()`, but without
    /// building and destroying a temporary: `co_yield nullptr` runs on every frame of a routine.
    void SetNull() noexcept {
        if (payload_) [[unlikely]]
            payload_.reset();
        kind_ = Kind::Null;
        bits_ = 0;
    }
    /// Makes this a one-frame step that produces `value` (same as assigning `Step(value)`).
    void SetInteger(int32_t value) noexcept {
        if (payload_) [[unlikely]]
            payload_.reset();
        kind_ = Kind::Integer;
        bits_ = static_cast<uint32_t>(value);
    }

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsInteger() const { return kind_ == Kind::Integer; }
    /// The produced integer (0 for any other kind).
    int32_t Integer() const { return kind_ == Kind::Integer ? static_cast<int32_t>(bits_) : 0; }
    /// The wait in seconds for GameSeconds and RealSeconds (0 for any other kind).
    float Seconds() const {
        return kind_ == Kind::GameSeconds || kind_ == Kind::RealSeconds ? std::bit_cast<float>(bits_) : 0.0f;
    }
    /// The produced value for Kind::Value (null otherwise).
    const Engine::Value& ProducedValue() const;
    const std::function<bool()>& Predicate() const;
    /// For GameTimePast: the moment (0 for any other kind) and the flag that ends it early (null).
    float Moment() const { return kind_ == Kind::GameTimePast ? std::bit_cast<float>(bits_) : 0.0f; }
    const bool* StopFlag() const;
    const RoutineHandle& Routine() const;

private:
    explicit Step(Kind k) : kind_(k) {}
    struct Payload {
        // From the block pool: routines wait for predicates and other routines all the time, and
        // a payload freed is taken again by the next one.
        static void* operator new(size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* p, size_t size) noexcept { BlockPool::Free(p, size); }
        Engine::Value value;
        std::function<bool()> predicate;
        RoutineHandle routine;
        const bool* stop = nullptr;
    };
    Payload& Heavy();

    // The integer or the seconds, as the kind says: one field keeps a Step at 16 bytes, so the
    // part of a routine's frame that every resume touches stays small.
    Kind kind_ = Kind::Null;
    uint32_t bits_ = 0;
    std::unique_ptr<Payload> payload_;  // only for values, predicates and routines
};

namespace Wait {
inline Step NextFrame() {
    return Step();
}
inline Step Seconds(float s) {
    return Step::GameSeconds(s);
}
inline Step RealSeconds(float s) {
    return Step::RealSeconds(s);
}
inline Step GameTimePast(float moment, const bool* stop = nullptr) {
    return Step::GameTimePast(moment, stop);
}
inline Step Until(std::function<bool()> p) {
    return Step::Until(std::move(p));
}
inline Step While(std::function<bool()> p) {
    return Step::While(std::move(p));
}
inline Step For(RoutineHandle h) {
    return Step::For(std::move(h));
}
inline Step EndOfFrame() {
    return Step::EndOfFrame();
}
inline Step FixedStep() {
    return Step::FixedStep();
}
}  // namespace Wait

}  // namespace Engine
