#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <string>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/PhysicsWorldImpl.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

void*& PhysicsWorldAccess::Slot(Rigidbody& r) {
    return r.slot_;
}
void*& PhysicsWorldAccess::Slot(Joint& j) {
    return j.slot_;
}
glm::vec3& PhysicsWorldAccess::StoredVelocity(Rigidbody& r) {
    return r.velocity_;
}
glm::vec3& PhysicsWorldAccess::StoredAngularVelocity(Rigidbody& r) {
    return r.angularVelocity_;
}
bool& PhysicsWorldAccess::Built(Joint& j) {
    return j.built_;
}

namespace {

// Contacts closer than this count as touching for collision events (world units). Bullet keeps
// points up to its breaking threshold (0.02) apart; those are near misses, not contacts.
constexpr float kContactDistance = 0.005f;

enum EventKind : int { kEnter = 0, kStay = 1, kExit = 2 };

uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

const ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
}

float MaxComponent(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// Volumes need a body on one side; solid contacts need a dynamic body on one side. Everything else
// (static against static, kinematic or mover) never reaches the narrow phase.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b || a->group == b->group) return false;
        if (!(impl_.MaskFor(a->layer) & LayerMask::Of(b->layer))) return false;
        if (a->trigger || b->trigger) return a->hasBody || b->hasBody;
        return a->dynamic || b->dynamic;
    }

private:
    const PhysicsWorld::Impl& impl_;
};

// Bullet's world, with the bounds of static and kinematic objects left as they are on each step:
// every change of such an object's pose or shape here updates its bounds at once (placing a
// collider, moving a kinematic body or a mover, moving a body's child), so a step updates only
// those of the dynamic bodies that Bullet moves. A scene of thousands of resting volumes on
// kinematic bodies would otherwise pay for all their bounds on every step.
//
// Bullet works out the velocity of every kinematic body on each step, from its pose change since
// the step before; a body that has not been placed since it was last found at rest keeps a zero
// velocity, so only the bodies a sync placed (`Impl::movingKinematic`) are looked at, each once
// more on the step after its last move, which brings its velocity back to zero.
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    StepWorld(PhysicsWorld::Impl& impl, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
              btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), impl_(impl) {}
    void saveKinematicState(btScalar timeStep) override {
        std::vector<BodySlot*>& moving = impl_.movingKinematic;
        size_t kept = 0;
        for (BodySlot* b : moving) {
            btRigidBody& body = *b->body;
            body.saveKinematicState(timeStep);
            if (body.getLinearVelocity().isZero() && body.getAngularVelocity().isZero()) {
                b->moving = false;
            } else {
                moving[kept++] = b;
            }
        }
        moving.resize(kept);
    }
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isStaticOrKinematicObject() && body->isActive()) updateSingleAabb(body);
        }
    }
    // Islands group the dynamic bodies that touch or are joined, for the solver and for falling
    // asleep together: a world with neither (volumes on kinematic bodies, movers) has nothing to
    // group or solve, and Bullet's walks over every object are left out.
    void calculateSimulationIslands() override {
        if (NothingToSolve()) return;
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }
    void solveConstraints(btContactSolverInfo& solverInfo) override {
        if (NothingToSolve()) return;
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    }
    // Bullet's own pass over every non-static body, over the dynamic ones: a kinematic body never
    // deactivates (each is made with deactivation disabled), so the pass leaves it as it is.
    void updateActivationState(btScalar timeStep) override {
        for (BodySlot* slot : impl_.dynamicBodies) {
            btRigidBody* body = slot->body.get();
            body->updateDeactivation(timeStep);
            if (body->wantsSleeping()) {
                if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0, 0, 0));
                    body->setLinearVelocity(btVector3(0, 0, 0));
                }
            } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
                body->setActivationState(ACTIVE_TAG);
            }
        }
    }

private:
    bool NothingToSolve() const { return impl_.dynamicBodies.empty() && m_constraints.size() == 0; }
    PhysicsWorld::Impl& impl_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Finding the physics world

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* p = world.GetSystem<PhysicsWorld>()) return *p;
    return *world.AddSystem(std::make_unique<PhysicsWorld>(world));
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
    return world.GetSystem<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    filter = std::make_unique<PairFilter>(*this);
    MakeBulletWorld(btVector3(0.0f, -9.81f, 0.0f));
    layerMasks.fill(LayerMask::kEverything);
}

void PhysicsWorld::Impl::MakeBulletWorld(const btVector3& gravity) {
    dispatcher = std::make_unique<VolumeDispatcher>(configuration.get());
    pairCache = std::make_unique<PairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    pairCache->SetBroadphase(broadphase.get());
    // A pair taken out of Bullet (parted, or a side removed or remade) is found again or ends
    // at the next collection.
    pairCache->SetRemovedHook(
        [](void* impl, const btCollisionObject* a, const btCollisionObject* b) {
            static_cast<PhysicsWorld::Impl*>(impl)->MarkStale(a, b);
        },
        this);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<StepWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                        configuration.get());
    world->setGravity(gravity);
    // Static colliders are few to move; those that move update their bounds themselves.
    world->setForceUpdateAllAabbs(false);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
}

void PhysicsWorld::Impl::DropBulletWorld() {
    // Every pair goes in one pass first, so that the world's own teardown finds none to look for.
    pairCache->RemoveAllPairs(dispatcher.get());
    world.reset();
    solver.reset();
    broadphase.reset();
    pairCache.reset();
    dispatcher.reset();
}

PhysicsWorld::Impl::~Impl() {
    ReleaseAll();
}

void PhysicsWorld::Impl::ReleaseAll() {
    // Nothing is taken out of Bullet piece by piece: the Bullet world goes whole, then our pieces.
    for (auto& j : joints) PhysicsWorldAccess::Slot(*j->joint) = nullptr;
    for (auto& b : bodies) PhysicsWorldAccess::Slot(*b->rb) = nullptr;
    for (auto& c : colliders) PhysicsWorldAccess::Slot(*c->collider) = nullptr;
    const btVector3 gravity = world->getGravity();
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    DropBulletWorld();
    pendingAdds.clear();
    joints.clear();
    bodies.clear();
    colliders.clear();
    bodyByObject.clear();
    pairs.clear();
    stalePairs.clear();
    endedPairs = 0;
    hearingPairs = 0;
    pendingExits.clear();
    movingKinematic.clear();
    kinematicMoves.clear();
    dynamicBodies.clear();
    movers.clear();
    nestedBodies.clear();
    written.clear();
    listsStale = true;
    // An empty world for whatever still asks (a component's OnDestroy may run a query).
    MakeBulletWorld(gravity);
}

bool PhysicsWorld::Impl::ReleasedForTeardown() {
    // The World is going: every object leaves at once, so nothing is regrouped or rebuilt and
    // Bullet is not asked to take objects out one by one.
    if (!owner.GetWorld().IsTearingDown()) return false;
    ReleaseAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settings

glm::vec3 PhysicsWorld::GetGravity() const {
    return ToGlm(impl_->world->getGravity());
}
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    // Bullet hands the new gravity to every awake body; those that do not use gravity keep none.
    impl_->world->setGravity(ToBt(gravity));
    for (auto& b : impl_->bodies) {
        if (!b->body) continue;
        const bool falls = b->gravity && !b->kinematic;
        b->body->setGravity(falls ? ToBt(gravity) : btVector3(0, 0, 0));
        if (falls) b->body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    SL_CHECK(
        a >= 0 && a <= 31 && b >= 0 && b <= 31,
        "IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b),
        nullptr);
    auto& m = impl_->layerMasks;
    if (ignore) {
        m[a] &= ~LayerMask::Of(b);
        m[b] &= ~LayerMask::Of(a);
    } else {
        m[a] |= LayerMask::Of(b);
        m[b] |= LayerMask::Of(a);
    }
    // Existing pairs of those layers must be filtered again: re-add the objects concerned.
    std::vector<SceneObject*> objects;
    for (auto& c : impl_->colliders)
        if (c->layer == a || c->layer == b) objects.push_back(c->object);
    for (auto& body : impl_->bodies)
        if (body->layer == a || body->layer == b) objects.push_back(body->object);
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (SceneObject* o : objects) impl_->RebuildObject(o);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !(impl_->layerMasks[a] & LayerMask::Of(b));
}

uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
    return impl_->MaskFor(layer);
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.size();
}
size_t PhysicsWorld::RigidbodyCount() const {
    return impl_->bodies.size();
}

// ---------------------------------------------------------------------------------------------
// Registration

BodySlot* PhysicsWorld::Impl::BodyOf(const SceneObject* o) const {
    auto it = bodyByObject.find(o);
    return it == bodyByObject.end() ? nullptr : it->second;
}

BodySlot* PhysicsWorld::Impl::OwnerOf(const SceneObject* o) const {
    if (bodyByObject.empty()) return nullptr;
    for (const Transform* t = &o->GetTransform(); t; t = t->Parent())
        if (BodySlot* b = BodyOf(&t->GetSceneObject())) return b;
    return nullptr;
}

