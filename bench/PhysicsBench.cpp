// Character movers and ray queries against plain loops doing the same Bullet work by hand.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/world/World.h"

namespace {

// Times 1000 capsule movers and 10,000 rays, each through the engine and through direct Bullet
// calls. SceneBoxes, MoverStart, MoverMotion and RaySet are deterministic, so both sides of a pair
// get the same input. The engine side builds objects with colliders and calls Step or Raycast; the
// direct side puts the boxes into a RawScene. There a mover's position lives in its collision
// object's transform between iterations and passes through RawRecover, three RawSlide sweeps and
// RawRecover again before it is written back and the world is stepped once.
constexpr float kStep = 0.02f;

// The shared scene: a floor and a ring of walls around a 64 × 64 area, and crates inside it.
struct BoxSpec {
    glm::vec3 position, size;
};
// The floor's top is at y = 0 and the walls' inner faces are at 32.5. Crate centres stay within
// 30, so crates lie inside the ring.
std::vector<BoxSpec> SceneBoxes() {
    std::vector<BoxSpec> boxes{{{0, -0.5f, 0}, {80, 1, 80}},
                               {{0, 1.5f, 33}, {68, 3, 1}},
                               {{0, 1.5f, -33}, {68, 3, 1}},
                               {{33, 1.5f, 0}, {1, 3, 68}},
                               {{-33, 1.5f, 0}, {1, 3, 68}}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-30, 30);
    for (int i = 0; i < 200; ++i) boxes.push_back({{at(rng), 0.5f, at(rng)}, {0.8f, 1, 0.8f}});
    return boxes;
}

// Rows of 32, 2 m apart: i = 33 gives (-29, 0.08, -29). The grid holds 1024 movers inside the
// walls; more would start in or beyond the wall at z = 33.
glm::vec3 MoverStart(int i) { return {-31.0f + 2.0f * static_cast<float>(i % 32), 0.08f, -31.0f + 2.0f * static_cast<float>(i / 32)}; }
// Each index turns the heading by 2.399 radians, which spreads the movers over all directions. The
// result is a displacement for one step: 0.05 sideways and 0.02 down.
glm::vec3 MoverMotion(int i) {
    float a = static_cast<float>(i) * 2.399f;
    return {std::cos(a) * 0.05f, -0.02f, std::sin(a) * 0.05f};
}

struct Walker : Engine::Component {
    Engine::CharacterMover* mover = nullptr;
    glm::vec3 motion{0.0f};
    // mover is used unchecked, so it has to be set before the first fixed update.
    void FixedUpdate() override { mover->Move(motion); }
};

void BM_CharacterMovers(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    Engine::PhysicsWorld::Of(world);
    for (const BoxSpec& b : SceneBoxes()) {
        auto* o = world.CreateObject("Box");
        o->GetTransform().SetPosition(b.position);
        o->AddComponent<Engine::BoxCollider>()->size = b.size;
    }
    for (int i = 0; i < state.range(0); ++i) {
        auto* o = world.CreateObject("Mover");
        o->GetTransform().SetPosition(MoverStart(i));
        auto* m = o->AddComponent<Engine::CharacterMover>();
        m->center = {0, 1, 0};
        auto* w = o->AddComponent<Walker>();
        w->mover = m;
        w->motion = MoverMotion(i);
    }
    world.Step(kStep);
    for (auto _ : state) world.Step(kStep);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CharacterMovers)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same Bullet calls by hand: per mover an overlap test, the up, side and down sweeps, a
// second overlap test and a pose update; then one simulation step of the world.
struct RawScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Takes the addresses of the four members above, so it must be declared after them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    struct NoStaticPairs : btOverlapFilterCallback {
        // Replaces Bullet's group and mask test for stored pairs. Boxes are static and movers
        // kinematic, so no pair is kept and stepSimulation does no contact work between them.
        // Sweeps and contact tests search the broadphase themselves and still find these objects.
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
            auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
            return !oa->isStaticOrKinematicObject() || !ob->isStaticOrKinematicObject();
        }
    } filter;

    RawScene() {
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        for (const BoxSpec& b : SceneBoxes()) {
            // btBoxShape takes half extents: the 80 by 1 by 80 floor becomes (40, 0.5, 40).
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            Add(shapes.back().get(), btVector3(b.position.x, b.position.y, b.position.z), false);
        }
    }
    // The scene owns the new object but not the shape, of which only the address is stored; the
    // caller must keep the shape alive. A plain btCollisionObject is static unless its flags are
    // changed.
    btCollisionObject* Add(btCollisionShape* shape, const btVector3& p, bool kinematic) {
        objects.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject* o = objects.back().get();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
        if (kinematic) {
            o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            o->setActivationState(DISABLE_DEACTIVATION);
        }
        // Bullet computes the broadphase box from shape and transform here, so both are set first.
        world.addCollisionObject(o);
        return o;
    }
};

struct RawSweep : btCollisionWorld::ClosestConvexResultCallback {
    RawSweep(const btCollisionObject* self, const btVector3& dir)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), self(self), dir(dir) {}
    // Without this a sweep would hit the mover's own capsule at once. Everything else counts,
    // other movers included.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return static_cast<btCollisionObject*>(proxy->m_clientObject) != self;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world) override {
        btVector3 n = world ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Ignores surfaces that do not face the motion, by leaving the closest fraction unchanged.
        // A sideways sweep over the floor has a dot product of 0 and goes on; a wall met head-on
        // gives -1 and stops it.
        if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }
    const btCollisionObject* self;
    btVector3 dir;
};

