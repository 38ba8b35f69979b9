#pragma once
// A fresh World with a floor whose top is at y = 0, and characters made the way a scene file makes
// them: a capsule mover with its feet at the object's position, then the Character.

#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/ILocomotionSystem.h"
#include "storyloom/characters/LocomotionSystems.h"
#include "support/world/TestWorld.h"

namespace Testing {

class CharacterTest : public TestWorld {
protected:
    CharacterTest() { Engine::PhysicsWorld::Of(*world); }

    void SetUp() override { Box("Floor", {0, -0.5f, 0}, {200, 1, 200}); }

    Engine::SceneObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             glm::quat rotation = Engine::kIdentityRotation) {
        Engine::SceneObject* o = Make(name);
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetRotation(rotation);
        o->AddComponent<Engine::BoxCollider>()->size = size;
        return o;
    }

    /// A character standing with its feet at `feet`, facing +Z.
    Storyloom::Characters::Character* MakeCharacter(glm::vec3 feet, const std::string& name = "Hero") {
        Engine::SceneObject* o = Make(name);
        o->GetTransform().SetPosition(feet);
        auto* mover = o->AddComponent<Engine::CharacterMover>();
        mover->center = {0, 1, 0};
        return o->AddComponent<Storyloom::Characters::Character>();
    }

    static glm::vec3 Feet(const Storyloom::Characters::Character* c) { return c->GetTransform().Position(); }
    static Storyloom::Characters::CharacterLocomotion& Loco(Storyloom::Characters::Character* c) {
        return c->characterLocomotion;
    }
    /// Lets a new character settle onto the ground.
    void Settle(int frames = 10) { RunFrames(frames); }
};

}  // namespace Testing