void PhysicsWorld::Impl::CollidersOn(const SceneObject* o, std::vector<ColliderSlot*>& out) const {
    for (size_t i = 0; i < o->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<Collider*>(o->ComponentAt(i)))
            if (auto* slot = static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*c))) out.push_back(slot);
}

void PhysicsWorld::Impl::CollectGroup(const BodySlot& b, const SceneObject* o,
                                      std::vector<ColliderSlot*>& out) const {
    // Registration is the test of taking part, not the active flag: while a hierarchy is being
    // switched on or off its colliders come and go one by one, each rebuilding the group.
    if (o != b.object && BodyOf(o)) return;
    CollidersOn(o, out);
    for (const Transform* child : o->GetTransform().Children())
        CollectGroup(b, &child->GetSceneObject(), out);
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (PhysicsWorldAccess::Slot(c)) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &c;
    slot->mover = dynamic_cast<CharacterMover*>(&c);
    slot->object = c.GetSceneObject();
    slot->id = c.GetInstanceID();
    PhysicsWorldAccess::Slot(c) = slot.get();
    slot->index = colliders.size();
    colliders.push_back(std::move(slot));
    listsStale = true;
    RebuildObject(c.GetSceneObject());
}

namespace {
// Takes `key` out of the pair keys of `c`'s slot (in constant time once found).
void DropPairKey(Collider* c, uint64_t key) {
    auto* slot = static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*c));
    if (!slot) return;
    std::vector<uint64_t>& keys = slot->pairKeys;
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return;
    *it = keys.back();
    keys.pop_back();
}
}  // namespace

size_t PhysicsWorld::Impl::FindPair(uint64_t key) const {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? static_cast<size_t>(it - pairs.begin()) : pairs.size();
}

void PhysicsWorld::Impl::EndPair(Pair& p) {
    DropPairKey(p.rawA, p.key);
    DropPairKey(p.rawB, p.key);
    ++endedPairs;
    if (p.hears) --hearingPairs;
    p.hears = false;
    PendingExit e;
    e.key = p.key;
    e.a = p.rawA;
    e.b = p.rawB;
    e.trigger = p.trigger;
    if (SceneObject* o = p.rawA->GetSceneObject()) e.keepA = o->KeepAlive(p.rawA);
    if (SceneObject* o = p.rawB->GetSceneObject()) e.keepB = o->KeepAlive(p.rawB);
    pendingExits.push_back(std::move(e));
    p.ended = true;
}

template <class Pred>
void PhysicsWorld::Impl::EndPairsWhere(Pred ends) {
    for (Pair& p : pairs)
        if (!p.ended && ends(p)) EndPair(p);
}

namespace {
// Takes `item` out of `list` in constant time: the last entry moves into its place.
template <class Slot>
void SwapRemove(std::vector<std::unique_ptr<Slot>>& list, Slot* item) {
    const size_t i = item->index;
    if (i >= list.size() || list[i].get() != item) return;
    if (i + 1 != list.size()) {
        std::swap(list[i], list.back());
        list[i]->index = i;
    }
    list.pop_back();
}
}  // namespace

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    auto* slot = static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(c));
    if (!slot) return;
    if (ReleasedForTeardown()) return;
    // Its pairs end now; the other side hears of it at the next flush. The slot knows its pairs:
    // taking many colliders out (a scene unloading) does not walk every pair for each.
    std::vector<uint64_t> keys;
    keys.swap(slot->pairKeys);
    for (uint64_t key : keys) {
        const size_t i = FindPair(key);
        if (i == pairs.size()) continue;
        Pair& p = pairs[i];
        if (!p.ended && (p.rawA == &c || p.rawB == &c)) EndPair(p);
    }
    BodySlot* group = slot->body;
    if (group) {
        DestroyBody(*group);
    } else {
        DestroyOwn(*slot);
    }
    PhysicsWorldAccess::Slot(c) = nullptr;
    SwapRemove(colliders, slot);
    listsStale = true;
    if (group) BuildBody(*group);
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    if (PhysicsWorldAccess::Slot(rb)) return;
    SL_CHECK(!BodyOf(rb.GetSceneObject()),
             "Rigidbody: the object already has a rigid body; this one is ignored", &rb);
    auto slot = std::make_unique<BodySlot>();
    slot->impl = this;
    slot->rb = &rb;
    slot->object = rb.GetSceneObject();
    BodySlot* b = slot.get();
    PhysicsWorldAccess::Slot(rb) = b;
    bodyByObject[b->object] = b;
    b->index = bodies.size();
    bodies.push_back(std::move(slot));
    // The colliders of its subtree leave the group (or the own objects) they were in.
    std::vector<ColliderSlot*> group;
    CollectGroup(*b, b->object, group);
    Rebuild({b}, group);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    auto* slot = static_cast<BodySlot*>(PhysicsWorldAccess::Slot(rb));
    if (!slot) return;
    if (ReleasedForTeardown()) return;
    std::vector<ColliderSlot*> members = slot->members;
    DestroyBody(*slot);
    bodyByObject.erase(slot->object);
    PhysicsWorldAccess::Slot(rb) = nullptr;
    SwapRemove(bodies, slot);
    // Its colliders join the body above it, or become colliders of their own again.
    Rebuild({}, members);
}

void PhysicsWorld::Impl::AddJoint(Joint& j) {
    if (PhysicsWorldAccess::Slot(j)) return;
    auto slot = std::make_unique<JointSlot>();
    slot->joint = &j;
    PhysicsWorldAccess::Slot(j) = slot.get();
    PhysicsWorldAccess::Built(j) = false;
    joints.push_back(std::move(slot));
    syncNeeded = true;
}

void PhysicsWorld::Impl::RemoveJoint(Joint& j) {
    auto* slot = static_cast<JointSlot*>(PhysicsWorldAccess::Slot(j));
    if (!slot) return;
    if (ReleasedForTeardown()) return;
    if (slot->constraint) world->removeConstraint(slot->constraint.get());
    auto it = std::find_if(joints.begin(), joints.end(), [&](auto& s) { return s.get() == slot; });
    PhysicsWorldAccess::Slot(j) = nullptr;
    PhysicsWorldAccess::Built(j) = false;
    if (it != joints.end()) joints.erase(it);
}

void PhysicsWorld::Impl::RemoveJointsOf(btRigidBody* body) {
    for (auto& j : joints) {
        if (j->constraint && (j->a == body || j->b == body)) {
            world->removeConstraint(j->constraint.get());
            j->constraint.reset();
            j->a = j->b = nullptr;
            PhysicsWorldAccess::Built(*j->joint) = false;
        }
    }
    syncNeeded = true;
}

void PhysicsWorld::Impl::RebuildObject(SceneObject* o) {
    std::vector<BodySlot*> groups;
    if (BodySlot* b = OwnerOf(o)) groups.push_back(b);
    std::vector<ColliderSlot*> loose;
    CollidersOn(o, loose);
    Rebuild(std::move(groups), loose);
}

void PhysicsWorld::Impl::CollectRegrouped(std::vector<ColliderSlot*>& out) {
    const uint64_t hierarchy = owner.GetWorld().HierarchyVersion();
    if (hierarchy == seenHierarchy) return;
    seenHierarchy = hierarchy;
    // Re-parenting moves a collider into or out of a body's group. A body on the collider's own
    // object always holds it, and adding or removing a body regroups its subtree at once, so only
    // colliders below another object need the walk up their parents.
    for (auto& c : colliders) {
        BodySlot* built = c->body;
        if (built ? built->object == c->object : !c->object->GetTransform().Parent()) continue;
        if (OwnerOf(c->object) != built) out.push_back(c.get());
    }
}

void PhysicsWorld::Impl::Rebuild(std::vector<BodySlot*> groups, std::vector<ColliderSlot*> loose) {
    // A group is rebuilt from the hierarchy as it is now: every collider that was re-parented
    // since the last look goes along, whichever change brought the rebuild (a collider added in
    // the same frame as an object was re-parented into or out of the body).
    CollectRegrouped(loose);
    std::sort(loose.begin(), loose.end());
    loose.erase(std::unique(loose.begin(), loose.end()), loose.end());
    for (ColliderSlot* c : loose) {
        if (c->body) groups.push_back(c->body);
        if (BodySlot* b = OwnerOf(c->object)) groups.push_back(b);
    }
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    // Every piece goes before any is made: a compound must not keep a shape that a collider
    // moving to another group is about to remake.
    for (BodySlot* b : groups) DestroyBody(*b);
    for (ColliderSlot* c : loose) DestroyOwn(*c);
    for (BodySlot* b : groups) BuildBody(*b);
    for (ColliderSlot* c : loose)
        if (!c->body) BuildOwn(*c, nullptr);
}

