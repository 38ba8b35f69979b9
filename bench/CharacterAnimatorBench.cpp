// N character animators, each turning its character's motion (a walk whose speed and heading
// change every frame) into the twelve smoothed parameters of its model's state machine and
// running the play graph over it, then the animation pass; against the same N state machines
// given the same motion as raw parameters by a plain loop (no smoothing, no play graph), then
// the same pass. The ratio is what the character animation layer costs over the bare state
// machines it drives.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/CharacterAnimator.h"

namespace {

using Storyloom::Characters::Character;
using Storyloom::Characters::CharacterAnimator;
using Type = Engine::AnimatorControllerParameterType;

// Simulated seconds per frame. It scales the motion, the first world step and the animation pass,
// so what is animated does not depend on how long an iteration really takes.
constexpr float kFrame = 1.0f / 60.0f;

// A locomotion machine: idle, walk and run, chosen by "Movement", and a jump on "Jump".
std::shared_ptr<Engine::AnimatorController> Locomotion() {
    // Each call makes a new looping clip, so a state can be held for as many iterations as the
    // benchmark runs.
    auto clip = [](float length) {
        auto c = std::make_shared<Engine::AnimationClip>();
        c->length = length;
        c->loop = true;
        return c;
    };
    // Builds a transition with one condition, blended over 0.2; a state leaves along it when the
    // named parameter passes the threshold in the given direction.
    auto go = [](const char* to, Engine::AnimatorConditionMode mode, const char* parameter, float threshold) {
        Engine::AnimatorStateTransition t;
        t.destinationState = to;
        t.duration = 0.2f;
        t.conditions = {{mode, parameter, threshold}};
        return t;
    };
    using M = Engine::AnimatorConditionMode;
    auto c = std::make_shared<Engine::AnimatorController>();
    // The names come from the animator class itself, in enum order, so the ids the baseline gets
    // from ParamId refer to parameters declared here. The cast needs the enum values to run from 0
    // up to PARAM_COUNT.
    for (int p = 0; p < CharacterAnimator::PARAM_COUNT; ++p)
        c->parameters.push_back({CharacterAnimator::ParamName(static_cast<CharacterAnimator::Param>(p)), Type::Float,
                                 0, 0, false});
    c->parameters.push_back({"TimeScale", Type::Float, 0, 0, false});
    c->parameters.push_back({"Jump", Type::Trigger, 0, 0, false});
    c->parameters.push_back({"Land", Type::Trigger, 0, 0, false});
    c->parameters.push_back({"JumpChain", Type::Int, 0, 0, false});
    Engine::AnimatorControllerLayer base;
    // The transitions test only "Movement", with 0.1 between idle and walk and 0.6 between walk
    // and run. With speeds divided by 4 as in the baseline, a forward speed of 2 with no side
    // speed gives 0.5 and walks, while 4 gives 1 and runs.
    base.states = {{"Idle", clip(2), 1, {go("Walk", M::Greater, "Movement", 0.1f)}},
                   {"Walk", clip(1), 1, {go("Run", M::Greater, "Movement", 0.6f), go("Idle", M::Less, "Movement", 0.1f)}},
                   {"Run", clip(0.7f), 1, {go("Walk", M::Less, "Movement", 0.6f)}}};
    c->layers = {base};
    return c;
}

// The motion of character `i` in frame `frame`: the same for both sides.
Character::State MotionFor(int i, int frame) {
    // Each character runs 13 frames ahead of the one before, so character 1 at frame 0 moves as
    // character 0 does at frame 13. This keeps the state machines from all changing state in the
    // same frame.
    const float t = static_cast<float>(frame + i * 13) * kFrame;
    Character::State s;
    // Forward speed swings between 0 and 4 and side speed between -1.5 and 1.5, which carries
    // "Movement" across both thresholds over time.
    s.forwardSpeed = {std::sin(t * 0.7f) * 1.5f, 0, 2.0f + 2.0f * std::sin(t)};
    s.pivotSpeed = std::cos(t * 0.5f);
    s.verticalSpeed = -9.8f;
    s.normal = {0, 1, 0};
    return s;
}

void BM_CharacterAnimators(benchmark::State& state) {
    Engine::World world;
    // The returned physics world is dropped; the call is made before any mover is added.
    Engine::PhysicsWorld::Of(world);
    const int n = static_cast<int>(state.range(0));
    const auto controller = Locomotion();
    std::vector<Character*> characters;
    std::vector<CharacterAnimator*> drivers;
    for (int i = 0; i < n; ++i) {
        Engine::SceneObject* o = world.CreateObject("Hero");
        // Rows of 40, three units apart: character 41 stands at x 3, z 3.
        o->GetTransform().SetPosition({static_cast<float>(i % 40) * 3.0f, 0, static_cast<float>(i / 40) * 3.0f});
        o->AddComponent<Engine::CharacterMover>()->center = {0, 1, 0};
        characters.push_back(o->AddComponent<Character>());
        Engine::SceneObject* model = world.CreateObject("Model");
        model->GetTransform().SetParent(&o->GetTransform(), false);
        model->AddComponent<Engine::Animator>()->controller = controller;
        drivers.push_back(o->AddComponent<CharacterAnimator>());
    }
    // Starts the components outside the timed loop and sets the frame time to 1/60 s.
    world.Step(kFrame);
    Engine::AnimationSystem& pass = Engine::AnimationSystem::Of(world);
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            // The loop never steps the world, so the state is written straight into the character
            // and the driver's Update is called by hand. That leaves locomotion and physics out of
            // the measurement.
            characters[i]->characterState = MotionFor(i, frame);
            drivers[i]->Update();
        }
        // Runs once per frame, after every driver has written its parameters, so the pass works on
        // this frame's values.
        pass.Evaluate(world, kFrame);
        ++frame;
    }
    // Counts one item per character and frame, which makes the rates for 50 and 500 comparable.
    state.SetItemsProcessed(state.iterations() * n);
}