struct RawOverlap : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        deepest = std::min(deepest, cp.getDistance());
        push = cp.m_normalWorldOnB;
        return 0;
    }
    // The starting value is also the threshold in RawRecover, so contacts no deeper than 0.0001 do
    // not move the capsule.
    float deepest = -1e-4f;
    btVector3 push{0, 0, 0};
};

// Moves p along motion up to the first facing surface and drops the rest; nothing is deflected.
// The sweep is longer by skin and the result shorter by it, which keeps that gap. For a motion of
// 0.3 and a skin of 0.08, a hit at fraction 0.5 of 0.38 allows 0.19 - 0.08 = 0.11. A surface
// nearer than skin gives 0, never a step back.
btVector3 RawSlide(btDiscreteDynamicsWorld& world, btCollisionObject* self, const btConvexShape& shape, btVector3 p,
                   const btVector3& motion, float skin) {
    float length = motion.length();
    if (length < 1e-6f) return p;
    btVector3 dir = motion / length;
    RawSweep cb(self, dir);
    world.convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), p),
                          btTransform(btQuaternion::getIdentity(), p + dir * (length + skin)), cb, 0.0f);
    if (!cb.hasHit()) return p + motion;
    return p + dir * std::clamp(cb.m_closestHitFraction * (length + skin) - skin, 0.0f, length);
}

btVector3 RawRecover(btDiscreteDynamicsWorld& world, btCollisionObject* self, btVector3 p) {
    // contactTest reads the pose from the object, so p has to be stored there first.
    self->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
    RawOverlap cb;
    world.contactTest(self, cb);
    if (cb.deepest < -1e-4f) p += cb.push * -cb.deepest;
    return p;
}

void BM_CharacterMovers_Baseline(benchmark::State& state) {
    RawScene scene;
    btCapsuleShape capsule(0.5f, 1.0f);
    std::vector<btCollisionObject*> movers;
    std::vector<btVector3> motion;
    for (int i = 0; i < state.range(0); ++i) {
        // Bullet centres the capsule on its origin, and it is 1 + 2 * 0.5 = 2 m high. Raising it
        // by 1 puts its lowest point at y = 0.08 and matches the center given to the engine's
        // mover.
        glm::vec3 s = MoverStart(i) + glm::vec3(0, 1, 0);
        movers.push_back(scene.Add(&capsule, btVector3(s.x, s.y, s.z), true));
        glm::vec3 m = MoverMotion(i);
        motion.emplace_back(m.x, m.y, m.z);
    }
    const float skin = 0.08f, step = 0.3f;
    for (auto _ : state) {
        for (size_t i = 0; i < movers.size(); ++i) {
            btCollisionObject* o = movers[i];
            btVector3 p = RawRecover(scene.world, o, o->getWorldTransform().getOrigin());
            btVector3 horizontal(motion[i].x(), 0, motion[i].z());
            p = RawSlide(scene.world, o, capsule, p, btVector3(0, step, 0), skin);
            p = RawSlide(scene.world, o, capsule, p, horizontal, skin);
            // Takes back the rise and adds the fall, 0.32 in all. From 0.38 above the floor the
            // 0.40 sweep hits at fraction 0.95, so the capsule sinks 0.38 - 0.08 = 0.30 and rests
            // 0.08 above the floor again.
            p = RawSlide(scene.world, o, capsule, p, btVector3(0, -step + motion[i].y(), 0), skin);
            p = RawRecover(scene.world, o, p);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
            // Setting the transform does not move the broadphase box; without this call the movers
            // that follow would be tested against the old place.
            scene.world.updateSingleAabb(o);
        }
        // With 0 substeps Bullet runs one step of exactly kStep instead of splitting the time into
        // its fixed steps.
        scene.world.stepSimulation(kStep, 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CharacterMovers_Baseline)->Arg(1000)->Unit(benchmark::kMillisecond);

// Rays from random points above the floor in random downward-ish directions.
struct RaySet {
    std::vector<glm::vec3> origins, directions;
    explicit RaySet(int n) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-30, 30), d(-1, 1);
        for (int i = 0; i < n; ++i) {
            origins.push_back({at(rng), 2.0f, at(rng)});
            // The constant -0.3 keeps the vector from being zero and makes each ray descend. Even
            // the flattest, (1, -0.3, 1), reaches the floor from a height of 2 after about 9.6 m,
            // so every ray hits something within the 50 m range.
            directions.push_back(glm::normalize(glm::vec3(d(rng), -0.3f, d(rng))));
        }
    }
};

void BM_Raycast(benchmark::State& state) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::Of(world);
    for (const BoxSpec& b : SceneBoxes()) {
        auto* o = world.CreateObject("Box");
        o->GetTransform().SetPosition(b.position);
        o->AddComponent<Engine::BoxCollider>()->size = b.size;
    }
    world.Step(kStep);
    RaySet rays(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        float total = 0;
        for (size_t i = 0; i < rays.origins.size(); ++i)
            if (auto hit = physics.Raycast({rays.origins[i], rays.directions[i]}, 50.0f)) total += hit->distance;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Raycast)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Raycast_Baseline(benchmark::State& state) {
    RawScene scene;
    RaySet rays(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        float total = 0;
        for (size_t i = 0; i < rays.origins.size(); ++i) {
            btVector3 from(rays.origins[i].x, rays.origins[i].y, rays.origins[i].z);
            glm::vec3 t = rays.origins[i] + rays.directions[i] * 50.0f;
            btVector3 to(t.x, t.y, t.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            scene.world.rayTest(from, to, cb);
            // The fraction refers to the 50 m segment, so 0.1 means 5 m, the same unit as
            // hit->distance in the engine's loop.
            if (cb.hasHit()) total += cb.m_closestHitFraction * 50.0f;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Raycast_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