void PhysicsWorld::Impl::RefreshLists() {
    if (!listsStale) return;
    listsStale = false;
    dynamicBodies.clear();
    for (auto& b : bodies)
        if (b->body && !b->kinematic) dynamicBodies.push_back(b.get());
    movers.clear();
    for (auto& c : colliders)
        if (c->mover) movers.push_back(c.get());
    nestedBodies.clear();
    for (auto& b : bodies)
        if (std::any_of(b->children.begin(), b->children.end(),
                        [&b](const ColliderSlot* c) { return c->object != b->object; }))
            nestedBodies.push_back(b.get());
}

void PhysicsWorld::Impl::Unlist(BodySlot& b) {
    if (b.moving) {
        std::erase(movingKinematic, &b);
        b.moving = false;
    }
    std::erase(kinematicMoves, &b);
    std::erase(written, &b);
    listsStale = true;
}

void PhysicsWorld::Impl::DestroyBody(BodySlot& b) {
    Unlist(b);
    if (b.body) {
        Rigidbody& rb = *b.rb;
        PhysicsWorldAccess::StoredVelocity(rb) = ToGlm(b.body->getLinearVelocity());
        PhysicsWorldAccess::StoredAngularVelocity(rb) = ToGlm(b.body->getAngularVelocity());
        RemoveJointsOf(b.body.get());
        if (b.pendingAdd >= 0) {
            pendingAdds[static_cast<size_t>(b.pendingAdd)] = {};
            b.pendingAdd = -1;
        } else {
            world->removeRigidBody(b.body.get());
        }
        b.body.reset();
    }
    b.compound.reset();
    for (ColliderSlot* c : b.members) {
        DestroyOwn(*c);
        c->body = nullptr;
        c->childIndex = -1;
    }
    b.children.clear();
    b.childLayers = 0;
    b.members.clear();
}

void PhysicsWorld::Impl::DestroyOwn(ColliderSlot& c) {
    if (c.own) {
        if (c.pendingAdd >= 0) {
            pendingAdds[static_cast<size_t>(c.pendingAdd)] = {};
            c.pendingAdd = -1;
        } else {
            world->removeCollisionObject(c.own.get());
        }
        c.own.reset();
    }
    c.btShape.reset();
    c.meshArray.reset();
}

void PhysicsWorld::Impl::BuildShape(ColliderSlot& s, bool forBody) {
    Transform& t = s.object->GetTransform();
    s.shape = s.collider->Shape();
    s.scale = glm::abs(t.LossyScale());
    s.center = s.collider->center;
    s.trigger = s.collider->isTrigger && !s.mover;
    s.layer = s.object->layer;
    const glm::vec3 k = s.scale;
    const ColliderShape& d = s.shape;
    if (s.mover) {
        float r = std::max(s.mover->radius, 0.001f);
        float h = std::max(s.mover->height - 2.0f * r, 0.0f);
        s.btShape = std::make_unique<btCapsuleShape>(r, h);
        return;
    }
    switch (d.kind) {
        case ColliderShape::Kind::Box:
            s.btShape = std::make_unique<btBoxShape>(ToBt(glm::max(d.size * k * 0.5f, glm::vec3(0.0005f))));
            break;
        case ColliderShape::Kind::Sphere:
            s.btShape = std::make_unique<btSphereShape>(std::max(d.radius * MaxComponent(k), 0.0005f));
            break;
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float across = 0.0f;
            for (int i = 0; i < 3; ++i)
                if (i != axis) across = std::max(across, k[i]);
            float r = std::max(d.radius * across, 0.0005f);
            float cylinder = std::max(d.height * k[axis] - 2.0f * r, 0.0f);
            if (cylinder <= 0.0f) {
                s.btShape = std::make_unique<btSphereShape>(r);
            } else if (axis == 0) {
                s.btShape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            } else if (axis == 1) {
                s.btShape = std::make_unique<btCapsuleShape>(r, cylinder);
            } else {
                s.btShape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            }
            break;
        }
        case ColliderShape::Kind::Mesh: {
            const MeshCollider* mesh = d.mesh;
            SL_CHECK(mesh && mesh->TriangleCount() > 0,
                     "MeshCollider: no triangles set; the collider takes no part in physics", s.collider);
            if (forBody || d.convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const glm::vec3& v : mesh->Vertices()) hull->addPoint(ToBt(v * k), false);
                hull->recalcLocalAabb();
                s.btShape = std::move(hull);
            } else {
                s.meshVertices.clear();
                for (const glm::vec3& v : mesh->Vertices()) {
                    glm::vec3 p = v * k;
                    s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
                }
                s.meshIndices.assign(mesh->Triangles().begin(), mesh->Triangles().end());
                btIndexedMesh part;
                part.m_numTriangles = static_cast<int>(s.meshIndices.size() / 3);
                part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.meshIndices.data());
                part.m_triangleIndexStride = 3 * sizeof(int);
                part.m_numVertices = static_cast<int>(s.meshVertices.size() / 3);
                part.m_vertexBase = reinterpret_cast<const unsigned char*>(s.meshVertices.data());
                part.m_vertexStride = 3 * sizeof(btScalar);
                s.meshArray = std::make_unique<btTriangleIndexVertexArray>();
                s.meshArray->addIndexedMesh(part, PHY_INTEGER);
                s.btShape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
            }
            break;
        }
    }
}

btTransform PhysicsWorld::Impl::OwnTransform(const ColliderSlot& s) const {
    Transform& t = s.object->GetTransform();
    glm::vec3 p = t.Position();
    if (s.mover) return btTransform(btQuaternion::getIdentity(), ToBt(p + s.center));
    glm::quat q = t.Rotation();
    return btTransform(ToBt(q), ToBt(p + q * (s.center * s.scale)));
}

void PhysicsWorld::Impl::PlaceOwn(ColliderSlot& s, bool force) {
    if (!s.own) return;
    Transform& t = s.object->GetTransform();
    glm::vec3 p = t.Position();
    glm::quat q = t.Rotation();
    if (!force && p == s.lastPosition && q == s.lastRotation) return;
    s.lastPosition = p;
    s.lastRotation = q;
    s.own->setWorldTransform(OwnTransform(s));
    world->updateSingleAabb(s.own.get());
}

void PhysicsWorld::Impl::BodyLocalPose(const ColliderSlot& c, const BodySlot& b, glm::vec3& position,
                                       glm::quat& rotation) const {
    position = glm::vec3(0.0f);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Composed from the local values up to the body's object, not from world poses: those change
    // with the body every step and would wobble in the last bits.
    const Transform* top = &b.object->GetTransform();
    for (const Transform* t = &c.object->GetTransform(); t && t != top; t = t->Parent()) {
        position = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * position);
        rotation = t->LocalRotation() * rotation;
    }
    // The body's frame has the object's position and rotation but not its scale.
    if (c.object != b.object) position *= top->LossyScale();
}

namespace {
btTransform ChildTransform(const ColliderSlot& c) {
    return btTransform(ToBt(c.bodyRotation), ToBt(c.bodyPosition + c.bodyRotation * (c.center * c.scale)));
}
}  // namespace

void PhysicsWorld::Impl::MassOf(const BodySlot& b, btScalar& mass, btVector3& inertia) const {
    const Rigidbody& rb = *b.rb;
    mass = rb.isKinematic ? 0.0f : std::max(rb.mass, 1e-7f);
    inertia = btVector3(0, 0, 0);
    if (mass <= 0.0f) return;
    if (b.children.empty()) {
        inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    } else {
        b.compound->calculateLocalInertia(mass, inertia);
    }
}

