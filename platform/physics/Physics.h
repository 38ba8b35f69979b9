#pragma once
/// Query types of the physics layer (rays, hits, planes, layer masks) and `Physics::`, the queries
/// and layer settings of the current World's physics world. Code that holds a World uses
/// `PhysicsWorld::Of(world)` (PhysicsWorld.h) directly; both give the same answers.
///
/// Distances are in world units, angles in degrees. Left-handed, Y up, Z forward.
/// Layer masks have bit `1 << layer` set for each layer (0..31) a query may hit.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;
class World;

/// Whether a query reports trigger volumes.
enum class QueryTriggerInteraction : uint8_t {
    UseGlobal,  ///< as `PhysicsWorld::queriesHitTriggers` says (true unless changed)
    Ignore,     ///< never
    Collide,    ///< always
};

namespace LayerMask {
inline constexpr uint32_t kEverything = 0xFFFFFFFFu;
inline constexpr uint32_t kNothing = 0u;
/// Layer 2 is left out of queries that take the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
/// The mask with only `layer` set; 0 for a layer outside 0..31.
constexpr uint32_t Of(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
}  // namespace LayerMask

/// Which colliders a query may report: those whose layer is in `layerMask`, and trigger volumes
/// as `triggers` says. Ray and sweep queries and the Check queries leave out the Ignore Raycast
/// layer by default; the Overlap queries take every layer (`AllLayers`).
struct QueryFilter {
    uint32_t layerMask = LayerMask::kDefaultRaycastLayers;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;

    static constexpr QueryFilter AllLayers(
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return {LayerMask::kEverything, triggers};
    }
};

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

/// A half line. `direction` need not be unit length; queries normalise it (a zero direction
/// hits nothing).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    /// origin + normalised direction × distance.
    glm::vec3 GetPoint(float distance) const;
};

/// One hit of a ray, sphere or capsule query.
struct RaycastHit {
    Collider* collider = nullptr;  ///< valid until the end of the frame
    glm::vec3 point{0.0f};         ///< world contact point
    glm::vec3 normal{0.0f};        ///< unit surface normal at the contact, facing the query
    float distance = 0.0f;         ///< along the query direction, from its origin

    /// The rigid body the collider belongs to, or null.
    Rigidbody* GetRigidbody() const;
    /// The collider's scene object and transform (null without a collider).
    SceneObject* GetSceneObject() const;
    Transform* GetTransform() const;
};

/// An infinite plane: points p with dot(normal, p) + distance = 0.
struct Plane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  ///< unit length
    float distance = 0.0f;

    Plane() = default;
    /// The plane through `point` facing `normal` (normalised; a zero normal gives up).
    Plane(const glm::vec3& normal, const glm::vec3& point);
    /// Signed distance of `point` from the plane (positive on the normal's side).
    float GetDistanceToPoint(const glm::vec3& point) const;
    /// True when the ray meets the plane in front of its origin; `enter` gets the distance along
    /// the ray. A parallel ray gives false and enter 0; a plane behind the ray gives false and a
    /// negative enter.
    bool Raycast(const Ray& ray, float& enter) const;
};

/// The current World's physics world (created on first use). Every call logs a warning and
/// returns nothing when there is no current World.
namespace Physics {
std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfiniteDistance,
                                  const QueryFilter& filter = {});
/// Every hit along the ray, nearest first (at most one per collider).
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfiniteDistance,
                                   const QueryFilter& filter = {});
/// True when something lies on the segment from `start` to `end`; `hit` gets the first hit.
bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit = nullptr,
              const QueryFilter& filter = {});
/// A sphere of `radius` swept along the ray; colliders that already overlap the sphere at the
/// origin are not reported.
std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance = kInfiniteDistance,
                                     const QueryFilter& filter = {});
std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfiniteDistance,
                                      const QueryFilter& filter = {});
/// A capsule between the centres of its end spheres `point1` and `point2` swept along `direction`.
std::optional<RaycastHit> CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                      const glm::vec3& direction, float maxDistance = kInfiniteDistance,
                                      const QueryFilter& filter = {});
std::vector<RaycastHit> CapsuleCastAll(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                       const glm::vec3& direction, float maxDistance = kInfiniteDistance,
                                       const QueryFilter& filter = {});
/// Colliders touching or inside the sphere, ordered by instance id.
std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                     const QueryFilter& filter = QueryFilter::AllLayers());
/// The same into `results` (cleared first). Its storage is reused: a caller that keeps the vector
/// between queries stops allocating for the results once it has grown large enough.
void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                   const QueryFilter& filter = QueryFilter::AllLayers());
bool CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter = {});
std::vector<Collider*> OverlapCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                      const QueryFilter& filter = QueryFilter::AllLayers());
bool CheckCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                  const QueryFilter& filter = {});

/// Layers `a` and `b` (0..31) stop (or start again) colliding and raising events with each other.
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
/// Gravity of the current physics world, in world units per second² (default (0, -9.81, 0)).
glm::vec3 GetGravity();
void SetGravity(const glm::vec3& gravity);
}  // namespace Physics

}  // namespace Engine
