// N animators, each with a three-layer state machine (locomotion with a speed blend, a trigger and
// an exit time; a masked upper-body layer whose weight moves; a breathing layer that loops on
// exit times), evaluated once per frame by the animation pass, against a plain loop doing the
// same work on hand-written structs: advance the state times, test the same transitions, fade,
// and give every clip its weight for each of the 13 body parts with the same layering.
// The pass allocates nothing in steady state (tests/platform/animation/StateMachineTest.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace {

using namespace Engine;
using Mode = AnimatorConditionMode;
using Part = AvatarMaskBodyPart;

constexpr float kFrame = 1.0f / 60.0f;

// Only length and looping are set, with no curves added, so the benchmark is about state times,
// transitions and weights.
std::shared_ptr<AnimationClip> MakeClip(float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->length = length;
    c->loop = loop;
    return c;
}

// `exitTime` is a fraction of the clip's length, as PlainAdvance tests it: 0.9 on the 0.5 s Jump
// clip is reached at 0.45 s.
AnimatorStateTransition Go(const char* to, float duration, std::vector<AnimatorCondition> conditions,
                           bool exit = false, float exitTime = 1.0f) {
    AnimatorStateTransition t;
    t.destinationState = to;
    t.duration = duration;
    t.conditions = std::move(conditions);
    t.hasExitTime = exit;
    t.exitTime = exitTime;
    return t;
}

std::shared_ptr<AnimatorController> Locomotion() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"speed", AnimatorControllerParameterType::Float, 0, 0, false},
                     {"jump", AnimatorControllerParameterType::Trigger, 0, 0, false}};
    AnimatorControllerLayer base, upper, breathe;
    // PlainAdvance refers to these states by index (Walk 0, Run 1, Jump 2) and repeats their
    // thresholds, fade durations and transition order as literals. Any change here has to be made
    // there too, or the two benchmarks stop doing the same work.
    base.states = {
        {"Walk",
         MakeClip(1, true),
         1,
         {Go("Run", 0.25f, {{Mode::Greater, "speed", 0.5f}}), Go("Jump", 0.1f, {{Mode::If, "jump", 0}})}},
        {"Run", MakeClip(0.75f, true), 1, {Go("Walk", 0.25f, {{Mode::Less, "speed", 0.5f}})}},
        {"Jump", MakeClip(0.5f, false), 1, {Go("Walk", 0.2f, {}, true, 0.9f)}}};
    upper.avatarMask = std::make_shared<AvatarMask>();
    upper.avatarMask->includedParts = {Part::Head, Part::LeftArm, Part::RightArm};
    upper.states = {{"Aim", MakeClip(1, true), 1, {}}};
    breathe.defaultWeight = 0.3f;
    breathe.states = {{"In", MakeClip(0.5f, false), 1, {Go("Out", 0.1f, {}, true)}},
                      {"Out", MakeClip(0.5f, false), 1, {Go("In", 0.1f, {}, true)}}};
    c->layers = {base, upper, breathe};
    return c;
}

// What the game sets before each frame: the same for both sides.
struct Drive {
    float speed;
    bool jump;
    float aim;
};
// The result depends only on the two indices, so both sides get identical input. The offset of 7
// frames per animator spreads them over different phases: animator 1 at frame 0 has f = 7, giving
// speed 1, a jump and an aim weight of 0.14.
Drive DriveFor(int animator, int frame) {
    const int f = frame + animator * 7;
    return {f % 40 < 20 ? 1.0f : 0.0f, f % 30 == 7, (f % 50) / 50.0f};
}