void PhysicsWorld::Impl::BuildBody(BodySlot& b) {
    SceneObject* o = b.object;
    Rigidbody& rb = *b.rb;
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.constraints = rb.constraints;
    b.layer = o->layer;
    b.compound = std::make_unique<btCompoundShape>();
    b.children.clear();
    b.childLayers = 0;
    b.members.clear();
    CollectGroup(b, o, b.members);
    std::vector<ColliderSlot*> riders;
    for (ColliderSlot* c : b.members) {
        c->body = &b;
        c->childIndex = -1;
        if (c->mover || c->collider->isTrigger) {
            riders.push_back(c);
            continue;
        }
        BuildShape(*c, !rb.isKinematic);
        if (!c->btShape) continue;
        BodyLocalPose(*c, b, c->bodyPosition, c->bodyRotation);
        c->childIndex = b.compound->getNumChildShapes();
        b.compound->addChildShape(ChildTransform(*c), c->btShape.get());
        b.children.push_back(c);
        b.childLayers |= LayerMask::Of(c->layer);
    }
    btScalar mass = 0.0f;
    btVector3 inertia;
    MassOf(b, mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
    Transform& t = o->GetTransform();
    info.m_startWorldTransform = btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
    b.lastPosition = t.Position();
    b.lastRotation = t.Rotation();
    if (rb.isKinematic) b.preStepVelocity = glm::vec3(0.0f);  // at rest until placed
    listsStale = true;
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    b.info = ObjectInfo{};
    b.info.object = o;
    b.info.group = o;
    b.info.body = &b;
    b.info.layer = o->layer;
    b.info.hasBody = true;
    b.info.dynamic = !rb.isKinematic;
    body.setUserPointer(&b.info);
    if (rb.isKinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setLinearVelocity(ToBt(PhysicsWorldAccess::StoredVelocity(rb)));
        body.setAngularVelocity(ToBt(PhysicsWorldAccess::StoredAngularVelocity(rb)));
    }
    if (b.children.empty())
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    glm::vec3 lf(1.0f), af(1.0f);
    using namespace RigidbodyConstraints;
    if (rb.constraints & kFreezePositionX) lf.x = 0;
    if (rb.constraints & kFreezePositionY) lf.y = 0;
    if (rb.constraints & kFreezePositionZ) lf.z = 0;
    if (rb.constraints & kFreezeRotationX) af.x = 0;
    if (rb.constraints & kFreezeRotationY) af.y = 0;
    if (rb.constraints & kFreezeRotationZ) af.z = 0;
    body.setLinearFactor(ToBt(lf));
    body.setAngularFactor(ToBt(af));
    QueueAdd(b);
    for (ColliderSlot* c : riders) BuildOwn(*c, &b);
    syncNeeded = true;
}

void PhysicsWorld::Impl::BuildOwn(ColliderSlot& c, BodySlot* rider) {
    SceneObject* o = c.object;
    if (c.own) DestroyOwn(c);  // never leave an object in the world with a shape remade under it
    c.body = rider;
    c.childIndex = -1;
    BuildShape(c, false);
    if (!c.btShape) return;
    c.own = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *c.own;
    obj.setCollisionShape(c.btShape.get());
    c.info = ObjectInfo{};
    c.info.object = o;
    c.info.group = rider ? rider->object : o;
    c.info.collider = &c;
    c.info.layer = o->layer;
    c.info.trigger = c.trigger;
    c.info.mover = c.mover != nullptr;
    c.info.hasBody = rider != nullptr || c.mover != nullptr;
    obj.setUserPointer(&c.info);
    int flags = obj.getCollisionFlags();
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c.mover || rider) {
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        obj.setActivationState(DISABLE_DEACTIVATION);
    }
    obj.setCollisionFlags(flags);
    btTransform pose = OwnTransform(c);
    obj.setWorldTransform(pose);
    obj.setInterpolationWorldTransform(pose);
    c.lastPosition = o->GetTransform().Position();
    c.lastRotation = o->GetTransform().Rotation();
    QueueAdd(c);
}

void PhysicsWorld::Impl::QueueAdd(ColliderSlot& c) {
    c.pendingAdd = static_cast<int>(pendingAdds.size());
    pendingAdds.push_back({&c, nullptr});
    syncNeeded = true;
}

void PhysicsWorld::Impl::QueueAdd(BodySlot& b) {
    b.pendingAdd = static_cast<int>(pendingAdds.size());
    pendingAdds.push_back({nullptr, &b});
    syncNeeded = true;
}

void PhysicsWorld::Impl::AddPending() {
    const size_t n = pendingAdds.size();
    if (n == 0) return;
    // Bullet's tree takes each new object down the branch nearest to it. Objects added one after
    // another along a row (the rooms of a scene file) grow one long branch, which every later
    // add, move and query walks: loading turns quadratic. A large batch goes in a scattered (but
    // fixed) order, which keeps the tree shallow; small ones keep their order.
    constexpr size_t kScatterFrom = 64;
    size_t stride = 1;
    if (n >= kScatterFrom) {
        stride = n / 2 + 1;  // about half-way across; made prime to n, so every entry comes once
        while (std::gcd(stride, n) != 1) ++stride;
    }
    for (size_t k = 0, i = 0; k < n; ++k, i = (i + stride) % n) {
        const PendingAdd& p = pendingAdds[i];
        if (ColliderSlot* c = p.collider) {
            c->pendingAdd = -1;
            world->addCollisionObject(c->own.get(), btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
        } else if (BodySlot* b = p.body) {
            b->pendingAdd = -1;
            btRigidBody& body = *b->body;
            // A body with no shape is left out of every pair.
            int mask = b->children.empty() ? 0 : btBroadphaseProxy::AllFilter;
            world->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, mask);
            // Gravity is set by addRigidBody from the world; override after.
            body.setGravity(b->gravity && !b->kinematic ? world->getGravity() : btVector3(0, 0, 0));
        }
    }
    pendingAdds.clear();
}

void PhysicsWorld::Impl::UpdateChildPoses(uint64_t since) {
    RefreshLists();
    for (BodySlot* b : nestedBodies) {
        if (!b->body) continue;
        bool moved = false;
        for (ColliderSlot* c : b->children) {
            if (c->object == b->object || !c->object->GetTransform().ChangedSince(since)) continue;
            glm::vec3 p;
            glm::quat q;
            BodyLocalPose(*c, *b, p, q);
            if (p == c->bodyPosition && q == c->bodyRotation) continue;
            c->bodyPosition = p;
            c->bodyRotation = q;
            b->compound->updateChildTransform(c->childIndex, ChildTransform(*c), false);
            moved = true;
        }
        if (!moved) continue;
        b->compound->recalculateLocalAabb();
        // Its shape changed under an unchanged pose: setting the pose again counts as a change,
        // so that its volume pairs look again.
        b->body->setWorldTransform(btTransform(b->body->getWorldTransform()));
        btScalar mass = 0.0f;
        btVector3 inertia;
        MassOf(*b, mass, inertia);
        if (mass > 0.0f) {
            b->body->setMassProps(mass, inertia);
            b->body->updateInertiaTensor();
        }
        b->body->activate(true);
        world->updateSingleAabb(b->body.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::Impl::BuildJoint(JointSlot& j) {
    Joint& joint = *j.joint;
    SceneObject* o = joint.GetSceneObject();
    if (!o) return;
    BodySlot* a = BodyOf(o);
    if (!a || !a->body) return;
    BodySlot* b = nullptr;
    if (Rigidbody* other = joint.connectedBody.Get()) {
        auto* slot = static_cast<BodySlot*>(PhysicsWorldAccess::Slot(*other));
        if (!slot || !slot->body) return;  // made once the other body is in the world
        b = slot;
    }
    if (b == a) {
        Log::Warning("Joint: connectedBody is the joint's own body; the joint does nothing", &joint);
        PhysicsWorldAccess::Built(joint) = false;
        return;
    }
    // Frame in A: origin at the anchor, X along the axis, Y along the swing axis.
    glm::vec3 x = glm::length(joint.axis) > 1e-6f ? glm::normalize(joint.axis) : glm::vec3(1, 0, 0);
    glm::vec3 ySeed(0, 1, 0);
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) ySeed = cj->swingAxis;
    glm::vec3 y = ySeed - x * glm::dot(ySeed, x);
    if (glm::length(y) < 1e-4f) {
        glm::vec3 alt = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        y = alt - x * glm::dot(alt, x);
    }
    y = glm::normalize(y);
    glm::vec3 z = glm::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    glm::vec3 scale = o->GetTransform().LossyScale();
    btTransform frameA(basis, ToBt(joint.anchor * scale));
    btRigidBody& bodyA = *a->body;
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    btTransform worldFrame = bodyA.getWorldTransform() * frameA;
    btTransform frameB = bodyB.getWorldTransform().inverse() * worldFrame;
    std::unique_ptr<btTypedConstraint> c;
    switch (joint.GetKind()) {
        case Joint::Kind::Fixed: {
            auto g = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB);
            g->setLinearLowerLimit(btVector3(0, 0, 0));
            g->setLinearUpperLimit(btVector3(0, 0, 0));
            g->setAngularLowerLimit(btVector3(0, 0, 0));
            g->setAngularUpperLimit(btVector3(0, 0, 0));
            c = std::move(g);
            break;
        }
        case Joint::Kind::Hinge: {
            auto& hj = static_cast<HingeJoint&>(joint);
            // The hinge turns about the frames' Z axis: rotate X onto Z.
            btTransform toZ(btQuaternion(btVector3(0, 1, 0), -SIMD_HALF_PI));
            auto h = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA * toZ.inverse(),
                                                         frameB * toZ.inverse());
            if (hj.useLimits) {
                float lo = glm::radians(std::clamp(std::min(hj.minAngle, hj.maxAngle), -180.0f, 180.0f));
                float hi = glm::radians(std::clamp(std::max(hj.minAngle, hj.maxAngle), -180.0f, 180.0f));
                h->setLimit(lo, hi);
            }
            c = std::move(h);
            break;
        }
        case Joint::Kind::Character: {
            auto& cj = static_cast<CharacterJoint&>(joint);
            auto g = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB);
            g->setLinearLowerLimit(btVector3(0, 0, 0));
            g->setLinearUpperLimit(btVector3(0, 0, 0));
            float lowTwist = glm::radians(std::clamp(cj.lowTwistLimit, -180.0f, 0.0f));
            float highTwist = glm::radians(std::clamp(cj.highTwistLimit, 0.0f, 180.0f));
            float swing1 = glm::radians(std::clamp(cj.swing1Limit, 0.0f, 180.0f));
            float swing2 = glm::radians(std::clamp(cj.swing2Limit, 0.0f, 180.0f));
            g->setAngularLowerLimit(btVector3(lowTwist, -swing1, -swing2));
            g->setAngularUpperLimit(btVector3(highTwist, swing1, swing2));
            c = std::move(g);
            break;
        }
    }
    world->addConstraint(c.get(), !joint.enableCollision);
    j.constraint = std::move(c);
    j.a = &bodyA;
    j.b = b ? &bodyB : nullptr;
    PhysicsWorldAccess::Built(joint) = true;
    bodyA.activate(true);
    if (b) bodyB.activate(true);
}

