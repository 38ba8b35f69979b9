// One frame of the camera: the motor's own step and the controller's (blend check, smoothing,
// look rotation, shake bookkeeping, transform writes), for a follow motor (smoothed by the
// controller) and an orbit (smoothed by the motor), with the player moving every frame. The
// baseline does the same smoothing arithmetic by hand on plain values: the target point, the
// critically damped steps (and for the orbit the rotation and zoom follow), the look rotation.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/render/Camera.h"
#include "platform/world/World.h"
#include "storyloom/camera/CameraController.h"
#include "storyloom/camera/CameraMotor.h"
#include "storyloom/camera/CameraMotorTypeAdventure.h"
#include "storyloom/camera/CameraMotorTypes.h"
#include "storyloom/camera/CameraSmoothing.h"
#include "storyloom/core/hooks/IHook.h"

namespace {

using namespace Storyloom::Camera;
constexpr float kFrame = 1.0f / 60.0f;

// The player's walk: a point for every frame.
glm::vec3 Walk(int frame) {
    const float t = static_cast<float>(frame) * kFrame;
    return {3.0f * std::sin(t), 0.0f, t};
}

void BM_CameraUpdate(benchmark::State& state) {
    const bool orbit = state.range(0) == 1;
    Engine::World world;
    Engine::SceneObject* camera = world.CreateObject("Main Camera");
    camera->AddComponent<Storyloom::Core::HookCamera>();
    camera->AddComponent<Engine::Camera>();
    Engine::SceneObject* player = world.CreateObject("Player");
    player->AddComponent<Storyloom::Core::HookPlayer>();
    Engine::SceneObject* motorObject = world.CreateObject("Motor");
    ICameraMotorType* type =
        orbit ? static_cast<ICameraMotorType*>(motorObject->AddComponent<CameraMotorTypeAdventure>())
              : motorObject->AddComponent<CameraMotorTypeFollow>();
    if (orbit) static_cast<CameraMotorTypeAdventure*>(type)->allowOrbitInput = false;
    auto* motor = motorObject->AddComponent<CameraMotor>();
    auto* controller = camera->AddComponent<CameraController>();
    controller->currentCameraMotor = Engine::Ref<CameraMotor>(motor);
    world.Step(kFrame);  // starts the controller; the frame time stays 1/60 s
    int frame = 0;
    for (auto _ : state) {
        player->GetTransform().SetPosition(Walk(++frame));
        type->UpdateMotor();
        controller->LateUpdate();
    }
    benchmark::DoNotOptimize(camera->GetTransform().Position());
}
BENCHMARK(BM_CameraUpdate)->Arg(0)->Arg(1);

void BM_CameraUpdate_Baseline(benchmark::State& state) {
    const bool orbit = state.range(0) == 1;
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    } camera, motor;
    glm::vec3 velocity(0.0f), directionVelocity(0.0f), lastTarget(0.0f), lastDirection(0.0f, 0.0f, 1.0f);
    glm::quat lastRotation = Engine::Euler(0, 180, 0);
    float zoom = 3.0f, lastZoom = 3.0f;
    int frame = 0;
    for (auto _ : state) {
        const glm::vec3 player = Walk(++frame);
        if (orbit) {
            const glm::vec3 centre = player + glm::vec3(0, 1, 0);
            motor.position = SmoothTowards(motor.position, lastTarget, centre, velocity, 0.1f, kFrame);
            lastTarget = centre;
            const glm::quat wanted = Engine::Euler(0, 180, 0);
            motor.rotation = FollowTowards(motor.rotation, lastRotation, wanted, 25.0f, kFrame);
            lastRotation = wanted;
            zoom = FollowTowards(zoom, lastZoom, 3.0f, 25.0f, kFrame);
            camera.position = motor.position + motor.rotation * (Engine::Vector::Forward * zoom);
            camera.rotation = Engine::LookRotation(-(motor.rotation * Engine::Vector::Forward),
                                                   Engine::Vector::Up, camera.rotation);
        } else {
            motor.position = player + glm::vec3(0, 2, -3);
            const glm::vec3 look = Engine::SafeNormalize(player - motor.position);
            camera.position =
                SmoothTowards(camera.position, lastTarget, motor.position, velocity, 0.1f, kFrame);
            lastTarget = motor.position;
            const glm::vec3 d = SmoothTowards(camera.rotation * Engine::Vector::Forward, lastDirection, look,
                                              directionVelocity, 0.1f, kFrame);
            lastDirection = look;
            camera.rotation = Engine::LookRotation(d, Engine::Vector::Up, camera.rotation);
        }
        benchmark::DoNotOptimize(camera);
    }
}
BENCHMARK(BM_CameraUpdate_Baseline)->Arg(0)->Arg(1);

}  // namespace
