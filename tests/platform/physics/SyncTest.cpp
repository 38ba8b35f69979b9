// What the physics world reads from the scene before each step and query, where it looks only at
// what changed: transforms moved, turned or scaled by themselves, by a parent or by physics;
// kinematic bodies placed and then left alone; stay listeners attached to objects whose pairs
// nobody listened to.

#include <cctype>
#include "PhysicsTestSupport.h"

#include "platform/physics/Physics.h"

using namespace Engine;
using Testing::PhysicsRecorder;

namespace {

class PhysicsSync : public Testing::PhysicsTest {
protected:
    // The first object a ray straight down at (x, z) meets, or "" for none.
    std::string Below(float x, float z) {
        auto hit = physics.Raycast(Ray{{x, 50, z}, {0, -1, 0}}, 100.0f);
        return hit ? hit->GetSceneObject()->name : "";
    }
};

// A trigger box on a kinematic body stands away from a pad; one change of the scene carries it
// onto the pad. The pad hears it enter at the next step, and a ray finds it there.
struct MoveCase {
    const char* what;
    void (*move)(SceneObject& parent, SceneObject& mover);
};

const MoveCase kMoves[] = {
    {"moved itself",
     [](SceneObject&, SceneObject& m) {
         m.GetTransform().SetPosition({10, 0.5f, 0});
     }},
    {"moved by its parent",
     [](SceneObject& p, SceneObject&) {
         p.GetTransform().SetPosition({10, 0, 0});
     }},
    {"moved locally",
     [](SceneObject&, SceneObject& m) {
         m.GetTransform().SetLocalPosition({10, 0.5f, 0});
     }},
    {"turned by its parent",
     [](SceneObject& p, SceneObject&) {
         // A quarter turn about Y takes the local (0, 0, 10) to (10, 0, 0).
         p.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
     }},
    {"re-parented", [](SceneObject& p, SceneObject& m) {
         SceneObject* holder = p.GetWorld().CreateObject("Holder");
         holder->GetTransform().SetPosition({10, 0, 0});
         m.GetTransform().SetParent(&holder->GetTransform(), false);
     }}};

class PhysicsSyncMoves : public PhysicsSync, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PhysicsSyncMoves, AVolumeOnAKinematicBodyFollowsEveryChangeOfItsTransform) {
    SceneObject* pad = Box("Pad", {10, 0, 0}, {2, 1, 2});
    auto* padLog = pad->AddComponent<PhysicsRecorder>();
    SceneObject* parent = Make("Parent");
    SceneObject* mover = Make("Mover", &parent->GetTransform());
    // "turned by its parent" starts it at (0, 0.5, 10) in the parent's frame; the others at 0.
    const bool turns = std::string(GetParam().what) == "turned by its parent";
    mover->GetTransform().SetLocalPosition(turns ? glm::vec3(0, 0.5f, 10) : glm::vec3(0, 0.5f, 0));
    auto* box = mover->AddComponent<BoxCollider>();
    box->size = {1, 1, 1};
    box->isTrigger = true;
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    RunFrames(3);
    ASSERT_EQ(padLog->triggerEnter, 0);
    EXPECT_EQ(Below(10, 0), "Pad");

    GetParam().move(*parent, *mover);
    physics.SyncTransforms();
    EXPECT_EQ(Below(10, 0), "Mover") << "a query after SyncTransforms sees it";
    RunFrames(2);
    EXPECT_EQ(padLog->triggerEnter, 1);
    EXPECT_EQ(padLog->lastOther, "Mover");
    EXPECT_EQ(Below(0, turns ? 10.0f : 0.0f), "") << "nothing is left where it stood";
}

INSTANTIATE_TEST_SUITE_P(Changes, PhysicsSyncMoves, ::testing::ValuesIn(kMoves), [](const auto& info) {
    std::string name = info.param.what;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
});

TEST_F(PhysicsSync, AParentScaledUpGrowsItsChildCollider) {
    SceneObject* parent = Make("Parent");
    SceneObject* child = Box("Child", {0, 0, 0}, {1, 1, 1});
    child->GetTransform().SetParent(&parent->GetTransform());
    RunFrames(1);
    EXPECT_EQ(Below(1.2f, 0), "");
    parent->GetTransform().SetLocalScale({3, 1, 3});
    RunFrames(1);
    EXPECT_EQ(Below(1.2f, 0), "Child");
}