// ---------------------------------------------------------------------------------------------
// Sync and step

namespace {
// A sync reads a few fields of every slot's component and object: in a large scene each one a
// cache miss. Slots are asked for some places ahead, and their components and objects (read
// through the slot) a few places nearer, so that the misses overlap instead of queueing. The
// prefetches are written out in the loops: GCC 12 left them out of a helper inlined there.
constexpr size_t kSlotsAhead = 16;
constexpr size_t kPiecesAhead = 8;

}  // namespace

void PhysicsWorld::Impl::Sync() {
    syncNeeded = false;
    // Transforms not changed since the last sync keep the poses and scales read then: only the
    // others are worked out again.
    const uint64_t since = syncedChanges;
    syncedChanges = Transform::ChangeCount();
    // Settings first: a changed shape, trigger flag, layer or body kind rebuilds its group.
    std::vector<BodySlot*> groups;
    std::vector<ColliderSlot*> loose;
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i + kSlotsAhead < bodies.size()) __builtin_prefetch(bodies[i + kSlotsAhead].get());
        if (i + kPiecesAhead < bodies.size()) {
            const BodySlot& ahead = *bodies[i + kPiecesAhead];
            __builtin_prefetch(ahead.rb);
            __builtin_prefetch(&ahead.object->layer);
        }
        const std::unique_ptr<BodySlot>& b = bodies[i];
        Rigidbody& rb = *b->rb;
        if (rb.isKinematic != b->kinematic || b->object->layer != b->layer ||
            (!b->kinematic && rb.mass != b->mass) || rb.constraints != b->constraints) {
            groups.push_back(b.get());
        } else if (rb.useGravity != b->gravity && b->body) {
            b->gravity = rb.useGravity;
            b->body->setGravity(rb.useGravity && !rb.isKinematic ? world->getGravity() : btVector3(0, 0, 0));
            b->body->activate(true);
        }
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        if (i + kSlotsAhead < colliders.size()) __builtin_prefetch(colliders[i + kSlotsAhead].get());
        if (i + kPiecesAhead < colliders.size()) {
            const ColliderSlot& ahead = *colliders[i + kPiecesAhead];
            __builtin_prefetch(ahead.collider);
            __builtin_prefetch(&ahead.object->layer);
        }
        const std::unique_ptr<ColliderSlot>& c = colliders[i];
        Collider& col = *c->collider;
        bool trigger = col.isTrigger && !c->mover;
        const Transform& t = c->object->GetTransform();
        if (trigger != c->trigger || c->object->layer != c->layer || col.center != c->center ||
            !(col.Shape() == c->shape) || (t.ChangedSince(since) && glm::abs(t.LossyScale()) != c->scale)) {
            loose.push_back(c.get());
            continue;
        }
    }
    CollectRegrouped(loose);
    if (!groups.empty() || !loose.empty()) Rebuild(std::move(groups), loose);
    AddPending();
    // Poses: none to read when no transform changed and no body was given a move since.
    if (syncedChanges != since || movesRequested) {
        movesRequested = false;
        SyncPoses(since);
    }
    for (auto& j : joints)
        if (!PhysicsWorldAccess::Built(*j->joint)) BuildJoint(*j);
}

void PhysicsWorld::Impl::SyncPoses(uint64_t since) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i + kSlotsAhead < bodies.size()) __builtin_prefetch(bodies[i + kSlotsAhead].get());
        if (i + kPiecesAhead < bodies.size())
            __builtin_prefetch(&bodies[i + kPiecesAhead]->object->GetTransform());
        const std::unique_ptr<BodySlot>& b = bodies[i];
        if (!b->body) continue;
        Transform& t = b->object->GetTransform();
        if (!b->hasMovePosition && !b->hasMoveRotation && !t.ChangedSince(since)) continue;
        glm::vec3 p = t.Position();
        glm::quat q = t.Rotation();
        if (b->kinematic) {
            if (b->hasMovePosition || b->hasMoveRotation) {
                if (b->hasMovePosition) p = b->movePosition;
                if (b->hasMoveRotation) q = b->moveRotation;
                if (std::find(kinematicMoves.begin(), kinematicMoves.end(), b.get()) == kinematicMoves.end())
                    kinematicMoves.push_back(b.get());
            }
            // A body that stays where it is costs nothing here: most of a scene's kinematic
            // bodies (volumes on their rooms) never move.
            if (p == b->lastPosition && q == b->lastRotation) continue;
            b->lastPosition = p;
            b->lastRotation = q;
            btTransform pose(ToBt(q), ToBt(p));
            // Only the world pose: Bullet derives the body's velocity from its previous pose.
            b->body->setWorldTransform(pose);
            world->updateSingleAabb(b->body.get());
            if (!b->moving) {
                b->moving = true;
                movingKinematic.push_back(b.get());
            }
        } else {
            bool moved = p != b->lastPosition || q != b->lastRotation;
            if (b->hasMovePosition) {
                p = b->movePosition;
                moved = true;
            }
            if (b->hasMoveRotation) {
                q = b->moveRotation;
                moved = true;
            }
            b->hasMovePosition = b->hasMoveRotation = false;
            if (moved) {
                btTransform pose(ToBt(q), ToBt(p));
                b->body->setWorldTransform(pose);
                b->body->setInterpolationWorldTransform(pose);
                b->body->activate(true);
                world->updateSingleAabb(b->body.get());
                b->lastPosition = p;
                b->lastRotation = q;
            }
        }
    }
    UpdateChildPoses(since);
    for (size_t i = 0; i < colliders.size(); ++i) {
        if (i + kSlotsAhead < colliders.size()) __builtin_prefetch(colliders[i + kSlotsAhead].get());
        if (i + kPiecesAhead < colliders.size())
            __builtin_prefetch(&colliders[i + kPiecesAhead]->object->GetTransform());
        ColliderSlot& c = *colliders[i];
        if (c.own && c.object->GetTransform().ChangedSince(since)) PlaceOwn(c);
    }
}

namespace {
glm::vec3 PreStepVelocity(const ColliderSlot* s) {
    if (!s || !s->body) return glm::vec3(0.0f);
    return s->body->preStepVelocity;
}
}  // namespace

const ColliderSlot* PhysicsWorld::Impl::SlotOf(const btCollisionObject* object, int childIndex) const {
    const ObjectInfo* info = InfoOf(object);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    if (!info->body || info->body->children.empty()) return nullptr;
    const auto& children = info->body->children;
    if (childIndex < 0 || childIndex >= static_cast<int>(children.size())) childIndex = 0;
    return children[static_cast<size_t>(childIndex)];
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const ColliderSlot* c = SlotOf(object, childIndex);
    return c ? c->collider : nullptr;
}

Collider* PhysicsWorld::Impl::Reports(const btCollisionObject* object, int childIndex, uint32_t mask) const {
    const ColliderSlot* c = SlotOf(object, childIndex);
    // An object of its own passed the broad phase on its layer; a body's piece goes by its own.
    if (!c || (c->body && c->childIndex >= 0 && !(mask & LayerMask::Of(c->layer)))) return nullptr;
    return c->collider;
}

bool PhysicsWorld::Impl::Accepts(const btCollisionObject* object, uint32_t mask,
                                 QueryTriggerInteraction triggers) const {
    const ObjectInfo* info = InfoOf(object);
    if (!info) return false;
    if (info->body) {
        if (!(mask & info->body->childLayers)) return false;  // also a body with no collider
    } else if (!(mask & LayerMask::Of(info->layer))) {
        return false;
    }
    if (info->trigger) {
        if (triggers == QueryTriggerInteraction::Ignore) return false;
        if (triggers == QueryTriggerInteraction::UseGlobal && !owner.queriesHitTriggers) return false;
    }
    return true;
}

