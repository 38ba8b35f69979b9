#pragma once
// Private to platform/physics: the Bullet side of PhysicsWorld. Included only by the .cpp files of
// this folder; nothing outside it may include this header.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/FallWatch.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/PairCache.h"

namespace Engine {

class CharacterMover;
class Joint;
class Rigidbody;
class SceneObject;

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

struct BodySlot;

/// What a Bullet collision object stands for; its user pointer points here.
struct ObjectInfo {
    SceneObject* object = nullptr;
    /// The object of the body it belongs to or rides on, else its own: pieces of one group never pair.
    SceneObject* group = nullptr;
    struct ColliderSlot* collider = nullptr;  ///< an object of its own (static, trigger, mover)
    BodySlot* body = nullptr;                 ///< a rigid body (colliders are compound children)
    int layer = 0;
    bool trigger = false;
    bool hasBody = false;  ///< a rigid body (either kind) or a mover: volumes report it
    bool dynamic = false;  ///< a non-kinematic rigid body
    bool mover = false;
};

struct ColliderSlot {
    Collider* collider = nullptr;
    CharacterMover* mover = nullptr;
    SceneObject* object = nullptr;
    int id = 0;  ///< the collider's instance id: orders events
    // Settings as last read, to notice changes.
    ColliderShape shape;
    glm::vec3 scale{1.0f};
    glm::vec3 center{0.0f};
    bool trigger = false;
    int layer = 0;
    // Bullet pieces.
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;
    std::unique_ptr<btCollisionObject> own;  ///< when not a child of a body's compound
    int pendingAdd = -1;                     ///< index of `own` in `Impl::pendingAdds`, or -1
    size_t index = 0;                        ///< in `Impl::colliders`
    /// The keys of its pairs in `Impl::pairs` (in no order): a pair's key goes in when the pair
    /// begins and out when it ends, so a resting pair costs nothing here from step to step.
    std::vector<uint64_t> pairKeys;
    ObjectInfo info;
    BodySlot* body = nullptr;  ///< the body whose group it is in: a compound child, or riding on it
    int childIndex = -1;       ///< index in the body's compound, -1 when not a child of it
    // Pose of its object in the body's frame, as last given to the compound (children on other
    // objects than the body's).
    glm::vec3 bodyPosition{0.0f};
    glm::quat bodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Pose last given to Bullet (own objects).
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Which stay callbacks (Component::kTriggerStay, kCollisionStay) a component of its object or
    // of its body's object answers, as looked up at the World's components version `stayVersion`
    // with the body on `stayBody` (0: not looked up, or to be looked up again).
    uint64_t stayVersion = 0;
    const SceneObject* stayBody = nullptr;
    uint8_t stayHeard = 0;
};

struct BodySlot {
    PhysicsWorld::Impl* impl = nullptr;
    Rigidbody* rb = nullptr;
    SceneObject* object = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    int pendingAdd = -1;  ///< index of `body` in `Impl::pendingAdds`, or -1
    size_t index = 0;     ///< in `Impl::bodies`
    ObjectInfo info;
    std::vector<ColliderSlot*> children;  ///< compound children, by child index
    uint32_t childLayers = 0;             ///< layer mask of `children` (queries' broad phase)
    /// Every collider of its group: compound children, volumes and movers riding on it, and
    /// colliders whose shape could not be made.
    std::vector<ColliderSlot*> members;
    // Settings as last read.
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    uint32_t constraints = 0;
    int layer = 0;
    // The pose last written to (dynamic) or read from (kinematic) the transform.
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasMovePosition = false, hasMoveRotation = false;
    glm::vec3 movePosition{0.0f};
    glm::quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 preStepVelocity{0.0f};
    /// In `Impl::movingKinematic`: a kinematic body placed since Bullet last found it at rest.
    bool moving = false;
};

struct JointSlot {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
};

/// The contact points of one solid pair after a step: a run of `PhysicsWorld::Impl::contactPoints`.
struct ContactData {
    uint32_t first = 0, count = 0;  ///< normals from b towards a
    glm::vec3 velocityA{0.0f}, velocityB{0.0f};
};

/// An enter, stay or exit of one pair, to be delivered to both sides.
struct PairEvent {
    uint64_t key = 0;
    int kind = 0;
    bool trigger = false;
    Collider* a = nullptr;
    Collider* b = nullptr;
    ContactData data;
};

/// A sweep result for the mover.
struct SweepHit {
    float fraction = 1.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    Collider* collider = nullptr;
};

/// Bullet's dispatcher with the narrow phase of volume pairs cut to what can change: a pair with
/// a volume whose two objects are static or kinematic and have not been placed or changed since
/// its contacts were last found keeps them (the same poses give the same contacts); one that is
/// looked at again finds its contacts afresh (cached points of a volume would drift with the
/// objects and outlive the overlap). Thousands of rooms standing on one floor then cost a look
/// at two numbers per pair and step.
///
/// The pairs whose contacts were found in a step (every solid pair, and the volume pairs looked
/// at again) are listed with their manifolds: the touches after the step are read from those
/// alone, and the other pairs keep what they touched.
class VolumeDispatcher final : public btCollisionDispatcher {
public:
    explicit VolumeDispatcher(btCollisionConfiguration* configuration);
    /// Bullet's pass over every pair, with the objects of the pairs a few places ahead asked for
    /// early: most pairs rest, and the look at each is a cache miss on its volume.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    btManifoldArray manifolds;  ///< reused by the near callback
    /// Manifolds of the pairs looked at in this step, and those pairs' two objects.
    btManifoldArray awakeManifolds;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> awakeSources;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    uint64_t seenHierarchy = 0;   ///< the World's hierarchy version at the last sync
    uint64_t syncedChanges = 0;   ///< Transform::ChangeCount() at the start of the last sync
    bool movesRequested = false;  ///< a body was given a MovePosition or MoveRotation since the last sync
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<VolumeDispatcher> dispatcher;
    std::unique_ptr<PairCache> pairCache;  ///< goes after the broadphase that uses it
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<std::unique_ptr<BodySlot>> bodies;
    FallWatch falls;
    std::vector<std::unique_ptr<JointSlot>> joints;
    std::unordered_map<const SceneObject*, BodySlot*> bodyByObject;
    /// Bullet objects made since the last sync, which adds them together (`AddPending`).
    /// Entries of objects destroyed meanwhile are null.
    struct PendingAdd {
        ColliderSlot* collider = nullptr;
        BodySlot* body = nullptr;
    };
    std::vector<PendingAdd> pendingAdds;
    void QueueAdd(ColliderSlot& c);
    void QueueAdd(BodySlot& b);
    /// Adds the queued objects to Bullet; a large batch in a scattered order (see there).
    void AddPending();
    std::array<uint32_t, 32> layerMasks;
    bool syncNeeded = true;

