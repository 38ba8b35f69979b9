#pragma once
// A World with the main camera (hook, rendering camera, controller) and the player, for the
// camera tests; motors are added per test. Frames default to 1/60 s.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/render/Camera.h"
#include "storyloom/camera/CameraController.h"
#include "storyloom/camera/CameraMotor.h"
#include "storyloom/camera/ICameraMotorType.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/variables/VariablesFixture.h"

namespace Testing {

class CameraWorld : public VariablesWorld {
public:
    using TestWorld::log;
    using TestWorld::RunFrames;
    using TestWorld::world;
    using VariablesWorld::AddStore;

    CameraWorld() {
        dt = 1.0f / 60.0f;
        cameraObject = Make("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->AddComponent<Storyloom::Core::HookCamera>();
        lens = cameraObject->AddComponent<Engine::Camera>();
        player = Make("Player");
        player->AddComponent<Storyloom::Core::HookPlayer>();
    }

    /// A motor of type T at `position`, the controller's current one when `follow`, the main
    /// motor when `main`. It wakes once it is complete, as a loaded one does.
    template <class T>
    T* AddMotor(const std::string& name, const glm::vec3& position, bool follow = false, bool main = false) {
        Engine::SceneObject* o = Make(name);
        o->SetActive(false);
        o->GetTransform().SetPosition(position);
        T* type = o->AddComponent<T>();
        auto* motor = o->AddComponent<Storyloom::Camera::CameraMotor>();
        motor->isMainCameraMotor = main;
        o->SetActive(true);
        if (follow) Controller()->currentCameraMotor = Engine::Ref<Storyloom::Camera::CameraMotor>(motor);
        return type;
    }
    static Storyloom::Camera::CameraMotor* MotorOf(Storyloom::Camera::ICameraMotorType* type) {
        return type->cameraMotor.Get();
    }

    /// The controller, added on first use (so that motors can be made current before it starts).
    Storyloom::Camera::CameraController* Controller() {
        if (!controller) controller = cameraObject->AddComponent<Storyloom::Camera::CameraController>();
        return controller;
    }

    glm::vec3 CameraPosition() const { return cameraObject->GetTransform().Position(); }
    glm::vec3 CameraForward() const { return cameraObject->GetTransform().Forward(); }

    Engine::SceneObject* cameraObject = nullptr;
    Engine::Camera* lens = nullptr;
    Engine::SceneObject* player = nullptr;
    Storyloom::Camera::CameraController* controller = nullptr;
};

/// a and b within `tolerance` of each other (world units), printed when not.
inline ::testing::AssertionResult NearVec(const char* ea, const char* eb, const char*, const glm::vec3& a,
                                          const glm::vec3& b, float tolerance) {
    const float gap = glm::length(a - b);
    if (gap <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ea << " = (" << a.x << ", " << a.y << ", " << a.z << ") and " << eb << " = (" << b.x << ", "
           << b.y << ", " << b.z << ") are " << gap << " apart, more than " << tolerance;
}
#define EXPECT_NEAR_VEC(a, b, tolerance) EXPECT_PRED_FORMAT3(::Testing::NearVec, a, b, tolerance)

}  // namespace Testing
