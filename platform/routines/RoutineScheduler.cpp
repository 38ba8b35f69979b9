#include "platform/routines/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "platform/core/Log.h"
#include "platform/routines/RoutineState.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/Time.h"

namespace Engine {

namespace {
constexpr double kTimeTolerance = 1e-6;
// Routines started and ended outside any frame (lists run from tools or tests, with no Step in
// between) are collected by Start once this many have ended, so they do not pile up.
constexpr size_t kCollectFromStart = 64;
using Promise = Routine::promise_type;
constexpr size_t kPrefetchAhead = 16;
// A timed wait reads its state, a wait with a stop flag also the flag: each read through the one
// before it, so each is asked for at a nearer place ahead (the frame first, then its state, then
// the flag).
constexpr size_t kStateAhead = 8;
constexpr size_t kFlagAhead = 4;

using Entry = RoutinesInternal::TaggedPointer<void>;  // RoutineScheduler::Entry
Step::Kind KindOf(Entry e) {
    return static_cast<Step::Kind>(e.Tag());
}
Entry MakeEntry(void* frame, Step::Kind kind) {
    return Entry(frame, static_cast<unsigned>(kind));
}
}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
    dying_ = true;
    StopAll();
    Collect();
}

RoutineState* RoutineScheduler::Create(Routine::Handle coroutine, Component* owner, bool hasOwner) {
    auto* s = new RoutineState();
    s->AddRef();  // the scheduler's reference, dropped by Collect once the routine has ended
    s->coroutine = coroutine;
    s->scheduler = this;
    coroutine.promise().SetState(s);
    if (owner) s->owner = Ref<Component>(owner);
    s->hasOwner = hasOwner;
    if (hasOwner && owner) {
        s->countedOwner = owner;
        ++ownedCounts_[owner];
    }
    coroutine.promise().Set(Routine::promise_type::kHasOwner, hasOwner);
    all_.push_back(s);
    return s;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.IsValid()) return {};
    if (busy_ == 0 && endedSinceCollect_ >= kCollectFromStart) Collect();
    RoutineState* s = Create(routine.Release(), owner, owner != nullptr);
    RoutineHandle handle(s);
    Busy busy(busy_);
    Advance(s);
    return handle;
}

bool RoutineScheduler::OwnerGone(const RoutineState& s) const {
    Component* owner = s.owner.Get();
    SceneObject* object = owner ? owner->GetSceneObject() : nullptr;
    return !object || !object->ActiveInHierarchy() || object->IsDestroying();
}

inline bool RoutineScheduler::Resume(RoutineState* s) {
    if (s->done) return false;
    auto& promise = s->coroutine.promise();
    if (promise.Has(Promise::kStopRequested) || dying_ || (s->hasOwner && OwnerGone(*s))) [[unlikely]] {
        Finish(s, true);
        return false;
    }
    promise.Set(Promise::kRunning, true);
    s->coroutine.resume();
    promise.Set(Promise::kRunning, false);
    return true;
}

void RoutineScheduler::Advance(RoutineState* s) {
    if (Resume(s)) Suspended(s);
}

void RoutineScheduler::Suspended(RoutineState* s) {
    auto& promise = s->coroutine.promise();
    if (promise.Has(Promise::kStopRequested) || s->coroutine.done()) {
        Finish(s, promise.Has(Promise::kStopRequested));
        return;
    }
    s->hasStep = true;
    if (promise.Has(Promise::kChildPending)) {
        // A nested routine: it runs on this scheduler with the same owner, stops with this one,
        // and this one goes on when it ends.
        promise.Set(Promise::kChildPending, false);
        RoutineState* child = Create(std::exchange(s->child, {}), s->owner.Get(), s->hasOwner);
        RoutineHandle childHandle(child);
        if (s->awaitingChild) {
            s->childResult = childHandle;
        } else {
            promise.step = Step::For(childHandle);
        }
        child->AddRef();
        s->nestedChild = child;
        child->AddRef();
        s->waitingOn = child;
        child->AddWaiter(s);
        Advance(child);  // ending at once resumes this routine from Finish
        return;
    }
    const Step& step = promise.step;
    if (step.GetKind() == Step::Kind::Routine) {
        // A routine of another World's scheduler is nothing to wait for here: its end would
        // resume this one from the other World's frame.
        RoutineState* other = step.Routine().State();
        if (other && !other->done && other != s && other->scheduler == this) {
            other->AddRef();
            s->waitingOn = other;
            other->AddWaiter(s);
            return;
        }
        // Waiting for nothing, for a routine that has ended or for one of another World: costs
        // one frame, like any step.
    }
    Schedule(s);
}

