// Registers SphereCollider with the type registry.
#include "platform/physics/SphereCollider.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<SphereCollider, Collider> kSphere("Engine.SphereCollider", [](auto& t) {
    t.Field("radius", &SphereCollider::radius).Unit("world units").Min(0);
});

}  // namespace
}  // namespace Engine
