// Registers CapsuleCollider with the type registry.
#include "platform/physics/CapsuleCollider.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<CapsuleCollider, Collider> kCapsule("Engine.CapsuleCollider", [](auto& t) {
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
});

}  // namespace
}  // namespace Engine
