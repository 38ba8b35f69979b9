// Registers Collider with the type registry.
#include "platform/physics/Collider.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Collider, Component> kCollider("Engine.Collider", [](auto& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
});

}  // namespace
}  // namespace Engine
