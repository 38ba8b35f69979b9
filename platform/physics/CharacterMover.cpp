#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsWorldImpl.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;

const ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
}

// What the mover collides with: solid colliders of layers that collide with its own, not itself.
bool Solid(const PhysicsWorld::Impl& impl, const ColliderSlot& self, const btCollisionObject* o) {
    const ObjectInfo* info = InfoOf(o);
    if (!info || info->trigger || info->group == self.info.group) return false;
    if (info->body && info->body->children.empty()) return false;
    return (impl.MaskFor(self.layer) & LayerMask::Of(info->layer)) != 0;
}

struct MoverSweep final : btCollisionWorld::ConvexResultCallback {
    MoverSweep(const PhysicsWorld::Impl& impl, const ColliderSlot& self, const btVector3& direction)
        : impl(impl), self(self), direction(direction) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Solid(impl, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the capsule moves away from (or along) do not stop it.
        if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        fraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        object = r.m_hitCollisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
    const PhysicsWorld::Impl& impl;
    const ColliderSlot& self;
    btVector3 direction;
    float fraction = 1.0f;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;
};

struct MoverOverlap final : btCollisionWorld::ContactResultCallback {
    MoverOverlap(const PhysicsWorld::Impl& impl, const ColliderSlot& self) : impl(impl), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Solid(impl, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        if (d >= deepest) return 0.0f;
        deepest = d;
        // Bullet's normal points from object 1 towards object 0; push the mover along it.
        push = w0->getCollisionObject() == self.own.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0.0f;
    }
    const PhysicsWorld::Impl& impl;
    const ColliderSlot& self;
    float deepest = -1e-4f;  ///< overlaps shallower than this are left alone
    btVector3 push{0, 0, 0};
};

}  // namespace

bool PhysicsWorld::Impl::SweepMover(const ColliderSlot& self, const btConvexShape& shape,
                                    const glm::vec3& from, const glm::vec3& to, SweepHit& hit) {
    btVector3 a = ToBt(from), b = ToBt(to);
    btVector3 dir = b - a;
    if (dir.length2() < 1e-12f) return false;
    MoverSweep cb(*this, self, dir.normalized());
    world->convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), a),
                           btTransform(btQuaternion::getIdentity(), b), cb, 0.0f);
    if (!cb.object) return false;
    hit.fraction = cb.fraction;
    hit.normal = glm::normalize(ToGlm(cb.normal));
    hit.point = ToGlm(cb.point);
    hit.collider = ColliderOf(cb.object, cb.child);
    return true;
}

glm::vec3 PhysicsWorld::Impl::RecoverMover(const ColliderSlot& self, const glm::vec3& position) {
    glm::vec3 p = position;
    btCollisionObject& own = *self.own;
    for (int i = 0; i < kRecoverIterations; ++i) {
        own.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
        MoverOverlap cb(*this, self);
        world->contactTest(&own, cb);
        if (cb.deepest >= -1e-4f) break;
        p += ToGlm(cb.push) * (-cb.deepest + 1e-4f);
    }
    return p;
}

