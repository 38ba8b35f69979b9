#include "platform/routines/RoutineScheduler.h"

#include <algorithm>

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
}

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
    dying_ = true;
    StopAll();
    Collect();
}

RoutineState* RoutineScheduler::Create(Routine::Handle coroutine, Component* owner) {
    auto* s = new RoutineState();
    s->AddRef();  // the scheduler's reference, dropped by Collect once the routine has ended
    s->coroutine = coroutine;
    coroutine.promise().state = s;
    if (owner) {
        s->owner = Ref<Component>(owner);
        s->hasOwner = true;
    }
    all_.push_back(s);
    return s;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.IsValid()) return {};
    if (busy_ == 0 && endedSinceCollect_ >= kCollectFromStart) Collect();
    RoutineState* s = Create(routine.Release(), owner);
    RoutineHandle handle(s);
    Advance(s);
    return handle;
}

void RoutineScheduler::Advance(RoutineState* s) {
    Busy busy(busy_);
    for (;;) {
        if (s->done) return;
        if (s->stopRequested || dying_) {
            Finish(s, true);
            return;
        }
        if (s->hasOwner) {
            Component* owner = s->owner.Get();
            SceneObject* object = owner ? owner->GetSceneObject() : nullptr;
            if (!object || !object->ActiveInHierarchy() || object->IsDestroying()) {
                Finish(s, true);
                return;
            }
        }
        s->running = true;
        s->coroutine.resume();
        s->running = false;
        if (s->stopRequested || s->coroutine.done()) {
            Finish(s, s->stopRequested);
            return;
        }
        s->hasStep = true;
        auto& promise = s->coroutine.promise();
        if (promise.child) {
            // A nested routine: it runs on this scheduler with the same owner, stops with this one,
            // and this one goes on when it ends.
            RoutineState* child = Create(std::exchange(promise.child, {}), s->owner.Get());
            child->hasOwner = s->hasOwner;
            RoutineHandle childHandle(child);
            if (promise.awaitingChild) {
                promise.childResult = childHandle;
            } else {
                promise.step = Step::For(childHandle);
            }
            child->AddRef();
            s->nestedChild = child;
            child->AddRef();
            s->waitingOn = child;
            child->waiters.push_back(s);
            Advance(child);  // ending at once resumes this routine from Finish
            return;
        }
        const Step& step = promise.step;
        if (step.GetKind() == Step::Kind::Routine) {
            RoutineState* other = step.Routine().State();
            if (other && !other->done && other != s) {
                other->AddRef();
                s->waitingOn = other;
                other->waiters.push_back(s);
                return;
            }
            // Waiting for nothing, or for a routine that has ended: costs one frame, like any step.
        }
        Schedule(s);
        return;
    }
}

void RoutineScheduler::Schedule(RoutineState* s) {
    const Step& step = s->coroutine.promise().step;
    s->seq = ++seqCounter_;
    s->suspendFrame = time_.FrameCount();
    s->suspendFixed = time_.FixedStepCount();
    std::vector<Entry>* list = &update_;
    switch (step.GetKind()) {
        case Step::Kind::EndOfFrame: list = &endOfFrame_; break;
        case Step::Kind::FixedStep: list = &fixed_; break;
        case Step::Kind::GameSeconds: s->resumeAt = time_.GameTimeExact() + step.Seconds(); break;
        case Step::Kind::RealSeconds: s->resumeAt = time_.RealTimeExact() + step.Seconds(); break;
        default: break;
    }
    if (s == reuseState_ && list == reuseList_) {
        (*list)[reuseIndex_] = {s, s->seq};  // already passed in this pass: it waits for the next
        reuseState_ = nullptr;
        return;
    }
    list->push_back({s, s->seq});
}

void RoutineScheduler::Finish(RoutineState* s, bool stopped) {
    if (s->done) return;
    Busy busy(busy_);
    s->done = true;
    ++endedSinceCollect_;
    s->stopped = stopped;
    s->seq = 0;
    if (s->coroutine) {
        s->last = std::move(s->coroutine.promise().step);
        auto coroutine = std::exchange(s->coroutine, {});
        coroutine.destroy();  // releases the routine's locals now
    }
    if (RoutineState* other = std::exchange(s->waitingOn, nullptr)) other->Release();
    if (RoutineState* child = std::exchange(s->nestedChild, nullptr)) {
        StopState(child);
        child->Release();
    }
    // Resume those who waited for this one, in the order they started waiting.
    std::vector<RoutineState*> waiters;
    waiters.swap(s->waiters);
    for (RoutineState* w : waiters) {
        if (w->done || w->waitingOn != s) continue;
        w->waitingOn = nullptr;
        s->Release();
        if (w->nestedChild == s) {
            w->nestedChild = nullptr;
            s->Release();
        }
        Advance(w);
    }
}

