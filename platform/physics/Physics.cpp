/*
 * Answers ray, sweep and overlap queries against the Bullet world, along with the plane and ray
 * maths used beside them. A ray or sweep first normalises its direction and limits its length,
 * calls `SyncIfNeeded`, then gives Bullet a callback that filters objects and records hits as
 * fractions of the query; these fractions become distances in world units at the end. Sweeps share
 * `RunSweep` and overlaps share `RunOverlap`. The functions in namespace `Physics` forward to the
 * current World's `PhysicsWorld` and fall back to a default answer when there is no World.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PhysicsWorldImpl.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

// Upper limit on query length in world units. It also makes an infinite distance usable:
// multiplying a direction's zero components by infinity would give NaN end points.
constexpr float kLongestQuery = 1.0e5f;

// Returns zero for a vector too short to normalise, and for one with a NaN length, since the
// comparison then fails. Queries compare the result with exactly zero to recognise a missing
// direction.
glm::vec3 Unit(const glm::vec3& v) {
    float l = glm::length(v);
    return l > 1e-8f ? v / l : glm::vec3(0.0f);
}

// The test is negated so that NaN lands here with zero and negative distances. Callers take a
// length of 0 to mean that there is nothing to query.
float QueryLength(float maxDistance) {
    if (!(maxDistance > 0.0f)) return 0.0f;
    return std::min(maxDistance, kLongestQuery);
}

// Raw hits (fraction along the query, collider, normal) to results: nearest first (ties by
// instance id), one per collider at its nearest hit (a mesh is hit more than once).
// `pointOf(hit, distance)` gives the world point of a hit.
template <class Hits, class PointOf>
std::vector<RaycastHit> NearestPerCollider(Hits& hits, float length, PointOf pointOf) {
    // The order matters to the loop below, which keeps the first hit it meets of each collider.
    // The id tie-break gives colliders hit at the same fraction a fixed order.
    std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    std::vector<RaycastHit> out;
    for (auto& h : hits) {
        // Later hits on a collider already in the output are farther away and are dropped. A mesh
        // hit at fractions 0.2 and 0.5 of a 10-unit query gives one result, at distance 2.
        if (std::any_of(out.begin(), out.end(), [&](auto& o) { return o.collider == h.collider; })) continue;
        RaycastHit hit;
        hit.collider = h.collider;
        hit.distance = h.fraction * length;
        hit.point = pointOf(h, hit.distance);
        hit.normal = Unit(h.normal);
        out.push_back(hit);
    }
    return out;
}

// Ray callbacks filter by layer and trigger setting in the broad phase, and skip colliders the
// ray starts inside (a hit at fraction 0), as sweeps do.
struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to,
               const QueryFilter& filter)
        : ClosestRayResultCallback(from, to), impl(impl), filter(filter) {}
    // Takes the place of Bullet's own group and mask test, so the query's layer mask and trigger
    // setting decide which objects are examined.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.layerMask,
                            filter.triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Returning the current closest fraction leaves the search range as it was, so a rejected
        // hit doesn't hide a collider farther along the ray.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        // For a compound shape Bullet puts the index of the child in `m_triangleIndex`. Without
        // shape info there is no part to name, and -1 stands for that.
        int hitChild = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // The broad phase judged the object as a whole, but a body can hold several colliders, so
        // the part actually hit is checked against the layer mask here.
        if (!impl.Reports(r.m_collisionObject, hitChild, filter.layerMask)) return m_closestHitFraction;
        // Must change together with `m_collisionObject`, which the base class sets in the call
        // below: `Raycast` passes both to `ColliderOf` to find the collider. Storing the index of
        // a rejected hit would pair it with the wrong object.
        child = hitChild;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsWorld::Impl& impl;
    QueryFilter filter;
    int child = -1;
};

// Collects hits without lowering the closest fraction, so colliders behind the first one are still
// reached. Entries arrive in no useful order and may repeat a collider; `NearestPerCollider` puts
// that right.
struct AllRays final : btCollisionWorld::RayResultCallback {
    AllRays(const PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to,
            const QueryFilter& filter)
        : impl(impl), from(from), to(to), filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.layerMask,
                            filter.triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl.Reports(r.m_collisionObject, child, filter.layerMask);
        if (!c) return m_closestHitFraction;
        // Bullet says through the flag which space the normal is in. A local one is only rotated
        // by the object's basis, as a direction takes no translation.
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({c, r.m_hitFraction, ToGlm(n)});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep looking: every hit counts
    }
    struct Hit {
        Collider* collider;
        float fraction;
        glm::vec3 normal;
    };
    const PhysicsWorld::Impl& impl;
    btVector3 from, to;
    QueryFilter filter;
    std::vector<Hit> hits;
};

// Serves both kinds of sweep: with `all` it gathers each accepted hit, otherwise `hits` holds at
// most one entry, the nearest so far.
struct Sweep final : btCollisionWorld::ConvexResultCallback {
    Sweep(const PhysicsWorld::Impl& impl, const QueryFilter& filter, bool all)
        : impl(impl), filter(filter), all(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.layerMask,
                            filter.triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Colliders already overlapping the shape at its start are not hits of the sweep.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = impl.Reports(r.m_hitCollisionObject, child, filter.layerMask);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The hit point is used as a world position as it stands, whatever the field is called;
        // only the normal may need turning.
        Hit h{c, r.m_hitFraction, ToGlm(r.m_hitPointLocal), ToGlm(n)};
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        // Replaces the previous candidate. Lowering the closest fraction makes Bullet pass over
        // anything farther, so a hit that gets here later is no farther away than the one it
        // replaces.
        hits.assign(1, h);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
    struct Hit {
        Collider* collider;
        float fraction;
        glm::vec3 point;
        glm::vec3 normal;
    };
    const PhysicsWorld::Impl& impl;
    QueryFilter filter;
    bool all;
    std::vector<Hit> hits;
};

// Collects the colliders in contact with a probe object. `found` belongs to the caller and must be
// empty at the start when `first` is set, because a non-empty list is the signal to stop.
struct Overlap final : btCollisionWorld::ContactResultCallback {
    Overlap(const PhysicsWorld::Impl& impl, const btCollisionObject& probe, const QueryFilter& filter,
            bool first, std::vector<Collider*>& found)
        : impl(impl), probe(probe), filter(filter), first(first), found(found) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A yes-or-no query is settled by one collider, so the remaining objects are turned away
        // before the costly contact test.
        if (first && !found.empty()) return false;
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.layerMask,
                            filter.triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance means that the surfaces are still apart; exact touching, at 0,
        // counts as an overlap.
        if (cp.getDistance() > 0.0f) return 0.0f;
        // Bullet may pass the probe as either side of the pair, so the other object and its part
        // index have to be picked from the opposite side.
        bool probeIs0 = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        int child = probeIs0 ? index1 : index0;
        // Runs once per contact point, so a collider resting on several points is added several
        // times until `SortUnique` removes the repeats.
        if (Collider* c = impl.Reports(other, child, filter.layerMask)) found.push_back(c);
        return 0.0f;
    }
    const PhysicsWorld::Impl& impl;
    const btCollisionObject& probe;
    QueryFilter filter;
    bool first;
    std::vector<Collider*>& found;
};

// A capsule between two sphere centres, as Bullet wants it: a Y capsule turned onto the segment.
btTransform CapsulePose(const glm::vec3& p1, const glm::vec3& p2, float& halfLength) {
    // Points (0,0,0) and (0,2,0) give a half length of 1, a centre at (0,1,0) and no rotation.
    // When the points coincide the axis can't be normalised, so the rotation stays identity and
    // the capsule is in effect a sphere.
    glm::vec3 axis = p2 - p1;
    float length = glm::length(axis);
    halfLength = length * 0.5f;
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    if (length > 1e-6f) q = glm::rotation(glm::vec3(0, 1, 0), axis / length);
    return btTransform(ToBt(q), ToBt((p1 + p2) * 0.5f));
}

// Sorting by id puts repeats of a collider side by side, which `std::unique` needs, and gives an
// order that doesn't depend on memory addresses. The pointers must not be null.
void SortUnique(std::vector<Collider*>& list) {
    std::sort(list.begin(), list.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Value types

glm::vec3 Ray::GetPoint(float distance) const {
    // The direction may have any length, since it is normalised here. With a zero direction the
    // result is the origin for any finite distance.
    return origin + Unit(direction) * distance;
}

Rigidbody* RaycastHit::GetRigidbody() const {
    return collider ? collider->GetAttachedRigidbody() : nullptr;
}
SceneObject* RaycastHit::GetSceneObject() const {
    return collider ? collider->GetSceneObject() : nullptr;
}
Transform* RaycastHit::GetTransform() const {
    SceneObject* o = GetSceneObject();
    return o ? &o->GetTransform() : nullptr;
}

SceneObject* Collision::GetSceneObject() const {
    return collider ? collider->GetSceneObject() : nullptr;
}
Transform* Collision::GetTransform() const {
    SceneObject* o = GetSceneObject();
    return o ? &o->GetTransform() : nullptr;
}

// Stores the plane so that dot(normal, p) + distance is 0 for points on it. A normal of (0,3,0)
// through (5,2,1) becomes (0,1,0) with distance -2. A normal too short to normalise is replaced by
// straight up.
Plane::Plane(const glm::vec3& n, const glm::vec3& point) {
    normal = Unit(n);
    if (normal == glm::vec3(0.0f)) normal = glm::vec3(0.0f, 1.0f, 0.0f);
    distance = -glm::dot(normal, point);
}

// Signed: positive on the side the normal points to. For the plane y = 2 facing up, a point at y =
// 5 gives 5 - 2 = 3.
float Plane::GetDistanceToPoint(const glm::vec3& point) const {
    return glm::dot(normal, point) + distance;
}

// Solves for the distance along the normalised ray. From (0,5,0) straight down to the plane y = 2
// facing up, `along` is -1, `from` is -5 + 2 = -3 and `enter` is 3. Both faces of the plane can be
// hit.
bool Plane::Raycast(const Ray& ray, float& enter) const {
    glm::vec3 d = Unit(ray.direction);
    float along = glm::dot(d, normal);
    float from = -glm::dot(ray.origin, normal) - distance;
    // A ray parallel to the plane, or one without a direction, would divide by almost zero. It
    // reports 0, even if it lies in the plane.
    if (std::abs(along) < 1e-6f) {
        enter = 0.0f;
        return false;
    }
    enter = from / along;
    // When the plane is behind the origin this returns false but leaves the negative distance in
    // `enter`, so a caller can tell that case from a parallel ray.
    return enter > 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                const QueryFilter& filter) {
    glm::vec3 d = Unit(ray.direction);
    float length = QueryLength(maxDistance);
    if (d == glm::vec3(0.0f) || length <= 0.0f) return std::nullopt;
    // Has to come before the ray test, so that changes made to colliders since the last sync can
    // be seen by the query.
    impl_->SyncIfNeeded();
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + d * length);
    ClosestRay cb(*impl_, from, to, filter);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.collider = impl_->ColliderOf(cb.m_collisionObject, cb.child);
    if (!hit.collider) return std::nullopt;
    // The fraction refers to the limited length, not to `maxDistance`: an infinite query that hits
    // at fraction 0.0001 gives 0.0001 × 100000 = 10 units.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = ray.origin + d * hit.distance;
    hit.normal = Unit(ToGlm(cb.m_hitNormalWorld));
    return hit;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance,
                                                 const QueryFilter& filter) {
    std::vector<RaycastHit> out;
    glm::vec3 d = Unit(ray.direction);
    float length = QueryLength(maxDistance);
    if (d == glm::vec3(0.0f) || length <= 0.0f) return out;
    impl_->SyncIfNeeded();
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + d * length);
    AllRays cb(*impl_, from, to, filter);
    impl_->world->rayTest(from, to, cb);
    return NearestPerCollider(cb.hits, length,
                              [&](auto&, float distance) { return ray.origin + d * distance; });
}

bool PhysicsWorld::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit,
                            const QueryFilter& filter) {
    // The length is measured here because `Raycast` normalises the direction it is given. Equal
    // end points give length 0 and so no hit.
    float length = glm::length(end - start);
    auto h = Raycast(Ray{start, end - start}, length, filter);
    // On a miss `*hit` keeps whatever the caller had in it, so the return value must be checked
    // first.
    if (h && hit) *hit = *h;
    return h.has_value();
}

namespace {
// Common path of the sphere and capsule casts. The shape and callback live only for the call, and
// an unusable direction or length returns before Bullet is involved.
std::vector<RaycastHit> RunSweep(PhysicsWorld::Impl& impl, const btConvexShape& shape,
                                 const btTransform& start, const glm::vec3& direction, float maxDistance,
                                 const QueryFilter& filter, bool all) {
    std::vector<RaycastHit> out;
    glm::vec3 d = Unit(direction);
    float length = QueryLength(maxDistance);
    if (d == glm::vec3(0.0f) || length <= 0.0f) return out;
    impl.SyncIfNeeded();
    btTransform end = start;
    // Only the origin moves; the rotation is the same at both ends, so the shape slides without
    // turning.
    end.setOrigin(start.getOrigin() + ToBt(d * length));
    Sweep cb(impl, filter, all);
    impl.world->convexSweepTest(&shape, start, end, cb, 0.0f);
    // The point comes from the contact, because origin plus distance would be the centre of the
    // shape. A sphere of radius 0.5 dropped from y = 5 onto a floor at y = 0 travels about 4.5,
    // while the point lies near y = 0.
    return NearestPerCollider(cb.hits, length, [](auto& h, float) { return h.point; });
}
}  // namespace

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Ray& ray, float radius, float maxDistance,
                                                   const QueryFilter& filter) {
    // The lower bound keeps the shape valid for a zero or negative radius, which then acts almost
    // like a ray.
    btSphereShape shape(std::max(radius, 0.0005f));
    auto hits = RunSweep(*impl_, shape, btTransform(btQuaternion::getIdentity(), ToBt(ray.origin)),
                         ray.direction, maxDistance, filter, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                                    const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 0.0005f));
    return RunSweep(*impl_, shape, btTransform(btQuaternion::getIdentity(), ToBt(ray.origin)), ray.direction,
                    maxDistance, filter, true);
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(const glm::vec3& point1, const glm::vec3& point2,
                                                    float radius, const glm::vec3& direction,
                                                    float maxDistance, const QueryFilter& filter) {
    float half = 0.0f;
    btTransform pose = CapsulePose(point1, point2, half);
    // Bullet measures a capsule's height between the centres of its caps, which is the distance
    // between the two points. Points 1 apart with radius 0.5 make a capsule 2 units long from end
    // to end.
    btCapsuleShape shape(std::max(radius, 0.0005f), 2.0f * half);
    auto hits = RunSweep(*impl_, shape, pose, direction, maxDistance, filter, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::CapsuleCastAll(const glm::vec3& point1, const glm::vec3& point2,
                                                     float radius, const glm::vec3& direction,
                                                     float maxDistance, const QueryFilter& filter) {
    float half = 0.0f;
    btTransform pose = CapsulePose(point1, point2, half);
    btCapsuleShape shape(std::max(radius, 0.0005f), 2.0f * half);
    return RunSweep(*impl_, shape, pose, direction, maxDistance, filter, true);
}

namespace {
// The colliders touching `shape` at `pose` into `out` (cleared first), by instance id.
void RunOverlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& pose,
                const QueryFilter& filter, bool first, std::vector<Collider*>& out) {
    impl.SyncIfNeeded();
    // Clearing must come before the test: with `first` set, an entry left from an earlier query
    // would stop the search at once and be returned as a result.
    out.clear();
    // The probe is never added to the world. It only carries the shape and pose for this one test,
    // and the callback uses its address to tell it from the object it meets.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    Overlap cb(impl, probe, filter, first, out);
    impl.world->contactTest(&probe, cb);
    SortUnique(out);
}
std::vector<Collider*> RunOverlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& pose,
                                  const QueryFilter& filter, bool first) {
    std::vector<Collider*> out;
    RunOverlap(impl, shape, pose, filter, first, out);
    return out;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 0.0005f));
    return RunOverlap(*impl_, shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, false);
}

// Lets a caller that queries often reuse one vector and its capacity instead of allocating a new
// list each time.
void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                                 const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 0.0005f));
    RunOverlap(*impl_, shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, false, results);
}

bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter) {
    btSphereShape shape(std::max(radius, 0.0005f));
    // Passing true for `first` ends the search after the first object that yields a collider; only
    // whether the list is empty matters here.
    return !RunOverlap(*impl_, shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, true)
                .empty();
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const glm::vec3& point1, const glm::vec3& point2,
                                                    float radius, const QueryFilter& filter) {
    float half = 0.0f;
    btTransform pose = CapsulePose(point1, point2, half);
    btCapsuleShape shape(std::max(radius, 0.0005f), 2.0f * half);
    return RunOverlap(*impl_, shape, pose, filter, false);
}

bool PhysicsWorld::CheckCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                const QueryFilter& filter) {
    float half = 0.0f;
    btTransform pose = CapsulePose(point1, point2, half);
    btCapsuleShape shape(std::max(radius, 0.0005f), 2.0f * half);
    return !RunOverlap(*impl_, shape, pose, filter, true).empty();
}

// ---------------------------------------------------------------------------------------------
// The current World's physics

namespace Physics {
namespace {
// Returns null after the check reports the missing World under the name in `what`. Each function
// below must therefore test the pointer before using it.
PhysicsWorld* Current(const char* what) {
    World* w = World::Current();
    SL_CHECK_V(w, nullptr, std::string("Physics.") + what + ": there is no current World", nullptr);
    return &PhysicsWorld::Of(*w);
}
}  // namespace

std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, const QueryFilter& filter) {
    PhysicsWorld* p = Current("Raycast");
    return p ? p->Raycast(ray, maxDistance, filter) : std::nullopt;
}
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, const QueryFilter& filter) {
    PhysicsWorld* p = Current("RaycastAll");
    return p ? p->RaycastAll(ray, maxDistance, filter) : std::vector<RaycastHit>{};
}
bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit, const QueryFilter& filter) {
    PhysicsWorld* p = Current("Linecast");
    // Without a World this is false and `hit` is not written, the same as for a miss.
    return p && p->Linecast(start, end, hit, filter);
}
std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance,
                                     const QueryFilter& filter) {
    PhysicsWorld* p = Current("SphereCast");
    return p ? p->SphereCast(ray, radius, maxDistance, filter) : std::nullopt;
}
std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                      const QueryFilter& filter) {
    PhysicsWorld* p = Current("SphereCastAll");
    return p ? p->SphereCastAll(ray, radius, maxDistance, filter) : std::vector<RaycastHit>{};
}
std::optional<RaycastHit> CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                      const glm::vec3& direction, float maxDistance,
                                      const QueryFilter& filter) {
    PhysicsWorld* p = Current("CapsuleCast");
    return p ? p->CapsuleCast(point1, point2, radius, direction, maxDistance, filter) : std::nullopt;
}
std::vector<RaycastHit> CapsuleCastAll(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                       const glm::vec3& direction, float maxDistance,
                                       const QueryFilter& filter) {
    PhysicsWorld* p = Current("CapsuleCastAll");
    return p ? p->CapsuleCastAll(point1, point2, radius, direction, maxDistance, filter)
             : std::vector<RaycastHit>{};
}
std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter) {
    PhysicsWorld* p = Current("OverlapSphere");
    return p ? p->OverlapSphere(center, radius, filter) : std::vector<Collider*>{};
}
void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                   const QueryFilter& filter) {
    // The call below clears the list too, but it doesn't run without a World, and the caller would
    // then read the results of an earlier query.
    results.clear();
    if (PhysicsWorld* p = Current("OverlapSphere")) p->OverlapSphere(center, radius, results, filter);
}
bool CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter) {
    PhysicsWorld* p = Current("CheckSphere");
    return p && p->CheckSphere(center, radius, filter);
}
std::vector<Collider*> OverlapCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                      const QueryFilter& filter) {
    PhysicsWorld* p = Current("OverlapCapsule");
    return p ? p->OverlapCapsule(point1, point2, radius, filter) : std::vector<Collider*>{};
}
bool CheckCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius, const QueryFilter& filter) {
    PhysicsWorld* p = Current("CheckCapsule");
    return p && p->CheckCapsule(point1, point2, radius, filter);
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* p = Current("IgnoreLayerCollision")) p->IgnoreLayerCollision(a, b, ignore);
}
bool GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* p = Current("GetIgnoreLayerCollision");
    // Without a World the answer is false, meaning that the two layers are not ignored.
    return p && p->GetIgnoreLayerCollision(a, b);
}
glm::vec3 GetGravity() {
    PhysicsWorld* p = Current("GetGravity");
    // Falls back to ordinary Earth gravity along -Y instead of zero, so code that works out a fall
    // without a World still gets a downward pull.
    return p ? p->GetGravity() : glm::vec3(0.0f, -9.81f, 0.0f);
}
void SetGravity(const glm::vec3& gravity) {
    if (PhysicsWorld* p = Current("SetGravity")) p->SetGravity(gravity);
}
}  // namespace Physics

}  // namespace Engine
