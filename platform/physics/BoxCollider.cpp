// Registers BoxCollider with the type registry.
#include "platform/physics/BoxCollider.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<BoxCollider, Collider> kBox("Engine.BoxCollider",
                                                [](auto& t) { t.Field("size", &BoxCollider::size); });

}  // namespace
}  // namespace Engine
