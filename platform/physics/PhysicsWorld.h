#pragma once
/// The physics world of one World, on Bullet: it holds every enabled collider, rigid body, joint
/// and character mover, steps the simulation inside each fixed step and then delivers trigger and
/// collision callbacks, and answers queries. Colliders and bodies register themselves when they
/// are enabled; nobody else adds to it.
///
/// Poses: colliders follow their object's transform. Transforms are read into Bullet before each
/// physics step and again by the first query after each frame phase (start of frame, fixed step,
/// animation pass, late update); call `SyncTransforms()` to make a query see a transform moved
/// in the same phase. Character movers update their own pose at once when they move.
///
/// Bullet types stay in PhysicsWorld.cpp; the header only names opaque pieces.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class CharacterMover;
class Joint;

class PhysicsWorld final : public IWorldSystem {
public:
    /// The physics world of `world`, added to it as a system on first use.
    static PhysicsWorld& Of(World& world);
    /// The physics world of `world`, or null when none was made yet.
    static PhysicsWorld* Find(const World& world);

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& GetWorld() const { return world_; }

    // Settings.
    /// World units per second²; default (0, -9.81, 0).
    glm::vec3 GetGravity() const;
    void SetGravity(const glm::vec3& gravity);
    /// What queries with QueryTriggerInteraction::UseGlobal do with trigger volumes.
    bool queriesHitTriggers = true;
    /// Layers `a` and `b` (0..31) stop (or start again) colliding and raising events.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    /// Bit `1 << other` set for each layer that collides with `layer` (0 outside 0..31).
    uint32_t GetLayerCollisionMask(int layer) const;

    // Queries (see Physics.h for what each one does).
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfiniteDistance,
                                      const QueryFilter& filter = {});
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfiniteDistance,
                                       const QueryFilter& filter = {});
    bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit = nullptr,
                  const QueryFilter& filter = {});
    std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance = kInfiniteDistance,
                                         const QueryFilter& filter = {});
    std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfiniteDistance,
                                          const QueryFilter& filter = {});
    std::optional<RaycastHit> CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                          const glm::vec3& direction, float maxDistance = kInfiniteDistance,
                                          const QueryFilter& filter = {});
    std::vector<RaycastHit> CapsuleCastAll(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                           const glm::vec3& direction, float maxDistance = kInfiniteDistance,
                                           const QueryFilter& filter = {});
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         const QueryFilter& filter = QueryFilter::AllLayers());
    void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                       const QueryFilter& filter = QueryFilter::AllLayers());
    bool CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter = {});
    std::vector<Collider*> OverlapCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                          const QueryFilter& filter = QueryFilter::AllLayers());
    bool CheckCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                      const QueryFilter& filter = {});

    /// Reads every collider's and kinematic body's transform (and changed settings) into Bullet.
    void SyncTransforms();
    /// Enabled colliders and bodies currently in the simulation.
    size_t ColliderCount() const;
    size_t RigidbodyCount() const;

    // IWorldSystem.
    void BeginFrame(World& world) override;
    void FixedStep(World& world, float fixedDeltaTime) override;
    void AnimationPass(World& world) override;
    void AfterLateUpdate(World& world) override;
    void EndFrame(World& world) override;

    /// Bullet-side state; defined in PhysicsWorld.cpp.
    struct Impl;
    Impl& GetImpl() { return *impl_; }

private:
    World& world_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