RoutineScheduler::List& RoutineScheduler::ListOf(uint8_t queue) {
    switch (queue) {
        case kFixed:
            return fixed_;
        case kEndOfFrame:
            return endOfFrame_;
        default:
            return update_;
    }
}

void RoutineScheduler::Unqueue(RoutineState& s) {
    if (s.queue == kNone) return;
    ListOf(s.queue).entries[s.slot] = Entry{};
    s.queue = kNone;
}

void RoutineScheduler::SetWakeUp(RoutineState& s, const Step& step, Step::Kind kind) const {
    if (kind == Step::Kind::GameSeconds) {
        s.resumeAt = time_.GameTimeExact() + step.Seconds();
    } else if (kind == Step::Kind::RealSeconds) {
        s.resumeAt = time_.RealTimeExact() + step.Seconds();
    } else if (kind == Step::Kind::GameTimePast) {
        s.resumeAt = step.Moment();
        s.stopWait = step.StopFlag();
    }
}

void RoutineScheduler::Schedule(RoutineState* s) {
    const Step& step = s->coroutine.promise().step;
    const Step::Kind kind = step.GetKind();
    uint8_t queue = kUpdate;
    uint64_t when = time_.FrameCount();
    if (kind == Step::Kind::EndOfFrame) {
        queue = kEndOfFrame;
    } else if (kind == Step::Kind::FixedStep) {
        queue = kFixed;
        when = time_.FixedStepCount();
    }
    SetWakeUp(*s, step, kind);
    const Entry entry = MakeEntry(s->coroutine.address(), kind);
    List& list = ListOf(queue);
    Unqueue(*s);  // a routine has one live entry at most (none while it runs)
    s->queue = queue;
    if (s == reuseState_ && &list == reuseList_) {
        list.entries[reuseIndex_] = entry;  // already passed in this pass: it waits for the next
        s->slot = static_cast<uint32_t>(reuseIndex_);
        reuseState_ = nullptr;
        return;
    }
    s->slot = static_cast<uint32_t>(list.entries.size());
    list.Append(entry, when);
}

void RoutineScheduler::List::Append(Entry e, uint64_t stamp) {
    if (stamp != freshStamp) {
        freshStamp = stamp;
        freshFrom = entries.size();
    }
    entries.push_back(e);
}

void RoutineScheduler::Compact(List& list) {
    std::vector<Entry>& entries = list.entries;
    size_t kept = 0, freshFrom = SIZE_MAX;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == list.freshFrom) freshFrom = kept;
        if (!entries[i]) continue;
        if (kept != i) {
            entries[kept] = entries[i];
            RoutineState* s = Routine::Handle::from_address(entries[kept].Pointer()).promise().State();
            s->slot = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    entries.resize(kept);
    list.freshFrom = freshFrom == SIZE_MAX ? kept : freshFrom;
}

void RoutineScheduler::Finish(RoutineState* s, bool stopped) {
    if (s->done) return;
    Busy busy(busy_);
    s->done = true;
    ++endedSinceCollect_;
    if (const Component* owner = std::exchange(s->countedOwner, nullptr))
        if (auto it = ownedCounts_.find(owner); it != ownedCounts_.end() && it->second > 0) --it->second;
    s->stopped = stopped;
    Unqueue(*s);
    if (s->coroutine) {
        s->last = std::move(s->coroutine.promise().step);
        auto coroutine = std::exchange(s->coroutine, {});
        coroutine.destroy();  // releases the routine's locals now
    }
    // A nested routine handed over by the last resume but never started (the parent was stopped
    // in that same resume) is dropped with it.
    if (auto child = std::exchange(s->child, {})) child.destroy();
    s->childResult = RoutineHandle();
    if (RoutineState* other = std::exchange(s->waitingOn, nullptr)) other->Release();
    if (RoutineState* child = std::exchange(s->nestedChild, nullptr)) {
        StopState(child);
        child->Release();
    }
    // Resume those who waited for this one, in the order they started waiting.
    RoutineState* first = std::exchange(s->firstWaiter, nullptr);
    std::vector<RoutineState*> more;
    more.swap(s->moreWaiters);
    auto resume = [this, s](RoutineState* w) {
        if (w->done || w->waitingOn != s) return;
        w->waitingOn = nullptr;
        s->Release();
        if (w->nestedChild == s) {
            w->nestedChild = nullptr;
            s->Release();
        }
        Advance(w);
    };
    if (first) resume(first);
    for (RoutineState* w : more) resume(w);
}

