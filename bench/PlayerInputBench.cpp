// Player control per frame: the input sampled from its source and N player characters each
// turning it into a movement command (directional mode, camera-relative, smoothed), against a
// plain read of the same input state turned into the same command by hand.
#include <benchmark/benchmark.h>

#include <bitset>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/ManualInputSource.h"
#include "platform/math/Rotation.h"
#include "platform/math/Smoothing.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/characters/PlayerCharacter.h"

namespace {

// The controller's own step, without the locomotion that moves the capsule.
class ControlOnly : public Storyloom::Characters::PlayerCharacter {
public:
    void Update() override {}
    void Control() { UpdateInputDirectional(); }
};

// The keys of the frame, alternating W held and W with D held, as a walking player does.
void Feed(Engine::ManualInputSource& source, int frame) {
    if (frame % 40 == 0) source.Press(Engine::KeyCode::D);
    if (frame % 40 == 20) source.Release(Engine::KeyCode::D);
}

void BM_PlayerInput(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    Engine::PhysicsWorld::Of(world);
    auto* cameraObject = world.CreateObject("Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Engine::Camera>();
    cameraObject->GetTransform().SetRotation(Engine::Euler(20.0f, 35.0f, 0.0f));
    std::vector<ControlOnly*> players;
    for (int i = 0; i < state.range(0); ++i) {
        auto* o = world.CreateObject("Player");
        o->GetTransform().SetPosition({i * 2.0f, 0.0f, 0.0f});
        o->AddComponent<Engine::CharacterMover>();
        players.push_back(o->AddComponent<ControlOnly>());
    }
    Engine::Input& input = Engine::Input::Of(world);
    auto* source = input.SetSource(std::make_unique<Engine::ManualInputSource>());
    source->Press(Engine::KeyCode::W);
    world.Step(0.016f);
    int frame = 0;
    for (auto _ : state) {
        Feed(*source, ++frame);
        input.BeginFrame(world);
        for (ControlOnly* p : players) p->Control();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlayerInput)->Arg(1)->Arg(100);

// The same by hand: the frame's key events applied to a bitset; per player the two raw axes read
// from it, the direction smoothed and turned by the camera's yaw (worked out once a frame), one
// command stored.
struct PlainPlayer {
    glm::vec3 direction{0.0f}, velocity{0.0f}, command{0.0f};
};

void BM_PlayerInput_Baseline(benchmark::State& state) {
    std::vector<PlainPlayer> players(static_cast<size_t>(state.range(0)));
    std::bitset<Engine::kKeyCodeCount> held;
    std::vector<Engine::InputEvent> events;
    held.set(static_cast<size_t>(Engine::KeyCode::W));
    const glm::quat camera = Engine::Euler(20.0f, 35.0f, 0.0f);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        events.clear();
        if (frame % 40 == 0) events.push_back(Engine::InputEvent::KeyDown(Engine::KeyCode::D));
        if (frame % 40 == 20) events.push_back(Engine::InputEvent::KeyUp(Engine::KeyCode::D));
        for (const Engine::InputEvent& e : events)
            held.set(static_cast<size_t>(e.key), e.kind == Engine::InputEvent::Kind::KeyDown);
        auto key = [&](Engine::KeyCode k) { return held.test(static_cast<size_t>(k)) ? 1.0f : 0.0f; };
        // The camera's yaw once a frame: every player steers by the same camera.
        const glm::quat yaw = Engine::AngleAxis(Engine::EulerAngles(camera).y, {0.0f, 1.0f, 0.0f});
        for (PlainPlayer& p : players) {
            const glm::vec3 target(key(Engine::KeyCode::D) - key(Engine::KeyCode::A), 0.0f,
                                   key(Engine::KeyCode::W) - key(Engine::KeyCode::S));
            p.direction = Engine::SmoothDamp(p.direction, target, p.velocity, 0.25f, 0.016f);
            p.command = yaw * p.direction;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlayerInput_Baseline)->Arg(1)->Arg(100);

}  // namespace
