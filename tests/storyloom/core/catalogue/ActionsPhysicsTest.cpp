#include <gtest/gtest.h>

#include "../../variables/VariablesFixture.h"
#include "../TestActions.h"
#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/math/Rotation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/world/SceneManager.h"
#include "storyloom/core/catalogue/ActionsPhysics.h"
#include "storyloom/core/hooks/IHook.h"

using namespace Storyloom::Core;
using Engine::ForceMode;
using Engine::Rigidbody;
using Engine::Space;
using Engine::Value;

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TargetSceneObject Fixed(Engine::SceneObject* o) {
    TargetSceneObject t;
    t.sceneObject = Engine::Ref<Engine::SceneObject>(o);
    return t;
}

class PhysicsActions : public Testing::VariablesWorld {
protected:
    PhysicsActions() {
        Engine::PhysicsWorld::Of(*world);
        list = Testing::MakeActions(*world, "Physics");
    }
    // A floating ball of `mass` at `at`; more colliders on children with `extraColliders`.
    Rigidbody* Ball(const std::string& name, glm::vec3 at, float mass = 1.0f, bool trigger = false,
                    int extraColliders = 0) {
        auto* o = Make(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<Engine::SphereCollider>()->isTrigger = trigger;
        for (int i = 0; i < extraColliders; ++i) {
            auto* part = Make(name + " part", &o->GetTransform());
            part->GetTransform().SetLocalPosition({0, 0.2f * (i + 1), 0});
            part->AddComponent<Engine::SphereCollider>();
        }
        auto* body = o->AddComponent<Rigidbody>();
        body->mass = mass;
        body->useGravity = false;
        return body;
    }
    template <class T>
    T* Run(std::function<void(T&)> set) {
        list->GetList()->actions.clear();
        T* a = Testing::AddAction<T>(*list);
        set(*a);
        list->Execute();
        return a;
    }
    Actions* list = nullptr;
};

}  // namespace

// A 2 kg body turned a quarter right; a push of (0, 0, 4): in self space its forward is world
// right. Velocities after one frame of one fixed step (0.02 s).
TEST_F(PhysicsActions, ForceModesAndSpacesAsVelocityAfterOneStep) {
    struct Case {
        ForceMode mode;
        Space space;
        glm::vec3 velocity;
    };
    const Case cases[] = {
        {ForceMode::Impulse, Space::World, {0, 0, 2}},        // 4 N s / 2 kg
        {ForceMode::Impulse, Space::Self, {2, 0, 0}},         // the body's forward is world right
        {ForceMode::VelocityChange, Space::Self, {4, 0, 0}},  // mass ignored
        {ForceMode::Force, Space::World, {0, 0, 0.04f}},      // 4 N / 2 kg × 0.02 s
        {ForceMode::Acceleration, Space::World, {0, 0, 0.08f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " space " << int(c.space));
        Rigidbody* body = Ball("Ball", {0, 0, 0}, 2.0f);
        body->GetSceneObject()->GetTransform().SetRotation(Engine::Euler(0, 90, 0));
        RunFrames(1);
        Run<ActionPhysics>([&](ActionPhysics& a) {
            a.target = Fixed(body->GetSceneObject());
            a.force = {0, 0, 4};
            a.forceMode = c.mode;
            a.spaceMode = c.space;
        });
        RunFrames(1);
        ExpectNear(body->GetVelocity(), c.velocity);
        world->Destroy(body->GetSceneObject());
        RunFrames(1);
    }
}

// Only the flagged settings change; the others stay as they were.
TEST_F(PhysicsActions, RigidbodyChangesOnlyWhatIsFlagged) {
    struct Case {
        bool mass, gravity, kinematic;
    };
    const Case cases[] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass << c.gravity << c.kinematic);
        Rigidbody* body = Ball("Ball", {0, 0, 0});
        body->useGravity = true;
        Run<ActionRigidbody>([&](ActionRigidbody& a) {
            a.target = Fixed(body->GetSceneObject());
            a.changeMass = c.mass;
            a.changeUseGravity = c.gravity;
            a.changeIsKinematic = c.kinematic;
            a.mass = Storyloom::Variables::NumberProperty(5.0f);
            a.useGravity = Storyloom::Variables::BoolProperty(false);
            a.isKinematic = Storyloom::Variables::BoolProperty(true);
        });
        EXPECT_EQ(body->mass, c.mass ? 5.0f : 1.0f);
        EXPECT_EQ(body->useGravity, !c.gravity);
        EXPECT_EQ(body->isKinematic, c.kinematic);
        world->Destroy(body->GetSceneObject());
        RunFrames(1);
    }
}

// A body held still as kinematic and let go falls from the next step; made kinematic again it
// stops where it is.
TEST_F(PhysicsActions, RigidbodyLetGoFallsAndHeldAgainStops) {
    Rigidbody* body = Ball("Ball", {0, 10, 0});
    body->useGravity = true;
    body->isKinematic = true;
    RunFrames(50);  // long enough to fall asleep, were it dynamic
    ExpectNear(body->GetSceneObject()->GetTransform().Position(), {0, 10, 0});
    auto hold = [&](bool kinematic) {
        Run<ActionRigidbody>([&](ActionRigidbody& a) {
            a.target = Fixed(body->GetSceneObject());
            a.changeIsKinematic = true;
            a.isKinematic = Storyloom::Variables::BoolProperty(kinematic);
        });
    };
    hold(false);
    RunFrames(10);
    const float fallen = body->GetSceneObject()->GetTransform().Position().y;
    EXPECT_LT(fallen, 9.9f);
    hold(true);
    RunFrames(10);
    EXPECT_NEAR(body->GetSceneObject()->GetTransform().Position().y, fallen, 0.05f);
}