namespace {

enum class Pass { Up, Side, Down };

struct MoveState {
    PhysicsWorld::Impl& impl;
    const ColliderSlot& slot;
    const btConvexShape& shape;
    CharacterMover& mover;
    float skin;
    float walkableY;  ///< cos(slopeLimit): normals with a larger Y are walkable ground
    std::vector<ControllerColliderHit>& hits;  ///< this move's run is at the end
    CollisionFlags flags = CollisionFlags::None;
    bool landedWalkable = false;
    bool landedSteep = false;
    float landedY = 0.0f;  ///< height of the contact the down pass landed on
};

void Classify(MoveState& s, Pass pass) {
    // What the capsule touched going up is above it, going sideways beside it, going down below.
    if (pass == Pass::Up) {
        s.flags = s.flags | CollisionFlags::Above;
    } else if (pass == Pass::Side) {
        s.flags = s.flags | CollisionFlags::Sides;
    } else {
        s.flags = s.flags | CollisionFlags::Below;
    }
}

struct GroundRay final : btCollisionWorld::ClosestRayResultCallback {
    GroundRay(const PhysicsWorld::Impl& impl, const ColliderSlot& self, const btVector3& from,
              const btVector3& to)
        : ClosestRayResultCallback(from, to), impl(impl), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Solid(impl, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    const PhysicsWorld::Impl& impl;
    const ColliderSlot& self;
};

// The capsule's round bottom meets the edge of a step at a slant. Seen from straight above, just
// past the contact, an edge has walkable ground and a steep slope does not.
bool WalkableUnder(MoveState& s, const glm::vec3& capsuleCenter, const glm::vec3& point) {
    glm::vec3 inward(point.x - capsuleCenter.x, 0.0f, point.z - capsuleCenter.z);
    float l = glm::length(inward);
    glm::vec3 probe = point + (l > 1e-5f ? inward / l * 0.02f : glm::vec3(0.0f));
    btVector3 from = ToBt(probe + glm::vec3(0, 0.05f, 0)), to = ToBt(probe - glm::vec3(0, 0.05f, 0));
    GroundRay ray(s.impl, s.slot, from, to);
    s.impl.world->rayTest(from, to, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.y() >= s.walkableY;
}

// Collide and slide: move as far as the sweep allows (keeping the skin), then go on along the
// surface with what is left. Returns the distance travelled along the first direction.
glm::vec3 Slide(MoveState& s, glm::vec3 position, const glm::vec3& motion, Pass pass) {
    glm::vec3 remaining = motion;
    const glm::vec3 original = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        float length = glm::length(remaining);
        if (length < 1e-6f) break;
        glm::vec3 dir = remaining / length;
        // Sweep a skin further than the move, so that the capsule stops a skin short of what
        // it would touch even when the move itself ends closer than that.
        SweepHit hit;
        if (!s.impl.SweepMover(s.slot, s.shape, position, position + dir * (length + s.skin), hit)) {
            position += remaining;
            break;
        }
        float travel = std::clamp(hit.fraction * (length + s.skin) - s.skin, 0.0f, length);
        position += dir * travel;
        Classify(s, pass);
        if (hit.collider) {
            ControllerColliderHit h;
            h.controller = &s.mover;
            h.collider = hit.collider;
            h.rigidbody = hit.collider->GetAttachedRigidbody();
            h.point = hit.point;
            h.normal = hit.normal;
            h.moveDirection = glm::length(original) > 0 ? glm::normalize(original) : dir;
            h.moveLength = travel;
            s.hits.push_back(h);
        }
        bool walkable = hit.normal.y >= s.walkableY;
        if (pass == Pass::Up) break;
        if (pass == Pass::Down && !walkable && hit.normal.y > 0.01f) {
            walkable = WalkableUnder(s, position, hit.point);
        }
        if (pass == Pass::Down) {
            if (walkable) {
                s.landedWalkable = true;
                s.landedY = hit.point.y;
                break;  // ground stops the fall; the mover does not creep down gentle slopes
            }
            if (hit.normal.y > 0.01f) s.landedSteep = true;
        }
        glm::vec3 n = hit.normal;
        if (pass == Pass::Side && !walkable) {
            // Steep ground and walls block sideways motion like a vertical wall: no climbing.
            n.y = 0.0f;
            float l = glm::length(n);
            if (l < 1e-4f) break;
            n /= l;
        }
        remaining -= dir * travel;
        remaining -= n * glm::dot(remaining, n);
        if (glm::dot(remaining, original) <= 0.0f) break;  // a corner: sliding would go back
    }
    return position;
}

}  // namespace

CollisionFlags CharacterMover::Move(const glm::vec3& motion) {
    auto* slot = static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*this));
    SL_CHECK_V(slot && slot->own && GetSceneObject(), CollisionFlags::None,
               "CharacterMover.Move: the mover is not active", this);
    SL_CHECK_V(std::isfinite(motion.x) && std::isfinite(motion.y) && std::isfinite(motion.z),
               CollisionFlags::None, "CharacterMover.Move: the motion is not a finite vector; nothing moved",
               this);
    PhysicsWorld::Impl& impl = PhysicsWorld::Of(GetWorld()).GetImpl();
    impl.SyncIfNeeded();
    Transform& t = GetTransform();
    const glm::vec3 start = t.Position() + center;
    const float dt = GetWorld().GetTime().DeltaTime();
    if (glm::length(motion) < minMoveDistance) {
        velocity_ = glm::vec3(0.0f);
        return flags_;
    }

    const auto& shape = static_cast<const btConvexShape&>(*slot->btShape);
    const float skin = std::max(skinWidth, 1e-4f);
    const float walkableY = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
    const float vertical = motion.y;
    const glm::vec3 horizontal(motion.x, 0.0f, motion.z);
    const bool tryStep =
        grounded_ && vertical <= 0.0f && glm::length(horizontal) > 1e-6f && stepOffset > 0.0f;

    glm::vec3 begin = impl.RecoverMover(*slot, start);
    auto run = [&](float step, MoveState& s) {
        glm::vec3 p = begin;
        float up = step + std::max(vertical, 0.0f);
        float raised = 0.0f;
        if (up > 0.0f) {
            glm::vec3 q = Slide(s, p, glm::vec3(0.0f, up, 0.0f), Pass::Up);
            raised = q.y - p.y;
            p = q;
        }
        p = Slide(s, p, horizontal, Pass::Side);
        float down = std::min(step, raised) + std::max(-vertical, 0.0f);
        if (down > 0.0f) p = Slide(s, p, glm::vec3(0.0f, -down, 0.0f), Pass::Down);
        return p;
    };
    const size_t firstHit = hits_.size();
    MoveState state{impl, *slot, shape, *this, skin, walkableY, hits_};
    glm::vec3 end = run(tryStep ? stepOffset : 0.0f, state);
    // Stepping up onto something steeper than the slope limit would let the mover climb it in
    // small steps: then the move is done again without stepping.
    // Rising more than the step offset in one move means the capsule slid up over a taller edge.
    const float rise = end.y - begin.y;
    // The contact it lands on may be at most a step offset above the ground it stood on (the
    // round bottom can ride up an edge a little at a time otherwise).
    const bool tooHigh = state.landedWalkable && state.landedY > groundY_ + stepOffset + 1e-3f;
    if (tryStep && (tooHigh || rise > stepOffset + 1e-3f || (!state.landedWalkable && rise > 1e-4f))) {
        hits_.resize(firstHit);
        MoveState flat{impl, *slot, shape, *this, skin, walkableY, hits_};
        end = run(0.0f, flat);
        state.flags = flat.flags;
        state.landedWalkable = flat.landedWalkable;
        state.landedY = flat.landedY;
    }
    // A last guard against ending in an overlap (a sweep that started touching).
    end = impl.RecoverMover(*slot, end);

    flags_ = state.flags;
    grounded_ = HasFlag(flags_, CollisionFlags::Below);
    if (state.landedWalkable) groundY_ = state.landedY;
    velocity_ = dt > 0.0f ? (end - start) / dt : glm::vec3(0.0f);
    if (vertical < 0.0f && grounded_) fallSpeed_ = 0.0f;
    t.SetPosition(end - center);
    impl.PlaceOwn(*slot, true);
    // Hits are told after the move, so that listeners see the mover where it ended.
    // By index and by copy: a listener's own move appends to the buffer (and may move it).
    const size_t endHit = hits_.size();
    for (size_t i = firstHit; i < endHit; ++i) {
        const ControllerColliderHit h = hits_[i];
        if (!h.collider->IsAlive()) continue;
        onControllerColliderHit.Invoke(h);
        if (!IsAlive()) break;
    }
    hits_.resize(firstHit);
    return flags_;
}

bool CharacterMover::SimpleMove(const glm::vec3& speed) {
    SL_CHECK_V(IsInPhysicsWorld(), false, "CharacterMover.SimpleMove: the mover is not active", this);
    const float dt = GetWorld().GetTime().DeltaTime();
    const float gravity = PhysicsWorld::Of(GetWorld()).GetGravity().y;
    if (grounded_) fallSpeed_ = 0.0f;
    fallSpeed_ += gravity * dt;
    Move(glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return grounded_;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<CharacterMover, Collider> kMover("Engine.CharacterMover", [](auto& t) {
    t.Field("radius", &CharacterMover::radius).Unit("world units").Min(0);
    t.Field("height", &CharacterMover::height).Unit("world units").Min(0);
    t.Field("slopeLimit", &CharacterMover::slopeLimit).Unit("degrees").Range(0, 180);
    t.Field("stepOffset", &CharacterMover::stepOffset).Unit("world units").Min(0);
    t.Field("skinWidth", &CharacterMover::skinWidth).Unit("world units").Min(0);
    t.Field("minMoveDistance", &CharacterMover::minMoveDistance).Unit("world units").Min(0);
});

}  // namespace
}  // namespace Engine