void RoutineScheduler::StopState(RoutineState* s) {
    if (!s || s->done) return;
    if (s->coroutine && s->coroutine.promise().Has(Promise::kRunning)) {
        s->coroutine.promise().Set(Promise::kStopRequested, true);  // finished when it suspends
        return;
    }
    Finish(s, true);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    RoutineState* s = handle.State();
    if (!s || s->done) return;
    // A routine of another World's scheduler is stopped there, never through this one's lists
    // (a routine that has not ended always has its live scheduler).
    s->scheduler->StopState(s);
}

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    if (!owner) return;
    auto counted = ownedCounts_.find(owner);
    if (counted == ownedCounts_.end()) return;  // it never started one
    if (counted->second == 0) {
        ownedCounts_.erase(counted);
        return;
    }
    Busy busy(busy_);
    // Finishing a routine can start or stop others; walk by index over a stable count.
    for (size_t i = 0; i < all_.size(); ++i) {
        RoutineState* s = all_[i];
        if (!s->done && s->hasOwner && s->owner.Get() == owner) StopState(s);
    }
    // Routines asked to stop while running end when they suspend; until then the entry stays.
    if (auto it = ownedCounts_.find(owner); it != ownedCounts_.end() && it->second == 0)
        ownedCounts_.erase(it);
}

void RoutineScheduler::StopAll() {
    Busy busy(busy_);
    for (size_t i = 0; i < all_.size(); ++i) StopState(all_[i]);
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto* s : all_) n += !s->done;
    return n;
}

bool RoutineScheduler::ReadyInUpdate(RoutineState& s, Step::Kind kind) {
    switch (kind) {
        // Frame times are floats: a wait of 0.1 s after five frames of 0.02 s must end.
        case Step::Kind::GameSeconds:
            return time_.GameTimeExact() + kTimeTolerance >= s.resumeAt;
        case Step::Kind::RealSeconds:
            return time_.RealTimeExact() + kTimeTolerance >= s.resumeAt;
        case Step::Kind::GameTimePast:
            // The float game time, as a wait that compares with it would read it.
            return static_cast<double>(time_.GameTime()) > s.resumeAt || (s.stopWait && *s.stopWait);
        case Step::Kind::Until:
        case Step::Kind::While: {
            auto& promise = s.coroutine.promise();
            const auto& predicate = promise.step.Predicate();
            if (!predicate) return true;
            bool value = false;
            try {
                value = predicate();
            } catch (...) {
                Log::Error("A routine's wait condition threw; the routine is stopped");
                if (s.coroutine) s.coroutine.promise().Set(Promise::kStopRequested, true);
                return true;
            }
            return kind == Step::Kind::Until ? value : !value;
        }
        default:
            return true;
    }
}

template <RoutineScheduler::Queue Q>
size_t RoutineScheduler::PassLength(const List& list) const {
    // A routine started this frame (or this fixed step) waits for the next pass: entries carrying
    // this pass's stamp are a suffix of the list.
    if constexpr (Q != kEndOfFrame) {
        const uint64_t now = Q == kFixed ? time_.FixedStepCount() : time_.FrameCount();
        if (list.freshStamp == now) return list.freshFrom;
    }
    return list.entries.size();
}

inline bool RoutineScheduler::ResumeEntry(Promise& promise, Routine::Handle coroutine) {
    // No pass runs while the scheduler is being destroyed, so `dying_` needs no look here.
    assert(!dying_);
    if (promise.Has(Promise::kHasOwner) || promise.Has(Promise::kStopRequested)) [[unlikely]]
        return Resume(promise.State());
    promise.Set(Promise::kRunning, true);
    coroutine.resume();
    promise.Set(Promise::kRunning, false);
    return true;
}

