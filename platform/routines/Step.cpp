/*
 * Implements the shared view of a routine's state and the step values a routine suspends with.
 * Handles count references on that state, so their answers stay readable after the routine has
 * ended. A step holds its kind and 32 bits inline; values, predicates, routines and stop flags go
 * into a payload that Heavy allocates on first use, and the readers fall back to an empty result
 * without one.
 */
#include "platform/routines/Step.h"

#include "platform/routines/RoutineState.h"

namespace Engine {

RoutineHandle::RoutineHandle(RoutineState* state) : state_(state) {
    if (state_) state_->AddRef();
}
RoutineHandle::RoutineHandle(const RoutineHandle& other) : state_(other.state_) {
    if (state_) state_->AddRef();
}
// Takes over the source's reference without touching the count; the source is emptied so that its
// destructor does not release it.
RoutineHandle::RoutineHandle(RoutineHandle&& other) noexcept : state_(other.state_) {
    other.state_ = nullptr;
}
// The by-value parameter already holds its own reference, so a swap is enough: the old state is
// released when `other` goes, and self-assignment is harmless.
RoutineHandle& RoutineHandle::operator=(RoutineHandle other) noexcept {
    std::swap(state_, other.state_);
    return *this;
}
RoutineHandle::~RoutineHandle() {
    if (state_) state_->Release();
}

bool RoutineHandle::IsRunning() const {
    return state_ && !state_->done;
}
bool RoutineHandle::IsDone() const {
    return state_ && state_->done;
}
bool RoutineHandle::WasStopped() const {
    return state_ && state_->stopped;
}
bool RoutineHandle::HasStep() const {
    return state_ && state_->hasStep;
}
const Step& RoutineHandle::LastStep() const {
    static const Step none;
    if (!state_ || !state_->hasStep) return none;
    // While the coroutine exists this refers into its promise, so copy the step rather than keep
    // the reference past the routine's end.
    return state_->LastStep();
}

Step::Step(const Step& other) : kind_(other.kind_), bits_(other.bits_) {
    if (other.payload_) payload_ = std::make_unique<Payload>(*other.payload_);
}

Step& Step::operator=(const Step& other) {
    if (this != &other) {
        kind_ = other.kind_;
        bits_ = other.bits_;
        payload_ = other.payload_ ? std::make_unique<Payload>(*other.payload_) : nullptr;
    }
    return *this;
}

Step::Payload& Step::Heavy() {
    if (!payload_) payload_ = std::make_unique<Payload>();
    return *payload_;
}

Step Step::Produce(Engine::Value value) {
    Step s(Kind::Value);
    s.Heavy().value = std::move(value);
    return s;
}
Step Step::GameSeconds(float seconds) {
    Step s(Kind::GameSeconds);
    // Keeps the float's bit pattern, not a rounded integer: 1.5f becomes 0x3FC00000, which
    // Seconds() casts back exactly.
    s.bits_ = std::bit_cast<uint32_t>(seconds);
    return s;
}
Step Step::RealSeconds(float seconds) {
    Step s(Kind::RealSeconds);
    s.bits_ = std::bit_cast<uint32_t>(seconds);
    return s;
}
Step Step::GameTimePast(float moment, const bool* stop) {
    Step s(Kind::GameTimePast);
    s.bits_ = std::bit_cast<uint32_t>(moment);
    if (stop) s.Heavy().stop = stop;
    return s;
}
Step Step::Until(std::function<bool()> predicate) {
    Step s(Kind::Until);
    s.Heavy().predicate = std::move(predicate);
    return s;
}
Step Step::While(std::function<bool()> predicate) {
    Step s(Kind::While);
    s.Heavy().predicate = std::move(predicate);
    return s;
}
Step Step::For(RoutineHandle routine) {
    Step s(Kind::Routine);
    s.Heavy().routine = std::move(routine);
    return s;
}

const Engine::Value& Step::ProducedValue() const {
    static const Engine::Value none;
    return payload_ ? payload_->value : none;
}
const std::function<bool()>& Step::Predicate() const {
    static const std::function<bool()> none;
    return payload_ ? payload_->predicate : none;
}
const bool* Step::StopFlag() const {
    return payload_ ? payload_->stop : nullptr;
}
const RoutineHandle& Step::Routine() const {
    static const RoutineHandle none;
    return payload_ ? payload_->routine : none;
}

}  // namespace Engine
