#pragma once
/// A capsule character controller: moved only by `Move` (or `SimpleMove`), never by forces. Each
/// move sweeps the capsule through the world (Bullet convex sweeps) and slides along what it
/// touches: it climbs steps no higher than `stepOffset`, walks on slopes up to `slopeLimit`
/// degrees and is stopped by steeper ones, and keeps `skinWidth` away from surfaces. It never
/// ends a move inside a solid collider (it pushes itself out of overlaps first).
///
/// It is a collider for everyone else: rays hit it, volumes report it (it counts as a body for
/// volume events) and dynamic bodies bump into it. It ignores trigger volumes and layers its
/// layer does not collide with. The capsule is upright (along world Y), centred at `center`.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Event.h"
#include "platform/physics/Collider.h"

namespace Engine {

class CharacterMover;
class Rigidbody;

/// Sides of the capsule that touched something during the last move (bit flags).
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags bit) {
    return (flags & bit) != CollisionFlags::None;
}

/// One surface the mover touched during a move.
struct ControllerColliderHit {
    CharacterMover* controller = nullptr;
    Collider* collider = nullptr;    ///< valid during the callback
    Rigidbody* rigidbody = nullptr;  ///< the collider's body, or null
    glm::vec3 point{0.0f};           ///< world contact point
    glm::vec3 normal{0.0f};          ///< unit, pointing away from the surface
    glm::vec3 moveDirection{0.0f};   ///< unit direction of the move that touched it
    float moveLength = 0.0f;         ///< how far the capsule travelled in that move, world units
};

class CharacterMover : public Collider {
public:
    float radius = 0.5f;             ///< world units, > 0
    float height = 2.0f;             ///< whole capsule, caps included, >= 2 × radius
    float slopeLimit = 45.0f;        ///< degrees: steeper ground is a wall
    float stepOffset = 0.3f;         ///< world units: taller steps block (<= height)
    float skinWidth = 0.08f;         ///< world units kept between the capsule and surfaces (> 0)
    float minMoveDistance = 0.001f;  ///< moves shorter than this are skipped (world units)

    /// Moves by `motion` (world units) with collide-and-slide; updates the transform at once.
    /// Raises `onControllerColliderHit` for each surface touched, after the move.
    CollisionFlags Move(const glm::vec3& motion);
    /// Moves horizontally at `speed` (world units per second; its Y is ignored) for this frame's
    /// delta time, with gravity added to a falling speed that resets on the ground.
    /// Returns whether it is grounded afterwards.
    bool SimpleMove(const glm::vec3& speed);

    /// The last move touched ground below (a surface not steeper than the slope limit).
    bool IsGrounded() const { return grounded_; }
    CollisionFlags GetCollisionFlags() const { return flags_; }
    /// Distance actually travelled in the last move over the frame's delta time (units/s).
    glm::vec3 GetVelocity() const { return velocity_; }

    Event<const ControllerColliderHit&> onControllerColliderHit;

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = 1;
        return s;
    }

private:
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;
    float groundY_ = 0.0f;  ///< height of the ground contact of the last landing
    /// Hits of the moves in progress, kept from move to move so that moving allocates nothing.
    /// Each move owns the run after those of the moves it is nested in (a hit listener may move
    /// the mover again).
    std::vector<ControllerColliderHit> hits_;
};

}  // namespace Engine