    // What a step walks instead of every body and collider: most of a large scene's bodies are
    // kinematic and stand still, and most colliders are not movers.
    /// Kinematic bodies placed by a sync, until a step finds them at rest again (velocity zero).
    /// Bullet works out the velocity of these only; the others' stays zero.
    std::vector<BodySlot*> movingKinematic;
    /// Kinematic bodies with a MovePosition or MoveRotation taken by the last sync, written back
    /// to their transforms after the step.
    std::vector<BodySlot*> kinematicMoves;
    /// Dynamic bodies in the order of `bodies`, and movers in the order of `colliders`; made
    /// again after a body or collider was built, removed or remade (`listsStale`).
    std::vector<BodySlot*> dynamicBodies;
    std::vector<ColliderSlot*> movers;
    /// Bodies with compound children on other objects than their own, in the order of `bodies`:
    /// the only ones whose children can move within them.
    std::vector<BodySlot*> nestedBodies;
    bool listsStale = true;
    void RefreshLists();
    /// Drops `b` from the lists above (it is being destroyed or remade).
    void Unlist(BodySlot& b);
    /// Bodies written by the last step, whose riding volumes and movers follow them.
    std::vector<BodySlot*> written;

    // Contacts and volumes touching after the last step, sorted by key.
    struct Pair {
        uint64_t key = 0;
        Ref<Collider> a, b;  ///< a has the lower instance id
        Collider* rawA = nullptr;
        Collider* rawB = nullptr;
        bool trigger = false;
        bool ended = false;  ///< its exit is queued: it counts as gone until the next step
        /// Its two objects were looked at again (or parted, or one was remade) since the last
        /// step: the pair holds on only if the next collection finds it among the new touches.
        bool stale = false;
        /// A component of either side may answer its stays (an over-estimate: checked again
        /// before each delivery). Resting pairs are visited only while some pair hears.
        bool hears = false;
    };
    std::vector<Pair> pairs;
    /// Index of the pair with `key` in `pairs`, or `pairs.size()`.
    size_t FindPair(uint64_t key) const;
    /// Marks stale the pairs between the colliders of the Bullet objects `a` and `b`, looked for
    /// from the side with fewer pairs (a volume's, not the floor's under it).
    void MarkStale(const btCollisionObject* a, const btCollisionObject* b);
    /// Pairs marked stale since the last collection (indices in `pairs`).
    std::vector<uint32_t> stalePairs;
    size_t endedPairs = 0;      ///< pairs with `ended` set
    size_t hearingPairs = 0;    ///< pairs with `hears` set
    uint64_t hearsVersion = 0;  ///< the World's components version `hears` was worked out at
    /// The World's destroy version at the last look for pairs whose side is being destroyed.
    uint64_t flushedDestroys = ~0ull;
    /// Whether a stay of pair `p` may reach a component of either side.
    bool PairHears(const Pair& p);
    /// Queues the exit of `pair` (holding both sides alive) and marks it ended.
    void EndPair(Pair& pair);
    // Pairs that ended because a side left the world; delivered at the next flush.
    struct PendingExit {
        uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        Keep<Component> keepA, keepB;
        bool trigger = false;
    };
    std::vector<PendingExit> pendingExits;

