#include "platform/render/Bounds.h"

#include <cmath>
#include <glm/common.hpp>

namespace Engine {

bool Bounds::Contains(const glm::vec3& p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    glm::vec3 d = glm::abs(o.center - center);
    glm::vec3 r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

void Bounds::Encapsulate(const glm::vec3& p) {
    *this = MinMax(glm::min(min(), p), glm::max(max(), p));
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    // The new half size is the sum of the absolute axis columns scaled by the old half size.
    glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
    glm::vec3 e{0.0f};
    for (int axis = 0; axis < 3; ++axis) e += glm::abs(glm::vec3(m[axis])) * extents[axis];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Bounds> kBounds("Engine.Bounds", [](auto& t) {
    t.Field("center", &Bounds::center);
    t.Field("extents", &Bounds::extents);
});

}  // namespace
}  // namespace Engine