namespace {

// What a pair of objects looked like when its contacts were last found: Bullet counts every
// change made to an object through its setters (pose, shape), and only our code places static
// and kinematic objects. Dynamic bodies are moved by Bullet itself, past that count.
uintptr_t Revisions(const btCollisionObject& a, const btCollisionObject& b) {
    return static_cast<uintptr_t>(static_cast<uint32_t>(a.getUpdateRevisionInternal())) |
           (static_cast<uintptr_t>(static_cast<uint32_t>(b.getUpdateRevisionInternal())) << 32);
}

void VolumeNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                        const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto& self = static_cast<VolumeDispatcher&>(dispatcher);
    // Volumes are the objects without contact response that take part in pairs. Solid pairs are
    // read after every step (a resting body keeps its manifold and its contacts).
    if (o0->hasContactResponse() && o1->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        self.awakeSources.emplace_back(o0, o1);
        if (pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(self.awakeManifolds);
        return;
    }
    const bool still = o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject();
    const uintptr_t now = Revisions(*o0, *o1);
    // The revisions are kept in the pair's spare word (null on a new pair), once it has contacts.
    if (still && pair.m_algorithm && reinterpret_cast<uintptr_t>(pair.m_internalInfo1) == now &&
        dispatcher.needsCollision(o0, o1))
        return;
    // Looked at again: its contacts are found afresh. A point cached as something entered a volume
    // would move deeper as it walks on and hold the pair until the bounding boxes part, well
    // after the shapes have; volumes have no contact response to warm-start.
    if (pair.m_algorithm) {
        self.manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(self.manifolds);
        for (int m = 0; m < self.manifolds.size(); ++m) self.manifolds[m]->clearManifold();
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    pair.m_internalInfo1 = reinterpret_cast<void*>(now);
    self.awakeSources.emplace_back(o0, o1);
    if (pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(self.awakeManifolds);
}

}  // namespace

VolumeDispatcher::VolumeDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
    setNearCallback(VolumeNearCallback);
}

namespace {
// Where the near callback reads a collision object: its flags and activation state, its user
// pointer and ignore list, its update revision (three cache lines of its 376 bytes).
void PrefetchObject(const btBroadphaseProxy* proxy) {
    const char* o = static_cast<const char*>(proxy->m_clientObject);
    __builtin_prefetch(o + 224);
    __builtin_prefetch(o + 312);
    __builtin_prefetch(o + 352);
}
}  // namespace

void VolumeDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                 const btDispatcherInfo& info, btDispatcher* dispatcher) {
    // What Bullet's own pass does (every pair to the near callback, in the cache's order; the
    // near callback adds and removes no pair), unless pairs are to be sorted first.
    if (info.m_deterministicOverlappingPairs) {
        btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
        return;
    }
    btBroadphasePairArray& pairs = pairCache->getOverlappingPairArray();
    const int n = pairs.size();
    constexpr int kProxiesAhead = 16, kObjectsAhead = 8;
    for (int i = 0; i < n; ++i) {
        if (i + kProxiesAhead < n) {
            __builtin_prefetch(pairs[i + kProxiesAhead].m_pProxy0);
            __builtin_prefetch(pairs[i + kProxiesAhead].m_pProxy1);
        }
        if (i + kObjectsAhead < n) {
            PrefetchObject(pairs[i + kObjectsAhead].m_pProxy0);
            PrefetchObject(pairs[i + kObjectsAhead].m_pProxy1);
        }
        VolumeNearCallback(pairs[i], *this, info);
    }
}

namespace {
// Writes a dynamic body's simulated pose to its transform.
void WritePose(BodySlot& b) {
    Transform& t = b.object->GetTransform();
    const btTransform& pose = b.body->getWorldTransform();
    t.SetPositionAndRotation(ToGlm(pose.getOrigin()), glm::normalize(ToGlm(pose.getRotation())));
    // Read back what the transform holds, so that the next sync sees no outside change.
    b.lastPosition = t.Position();
    b.lastRotation = t.Rotation();
}
}  // namespace

void PhysicsWorld::Impl::Step(float dt) {
    Sync();
    RefreshLists();
    for (BodySlot* b : dynamicBodies) b->preStepVelocity = ToGlm(b->body->getLinearVelocity());
    // Kinematic velocity is what the pose change over this step amounts to; a body at rest has
    // none (set when it was built or last found at rest).
    for (BodySlot* b : movingKinematic) {
        if (dt <= 0.0f) continue;
        btVector3 lin, ang;
        btTransformUtil::calculateVelocity(b->body->getInterpolationWorldTransform(),
                                           b->body->getWorldTransform(), dt, lin, ang);
        b->preStepVelocity = ToGlm(lin);
    }
    world->stepSimulation(dt, 0);
    written.clear();
    for (BodySlot* b : kinematicMoves) {
        const btTransform& pose = b->body->getWorldTransform();
        b->object->GetTransform().SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        b->hasMovePosition = b->hasMoveRotation = false;
        written.push_back(b);
    }
    kinematicMoves.clear();
    // Bodies below another object are written again once every body is written: one whose parent
    // body was written after it would otherwise have been carried along by that parent.
    std::vector<BodySlot*>& below = bodiesBelow;
    below.clear();
    for (BodySlot* b : dynamicBodies) {
        btRigidBody& body = *b->body;
        if (!body.isActive()) continue;
        Rigidbody& rb = *b->rb;
        if (rb.drag > 0.0f)
            body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - rb.drag * dt));
        if (rb.angularDrag > 0.0f)
            body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1.0f - rb.angularDrag * dt));
        WritePose(*b);
        written.push_back(b);
        if (b->object->GetTransform().Parent()) below.push_back(b);
    }
    if (!below.empty()) {
        // Parents before children; bodies of one depth in the order of `bodies`. A plain sort on
        // (depth, position): a stable sort would take a buffer from the heap on every step.
        auto depth = [](const BodySlot* b) {
            int d = 0;
            for (const Transform* t = b->object->GetTransform().Parent(); t; t = t->Parent()) ++d;
            return d;
        };
        std::vector<std::pair<int, size_t>>& order = belowOrder;
        order.clear();
        for (size_t i = 0; i < below.size(); ++i) order.emplace_back(depth(below[i]), i);
        std::sort(order.begin(), order.end());
        for (auto& [d, i] : order) WritePose(*below[i]);
    }
    // Volumes and movers that ride on the bodies written follow them now. A written body with
    // child objects may carry other bodies' riders along (a resting body below it): then every
    // rider is looked at.
    bool carries = false;
    for (BodySlot* b : written) carries = carries || !b->object->GetTransform().Children().empty();
    if (carries) {
        for (auto& c : colliders)
            if (c->body && c->own) PlaceOwn(*c);
        return;
    }
    for (BodySlot* b : written)
        for (ColliderSlot* c : b->members)
            if (c->body == b && c->own) PlaceOwn(*c);
}

