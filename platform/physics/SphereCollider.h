#pragma once
/// A sphere collider. Under non-uniform scale the radius follows the largest scale axis.

#include "platform/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    /// World units before scaling, >= 0.
    float radius = 0.5f;

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Sphere;
        s.radius = radius;
        return s;
    }
};

}  // namespace Engine
