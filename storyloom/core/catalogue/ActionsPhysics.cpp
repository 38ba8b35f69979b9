/*
 * Carries out the instant physics actions of an action list and registers their types. Each
 * InstantExecute resolves what it needs when it runs (a target for the invoker, the current world,
 * or the camera hook), returns early when a piece is missing, and otherwise applies the change in
 * that one call. They return true on every path, so a missing body or world never holds up the
 * list. The registrars at the end tie each class to its name and its editable fields.
 */
#include "storyloom/core/catalogue/ActionsPhysics.h"

#include <algorithm>
#include <vector>

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/world/World.h"
#include "storyloom/core/hooks/IHook.h"

namespace Storyloom::Core {

// The body is looked up on each run, so a target that depends on the invoker can give a different
// body each time. Only the axes differ between the two branches: with a body turned 90 degrees,
// the same force vector pushes in a different world direction in Self space.
bool ActionPhysics::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    auto* body = target.GetComponent<Engine::Rigidbody>(invoker);
    if (!body) return true;
    if (spaceMode == Engine::Space::Self)
        body->AddRelativeForce(force, forceMode);
    else
        body->AddForce(force, forceMode);
    return true;
}

bool ActionRigidbody::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    auto* body = target.GetComponent<Engine::Rigidbody>(invoker);
    if (!body) return true;
    // A property is evaluated only when its flag is on, so an unticked one is never read and the
    // body keeps its value.
    if (changeMass) body->mass = mass.GetValue(invoker);
    if (changeUseGravity) body->useGravity = useGravity.GetValue(invoker);
    if (changeIsKinematic) body->isKinematic = isKinematic.GetValue(invoker);
    return true;
}

bool ActionExplosion::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::World* world = Engine::World::Current();
    if (!world) return true;
    Engine::SceneObject* own = GetSceneObject();
    // With useActionPosition on, an action that has no object of its own falls back to the world
    // origin, and position is not consulted.
    const glm::vec3 center = useActionPosition ? (own ? own->GetTransform().Position() : glm::vec3(0.0f))
                                               : position.GetPosition(invoker);
    // Radius and force are read once, before the query, so all the bodies of one explosion get the
    // same numbers.
    const float reach = radius.GetValue(invoker);
    const float strength = force.GetValue(invoker);
    std::vector<Engine::Collider*> colliders;
    // Trigger colliders are left out, so a body whose only colliders in the sphere are triggers is
    // not pushed.
    Engine::PhysicsWorld::Of(*world).OverlapSphere(
        center, reach, colliders, Engine::QueryFilter::AllLayers(Engine::QueryTriggerInteraction::Ignore));
    // A body made of several colliders is pushed once: its push does not grow with its shapes.
    std::vector<Engine::Rigidbody*> bodies;
    for (Engine::Collider* c : colliders) {
        Engine::Rigidbody* body = c->GetAttachedRigidbody();
        // Colliders without a body are skipped. If colliders A and B belong to one body, C to
        // another and D to none, the list ends up with two entries and two pushes follow.
        if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
    for (Engine::Rigidbody* body : bodies)
        body->AddExplosionForce(strength, center, reach, 0.0f, Engine::ForceMode::Impulse);
    return true;
}

bool ActionGravity::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // This changes the world's own setting rather than one body's, so it reaches beyond the
    // invoker, which serves only to resolve the value.
    if (Engine::World* world = Engine::World::Current())
        Engine::PhysicsWorld::Of(*world).SetGravity(gravity.GetValue(invoker));
    return true;
}

bool ActionStoreRaycastMouse::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::Input* input = Engine::Input::Current();
    HookCamera* hook = HookCamera::Instance();
    // A missing hook and a hook without a camera both give null here, so the check below covers
    // the two cases together.
    Engine::Camera* camera = hook ? hook->Get<Engine::Camera>() : nullptr;
    if (!input || !camera) return true;
    auto hit =
        Engine::Physics::Raycast(camera->ScreenPointToRay(input->mousePosition()), Engine::kInfiniteDistance);
    // A miss returns before either Set, so both variables keep what an earlier hit left in them. A
    // list that reads them afterwards cannot tell from them alone whether this ray hit.
    if (!hit || !hit->collider) return true;
    storePoint.Set(Engine::Value(hit->point), invoker);
    storeSceneObject.Set(Engine::Value::SceneObject(Engine::Ref<Engine::Object>(hit->GetSceneObject())),
                         invoker);
    return true;
}

namespace {

using Engine::TypeRegistrar;

// The registrars are namespace-scope constants, so registration happens during static
// initialisation, without a call from elsewhere. Each field string is paired by hand with its
// member, so a renamed member needs its pointer changed here while the string can stay.
const TypeRegistrar<ActionPhysics, IAction> kActionPhysics("Storyloom.Core.ActionPhysics", [](auto& t) {
    t.Summary("Adds a force to an object's rigid body, in world axes or in the body's own.");
    t.Field("force", &ActionPhysics::force);
    t.Field("target", &ActionPhysics::target);
    t.Field("forceMode", &ActionPhysics::forceMode);
    t.Field("spaceMode", &ActionPhysics::spaceMode);
});
const TypeRegistrar<ActionRigidbody, IAction> kActionRigidbody("Storyloom.Core.ActionRigidbody", [](auto& t) {
    t.Summary("Changes a rigid body's mass, gravity use and kinematic flag, each when its flag is on.");
    t.Field("target", &ActionRigidbody::target);
    t.Field("changeMass", &ActionRigidbody::changeMass);
    t.Field("changeUseGravity", &ActionRigidbody::changeUseGravity);
    t.Field("changeIsKinematic", &ActionRigidbody::changeIsKinematic);
    t.Field("mass", &ActionRigidbody::mass).Unit("kg");
    t.Field("useGravity", &ActionRigidbody::useGravity);
    t.Field("isKinematic", &ActionRigidbody::isKinematic);
});
const TypeRegistrar<ActionExplosion, IAction> kActionExplosion("Storyloom.Core.ActionExplosion", [](auto& t) {
    t.Summary("Pushes every rigid body in a sphere away from its centre, weaker towards the edge.");
    t.Field("useActionPosition", &ActionExplosion::useActionPosition);
    t.Field("position", &ActionExplosion::position);
    t.Field("radius", &ActionExplosion::radius).Unit("world units");
    t.Field("force", &ActionExplosion::force).Unit("newton seconds");
});
const TypeRegistrar<ActionGravity, IAction> kActionGravity("Storyloom.Core.ActionGravity", [](auto& t) {
    t.Summary("Sets the gravity of the physics world.");
    t.Field("gravity", &ActionGravity::gravity).Unit("world units per second²");
});
const TypeRegistrar<ActionStoreRaycastMouse, IAction> kActionStoreRaycastMouse(
    "Storyloom.Core.ActionStoreRaycastMouse", [](auto& t) {
        t.Summary("Stores the point and the object the pointer shows through the camera, when it shows one.");
        t.Field("storePoint", &ActionStoreRaycastMouse::storePoint);
        t.Field("storeSceneObject", &ActionStoreRaycastMouse::storeSceneObject);
    });

}  // namespace

}  // namespace Storyloom::Core
