// Characters walking against plain capsule movers moving the same distances: what the locomotion
// (systems, rotation, speed, vertical speed, state) costs on top of the mover.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/math/Vector.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// At 1/60 s a frame this is 2 seconds, or 8 units of walking for the bare mover at speed 4.
constexpr int kTurnEvery = 120;  ///< frames between two turns back

// Builds a floor whose top lies at y 0 and four walls, 3 high, with inner faces 44.5 from the
// centre. The walls are 92 long, so they overlap at the corners and leave no gap.
void BuildLevel(Engine::World& world) {
    world.GetLogger().echoToStderr = false;
    Engine::PhysicsWorld::Of(world);
    struct Box {
        glm::vec3 position, size;
    };
    const Box boxes[] = {{{0, -0.5f, 0}, {100, 1, 100}},
                         {{0, 1.5f, 45}, {92, 3, 1}},
                         {{0, 1.5f, -45}, {92, 3, 1}},
                         {{45, 1.5f, 0}, {1, 3, 92}},
                         {{-45, 1.5f, 0}, {1, 3, 92}}};
    for (const Box& b : boxes) {
        auto* o = world.CreateObject("Wall");
        o->GetTransform().SetPosition(b.position);
        o->AddComponent<Engine::BoxCollider>()->size = b.size;
    }
}

// Rows of 32, 2.5 apart, starting at -40 and just above the floor. Walker 33 starts at x -37.5, z
// -37.5; 500 walkers fill 16 rows, all inside the walls.
glm::vec3 Start(int i) {
    return {-40.0f + 2.5f * static_cast<float>(i % 32), 0.08f, -40.0f + 2.5f * static_cast<float>(i / 32)};
}
// A unit vector, so multiplying by a speed gives exactly that speed. Neighbours differ by about
// 137 degrees and so walk off in different directions.
glm::vec3 Heading(int i) {
    const float a = static_cast<float>(i) * 2.399f;
    return {std::cos(a), 0.0f, std::sin(a)};
}

// Walks its character along a heading and turns it back every kTurnEvery frames.
struct Pacer : Engine::Component {
    Storyloom::Characters::Character* character = nullptr;
    glm::vec3 heading{0.0f};
    int frames = 0;
    void Update() override {
        // The count is tested before it grows, so the first update already gives a direction. The
        // heading is flipped after use and holds the direction of the next leg.
        if (frames++ % kTurnEvery == 0) {
            character->characterLocomotion.SetDirectionalDirection(heading);
            heading = -heading;
        }
    }
};

// The same walk on a bare mover: the same speed and heading, the same gravity clamped on the
// ground, the same turns back.
struct RawPacer : Engine::Component {
    Engine::CharacterMover* mover = nullptr;
    glm::vec3 heading{0.0f};
    float fall = 0.0f;
    int frames = 0;
    void Update() override {
        // Flips before moving, and the move uses the negated heading, so the first leg still goes
        // along the original heading, as with Pacer.
        if (frames++ % kTurnEvery == 0) heading = -heading;
        const float dt = GetWorld().GetTime().DeltaTime();
        // On the ground the fall speed never goes below -9.8, so it does not build up while
        // walking yet still presses the mover down. In the air it grows by about 0.16 a frame
        // without a limit.
        fall = mover->IsGrounded() ? std::max(fall - 9.81f * dt, -9.8f) : fall - 9.81f * dt;
        // Move takes a distance, hence the time step: about 0.067 units forward per frame.
        mover->Move((-heading * 4.0f + Engine::Vector::Up * fall) * dt);
    }
};

void BM_CharactersWalking(benchmark::State& state) {
    Engine::World world;
    BuildLevel(world);
    for (int i = 0; i < state.range(0); ++i) {
        auto* o = world.CreateObject("Walker");
        o->GetTransform().SetPosition(Start(i));
        o->AddComponent<Engine::CharacterMover>()->center = {0, 1, 0};
        auto* pacer = o->AddComponent<Pacer>();
        // Must be set before the first step, because Update uses the pointer without a check.
        pacer->character = o->AddComponent<Storyloom::Characters::Character>();
        pacer->heading = Heading(i);
    }
    // Half a second of untimed frames keeps start-up and the first direction out of the
    // measurement; the first turn back, at frame 120, comes later.
    for (int f = 0; f < 30; ++f) world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CharactersWalking)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// Same level, start points and headings, and whole world steps are timed here too, so the physics
// both sides share is in both results.
void BM_CharactersWalking_Baseline(benchmark::State& state) {
    Engine::World world;
    BuildLevel(world);
    for (int i = 0; i < state.range(0); ++i) {
        auto* o = world.CreateObject("Walker");
        o->GetTransform().SetPosition(Start(i));
        auto* mover = o->AddComponent<Engine::CharacterMover>();
        mover->center = {0, 1, 0};
        auto* pacer = o->AddComponent<RawPacer>();
        pacer->mover = mover;
        pacer->heading = Heading(i);
    }
    for (int f = 0; f < 30; ++f) world.Step(kFrame);
    for (auto _ : state) world.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CharactersWalking_Baseline)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