void BM_AnimatorPass(benchmark::State& state) {
    World world;
    const int n = static_cast<int>(state.range(0));
    const auto controller = Locomotion();
    std::vector<Animator*> animators;
    for (int i = 0; i < n; ++i) {
        auto* a = world.CreateObject("Hero")->AddComponent<Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    AnimationSystem& pass = AnimationSystem::Of(world);
    // The names are hashed once here, which keeps string hashing out of the timed loop.
    const int speed = Animator::StringToHash("speed"), jump = Animator::StringToHash("jump");
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const Drive d = DriveFor(i, frame);
            animators[i]->SetFloat(speed, d.speed);
            if (d.jump) animators[i]->SetTrigger(jump);
            animators[i]->SetLayerWeight(1, d.aim);
        }
        pass.Evaluate(world, kFrame);
        benchmark::DoNotOptimize(animators[0]->CurrentClips().data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// --- the baseline: the same machine written out by hand --------------------------------------

struct PlainSample {
    // Borrowed from the controller, which must outlive the samples.
    const AnimationClip* clip;
    float time0, time1;
    std::array<float, kBodyPartCount> weights;
};
struct PlainSlot {
    // -1 marks an empty slot. In `next` it means that no fade is running.
    int state = -1;
    float time = 0, previous = 0;
};
struct PlainLayer {
    PlainSlot current, next;
    float elapsed = 0, duration = 0, weight = 0;
    std::array<float, kBodyPartCount> mask;
};
struct PlainAnimator {
    float speed = 0;
    bool jump = false;
    PlainLayer layers[3];
    std::vector<PlainSample> samples;
};

struct PlainMachine {
    // Indexed by layer, then state. Layers with fewer than three states leave the remaining
    // entries null, and no transition leads to them.
    const AnimationClip* clips[3][3];
    float lengths[3][3];
};

// The current state stays in place and keeps playing. The new one starts at time 0 with elapsed 0,
// so PlainCollect gives it no share until the next advance.
void Fade(PlainLayer& L, int to, float duration) {
    L.next = {to, 0, 0};
    L.elapsed = 0;
    L.duration = duration;
}

// Order matters: times move first, then a finished fade is settled, and only then are transitions
// tested, so a layer can end one fade and start another in the same frame.
void PlainAdvance(PlainAnimator& a, const PlainMachine& m, float dt) {
    for (int l = 0; l < 3; ++l) {
        PlainLayer& L = a.layers[l];
        L.current.previous = L.current.time;
        L.current.time += dt;
        if (L.next.state >= 0) {
            L.next.previous = L.next.time;
            L.next.time += dt;
            L.elapsed += dt;
            if (L.elapsed >= L.duration) {
                // The incoming state keeps the time it gathered while fading: after the 0.25 s
                // fade into Run, Run goes on from about 0.25 s, not from 0.
                L.current = L.next;
                L.next = {};
                L.elapsed = L.duration = 0;
            }
        }
        // A running fade can't be interrupted; conditions are looked at again once it has ended.
        if (L.next.state >= 0) continue;
        const float n1 = L.current.time / m.lengths[l][L.current.state];
        if (l == 0) {
            switch (L.current.state) {
                case 0:
                    // Speed is tested before jump, so a pending jump stays set while speed is
                    // above 0.5 and is cleared only when its transition is taken.
                    if (a.speed > 0.5f)
                        Fade(L, 1, 0.25f);
                    else if (a.jump) {
                        a.jump = false;
                        Fade(L, 2, 0.1f);
                    }
                    break;
                case 1:
                    if (a.speed < 0.5f) Fade(L, 0, 0.25f);
                    break;
                case 2: {
                    const float n0 = L.current.previous / m.lengths[l][2];
                    // Finds the first exit point k + 0.9 after the previous time, so each loop
                    // offers one exit. With n0 = 0.88, k is 0 and a step to n1 = 0.913 fires; with
                    // n0 = 0.95, k is 1 and the next exit is at 1.9.
                    const float k = std::max(0.0f, std::floor(n0 - 0.9f) + 1.0f);
                    if (0.9f + k <= n1) Fade(L, 0, 0.2f);
                    break;
                }
            }
        } else if (l == 2 && n1 >= 1.0f) {
            Fade(L, 1 - L.current.state, 0.1f);
        }
    }
}

void PlainCollect(PlainAnimator& a, const PlainMachine& m) {
    // clear() keeps the capacity, so refilling the vector each frame doesn't allocate.
    a.samples.clear();
    for (int l = 0; l < 3; ++l) {
        const PlainLayer& L = a.layers[l];
        const float w = l == 0 ? 1.0f : L.weight;
        if (l > 0) {
            if (w <= 0) continue;
            // A higher layer takes its share from everything below it. Where all masks are 1, with
            // aim 0.5 and breathing 0.3, the base goes 1, 0.5, 0.35, Aim goes 0.5, 0.35 and
            // breathing adds 0.3, which again sums to 1.
            for (PlainSample& s : a.samples)
                for (int p = 0; p < kBodyPartCount; ++p) s.weights[p] *= 1.0f - w * L.mask[p];
        }
        // Five frames into a 0.25 s fade this is 0.083 / 0.25, about a third, so the shares are
        // 2/3 and 1/3.
        const float fade = L.next.state >= 0 ? std::min(1.0f, L.elapsed / L.duration) : 0.0f;
        const PlainSlot* slots[2] = {&L.current, &L.next};
        const float shares[2] = {1.0f - fade, fade};
        for (int i = 0; i < 2; ++i) {
            // The state test must come before the clip lookup below, since an empty slot would
            // index with -1.
            if (slots[i]->state < 0 || shares[i] <= 0) continue;
            PlainSample s{m.clips[l][slots[i]->state], slots[i]->previous, slots[i]->time, {}};
            for (int p = 0; p < kBodyPartCount; ++p) s.weights[p] = L.mask[p] * w * shares[i];
            a.samples.push_back(s);
        }
    }
}

void BM_AnimatorPass_Baseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto controller = Locomotion();
    PlainMachine m{};
    for (int l = 0; l < 3; ++l)
        for (size_t s = 0; s < controller->layers[l].states.size(); ++s) {
            m.clips[l][s] = controller->layers[l].states[s].motion.get();
            m.lengths[l][s] = m.clips[l][s]->length;
        }
    std::vector<PlainAnimator> animators(n);
    for (PlainAnimator& a : animators) {
        for (int l = 0; l < 3; ++l) {
            a.layers[l].current.state = 0;
            // Repeats the layer weights from Locomotion. The upper layer's 0 is overwritten by the
            // drive before the first advance.
            a.layers[l].weight = l == 2 ? 0.3f : (l == 0 ? 1.0f : 0.0f);
            a.layers[l].mask = MaskWeights(controller->layers[l].avatarMask.get());
        }
        // Three layers with at most two slots each give no more than 6 samples, so the vector
        // never grows while timed.
        a.samples.reserve(8);
    }
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const Drive d = DriveFor(i, frame);
            PlainAnimator& a = animators[i];
            a.speed = d.speed;
            // Latched like a trigger: a jump raised during Run or a fade waits until Walk can
            // consume it.
            a.jump = a.jump || d.jump;
            a.layers[1].weight = d.aim;
        }
        for (PlainAnimator& a : animators) {
            PlainAdvance(a, m, kFrame);
            PlainCollect(a, m);
        }
        benchmark::DoNotOptimize(animators[0].samples.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_AnimatorPass)->Arg(50)->Arg(500);
BENCHMARK(BM_AnimatorPass_Baseline)->Arg(50)->Arg(500);

}  // namespace