// Targets that resolve to nothing, or objects without a body: nothing happens, the list finishes.
TEST_F(PhysicsActions, NoBodyNoChange) {
    auto* plain = Make("Plain");
    Testing::AddAction<ActionPhysics>(*list)->force = {1, 1, 1};
    Testing::AddAction<ActionRigidbody>(*list)->changeMass = true;
    Testing::AddAction<ActionPhysics>(*list)->target = Fixed(plain);
    Testing::AddAction<ActionRigidbody>(*list)->target = Fixed(plain);
    list->Execute();
    RunFrames(2);
    EXPECT_FALSE(list->GetList()->isExecuting);
}

// An explosion of 10 N s and 5 m at the action's object: a body 2 m away flies off at 6 m/s; a
// body of two colliders is pushed once; a volume, a static collider and a body out of reach stay.
TEST_F(PhysicsActions, ExplosionPushesEachBodyOnceAndIgnoresVolumes) {
    Rigidbody* near = Ball("Near", {2, 0, 0});
    Rigidbody* twin = Ball("Twin", {-2, 0, 0}, 1.0f, false, 1);
    Rigidbody* volume = Ball("Volume", {0, 0, 2}, 1.0f, true);
    Rigidbody* far = Ball("Far", {8, 0, 0});
    Make("Wall")->AddComponent<Engine::SphereCollider>();
    RunFrames(1);
    Run<ActionExplosion>([](ActionExplosion&) {});
    ExpectNear(near->GetVelocity(), {6, 0, 0});
    ExpectNear(twin->GetVelocity(), {-6, 0, 0});
    ExpectNear(volume->GetVelocity(), {0, 0, 0});
    ExpectNear(far->GetVelocity(), {0, 0, 0});
}

// Without `useActionPosition` the centre is `position` for the invoker: here 1 m past the far
// ball, which flies off towards -x at 7.5 m/s; the near ball is out of reach.
TEST_F(PhysicsActions, ExplosionAtAGivenPoint) {
    Rigidbody* near = Ball("Near", {2, 0, 0});
    Rigidbody* far = Ball("Far", {8, 0, 0});
    RunFrames(1);
    Run<ActionExplosion>([](ActionExplosion& a) {
        a.useActionPosition = false;
        a.position.target = TargetPosition::Target::Position;
        a.position.targetPosition = {9, 0, 0};
        a.radius = Storyloom::Variables::NumberProperty(4.0f);
        a.force = Storyloom::Variables::NumberProperty(10.0f);
    });
    ExpectNear(far->GetVelocity(), {-7.5f, 0, 0});  // 10 × (1 − 1/4)
    ExpectNear(near->GetVelocity(), {0, 0, 0});
}

// New gravity pulls the bodies that use gravity, and only those.
TEST_F(PhysicsActions, GravitySetsTheWorldsGravityForBodiesThatUseIt) {
    Rigidbody* falling = Ball("Falling", {0, 0, 0});
    falling->useGravity = true;
    Rigidbody* floating = Ball("Floating", {5, 0, 0});
    RunFrames(1);  // one step of the default gravity: -0.1962 m/s
    Run<ActionGravity>([](ActionGravity& a) {
        a.gravity = Storyloom::Variables::Vector3Property({0, 0, 5});
    });
    ExpectNear(Engine::PhysicsWorld::Of(*world).GetGravity(), {0, 0, 5});
    RunFrames(1);
    ExpectNear(falling->GetVelocity(), {0, -0.1962f, 0.1f});
    ExpectNear(floating->GetVelocity(), {0, 0, 0});
}

// The pointer in the middle of the screen shows a ball 5 m ahead: its near point and the ball are
// stored. In a corner it shows nothing, and the variables keep what they had.
TEST_F(PhysicsActions, RaycastFromThePointerStoresThePointAndTheObject) {
    using DT = Storyloom::Variables::Variable::DataType;
    auto* input = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
    Engine::Screen::Of(*world).SetResolution(800, 600);
    auto* camera = Make("Camera");
    camera->AddComponent<Engine::Camera>();
    camera->AddComponent<HookCamera>();
    Rigidbody* ball = Ball("Ball", {0, 0, 5});
    auto* store = Make("Store");
    AddStore(store, {Storyloom::Variables::Variable("point", DT::Vector3, Value(glm::vec3(0.0f))),
                     Storyloom::Variables::Variable("what", DT::SceneObject, Value())});
    auto bind = [&](Storyloom::Variables::VariableProperty& v, const char* name) {
        v.variableType = Storyloom::Variables::VariableProperty::GetVarType::LocalVariable;
        v.local.targetObject = Engine::Ref<Engine::SceneObject>(store);
        v.local.name = name;
    };
    for (glm::vec2 pointer : {glm::vec2(400, 300), glm::vec2(5, 5)}) {
        SCOPED_TRACE(pointer.x);
        input->MoveMouse(pointer);
        RunFrames(1);
        Run<ActionStoreRaycastMouse>([&](ActionStoreRaycastMouse& a) {
            bind(a.storePoint, "point");
            bind(a.storeSceneObject, "what");
        });
        ExpectNear(Storyloom::Variables::VariablesManager::GetLocal(store, "point", false).AsVector3(),
                   {0, 0, 4.5f});
        EXPECT_EQ(Storyloom::Variables::VariablesManager::GetLocal(store, "what", false).AsObject(),
                  ball->GetSceneObject());
    }
}
