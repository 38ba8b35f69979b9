#pragma once
/// A box collider: `size` is the full extent along each local axis, in the object's units.

#include "platform/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    /// Full extents (not half), >= 0.
    glm::vec3 size{1.0f};

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Box;
        s.size = size;
        return s;
    }
};

}  // namespace Engine
