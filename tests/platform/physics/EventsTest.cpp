// Volume and collision callbacks: who hears what, how often, and when objects go away.

#include <functional>

#include "PhysicsTestSupport.h"

using namespace Engine;
using Testing::PhysicsRecorder;

namespace {

// Runs scenes in which bodies meet trigger volumes or solid floors, and checks how many enter,
// stay and exit callbacks the recorders on both objects counted. The volume tests are driven by a
// table: each row picks a body kind, a start position and an action, the test plays 60 frames, and
// the counts are compared with the row. Since some actions destroy an object and its recorder with
// it, Ref handles decide what may still be read at the end. The later tests cover solid contacts
// and the order of callbacks.
enum class BodyKind { Kinematic, Dynamic, None, Mover };
// DestroyOnEnter is not carried out at frame 10 like the others: it sets a flag on the volume's
// recorder before the run, and the frame switch ignores it.
enum class Action { None, DisableCollider, Deactivate, Destroy, DestroyImmediate, DestroyVolume, DestroyOnEnter };

struct VolumeCase {
    const char* name;
    BodyKind body;
    bool startInside;
    Action action;  ///< at frame 10, while the body is inside
    bool ignoreLayers;
    // Expected counts: the volume's object, then the body's object.
    int volumeEnter, volumeExit;
    // Compared only if the body still exists after the run; for a destroyed body the test just
    // requires that the row expects no exit.
    int bodyEnter, bodyExit;
    bool volumeStays;  ///< the volume heard at least one stay
};

// Values follow the field order of VolumeCase. For example, "object deactivated inside" ends 1, 1,
// 1, 0, true: the volume hears an enter and an exit, while the body hears its enter but no exit
// because it is inactive by then. Rows that act at frame 10 start inside, since a moving body
// would not have reached the volume yet.
const VolumeCase kVolumeCases[] = {
    {"kinematic body passes through", BodyKind::Kinematic, false, Action::None, false, 1, 1, 1, 1, true},
    {"dynamic body passes through", BodyKind::Dynamic, false, Action::None, false, 1, 1, 1, 1, true},
    {"mover passes through", BodyKind::Mover, false, Action::None, false, 1, 1, 1, 1, true},
    {"body starts inside", BodyKind::Kinematic, true, Action::None, false, 1, 0, 1, 0, true},
    {"collider disabled inside", BodyKind::Kinematic, true, Action::DisableCollider, false, 1, 1, 1, 1, true},
    {"object deactivated inside", BodyKind::Kinematic, true, Action::Deactivate, false, 1, 1, 1, 0, true},
    {"object destroyed inside", BodyKind::Kinematic, true, Action::Destroy, false, 1, 1, 1, 0, true},
    {"object destroyed at once inside", BodyKind::Kinematic, true, Action::DestroyImmediate, false, 1, 1, 1, 0, true},
    {"volume destroyed around the body", BodyKind::Kinematic, true, Action::DestroyVolume, false, 1, 0, 1, 1, true},
    {"listener destroys the body on enter", BodyKind::Kinematic, false, Action::DestroyOnEnter, false, 1, 1, 0, 0,
     false},
    {"no rigid body on either side", BodyKind::None, false, Action::None, false, 0, 0, 0, 0, false},
    {"layers that do not collide", BodyKind::Kinematic, false, Action::None, true, 0, 0, 0, 0, false},
};

class VolumeEvents : public Testing::PhysicsTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeEvents, CountsEnterStayAndExit) {
    const VolumeCase& c = GetParam();
    SceneObject* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    volume->layer = 9;
    auto* volumeLog = volume->AddComponent<PhysicsRecorder>();
    volumeLog->destroyOtherOnEnter = c.action == Action::DestroyOnEnter;

    SceneObject* body = Make("Body");
    body->layer = 8;
    // From −3 at 0.1 per frame, a body of radius 0.25 reaches the near face (centre at −1.25)
    // after about 18 moves, clears the far face (1.25) after about 43, and ends near x = 3, so 60
    // frames cover the whole passage.
    body->GetTransform().SetPosition({c.startInside ? 0.0f : -3.0f, 0, 0});
    Collider* collider = nullptr;
    if (c.body == BodyKind::Mover) {
        auto* m = body->AddComponent<CharacterMover>();
        m->radius = 0.25f;
        m->height = 0.5f;
        collider = m;
    } else {
        auto* s = body->AddComponent<SphereCollider>();
        s->radius = 0.25f;
        collider = s;
        // BodyKind::None keeps the collider but gets no Rigidbody, and its row expects silence.
        // The mover has no Rigidbody either, yet its row expects the same events as a kinematic
        // body.
        if (c.body != BodyKind::None) {
            auto* rb = body->AddComponent<Rigidbody>();
            rb->isKinematic = c.body == BodyKind::Kinematic;
            rb->useGravity = false;
        }
    }
    auto* bodyLog = body->AddComponent<PhysicsRecorder>();
    if (c.ignoreLayers) physics.IgnoreLayerCollision(8, 9);

