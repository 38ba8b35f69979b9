// Registers CapsuleCollider with the type registry.
#include "platform/physics/CapsuleCollider.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

// Radius and height are bounded separately, so a height smaller than the two caps is accepted. The
// direction range covers the three values of Direction.
const TypeRegistrar<CapsuleCollider, Collider> kCapsule("Engine.CapsuleCollider", [](auto& t) {
    t.Field("radius", &CapsuleCollider::radius).Unit("world units").Min(0);
    t.Field("height", &CapsuleCollider::height).Unit("world units").Min(0);
    t.Field("direction", &CapsuleCollider::direction).Range(0, 2);
});

}  // namespace
}  // namespace Engine