// Falling bodies carry volumes that ride on them: one on its body's own object, one on a child
// object. Each hears the floor far below when it arrives.
TEST_F(PhysicsSync, VolumesRidingOnFallingBodiesReachTheFloor) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 20});
    PhysicsRecorder* logs[2] = {};
    SceneObject* bodies[2] = {};
    for (int onChild = 0; onChild < 2; ++onChild) {
        SceneObject* body = Make(onChild ? "BodyWithChild" : "Body");
        body->GetTransform().SetPosition({onChild ? 8.0f : -8.0f, 5, 0});
        SceneObject* carrier = onChild ? Make("Carried", &body->GetTransform()) : body;
        auto* volume = carrier->AddComponent<SphereCollider>();
        volume->radius = 0.5f;
        volume->isTrigger = true;
        body->AddComponent<Rigidbody>();
        logs[onChild] = carrier->AddComponent<PhysicsRecorder>();
        bodies[onChild] = body;
    }
    RunFrames(3);
    for (int onChild = 0; onChild < 2; ++onChild) {
        SCOPED_TRACE(onChild ? "volume on a child object" : "volume on the body's object");
        EXPECT_EQ(logs[onChild]->triggerEnter, 0);
    }
    RunSeconds(2.0f);
    for (int onChild = 0; onChild < 2; ++onChild) {
        SCOPED_TRACE(onChild ? "volume on a child object" : "volume on the body's object");
        EXPECT_LT(bodies[onChild]->GetTransform().Position().y, 0.5f) << "it fell";
        EXPECT_EQ(logs[onChild]->triggerEnter, 1);
        EXPECT_EQ(logs[onChild]->lastOther, "Floor");
    }
}

TEST_F(PhysicsSync, AKinematicBodyMovedOnceComesToRest) {
    SceneObject* o = Box("Lift", {0, 0, 0}, {1, 1, 1});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    RunFrames(2);
    EXPECT_EQ(rb->GetVelocity(), glm::vec3(0.0f));
    o->GetTransform().SetPosition({0, 1, 0});
    RunFrames(1, 0.02f);
    EXPECT_GT(rb->GetVelocity().y, 1.0f) << "the step it moved over gives it a velocity";
    RunFrames(2, 0.02f);
    EXPECT_EQ(rb->GetVelocity(), glm::vec3(0.0f)) << "left alone, it is at rest again";
}

TEST_F(PhysicsSync, MovePositionOfAKinematicBodyIsWrittenBackOnceThenTheTransformLeads) {
    SceneObject* o = Box("Lift", {0, 0, 0}, {1, 1, 1});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    RunFrames(2);
    rb->MovePosition({0, 0, 0});  // where it already is
    RunFrames(1, 0.02f);
    EXPECT_EQ(o->GetTransform().Position(), glm::vec3(0, 0, 0));
    rb->MovePosition({4, 0, 0});
    RunFrames(1, 0.02f);
    EXPECT_EQ(o->GetTransform().Position(), glm::vec3(4, 0, 0));
    // No move is left pending: the transform set by hand is where the body goes.
    o->GetTransform().SetPosition({-6, 0, 0});
    RunFrames(2, 0.02f);
    EXPECT_EQ(o->GetTransform().Position(), glm::vec3(-6, 0, 0));
    EXPECT_EQ(Below(-6, 0), "Lift");
    EXPECT_EQ(Below(4, 0), "");
}

// Volumes rest on a floor with nobody listening to their stays; a listener attached later (or
// enabled later), on the volume's object or on the object of the body it is part of, hears them
// from the next step.
class StayListenerArrives : public Testing::PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StayListenerArrives, AStayListenerAttachedToARestingPairHearsItsStays) {
    const bool enabledLater = GetParam();
    Box("Floor", {0, -0.5f, 0}, {40, 1, 20});
    SceneObject* listeners[2] = {};
    for (int onBody = 0; onBody < 2; ++onBody) {
        SceneObject* body = Make(onBody ? "HeardBody" : "Body");
        body->GetTransform().SetPosition({onBody ? 8.0f : -8.0f, 0, 0});
        body->AddComponent<Rigidbody>()->isKinematic = true;
        SceneObject* volume = Make(onBody ? "Volume2" : "Volume1", &body->GetTransform());
        volume->GetTransform().SetLocalPosition({0, 0.5f, 0});
        auto* box = volume->AddComponent<BoxCollider>();
        box->size = {1, 2, 1};
        box->isTrigger = true;
        listeners[onBody] = onBody ? body : volume;
    }
    PhysicsRecorder* logs[2] = {};
    if (enabledLater) {
        // Present from the start but disabled: disabled components hear nothing.
        for (int i = 0; i < 2; ++i) {
            logs[i] = listeners[i]->AddComponent<PhysicsRecorder>();
            logs[i]->SetEnabled(false);
        }
    }
    RunFrames(5, 0.02f);
    for (int i = 0; i < 2; ++i) {
        if (enabledLater) {
            EXPECT_EQ(logs[i]->triggerStay, 0);
            logs[i]->SetEnabled(true);
        } else {
            logs[i] = listeners[i]->AddComponent<PhysicsRecorder>();
        }
    }
    RunFrames(3, 0.02f);
    for (int onBody = 0; onBody < 2; ++onBody) {
        SCOPED_TRACE(onBody ? "listener on the body's object" : "listener on the volume's object");
        EXPECT_EQ(logs[onBody]->triggerStay, 3);
        EXPECT_EQ(logs[onBody]->lastOther, "Floor");
    }
}

INSTANTIATE_TEST_SUITE_P(AttachedOrEnabled, StayListenerArrives, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EnabledLater" : "AttachedLater"; });

}  // namespace