void PhysicsWorld::Impl::CollectPairs() {
    touches.clear();
    contactPoints.clear();
    touching.clear();
    events.clear();
    newPairs.clear();
    // Only the pairs looked at in this step can have changed: their old touches are found again
    // from their manifolds or end; every other pair rests as it was.
    VolumeDispatcher& d = *dispatcher;
    for (const auto& [o0, o1] : d.awakeSources) MarkStale(o0, o1);
    d.awakeSources.clear();
    const int manifolds = d.awakeManifolds.size();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = d.awakeManifolds[i];
        const ObjectInfo* i0 = InfoOf(m->getBody0());
        const ObjectInfo* i1 = InfoOf(m->getBody1());
        if (!i0 || !i1) continue;
        const bool trigger = i0->trigger || i1->trigger;
        // A volume keeps no points: one touch per pair of colliders is all it needs.
        bool touched = false;
        int lastIndex0 = 0, lastIndex1 = 0;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            float distance = pt.getDistance();
            if (trigger ? distance > 0.0f : distance > kContactDistance) continue;
            if (trigger && touched && pt.m_index0 == lastIndex0 && pt.m_index1 == lastIndex1) continue;
            Collider* c0 = ColliderOf(m->getBody0(), pt.m_index0);
            Collider* c1 = ColliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || !c0->IsActiveAndEnabled() || !c1->IsActiveAndEnabled()) continue;
            touched = true;
            lastIndex0 = pt.m_index0;
            lastIndex1 = pt.m_index1;
            ContactPoint cp;
            cp.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
            cp.separation = distance;
            // Bullet's normal points from body 1 towards body 0.
            glm::vec3 n = ToGlm(pt.m_normalWorldOnB);
            bool swap = c0->GetInstanceID() > c1->GetInstanceID();
            if (swap) {
                std::swap(c0, c1);
                n = -n;
            }
            cp.normal = n;
            cp.thisCollider = c0;
            cp.otherCollider = c1;
            touches.push_back({PairKey(c0->GetInstanceID(), c1->GetInstanceID()),
                               static_cast<uint32_t>(touches.size()), c0, c1, trigger, cp});
        }
    }
    d.awakeManifolds.resize(0);
    // By key, ties in the order found (what a stable sort gives, without its heap buffer). Bullet
    // keeps its manifolds in the same order from step to step while no pair comes or goes: the
    // order found last time is then used again, without a sort.
    bool sameAsBefore = touchKeys.size() == touches.size();
    for (size_t i = 0; sameAsBefore && i < touches.size(); ++i) sameAsBefore = touchKeys[i] == touches[i].key;
    if (!sameAsBefore) {
        touchKeys.resize(touches.size());
        touchOrder.resize(touches.size());
        for (size_t i = 0; i < touches.size(); ++i) {
            touchKeys[i] = touches[i].key;
            touchOrder[i] = static_cast<uint32_t>(i);
        }
        auto byKey = [this](uint32_t x, uint32_t y) {
            return touchKeys[x] != touchKeys[y] ? touchKeys[x] < touchKeys[y] : x < y;
        };
        if (!std::is_sorted(touchOrder.begin(), touchOrder.end(), byKey))
            std::sort(touchOrder.begin(), touchOrder.end(), byKey);
    }

    for (size_t i = 0; i < touchOrder.size();) {
        size_t j = i;
        const Touch& first = touches[touchOrder[i]];
        PairEvent e;
        e.key = first.key;
        e.a = first.a;
        e.b = first.b;
        e.trigger = first.trigger;
        e.data.first = static_cast<uint32_t>(contactPoints.size());
        for (; j < touchOrder.size() && touches[touchOrder[j]].key == e.key; ++j)
            if (!e.trigger) contactPoints.push_back(touches[touchOrder[j]].point);
        e.data.count = static_cast<uint32_t>(contactPoints.size()) - e.data.first;
        if (!e.trigger) {
            e.data.velocityA = PreStepVelocity(static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*e.a)));
            e.data.velocityB = PreStepVelocity(static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*e.b)));
        }
        touching.push_back(e);
        i = j;
    }
    // Works out again which pairs may be heard when components were attached anywhere.
    const uint64_t components = owner.GetWorld().ComponentsVersion();
    if (components != hearsVersion) {
        hearsVersion = components;
        hearingPairs = 0;
        for (Pair& p : pairs) {
            p.hears = !p.ended && PairHears(p);
            hearingPairs += p.hears;
        }
    }
    // Touches of pairs that touched before stay; the others begin.
    for (PairEvent& e : touching) {
        const size_t i = FindPair(e.key);
        if (i < pairs.size() && !pairs[i].ended) {
            Pair& p = pairs[i];
            e.kind = kStay;
            p.stale = false;
            const bool hears = PairHears(p);
            if (hears != p.hears) hearingPairs += hears ? 1 : size_t(-1);
            p.hears = hears;
        } else {
            e.kind = kEnter;
            Pair p;
            p.key = e.key;
            p.a = Ref<Collider>(e.a);
            p.b = Ref<Collider>(e.b);
            p.rawA = e.a;
            p.rawB = e.b;
            p.trigger = e.trigger;
            p.hears = PairHears(p);
            newPairs.push_back(p);
        }
        events.push_back(e);
    }
    // Stale pairs not found again have ended.
    for (uint32_t i : stalePairs) {
        Pair& p = pairs[i];
        if (!p.stale) continue;
        p.stale = false;
        if (p.ended) continue;
        PairEvent e;
        e.key = p.key;
        e.kind = kExit;
        e.trigger = p.trigger;
        e.a = p.rawA;
        e.b = p.rawB;
        events.push_back(e);
        DropPairKey(p.rawA, p.key);
        DropPairKey(p.rawB, p.key);
        if (p.hears) --hearingPairs;
        p.hears = false;
        p.ended = true;
        ++endedPairs;
    }
    stalePairs.clear();
    // Resting pairs are visited only while some of them may be heard: their stays go out too.
    // A pair stops being visited once neither side hears it (base stay versions, called once,
    // note that they are not used).
    if (hearingPairs > 0) {
        size_t t = 0;
        for (Pair& p : pairs) {
            if (!p.hears || p.ended) continue;
            while (t < touching.size() && touching[t].key < p.key) ++t;
            if (t < touching.size() && touching[t].key == p.key) continue;  // found above
            if (!PairHears(p)) {
                p.hears = false;
                --hearingPairs;
                continue;
            }
            PairEvent e;
            e.key = p.key;
            e.kind = kStay;
            e.trigger = p.trigger;
            e.a = p.rawA;
            e.b = p.rawB;
            events.push_back(e);
        }
    }
    // Every pair has one event at most: by key is a fixed order.
    std::sort(events.begin(), events.end(),
              [](const PairEvent& x, const PairEvent& y) { return x.key < y.key; });
    // The list of pairs changes only when pairs begin or end.
    if (newPairs.empty() && endedPairs == 0) return;
    nextPairs.clear();
    size_t a = 0, b = 0;
    while (a < pairs.size() || b < newPairs.size()) {
        if (a < pairs.size() && pairs[a].ended) {
            ++a;
        } else if (b >= newPairs.size() || (a < pairs.size() && pairs[a].key < newPairs[b].key)) {
            nextPairs.push_back(pairs[a++]);
        } else {
            nextPairs.push_back(newPairs[b++]);
        }
    }
    pairs.swap(nextPairs);
    endedPairs = 0;
    for (const Pair& p : newPairs) {
        hearingPairs += p.hears;
        static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*p.rawA))->pairKeys.push_back(p.key);
        static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(*p.rawB))->pairKeys.push_back(p.key);
    }
}

namespace {
// The colliders a Bullet object stands for: its own collider, or a body's compound children.
template <class F>
void ForCollidersOf(const ObjectInfo* info, F&& f) {
    if (info->collider) {
        f(*info->collider);
    } else if (info->body) {
        for (ColliderSlot* c : info->body->children) f(*c);
    }
}

const btCollisionObject* BulletObjectOf(const ColliderSlot& s) {
    if (s.own) return s.own.get();
    if (s.body && s.childIndex >= 0 && s.body->body) return s.body->body.get();
    return nullptr;
}
}  // namespace

void PhysicsWorld::Impl::MarkStale(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectInfo* ia = InfoOf(a);
    const ObjectInfo* ib = InfoOf(b);
    if (!ia || !ib || pairs.empty()) return;
    size_t na = 0, nb = 0;
    ForCollidersOf(ia, [&na](const ColliderSlot& c) { na += c.pairKeys.size(); });
    ForCollidersOf(ib, [&nb](const ColliderSlot& c) { nb += c.pairKeys.size(); });
    if (nb < na) {
        std::swap(ia, ib);
        std::swap(a, b);
    }
    ForCollidersOf(ia, [&](const ColliderSlot& c) {
        for (uint64_t key : c.pairKeys) {
            const size_t i = FindPair(key);
            if (i == pairs.size()) continue;
            Pair& p = pairs[i];
            if (p.ended || p.stale) continue;
            Collider* other = p.rawA == c.collider ? p.rawB : p.rawA;
            const auto* slot = static_cast<const ColliderSlot*>(PhysicsWorldAccess::Slot(*other));
            if (!slot || BulletObjectOf(*slot) != b) continue;
            p.stale = true;
            stalePairs.push_back(static_cast<uint32_t>(i));
        }
    });
}

bool PhysicsWorld::Impl::PairHears(const Pair& p) {
    return HearsStay(*p.rawA, p.trigger) || HearsStay(*p.rawB, p.trigger);
}

