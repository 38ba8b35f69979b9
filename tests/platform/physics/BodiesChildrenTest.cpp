// Colliders on child objects of a rigid body: they join its compound, move with it, report
// themselves in queries and events, and leave it when removed, re-parented or when the body goes.

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

using namespace Engine;
using Testing::PhysicsRecorder;

namespace {

/// Writes "<object>:<event>" into a shared list, to check who hears an event in which order.
class OrderLog : public Component {
public:
    std::vector<std::string>* out = nullptr;
    void OnCollisionEnter(const Collision&) override { out->push_back(GetSceneObject()->name + ":enter"); }
    void OnTriggerEnter(Collider&) override { out->push_back(GetSceneObject()->name + ":trigger"); }
};

class BodyChildren : public Testing::PhysicsTest {
protected:
    /// An object with a Rigidbody and no collider of its own.
    Rigidbody* Body(const std::string& name, glm::vec3 position) {
        SceneObject* o = Make(name);
        o->GetTransform().SetPosition(position);
        return o->AddComponent<Rigidbody>();
    }
    /// A box collider on a new child of `parent`, at a local position.
    BoxCollider* ChildBox(SceneObject* parent, const std::string& name, glm::vec3 local, glm::vec3 size,
                          bool trigger = false) {
        SceneObject* o = Make(name, &parent->GetTransform());
        o->GetTransform().SetLocalPosition(local);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    Collider* HitBelow(glm::vec3 above) {
        auto hit = physics.Raycast({above, {0, -1, 0}}, 50.0f);
        return hit ? hit->collider : nullptr;
    }
    void Floor() { Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
};

// ---------------------------------------------------------------------------------------------
// Resting on the child's shape

struct RestCase {
    const char* name;
    glm::vec3 childLocal;
    glm::quat childRotation;
    glm::vec3 childSize;
    glm::vec3 bodyScale;
    float restY;  ///< where the body's object comes to rest over a floor at y = 0
};

const glm::quat kNoTurn(1, 0, 0, 0);
const RestCase kRestCases[] = {
    {"child below the body", {0, -1, 0}, kNoTurn, {1, 1, 1}, {1, 1, 1}, 1.5f},
    {"child above the body", {0, 1, 0}, kNoTurn, {1, 1, 1}, {1, 1, 1}, -0.5f},
    // A tall slab turned on its side: lying 0.4 thick, not standing 2 tall.
    {"turned child",
     {0, -0.5f, 0},
     glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)),
     {0.4f, 2, 2},
     {1, 1, 1},
     0.7f},
    // The body's scale doubles both the child's offset and its size.
    {"scaled body", {0, -1, 0}, kNoTurn, {1, 1, 1}, {2, 2, 2}, 3.0f},
};

class BodyChildRest : public BodyChildren, public ::testing::WithParamInterface<RestCase> {};

TEST_P(BodyChildRest, ADynamicBodyLandsOnItsChildsShape) {
    const RestCase& c = GetParam();
    Floor();
    Rigidbody* rb = Body("Body", {0, 6, 0});
    rb->GetTransform().SetLocalScale(c.bodyScale);
    BoxCollider* child = ChildBox(rb->GetSceneObject(), "Child", c.childLocal, c.childSize);
    child->GetTransform().SetLocalRotation(c.childRotation);
    RunSeconds(3.0f);
    EXPECT_NEAR(rb->GetTransform().Position().y, c.restY, 0.03f);
    EXPECT_NEAR(rb->GetTransform().Position().x, 0.0f, 0.01f) << "it lands flat and stays put";
    EXPECT_LT(glm::length(rb->GetVelocity()), 0.05f);
    EXPECT_EQ(child->GetAttachedRigidbody(), rb);
}

INSTANTIATE_TEST_SUITE_P(Cases, BodyChildRest, ::testing::ValuesIn(kRestCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

TEST_F(BodyChildren, MassAndInertiaComeFromTheWholeCompound) {
    // Two equal bodies with a small box each; one also has a box far out on a child. The same
    // torque impulse turns that one much more slowly.
    auto make = [&](const std::string& name, glm::vec3 p, bool arm) {
        SceneObject* o = Box(name, p, {0.5f, 0.5f, 0.5f});
        auto* rb = o->AddComponent<Rigidbody>();
        rb->useGravity = false;
        if (arm) ChildBox(o, name + "Arm", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
        return rb;
    };
    Rigidbody* small = make("Small", {0, 5, 0}, false);
    Rigidbody* armed = make("Armed", {20, 5, 0}, true);
    RunFrames(1);
    small->AddTorque({0, 1, 0}, ForceMode::Impulse);
    armed->AddTorque({0, 1, 0}, ForceMode::Impulse);
    RunFrames(1);
    float wSmall = small->GetAngularVelocity().y, wArmed = armed->GetAngularVelocity().y;
    EXPECT_GT(wSmall, 0.0f);
    EXPECT_GT(wArmed, 0.0f);
    EXPECT_GT(wSmall, 10.0f * wArmed);
}

// ---------------------------------------------------------------------------------------------
// Queries and events

TEST_F(BodyChildren, QueriesReportTheChildCollider) {
    SceneObject* o = Sphere("Body", {0, 0, 0}, 0.5f);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    BoxCollider* child = ChildBox(o, "Child", {3, 0, 0}, {1, 1, 1});
    BoxCollider* grandchild = ChildBox(child->GetSceneObject(), "Grandchild", {0, 0, 3}, {1, 1, 1});

    auto hit = physics.Raycast({{3, 10, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, child);
    EXPECT_EQ(hit->collider->GetSceneObject(), child->GetSceneObject());
    EXPECT_EQ(hit->GetRigidbody(), rb);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    EXPECT_EQ(HitBelow({0, 10, 0}), o->GetComponent<SphereCollider>());
    EXPECT_EQ(HitBelow({3, 10, 3}), grandchild);
    auto found = physics.OverlapSphere({3, 0, 3}, 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], grandchild);
    EXPECT_EQ(physics.ColliderCount(), 3u);
    EXPECT_EQ(physics.RigidbodyCount(), 1u);
}

// A body's colliders go by their own objects' layers in queries: a hitbox on its own layer is
// found by a mask of that layer, and the body's other pieces neither hide it nor answer for it.
TEST_F(BodyChildren, QueriesFilterABodysCollidersByTheirOwnLayers) {
    SceneObject* o = Sphere("Body", {0, 0, 0}, 0.5f);
    o->AddComponent<Rigidbody>()->isKinematic = true;
    BoxCollider* shell = ChildBox(o, "Shell", {0, 2, 0}, {2, 0.2f, 2});   // above the hitbox
    BoxCollider* hitbox = ChildBox(o, "Hitbox", {0, 1, 0}, {1, 1, 1});
    hitbox->GetSceneObject()->layer = 9;
    const uint32_t hitboxes = LayerMask::Of(9);

    auto hit = physics.Raycast({{0, 10, 0}, {0, -1, 0}}, 50.0f, {hitboxes});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, hitbox) << "the nearer shell is on another layer";
    EXPECT_EQ(HitBelow({0, 10, 0}), shell) << "the default mask finds the nearest piece";
    auto all = physics.RaycastAll({{0, 10, 0}, {0, -1, 0}}, 50.0f, {hitboxes});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, hitbox);
    EXPECT_EQ(physics.OverlapSphere({0, 2, 0}, 0.05f, {hitboxes}).size(), 0u);
    auto found = physics.OverlapSphere({0, 1, 0}, 0.05f, {hitboxes});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], hitbox);
    EXPECT_FALSE(physics.Raycast({{0, 10, 0}, {0, -1, 0}}, 50.0f, {LayerMask::Of(12)})) << "no piece on that layer";
}

TEST_F(BodyChildren, CollisionCallbacksReachTheChildAndTheBodyObject) {
    std::vector<std::string> order;
    SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* floorLog = floor->AddComponent<PhysicsRecorder>();
    floor->AddComponent<OrderLog>()->out = &order;
    Rigidbody* rb = Body("Body", {0, 3, 0});
    BoxCollider* child = ChildBox(rb->GetSceneObject(), "Child", {0, -1, 0}, {1, 1, 1});
    auto* childLog = child->GetSceneObject()->AddComponent<PhysicsRecorder>();
    child->GetSceneObject()->AddComponent<OrderLog>()->out = &order;
    auto* bodyLog = rb->GetSceneObject()->AddComponent<PhysicsRecorder>();
    rb->GetSceneObject()->AddComponent<OrderLog>()->out = &order;
    RunSeconds(2.0f);

    EXPECT_EQ(floorLog->collisionEnter, 1);
    EXPECT_EQ(childLog->collisionEnter, 1);
    EXPECT_EQ(bodyLog->collisionEnter, 1);
    EXPECT_GT(bodyLog->collisionStay, 0);
    EXPECT_EQ(bodyLog->collisionStay, childLog->collisionStay);
    // The floor sees the child collider and the body it belongs to.
    EXPECT_EQ(floorLog->lastEnter.collider, child);
    EXPECT_EQ(floorLog->lastEnter.rigidbody, rb);
    EXPECT_LT(floorLog->lastEnter.relativeVelocity.y, -1.0f);
    // The body's object hears the same collision as its child: the child is this side.
    ASSERT_FALSE(bodyLog->lastEnter.contacts.empty());
    EXPECT_EQ(bodyLog->lastEnter.contacts[0].thisCollider, child);
    EXPECT_EQ(bodyLog->lastEnter.collider, floor->GetComponent<BoxCollider>());
    // Lower collider id first; on each side the collider's object, then its body's object.
    EXPECT_EQ(order, (std::vector<std::string>{"Floor:enter", "Child:enter", "Body:enter"}));

    // The child's collider switched off ends the contact for all three.
    child->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(floorLog->collisionExit, 1);
    EXPECT_EQ(childLog->collisionExit, 1);
    EXPECT_EQ(bodyLog->collisionExit, 1);
}

TEST_F(BodyChildren, AChildVolumeRidesWithItsBodyAndIgnoresIt) {
    std::vector<std::string> order;
    SceneObject* o = Box("Body", {0, 0, 0}, {1, 1, 1});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    // The volume overlaps its own body's box.
    BoxCollider* sensor = ChildBox(o, "Sensor", {0, 0, 0.75f}, {1, 1, 1}, true);
    sensor->GetSceneObject()->AddComponent<OrderLog>()->out = &order;
    o->AddComponent<OrderLog>()->out = &order;
    auto* bodyLog = o->AddComponent<PhysicsRecorder>();
    SceneObject* post = Box("Post", {6, 0, 1.5f}, {1, 1, 1});
    auto* postLog = post->AddComponent<PhysicsRecorder>();
    RunFrames(5);
    EXPECT_EQ(bodyLog->triggerEnter, 0) << "the volume does not report its own body";
    EXPECT_TRUE(order.empty());

    rb->MovePosition({6, 0, 0});
    RunFrames(3);
    EXPECT_EQ(postLog->triggerEnter, 1);
    EXPECT_EQ(postLog->lastOther, sensor->Name());
    EXPECT_EQ(bodyLog->triggerEnter, 1) << "the body's object hears its child's volume";
    EXPECT_EQ(order, (std::vector<std::string>{"Sensor:trigger", "Body:trigger"}));
}

// ---------------------------------------------------------------------------------------------
// Changes at runtime

enum class Removal { DestroyObject, DestroyCollider, DisableCollider, DeactivateObject };

class BodyChildRemoval : public BodyChildren, public ::testing::WithParamInterface<Removal> {};

TEST_P(BodyChildRemoval, TheBodyLosesAndGainsChildColliders) {
    Floor();
    SceneObject* o = Sphere("Body", {0, 5, 0}, 0.25f);
    auto* rb = o->AddComponent<Rigidbody>();
    BoxCollider* leg = ChildBox(o, "Leg", {0, -1, 0}, {1, 1, 1});
    RunSeconds(2.0f);
    ASSERT_NEAR(rb->GetTransform().Position().y, 1.5f, 0.03f);

    SceneObject* legObject = leg->GetSceneObject();
    switch (GetParam()) {
        case Removal::DestroyObject:
            world->Destroy(legObject);
            break;
        case Removal::DestroyCollider:
            world->Destroy(leg);
            break;
        case Removal::DisableCollider:
            leg->SetEnabled(false);
            break;
        case Removal::DeactivateObject:
            legObject->SetActive(false);
            break;
    }
    rb->WakeUp();
    RunSeconds(2.0f);
    EXPECT_NEAR(rb->GetTransform().Position().y, 0.25f, 0.03f) << "it drops onto its own sphere";
    EXPECT_EQ(HitBelow({0, 10, 0}), o->GetComponent<SphereCollider>());

    // A longer leg added at runtime holds it higher.
    rb->GetTransform().SetPosition({0, 5, 0});
    ChildBox(o, "LongLeg", {0, -2, 0}, {1, 1, 1});
    RunSeconds(2.0f);
    EXPECT_NEAR(rb->GetTransform().Position().y, 2.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Ways, BodyChildRemoval,
                         ::testing::Values(Removal::DestroyObject, Removal::DestroyCollider,
                                           Removal::DisableCollider, Removal::DeactivateObject));

TEST_F(BodyChildren, AChildMovedLocallyMovesItsShapeInTheBody) {
    Rigidbody* rb = Body("Body", {0, 0, 0});
    rb->useGravity = false;
    BoxCollider* arm = ChildBox(rb->GetSceneObject(), "Arm", {2, 0, 0}, {3, 0.2f, 0.2f});
    RunFrames(1);
    EXPECT_EQ(HitBelow({3, 5, 0}), arm);
    EXPECT_EQ(HitBelow({2, 5, 1}), nullptr);

    // Turned a quarter about Y: the long side now runs along Z.
    arm->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    physics.SyncTransforms();
    EXPECT_EQ(HitBelow({3, 5, 0}), nullptr);
    EXPECT_EQ(HitBelow({2, 5, 1}), arm);

    arm->GetTransform().SetLocalPosition({-4, 0, 0});
    physics.SyncTransforms();
    EXPECT_EQ(HitBelow({2, 5, 1}), nullptr);
    EXPECT_EQ(HitBelow({-4, 5, 1}), arm);
    // And it goes on moving with the body.
    rb->SetVelocity({0, 0, 5});
    RunSeconds(1.0f);
    EXPECT_EQ(HitBelow({-4, 5, 6}), arm);
}

TEST_F(BodyChildren, ANestedBodyIsABodyOfItsOwn) {
    Floor();
    SceneObject* outer = Box("Outer", {0, 5, 0}, {1, 1, 1});
    auto* outerRb = outer->AddComponent<Rigidbody>();
    outerRb->isKinematic = true;
    SceneObject* inner = Make("Inner", &outer->GetTransform());
    inner->GetTransform().SetLocalPosition({4, 0, 0});
    auto* innerRb = inner->AddComponent<Rigidbody>();
    // Below the nested body, colliders belong to it, not to the outer one.
    BoxCollider* foot = ChildBox(inner, "Foot", {0, -1, 0}, {1, 1, 1});
    EXPECT_EQ(foot->GetAttachedRigidbody(), innerRb);
    EXPECT_EQ(outer->GetComponent<BoxCollider>()->GetAttachedRigidbody(), outerRb);
    EXPECT_EQ(physics.RigidbodyCount(), 2u);

    RunSeconds(3.0f);
    EXPECT_NEAR(outer->GetTransform().Position().y, 5.0f, 1e-4f) << "the outer body holds still";
    EXPECT_NEAR(inner->GetTransform().Position().y, 1.5f, 0.03f) << "the inner one falls onto its foot";
    EXPECT_NEAR(inner->GetTransform().Position().x, 4.0f, 0.01f);
}

TEST_F(BodyChildren, ANestedBodyIsNotCarriedByItsMovingParent) {
    // The inner body is made first, so the outer one is written to its transform after it.
    SceneObject* outer = Make("Outer");
    SceneObject* inner = Make("Inner", &outer->GetTransform());
    inner->GetTransform().SetLocalPosition({0, 0, 3});
    auto* innerRb = inner->AddComponent<Rigidbody>();
    innerRb->useGravity = false;
    inner->AddComponent<SphereCollider>();
    auto* outerRb = outer->AddComponent<Rigidbody>();
    outerRb->useGravity = false;
    outer->AddComponent<SphereCollider>();
    RunFrames(1);
    outerRb->SetVelocity({2, 0, 0});
    RunSeconds(1.0f);
    EXPECT_NEAR(outer->GetTransform().Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(inner->GetTransform().Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(innerRb->GetVelocity()), 0.0f, 1e-4f);
}

TEST_F(BodyChildren, ReparentingMovesAColliderIntoAndOutOfABody) {
    Rigidbody* rb = Body("Body", {0, 0, 0});
    rb->useGravity = false;
    SceneObject* crate = Box("Crate", {2, 0, 0}, {1, 1, 1});
    auto* crateBox = crate->GetComponent<BoxCollider>();
    RunFrames(1);
    EXPECT_EQ(crateBox->GetAttachedRigidbody(), nullptr);

    // Under the body it is carried along.
    crate->GetTransform().SetParent(&rb->GetTransform());
    RunFrames(1);
    EXPECT_EQ(crateBox->GetAttachedRigidbody(), rb);
    rb->SetVelocity({0, 0, 4});
    RunSeconds(1.0f);
    EXPECT_NEAR(crate->GetTransform().Position().z, 4.0f, 0.1f);
    EXPECT_EQ(HitBelow({2, 5, crate->GetTransform().Position().z}), crateBox);

    // Out again, it stays where it was left: a static collider.
    crate->GetTransform().SetParent(nullptr);
    const float leftAt = crate->GetTransform().Position().z;
    RunSeconds(1.0f);
    EXPECT_EQ(crateBox->GetAttachedRigidbody(), nullptr);
    EXPECT_GT(rb->GetTransform().Position().z, leftAt + 3.0f);
    EXPECT_EQ(HitBelow({2, 5, leftAt}), crateBox);
    EXPECT_EQ(HitBelow({2, 5, rb->GetTransform().Position().z}), nullptr);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(BodyChildren, RemovingTheBodyLeavesItsChildrenStaticAndTheBodyAboveTakesThemBack) {
    Floor();
    SceneObject* outer = Box("Outer", {0, 6, 0}, {1, 1, 1});
    auto* outerRb = outer->AddComponent<Rigidbody>();
    outerRb->isKinematic = true;
    SceneObject* inner = Make("Inner", &outer->GetTransform());
    inner->GetTransform().SetLocalPosition({0, -2, 0});
    auto* innerRb = inner->AddComponent<Rigidbody>();
    innerRb->isKinematic = true;
    BoxCollider* part = ChildBox(inner, "Part", {0, 0, 0}, {1, 1, 1});
    RunFrames(1);
    EXPECT_EQ(part->GetAttachedRigidbody(), innerRb);

    // The inner body goes: its part joins the outer body.
    innerRb->SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(part->GetAttachedRigidbody(), outerRb);
    outerRb->MovePosition({0, 6, 5});
    RunFrames(2);
    EXPECT_EQ(HitBelow({0, 5, 5}), part);

    // The outer body goes too: everything is static where it is now.
    outerRb->SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(part->GetAttachedRigidbody(), nullptr);
    Rigidbody* ball = Sphere("Ball", {0, 8, 5}, 0.25f)->AddComponent<Rigidbody>();
    RunSeconds(2.0f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 6.75f, 0.03f) << "it lands on the outer box";
    EXPECT_EQ(HitBelow({0, 5, 5}), part);
}

}  // namespace

// A re-parenting and another change to the same body in one frame, before any physics sync: the
// body is rebuilt from the hierarchy as it is, with the moved collider in or out of it (this
// once left a freed shape in the physics world, or a collider in nothing at all).
TEST_F(BodyChildren, ReparentingAndAnotherChangeToTheBodyInOneFrame) {
    for (bool into : {true, false}) {
        SCOPED_TRACE(into ? "into the body" : "out of the body");
        SceneObject* b = Box("B", {0, 5, 0}, {1, 1, 1});
        auto* rb = b->AddComponent<Rigidbody>();
        rb->useGravity = false;
        SceneObject* x = into ? Box("X", {3, 5, 0}, {1, 1, 1}) : Make("X", &b->GetTransform());
        if (!into) {
            x->GetTransform().SetLocalPosition({3, 0, 0});
            x->AddComponent<BoxCollider>();
        }
        auto* xc = x->GetComponent<BoxCollider>();
        RunFrames(2);
        x->GetTransform().SetParent(into ? &b->GetTransform() : nullptr, true);
        b->AddComponent<SphereCollider>()->radius = 0.25f;
        rb->SetVelocity({0, -1, 0});
        RunFrames(10);
        auto hit = physics.Raycast({x->GetTransform().Position() + glm::vec3(0, 5, 0), {0, -1, 0}}, 20.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, xc);
        EXPECT_EQ(hit->GetRigidbody(), into ? rb : nullptr);
        EXPECT_NEAR(x->GetTransform().Position().y, into ? b->GetTransform().Position().y : 5.0f, 1e-3f);
        EXPECT_LT(b->GetTransform().Position().y, 4.9f) << "the body moves on";
        world->DestroyImmediate(b);
        if (!into) world->DestroyImmediate(x);
    }
}
