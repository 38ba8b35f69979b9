#pragma once
/// A capsule collider: a cylinder with hemispherical caps along one local axis. `height` is the
/// whole length including both caps; a height below 2 × radius gives a sphere.

#include "platform/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
public:
    enum Direction : int { kX = 0, kY = 1, kZ = 2 };

    float radius = 0.5f;  ///< >= 0, scaled by the larger of the two other axes
    float height = 2.0f;  ///< >= 0, scaled along `direction`
    int direction = kY;   ///< 0 = X, 1 = Y, 2 = Z

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        return s;
    }
};

}  // namespace Engine