    // Buffers of the step and its callbacks, kept from step to step so that a steady step
    // allocates nothing once they have grown to the scene's size.
    struct Touch {
        uint64_t key;
        uint32_t order;  ///< position in the manifolds: ties of a key keep Bullet's order
        Collider* a;
        Collider* b;
        bool trigger;
        ContactPoint point;  ///< normal from b towards a
    };
    std::vector<Touch> touches;
    std::vector<ContactPoint> contactPoints;  ///< the runs that `ContactData` names
    std::vector<PairEvent> touching;          ///< pairs touching after this step
    std::vector<PairEvent> events;
    std::vector<Pair> nextPairs;
    std::vector<Pair> newPairs;  ///< pairs beginning in this step, by key
    std::vector<PendingExit> exitsToDeliver;
    std::vector<BodySlot*> bodiesBelow;
    std::vector<std::pair<int, size_t>> belowOrder;      ///< (depth, index in bodiesBelow)
    std::vector<std::pair<uint64_t, size_t>> exitOrder;  ///< (key, index in exitsToDeliver)
    /// The keys of `touches` in the order found, and that order sorted, as of the last sort:
    /// while the manifolds hold the same pairs in the same order, the sort is not done again.
    std::vector<uint64_t> touchKeys;
    std::vector<uint32_t> touchOrder;
    /// Snapshots of receivers, one run per delivery in progress (a listener may start another).
    std::vector<Component*> receivers;
    Collision collision;  ///< what the outermost delivery hands to listeners
    int deliveryDepth = 0;
    /// Ends every pair `ends(pair)` picks: queues its exit (holding both sides alive) and drops
    /// it. Defined in PhysicsWorld.cpp, its only user.
    template <class Pred>
    void EndPairsWhere(Pred ends);

    /// Makes the Bullet world (dispatcher, pair cache, broadphase, solver) empty.
    void MakeBulletWorld(const btVector3& gravity);
    /// Destroys the Bullet world whole, with every object still in it.
    void DropBulletWorld();
    /// Forgets every collider, body and joint at once (their components read as out of the
    /// world) and leaves an empty Bullet world.
    void ReleaseAll();
    /// When the World is being torn down: releases everything and returns true.
    bool ReleasedForTeardown();

    // Registration (from the components' OnEnable/OnDisable).
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);