// Creates only the animators, sharing one controller, with no characters, movers or drivers. The
// loop keeps the shape of the other side: all parameters first, then one pass.
void BM_CharacterAnimators_Baseline(benchmark::State& state) {
    Engine::World world;
    const int n = static_cast<int>(state.range(0));
    const auto controller = Locomotion();
    std::vector<Engine::Animator*> animators;
    for (int i = 0; i < n; ++i) {
        auto* a = world.CreateObject("Model")->AddComponent<Engine::Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    world.Step(kFrame);
    Engine::AnimationSystem& pass = Engine::AnimationSystem::Of(world);
    // Ids are looked up once before timing, so the loop pays for setting parameters and not for
    // finding them by name.
    int ids[CharacterAnimator::PARAM_COUNT];
    for (int p = 0; p < CharacterAnimator::PARAM_COUNT; ++p)
        ids[p] = CharacterAnimator::ParamId(static_cast<CharacterAnimator::Param>(p));
    const int timeScale = Engine::Animator::StringToHash("TimeScale");
    // Divides speeds into the range the thresholds expect; the top forward speed of 4 becomes 1.
    constexpr float kRunSpeed = 4.0f;
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const Character::State s = MotionFor(i, frame);
            Engine::Animator& a = *animators[i];
            const glm::vec3 v = s.forwardSpeed / kRunSpeed;
            a.SetFloat(ids[CharacterAnimator::MoveForward], v.z);
            a.SetFloat(ids[CharacterAnimator::MoveSides], v.x);
            a.SetFloat(ids[CharacterAnimator::TurnSpeed], s.pivotSpeed);
            // Length of the horizontal velocity only; the vertical part has its own parameter.
            a.SetFloat(ids[CharacterAnimator::Movement], std::sqrt(v.x * v.x + v.z * v.z));
            a.SetFloat(ids[CharacterAnimator::IsGrounded], s.isGrounded);
            a.SetFloat(ids[CharacterAnimator::IsSliding], s.isSliding);
            a.SetFloat(ids[CharacterAnimator::IsDashing], s.isDashing);
            a.SetFloat(ids[CharacterAnimator::VerticalSpeed], s.verticalSpeed);
            // Written every frame although it is constant, as is the landing force below, so each
            // animator gets thirteen writes: the twelve indexed through ids and this one.
            a.SetFloat(timeScale, 1.0f);
            a.SetFloat(ids[CharacterAnimator::LandForce], 0.0f);
            a.SetFloat(ids[CharacterAnimator::NormalX], s.normal.x);
            a.SetFloat(ids[CharacterAnimator::NormalY], s.normal.y);
            a.SetFloat(ids[CharacterAnimator::NormalZ], s.normal.z);
        }
        pass.Evaluate(world, kFrame);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Both sides take the same counts, so each result has a partner to form the ratio with.
BENCHMARK(BM_CharacterAnimators)->Arg(50)->Arg(500);
BENCHMARK(BM_CharacterAnimators_Baseline)->Arg(50)->Arg(500);

}  // namespace