void PhysicsWorld::Impl::Deliver(Collider* self, Collider* other, int kind, bool trigger,
                                 const ContactData* data) {
    if (!self->IsAlive() || self->IsDestroying()) return;
    SceneObject* o = self->GetSceneObject();
    if (!o || o->IsDestroying() || !o->ActiveInHierarchy()) return;
    // The outermost delivery reuses one Collision and its contact buffer; one started by a
    // listener (it could only come from outside the step) gets its own.
    Collision nested;
    Collision& collision = deliveryDepth == 0 ? this->collision : nested;
    ++deliveryDepth;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depthGuard{deliveryDepth};
    collision.collider = nullptr;
    collision.rigidbody = nullptr;
    collision.relativeVelocity = glm::vec3(0.0f);
    collision.contacts.clear();
    if (!trigger) {
        collision.collider = other;
        collision.rigidbody = other->IsAlive() ? other->GetAttachedRigidbody() : nullptr;
        if (data && kind != kExit) {
            bool selfIsA = self->GetInstanceID() < other->GetInstanceID();
            glm::vec3 vSelf = selfIsA ? data->velocityA : data->velocityB;
            glm::vec3 vOther = selfIsA ? data->velocityB : data->velocityA;
            collision.relativeVelocity = vOther - vSelf;
            collision.contacts.assign(contactPoints.begin() + data->first,
                                      contactPoints.begin() + data->first + data->count);
            if (!selfIsA)
                for (ContactPoint& cp : collision.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
        }
    }
    // The object holding the collider hears first, then the object of the body it belongs to.
    DeliverTo(*o, *other, kind, trigger, collision);
    Rigidbody* rb = self->IsAlive() && !self->IsDestroying() ? self->GetAttachedRigidbody() : nullptr;
    SceneObject* bodyObject = rb ? rb->GetSceneObject() : nullptr;
    if (bodyObject && bodyObject != o && rb->IsActiveAndEnabled() && !bodyObject->IsDestroying())
        DeliverTo(*bodyObject, *other, kind, trigger, collision);
}

void PhysicsWorld::Impl::DeliverTo(SceneObject& o, Collider& other, int kind, bool trigger,
                                   const Collision& collision) {
    // A stay goes on every step a pair touches, and most components do not answer it (their
    // type leaves the base version, which says so once called): only those that do are called.
    const Component::Callback stay = trigger ? Component::kTriggerStay : Component::kCollisionStay;
    const bool staying = kind == kStay;
    if (staying) {
        bool answered = false;
        for (size_t i = 0; !answered && i < o.ComponentCount(); ++i)
            answered = o.ComponentAt(i)->UsesCallback(stay);
        if (!answered) return;
    }
    // Listeners may add, disable or destroy components: walk a snapshot and re-check each one.
    // The snapshot is a run at the end of the shared buffer, dropped again when done, so a
    // delivery a listener starts meanwhile takes the run after it.
    const size_t first = receivers.size();
    for (size_t i = 0; i < o.ComponentCount(); ++i)
        if (!staying || o.ComponentAt(i)->UsesCallback(stay)) receivers.push_back(o.ComponentAt(i));
    const size_t end = receivers.size();
    struct Drop {
        std::vector<Component*>& buffer;
        size_t size;
        ~Drop() { buffer.resize(size); }
    } drop{receivers, first};
    for (size_t r = first; r < end; ++r) {
        Component* c = receivers[r];
        if (!c->IsActiveAndEnabled()) continue;
        try {
            if (trigger) {
                if (kind == kEnter)
                    c->OnTriggerEnter(other);
                else if (kind == kStay)
                    c->OnTriggerStay(other);
                else
                    c->OnTriggerExit(other);
            } else {
                if (kind == kEnter)
                    c->OnCollisionEnter(collision);
                else if (kind == kStay)
                    c->OnCollisionStay(collision);
                else
                    c->OnCollisionExit(collision);
            }
        } catch (const std::exception& e) {
            Log::Error(std::string("physics callback threw: ") + e.what(), c);
        }
        if (!o.ActiveInHierarchy() || o.IsDestroying()) break;
    }
}

bool PhysicsWorld::Impl::HearsStay(Collider& c, bool trigger) {
    auto* slot = static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(c));
    if (!slot) return true;  // out of the world: Deliver decides
    const uint64_t version = owner.GetWorld().ComponentsVersion();
    const SceneObject* bodyObject = slot->body ? slot->body->object : nullptr;
    if (slot->stayVersion != version || slot->stayBody != bodyObject) {
        uint8_t heard = 0;
        auto look = [&heard](const SceneObject& o) {
            for (size_t i = 0; i < o.ComponentCount(); ++i) {
                // A disabled component hears nothing (enabling it moves the version on).
                const Component* component = o.ComponentAt(i);
                if (!component->IsActiveAndEnabled()) continue;
                if (component->UsesCallback(Component::kTriggerStay)) heard |= Component::kTriggerStay;
                if (component->UsesCallback(Component::kCollisionStay)) heard |= Component::kCollisionStay;
            }
        };
        if (slot->object) look(*slot->object);
        if (bodyObject && bodyObject != slot->object) look(*bodyObject);
        slot->stayVersion = version;
        slot->stayBody = bodyObject;
        slot->stayHeard = heard;
    }
    return (slot->stayHeard & (trigger ? Component::kTriggerStay : Component::kCollisionStay)) != 0;
}

void PhysicsWorld::Impl::ForgetStay(Collider& c) {
    if (auto* slot = static_cast<ColliderSlot*>(PhysicsWorldAccess::Slot(c))) slot->stayVersion = 0;
}

void PhysicsWorld::Impl::FlushExits() {
    // Pairs whose side is being destroyed end now, while both still exist (a side switched off
    // ended its pairs as it left). Only a destroy since the last look can have made one.
    const uint64_t destroys = owner.GetWorld().DestroyVersion();
    if (destroys != flushedDestroys) {
        flushedDestroys = destroys;
        EndPairsWhere(
            [](const Pair& p) { return !p.rawA->IsActiveAndEnabled() || !p.rawB->IsActiveAndEnabled(); });
    }
    if (pendingExits.empty()) return;
    // Listeners may end more pairs meanwhile: those wait for the next flush.
    std::vector<PendingExit>& exits = exitsToDeliver;
    exits.swap(pendingExits);
    // By key, ties in the order they ended (what a stable sort gives, without its heap buffer).
    std::vector<std::pair<uint64_t, size_t>>& order = exitOrder;
    order.clear();
    for (size_t i = 0; i < exits.size(); ++i) order.emplace_back(exits[i].key, i);
    std::sort(order.begin(), order.end());
    ContactData none;
    for (auto& [key, i] : order) {
        PendingExit& e = exits[i];
        Deliver(e.a, e.b, kExit, e.trigger, &none);
        Deliver(e.b, e.a, kExit, e.trigger, &none);
    }
    exits.clear();
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}

void PhysicsWorld::BeginFrame(World&) {
    impl_->syncNeeded = true;
}
void PhysicsWorld::AnimationPass(World&) {
    impl_->syncNeeded = true;
}
void PhysicsWorld::AfterLateUpdate(World&) {
    impl_->syncNeeded = true;
}
void PhysicsWorld::EndFrame(World&) {
    impl_->FlushExits();
    impl_->syncNeeded = true;
}

void PhysicsWorld::FixedStep(World&, float fixedDeltaTime) {
    impl_->FlushExits();
    if (!(fixedDeltaTime > 0.0f)) return;
    impl_->Step(fixedDeltaTime);
    impl_->CollectPairs();
    // Listeners cannot start another step, so the event buffer stays as it is while they run.
    for (const PairEvent& e : impl_->events) {
        // A listener earlier in this batch may have taken one side out of the world.
        if (e.kind != kExit && (!e.a->IsInPhysicsWorld() || !e.b->IsInPhysicsWorld())) continue;
        if (e.kind == kStay) {
            // A resting pair nobody on either side listens to costs two lookups.
            if (!impl_->HearsStay(*e.a, e.trigger) && !impl_->HearsStay(*e.b, e.trigger)) continue;
            Impl::ForgetStay(*e.a);
            Impl::ForgetStay(*e.b);
        }
        impl_->Deliver(e.a, e.b, e.kind, e.trigger, &e.data);
        impl_->Deliver(e.b, e.a, e.kind, e.trigger, &e.data);
    }
    impl_->WatchFalls();
    impl_->syncNeeded = true;
}

void PhysicsWorld::Impl::WatchFalls() {
    RefreshLists();
    falls.BeginPass();
    for (BodySlot* b : dynamicBodies) falls.Look(*b->object, b->lastPosition.y, "Rigidbody");
    for (ColliderSlot* c : movers)
        if (c->object) falls.Look(*c->object, c->object->GetTransform().Position().y, "CharacterMover");
    falls.EndPass();
}

// ---------------------------------------------------------------------------------------------
// Component hooks

Collider::~Collider() = default;

Rigidbody* Collider::GetAttachedRigidbody() const {
    SceneObject* o = GetSceneObject();
    if (!o) return nullptr;
    // In the world: the body of its group. Out of it: the body it would join.
    if (auto* slot = static_cast<ColliderSlot*>(slot_)) return slot->body ? slot->body->rb : nullptr;
    if (dynamic_cast<const CharacterMover*>(this)) return nullptr;
    return o->GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
    PhysicsWorld::Of(GetWorld()).GetImpl().AddCollider(*this);
}
void Collider::OnDisable() {
    if (!slot_) return;
    if (PhysicsWorld* p = PhysicsWorld::Find(GetWorld())) p->GetImpl().RemoveCollider(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(GetWorld()).GetImpl().AddBody(*this);
}
void Rigidbody::OnDisable() {
    if (!slot_) return;
    if (PhysicsWorld* p = PhysicsWorld::Find(GetWorld())) p->GetImpl().RemoveBody(*this);
}

Joint::~Joint() = default;
void Joint::OnEnable() {
    PhysicsWorld::Of(GetWorld()).GetImpl().AddJoint(*this);
}
void Joint::OnDisable() {
    if (!slot_) return;
    if (PhysicsWorld* p = PhysicsWorld::Find(GetWorld())) p->GetImpl().RemoveJoint(*this);
}

}  // namespace Engine