    /// The body on `o` itself, or null.
    BodySlot* BodyOf(const SceneObject* o) const;
    /// The body whose group `o` is in: the nearest body on `o` or above it, or null.
    BodySlot* OwnerOf(const SceneObject* o) const;
    /// Registered colliders on `o`, in component order.
    void CollidersOn(const SceneObject* o, std::vector<ColliderSlot*>& out) const;
    /// Registered colliders of the group of `b`: on its object and on descendants, not below a
    /// descendant with a body of its own.
    void CollectGroup(const BodySlot& b, const SceneObject* o, std::vector<ColliderSlot*>& out) const;
    /// Remakes the Bullet pieces of the colliders of `o` and of the group they are in.
    void RebuildObject(SceneObject* o);
    /// Remakes `groups` and `loose`, together with the groups the loose colliders were in and
    /// are in now; loose colliders in no group become objects of their own.
    void Rebuild(std::vector<BodySlot*> groups, std::vector<ColliderSlot*> loose);
    /// Adds to `out` the colliders whose group the hierarchy no longer matches, once per
    /// re-parenting (the World's hierarchy version).
    void CollectRegrouped(std::vector<ColliderSlot*>& out);
    void DestroyBody(BodySlot& b);
    void BuildBody(BodySlot& b);
    void DestroyOwn(ColliderSlot& c);
    /// Makes a collider's own Bullet object; with `rider` it rides on that body.
    void BuildOwn(ColliderSlot& c, BodySlot* rider);
    void BuildShape(ColliderSlot& s, bool forBody);
    /// Pose of a collider's object in its body's frame, from the local transforms between them.
    void BodyLocalPose(const ColliderSlot& c, const BodySlot& b, glm::vec3& position,
                       glm::quat& rotation) const;
    /// Mass (0 when kinematic) and inertia of a body, from its settings and its whole compound.
    void MassOf(const BodySlot& b, btScalar& mass, btVector3& inertia) const;
    /// Moves the compound children of bodies whose objects moved relative to their body (only
    /// those whose transforms changed since the transform change count `since`).
    void UpdateChildPoses(uint64_t since);
    void RemoveJointsOf(btRigidBody* body);
    void BuildJoint(JointSlot& j);

    void Sync();
    /// The poses part of a sync: bodies, compound children and own objects whose transforms
    /// changed since the transform change count `since`, and bodies given a move.
    void SyncPoses(uint64_t since);
    void SyncIfNeeded() {
        if (syncNeeded) Sync();
    }
    void Step(float dt);
    /// Fills `events` with the enters, stays and exits of this step, in key order.
    void CollectPairs();
    /// Reports dynamic bodies and movers that fell below their scene's kill height (once a fall).
    void WatchFalls();
    void FlushExits();
    /// Tells `self`'s object, then the object of its body when that is another, of an event.
    void Deliver(Collider* self, Collider* other, int kind, bool trigger, const ContactData* data);
    void DeliverTo(SceneObject& o, Collider& other, int kind, bool trigger,
                   const struct Collision& collision);
    /// Whether a stay of `c` (a trigger stay or a collision stay) reaches any component: most
    /// resting pairs have no listener, and the answer is kept until a component is attached or
    /// enabled or a stay has been delivered (whose base versions may have cleared their bits).
    /// Disabled components do not count: they are not called.
    bool HearsStay(Collider& c, bool trigger);
    /// Forgets what `HearsStay` found for `c`.
    static void ForgetStay(Collider& c);

    /// The collider slot a hit on `object` (compound child `childIndex`) stands for, or null.
    const ColliderSlot* SlotOf(const btCollisionObject* object, int childIndex) const;
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    /// Broad phase of a query: whether `object` may hold a hit. A body passes when any of its
    /// colliders' layers is in `mask`; each hit is then checked with `Reports`.
    bool Accepts(const btCollisionObject* object, uint32_t mask, QueryTriggerInteraction triggers) const;
    /// The collider a query hit on `object` (compound child `childIndex`) stands for, or null
    /// when there is none or its own layer is not in `mask` (a body's colliders go by their own
    /// objects' layers in queries).
    Collider* Reports(const btCollisionObject* object, int childIndex, uint32_t mask) const;
    uint32_t MaskFor(int layer) const { return layer >= 0 && layer < 32 ? layerMasks[layer] : 0u; }

    // Pose of a collider's own object, from its scene object's transform.
    btTransform OwnTransform(const ColliderSlot& s) const;
    void PlaceOwn(ColliderSlot& s, bool force = false);

    /// Sweeps the mover's capsule from `from` to `to` (capsule centres), ignoring the mover
    /// itself, triggers, layers that do not collide with `layer`, and surfaces it moves away from.
    bool SweepMover(const ColliderSlot& self, const btConvexShape& shape, const glm::vec3& from,
                    const glm::vec3& to, SweepHit& hit);
    /// Pushes a capsule centred at `position` out of solid colliders it overlaps.
    glm::vec3 RecoverMover(const ColliderSlot& self, const glm::vec3& position);
};

/// Reaches the private slots of the components.
struct PhysicsWorldAccess {
    static void*& Slot(Collider& c) { return c.slot_; }
    static void*& Slot(Rigidbody& r);
    static void*& Slot(Joint& j);
    static bool& Built(Joint& j);
    static glm::vec3& StoredVelocity(Rigidbody& r);
    static glm::vec3& StoredAngularVelocity(Rigidbody& r);
};

}  // namespace Engine