    // The raw pointers do not become null when their objects are destroyed. These handles do test
    // false then, so the loop and the final checks ask them before touching an object or its
    // recorder.
    Ref<SceneObject> bodyRef(body);
    Ref<SceneObject> volumeRef(volume);
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 10) {
            switch (c.action) {
                case Action::DisableCollider: collider->SetEnabled(false); break;
                case Action::Deactivate: body->SetActive(false); break;
                case Action::Destroy: world->Destroy(body); break;
                case Action::DestroyImmediate: world->DestroyImmediate(body); break;
                case Action::DestroyVolume: world->Destroy(volume); break;
                default: break;
            }
        }
        // Movement comes before the frame is run, so that frame sees the new position. The handle
        // is tested because DestroyOnEnter removes the body midway through the loop.
        if (!c.startInside && bodyRef) {
            if (c.body == BodyKind::Mover) {
                static_cast<CharacterMover*>(collider)->Move({0.1f, 0, 0});
            } else if (c.body == BodyKind::Dynamic) {
                // Set again each frame to hold the speed constant; 5 units/s over a 0.02 s step is
                // 0.1, the same pace as the other kinds.
                body->GetComponent<Rigidbody>()->SetVelocity({5.0f, 0, 0});
            } else {
                body->GetTransform().Translate({0.1f, 0, 0}, Space::World);
            }
        }
        RunFrames(1);
    }
    // The volume's recorder dies with the volume, so its counts cannot be read in that case, and
    // the row's volume numbers are not checked.
    if (c.action != Action::DestroyVolume) {
        EXPECT_EQ(volumeLog->triggerEnter, c.volumeEnter);
        EXPECT_EQ(volumeLog->triggerExit, c.volumeExit);
        // Stays are compared only as some or none, because their number depends on how many frames
        // the overlap lasts.
        EXPECT_EQ(volumeLog->triggerStay > 0, c.volumeStays);
    }
    if (bodyRef) {
        EXPECT_EQ(bodyLog->triggerEnter, c.bodyEnter);
        EXPECT_EQ(bodyLog->triggerExit, c.bodyExit);
    } else {
        // Destroyed: the recorder's counts were frozen when it went; it heard no exit.
        EXPECT_EQ(c.bodyExit, 0);
    }
    if (c.volumeEnter > 0 && c.action == Action::None) {
        EXPECT_EQ(volumeLog->lastOther, "Body");  // a collider goes by its object's name
    }
    // A recorder whose object was destroyed is gone: only the living ones are read.
    EXPECT_EQ((volumeRef ? volumeLog->collisionEnter : 0) + (bodyRef ? bodyLog->collisionEnter : 0), 0)
        << "volumes never collide";
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeEvents, ::testing::ValuesIn(kVolumeCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "body
                             // starts inside" becomes "body_starts_inside". Row names must stay
                             // distinct after this. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

class CollisionEvents : public Testing::PhysicsTest {};

TEST_F(CollisionEvents, BallLandingOnFloorEntersOnceStaysAndExitsWhenFloorGoes) {
    SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* floorLog = floor->AddComponent<PhysicsRecorder>();
    // The ball's underside starts 0.5 above the floor's top at y = 0, so it lands at about √(2 ×
    // 9.81 × 0.5) ≈ 3.1 units/s, clear of the 2.0 bound checked below.
    SceneObject* ball = Sphere("Ball", {0, 1, 0}, 0.5f);
    ball->AddComponent<Rigidbody>();
    auto* ballLog = ball->AddComponent<PhysicsRecorder>();

    RunSeconds(1.5f);
    ASSERT_EQ(ballLog->collisionEnter, 1);
    EXPECT_EQ(floorLog->collisionEnter, 1);
    EXPECT_GT(ballLog->collisionStay, 0);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f) << "rests on the floor";

    const Collision& hit = ballLog->lastEnter;
    EXPECT_EQ(hit.collider, floor->GetComponent<Collider>());
    // Null because the floor has a collider but no Rigidbody; the floor's own record, seen from
    // the other side, names the ball's body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    // An assertion that stops the test, since the next line reads the first contact.
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_GT(hit.contacts[0].normal.y, 0.9f) << "from the floor towards the ball";
    EXPECT_GT(hit.relativeVelocity.y, 2.0f) << "the floor comes up at the falling ball";
    EXPECT_LT(floorLog->lastEnter.contacts[0].normal.y, -0.9f);
    EXPECT_EQ(floorLog->lastEnter.rigidbody, ball->GetComponent<Rigidbody>());

    // The floor's recorder goes with it, so from here on only the ball's counts may be read.
    world->Destroy(floor);
    RunFrames(3);
    EXPECT_EQ(ballLog->collisionExit, 1);
}

TEST_F(CollisionEvents, StaticAndKinematicPairsRaiseNothing) {
    SceneObject* a = Box("A", {0, 0, 0}, {2, 2, 2});
    auto* aLog = a->AddComponent<PhysicsRecorder>();
    // B spans x from −0.5 to 1.5 and A from −1 to 1, so they overlap deeply; the silence comes
    // from neither body being dynamic, not from a lack of contact.
    SceneObject* b = Box("B", {0.5f, 0, 0}, {2, 2, 2});
    b->AddComponent<Rigidbody>()->isKinematic = true;
    auto* bLog = b->AddComponent<PhysicsRecorder>();
    RunFrames(5);
    EXPECT_EQ(aLog->collisionEnter + bLog->collisionEnter + aLog->triggerEnter, 0);
}

TEST_F(CollisionEvents, CallbacksArriveInInstanceOrder) {
    // Three balls fall into one volume in the same step; the volume hears them in creation order.
    SceneObject* volume = Box("Volume", {0, 0, 0}, {10, 2, 10}, true);
    struct Order : Component {
        std::vector<std::string> names;
        void OnTriggerEnter(Collider& other) override { names.push_back(other.GetSceneObject()->name); }
    };
    auto* order = volume->AddComponent<Order>();
    for (const char* n : {"B1", "B2", "B3"}) {
        // All three share one position inside the volume, so they enter together and distance
        // cannot decide the order. Comparing the whole list also catches a missing or repeated
        // enter.
        SceneObject* s = Sphere(n, {0, 0, 0}, 0.2f);
        s->AddComponent<Rigidbody>()->isKinematic = true;
    }
    RunFrames(2);
    EXPECT_EQ(order->names, (std::vector<std::string>{"B1", "B2", "B3"}));
}

}  // namespace