void RoutineScheduler::StopState(RoutineState* s) {
    if (!s || s->done) return;
    if (s->running) {
        s->stopRequested = true;  // finished by Advance when the routine suspends
        return;
    }
    Finish(s, true);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) { StopState(handle.State()); }

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
    if (!owner) return;
    Busy busy(busy_);
    // Finishing a routine can start or stop others; walk by index over a stable count.
    for (size_t i = 0; i < all_.size(); ++i) {
        RoutineState* s = all_[i];
        if (!s->done && s->hasOwner && s->owner.Get() == owner) StopState(s);
    }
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

bool RoutineScheduler::ReadyInUpdate(RoutineState& s) {
    if (time_.FrameCount() <= s.suspendFrame) return false;
    const Step& step = s.coroutine.promise().step;
    switch (step.GetKind()) {
        // Frame times are floats: a wait of 0.1 s after five frames of 0.02 s must end.
        case Step::Kind::GameSeconds: return time_.GameTimeExact() + kTimeTolerance >= s.resumeAt;
        case Step::Kind::RealSeconds: return time_.RealTimeExact() + kTimeTolerance >= s.resumeAt;
        case Step::Kind::Until:
        case Step::Kind::While: {
            const auto& predicate = step.Predicate();
            if (!predicate) return true;
            bool value = false;
            try {
                value = predicate();
            } catch (...) {
                Log::Error("A routine's wait condition threw; the routine is stopped");
                s.stopRequested = true;
                return true;
            }
            return step.GetKind() == Step::Kind::Until ? value : !value;
        }
        default: return true;
    }
}

template <class Ready>
void RoutineScheduler::RunList(std::vector<Entry>& list, Ready ready) {
    // Only entries present at the start are considered; a routine that suspends again during the
    // pass appends a fresh entry and waits for the next pass.
    Busy busy(busy_);
    const size_t n = list.size();
    bool consumedAny = false;
    for (size_t i = 0; i < n; ++i) {
        Entry e = list[i];
        RoutineState* s = e.state;
        if (s->done || s->seq != e.seq) {
            consumedAny = true;
            continue;
        }
        if (!ready(*s)) continue;
        s->seq = 0;
        reuseState_ = s;
        reuseList_ = &list;
        reuseIndex_ = i;
        Advance(s);
        if (reuseState_ == s) consumedAny = true;  // it moved elsewhere or ended: its entry is stale
        reuseState_ = nullptr;
    }
    if (consumedAny) {
        std::erase_if(list, [](const Entry& e) { return e.state->done || e.state->seq != e.seq; });
    }
}

void RoutineScheduler::RunUpdatePhase() {
    RunList(update_, [this](RoutineState& s) { return ReadyInUpdate(s); });
}

void RoutineScheduler::RunFixedPhase() {
    RunList(fixed_, [this](RoutineState& s) { return time_.FixedStepCount() > s.suspendFixed; });
}

void RoutineScheduler::RunEndOfFramePhase() {
    RunList(endOfFrame_, [](RoutineState&) { return true; });
}

void RoutineScheduler::Collect() {
    // Entries go stale only when a routine ends (the passes compact their own list when a routine
    // moves to another one), and only ended routines are freed: with none, a steady frame of
    // waiting routines skips the walks over every state.
    if (endedSinceCollect_ == 0) return;
    endedSinceCollect_ = 0;
    auto stale = [](const Entry& e) { return e.state->done || e.state->seq != e.seq; };
    std::erase_if(update_, stale);
    std::erase_if(fixed_, stale);
    std::erase_if(endOfFrame_, stale);
    // Dropping the scheduler's reference may free the state; the vector only holds the pointer.
    std::erase_if(all_, [](RoutineState* s) {
        if (!s->done) return false;
        s->Release();
        return true;
    });
}

}  // namespace Engine
