// Registers the physics components so scene files can hold them.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

// These objects are constructed during static initialisation, in the order written within this
// source file, so the Collider entry exists before the entries below that name it as their base.
// The strings are separate from the C++ identifiers: renaming a member in code leaves its
// registered name as it was.
const TypeRegistrar<Collider, Component> kCollider("Engine.Collider", [](auto& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
});
const TypeRegistrar<BoxCollider, Collider> kBox("Engine.BoxCollider", [](auto& t) { t.Field("size", &BoxCollider::size); });
const TypeRegistrar<SphereCollider, Collider> kSphere("Engine.SphereCollider",
                                                      [](auto& t) { t.Field("radius", &SphereCollider::radius); });
// Lists only what the capsule adds; `isTrigger` and `center` belong to Collider and are listed in
// its entry.
const TypeRegistrar<CapsuleCollider, Collider> kCapsule("Engine.CapsuleCollider", [](auto& t) {
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
});
const TypeRegistrar<Rigidbody, Component> kRigidbody("Engine.Rigidbody", [](auto& t) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
});
// The mover names Collider as its base, not Component, so its entry leaves out `isTrigger` and
// `center` too.
const TypeRegistrar<CharacterMover, Collider> kMover("Engine.CharacterMover", [](auto& t) {
    t.Field("radius", &CharacterMover::radius);
    t.Field("height", &CharacterMover::height);
    t.Field("slopeLimit", &CharacterMover::slopeLimit);
    t.Field("stepOffset", &CharacterMover::stepOffset);
    t.Field("skinWidth", &CharacterMover::skinWidth);
    t.Field("minMoveDistance", &CharacterMover::minMoveDistance);
});

}  // namespace
}  // namespace Engine
