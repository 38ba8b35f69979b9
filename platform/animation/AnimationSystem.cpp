/*
 * Runs one World's animation for a frame: playing graphs advance, enabled animators are evaluated,
 * the clip events they passed are delivered, and IK comes last. Events found while sampling wait
 * in events_ until the last animator has been evaluated, so receivers run against finished clip
 * weights. A snapshot of weak handles carries the animators from evaluation to IK, because
 * receivers may remove some in between.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/animation/PlayGraph.h"
#include "platform/reflect/Messages.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

AnimationSystem& AnimationSystem::Of(World& world) {
    if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
    return *world.AddSystem(std::make_unique<AnimationSystem>());
}

AnimationSystem* AnimationSystem::Find(World& world) {
    return world.GetSystem<AnimationSystem>();
}

PlayGraph& AnimationSystem::CreateGraph(std::string name) {
    graphs_.push_back(std::make_unique<PlayGraph>(std::move(name)));
    return *graphs_.back();
}

void AnimationSystem::Add(Animator* a) {
    // A second Add of the same animator is ignored; listed twice, it would advance twice per
    // frame.
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    std::erase(animators_, a);
}

void AnimationSystem::QueueEvents(const ClipSample& s, SceneObject& target) {
    const AnimationClip& clip = *s.clip;
    if (clip.events.empty()) return;
    const float weight = s.Weight();
    if (weight <= 0.0f) return;
    float t0 = s.time0, t1 = s.time1;
    if (t1 < t0) std::swap(t0, t1);  // played backwards: the same span
    // The span is open at its start, so an event exactly where the previous frame ended doesn't
    // fire again. A fresh sample includes its start, which lets an event at time 0 fire.
    const auto passes = [&](float te) { return (s.fresh ? t0 <= te : t0 < te) && te <= t1; };
    const auto within = [&](size_t i) { return clip.events[i].time <= clip.length; };
    const auto queue = [&](size_t i) { events_.push_back({Ref<SceneObject>(&target), s.clip, i, weight}); };
    // A clip of zero length takes this path too, which keeps the division by length below away
    // from 0.
    if (!clip.loop || !(clip.length > 0.0f)) {
        for (size_t i = 0; i < clip.events.size(); ++i)
            if (within(i) && passes(clip.events[i].time)) queue(i);
        return;
    }
    if (t1 - t0 >= clip.length) {  // a frame longer than the clip: each event once
        for (size_t i = 0; i < clip.events.size(); ++i)
            if (within(i)) queue(i);
        return;
    }
    // The span is shorter than the clip here, so it touches at most two loops. With length 1, t0
    // 2.8 and t1 3.1, base is 2: an event at 0.05 is tried at 2.05 and missed, then at 3.05 and
    // queued.
    const float base = std::floor(t0 / clip.length) * clip.length;
    for (int k = 0; k < 2; ++k)
        for (size_t i = 0; i < clip.events.size(); ++i)
            if (within(i) && passes(base + k * clip.length + clip.events[i].time)) queue(i);
}

void AnimationSystem::Evaluate(World& world, float dt) {
    for (auto& g : graphs_)
        if (g->IsAlive() && g->IsPlaying()) g->Advance(dt);

    // Event receivers and IK handlers may disable or destroy animators: walk weak handles.
    snapshot_.clear();
    for (Animator* a : animators_) snapshot_.emplace_back(a);
    for (const Ref<Animator>& ref : snapshot_) {
        Animator* a = ref.Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        a->Evaluate(dt);
        for (const ClipSample& s : a->samples_) QueueEvents(s, *a->GetSceneObject());
    }

    AnimationEvent::Delivery& current = AnimationEvent::Slot(world);
    for (size_t i = 0; i < events_.size(); ++i) {
        const PendingEvent& e = events_[i];
        SceneObject* target = e.target.Get();
        // An earlier receiver may have destroyed the target, and the index is checked again in
        // case the clip's event list has shrunk since queueing.
        if (!target || e.event >= e.clip->events.size()) continue;
        const AnimationEvent& event = e.clip->events[e.event];
        current = {&event, e.clip.get(), e.weight};
        SendMessage(*target, event.functionName, Value(event.floatParameter));
        current = {};
    }
    events_.clear();

    for (const Ref<Animator>& ref : snapshot_) {
        Animator* a = ref.Get();
        if (a && a->IsActiveAndEnabled()) a->RunIK();
    }
}

void AnimationSystem::AnimationPass(World& world) {
    Evaluate(world, world.GetTime().DeltaTime());
}

void AnimationSystem::EndFrame(World&) {
    std::erase_if(graphs_, [](const std::unique_ptr<PlayGraph>& g) { return !g->IsAlive(); });
}

}  // namespace Engine