template <RoutineScheduler::Queue Q>
inline bool RoutineScheduler::StayedInList(List& list, size_t index, Entry before, Promise& promise,
                                           Routine::Handle coroutine) {
    if (promise.Has(Promise::kStopRequested) || promise.Has(Promise::kChildPending) || coroutine.done())
        return false;
    const Step::Kind kind = promise.step.GetKind();
    if constexpr (Q == kUpdate) {
        if (kind <= Step::Kind::Value) [[likely]] {  // next frame: the commonest by far
            if (kind != KindOf(before)) list.entries[index] = MakeEntry(before.Pointer(), kind);
            return true;
        }
        // A timed wait or a predicate waits in this list too.
        if (kind > Step::Kind::While) return false;
        SetWakeUp(*promise.State(), promise.step, kind);
        list.entries[index] = MakeEntry(before.Pointer(), kind);
        return true;
    } else {
        // Same list, same kind: the entry stays as it is.
        return kind == (Q == kFixed ? Step::Kind::FixedStep : Step::Kind::EndOfFrame);
    }
}

bool RoutineScheduler::Requeue(RoutineState* s, List& list, size_t index) {
    assert(&ListOf(s->queue) == &list && s->slot == index);
    Unqueue(*s);
    reuseState_ = s;
    reuseList_ = &list;
    reuseIndex_ = index;
    Suspended(s);
    const bool stayed = reuseState_ != s;  // still set: it moved elsewhere or ended
    reuseState_ = nullptr;
    return stayed;
}

template <RoutineScheduler::Queue Q>
void RoutineScheduler::RunList(List& list) {
    // Only entries present at the start are considered: a routine that suspends again during the
    // pass takes its own slot back, or appends a fresh entry, and waits for the next pass.
    Busy busy(busy_);
    std::vector<Entry>& entries = list.entries;
    const size_t n = PassLength<Q>(list);
    bool dead = false;
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) __builtin_prefetch(entries[i + kPrefetchAhead].Pointer(), 1);
        if constexpr (Q == kUpdate) {
            if (i + kStateAhead < n) {
                const Entry ahead = entries[i + kStateAhead];
                if (ahead && KindOf(ahead) > Step::Kind::Value)
                    __builtin_prefetch(Routine::Handle::from_address(ahead.Pointer()).promise().State());
            }
            if (i + kFlagAhead < n) {
                const Entry ahead = entries[i + kFlagAhead];
                if (ahead && KindOf(ahead) == Step::Kind::GameTimePast)
                    __builtin_prefetch(
                        Routine::Handle::from_address(ahead.Pointer()).promise().State()->stopWait);
            }
        }
        const Entry e = entries[i];
        if (!e) {
            dead = true;
            continue;
        }
        const auto coroutine = Routine::Handle::from_address(e.Pointer());
        auto& promise = coroutine.promise();
        if constexpr (Q == kUpdate) {
            if (KindOf(e) > Step::Kind::Value) {
                if (!ReadyInUpdate(*promise.State(), KindOf(e))) continue;
                if (!entries[i]) {  // the wait condition stopped it
                    dead = true;
                    continue;
                }
            }
        }
        if (!ResumeEntry(promise, coroutine)) {  // finished instead: its entry is dead
            dead = true;
            continue;
        }
        if (StayedInList<Q>(list, i, e, promise, coroutine)) [[likely]]
            continue;
        if (!Requeue(promise.State(), list, i)) dead = true;
    }
    if (dead) Compact(list);
}

void RoutineScheduler::RunUpdatePhase() {
    RunList<kUpdate>(update_);
}

void RoutineScheduler::RunFixedPhase() {
    RunList<kFixed>(fixed_);
}

void RoutineScheduler::RunEndOfFramePhase() {
    RunList<kEndOfFrame>(endOfFrame_);
}

void RoutineScheduler::Collect() {
    // Entries die only when a routine ends (the passes compact their own list when a routine
    // moves to another one), and only ended routines are freed: with none, a steady frame of
    // waiting routines skips the walks over every list and state.
    if (endedSinceCollect_ == 0) return;
    endedSinceCollect_ = 0;
    Compact(update_);
    Compact(fixed_);
    Compact(endOfFrame_);
    // Dropping the scheduler's reference may free the state; the vector only holds the pointer.
    std::erase_if(all_, [](RoutineState* s) {
        if (!s->done) return false;
        s->Release();
        return true;
    });
}

}  // namespace Engine
