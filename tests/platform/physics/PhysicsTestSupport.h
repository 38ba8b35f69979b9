#pragma once
// Shared helpers of the physics tests: a fixture that makes the physics world first, shape
// builders, and a component that counts the physics callbacks its object receives.

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"
#include "support/world/TestWorld.h"

namespace Testing {

/// Counts trigger and collision callbacks; checks that `other` is readable in every call.
class PhysicsRecorder : public Engine::Component {
public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    std::string lastOther;
    Engine::Collision lastEnter;
    /// Destroys the other object when a volume is entered (deferred destroy inside a callback).
    bool destroyOtherOnEnter = false;

    void OnTriggerEnter(Engine::Collider& other) override {
        ++triggerEnter;
        lastOther = other.Name();
        if (destroyOtherOnEnter && other.GetSceneObject()) GetWorld().Destroy(other.GetSceneObject());
    }
    void OnTriggerStay(Engine::Collider& other) override {
        ++triggerStay;
        lastOther = other.Name();
    }
    void OnTriggerExit(Engine::Collider& other) override {
        ++triggerExit;
        lastOther = other.Name();
    }
    void OnCollisionEnter(const Engine::Collision& c) override {
        ++collisionEnter;
        lastEnter = c;
    }
    void OnCollisionStay(const Engine::Collision&) override { ++collisionStay; }
    void OnCollisionExit(const Engine::Collision&) override { ++collisionExit; }
};

class PhysicsTest : public TestWorld {
protected:
    PhysicsTest() : physics(Engine::PhysicsWorld::Of(*world)) {}

    Engine::SceneObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
        auto* o = Make(name);
        o->GetTransform().SetPosition(position);
        auto* c = o->AddComponent<Engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    Engine::SceneObject* Sphere(const std::string& name, glm::vec3 position, float radius, bool trigger = false) {
        auto* o = Make(name);
        o->GetTransform().SetPosition(position);
        auto* c = o->AddComponent<Engine::SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return o;
    }

    Engine::PhysicsWorld& physics;
};

}  // namespace Testing
