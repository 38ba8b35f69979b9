// Many volumes over one floor, as trigger-heavy scenes have them: made in one phase (added to
// Bullet together), taken out while they touch the floor, moved away and taken out while Bullet
// may still hold their old pairs, and left in place for the World's teardown.

#include "PhysicsTestSupport.h"
#include "platform/physics/Physics.h"

using namespace Engine;
using Testing::PhysicsRecorder;

namespace {
class ManyVolumes : public Testing::PhysicsTest {};
}  // namespace

TEST_F(ManyVolumes, EnterLeaveAndGoAwayInBulk) {
    constexpr int kVolumes = 300;  // past the batch size that Bullet gets in a scattered order
    SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 1000});
    auto* floorLog = floor->AddComponent<PhysicsRecorder>();
    std::vector<SceneObject*> volumes;
    std::vector<PhysicsRecorder*> logs;
    for (int i = 0; i < kVolumes; ++i) {
        SceneObject* v =
            Box("Volume" + std::to_string(i), {(i % 10) * 3.0f - 15.0f, 1, (i / 10) * 3.0f}, {2, 3, 2}, true);
        v->AddComponent<Rigidbody>()->isKinematic = true;
        logs.push_back(v->AddComponent<PhysicsRecorder>());
        volumes.push_back(v);
    }
    RunFrames(3);
    EXPECT_EQ(floorLog->triggerEnter, kVolumes);
    for (int i = 0; i < kVolumes; ++i) {
        EXPECT_EQ(logs[i]->triggerEnter, 1) << i;
        EXPECT_EQ(logs[i]->lastOther, "Floor") << i;
    }
    // A ray down through the middle of the row meets the volume above the floor first.
    auto hit = physics.Raycast(Ray{{-15, 10, 30}, {0, -1, 0}}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetSceneObject()->name, "Volume100");

    // Every other volume goes while it touches the floor: the floor hears each leave once.
    for (int i = 0; i < kVolumes; i += 2) world->Destroy(volumes[i]);
    RunFrames(2);
    EXPECT_EQ(floorLog->triggerExit, kVolumes / 2);
    hit = physics.Raycast(Ray{{-15, 10, 30}, {0, -1, 0}}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetSceneObject()->name, "Floor");

    // Ten of the others rise far above the floor and are destroyed on the next frame.
    for (int i = 1; i < 21; i += 2) volumes[i]->GetTransform().SetPosition({0, 500, 0});
    RunFrames(2);
    EXPECT_EQ(floorLog->triggerExit, kVolumes / 2 + 10);
    for (int i = 1; i < 21; i += 2) world->Destroy(volumes[i]);
    RunFrames(2);
    EXPECT_EQ(floorLog->triggerExit, kVolumes / 2 + 10);
    EXPECT_EQ(physics.ColliderCount(), static_cast<size_t>(1 + kVolumes / 2 - 10));

    // The rest stay where they are; every one still touches the floor.
    const int before = logs[299]->triggerStay;
    RunFrames(2);
    EXPECT_GT(logs[299]->triggerStay, before);
    EXPECT_EQ(logs[299]->triggerExit, 0);
}

namespace {

// A volume and a solid collider that have touched, unmoved, for many steps; then one change
// parts them. Resting pairs are not looked at again until something about them changes.
struct PartingCase {
    const char* name;
    void (*part)(SceneObject& volume, SceneObject& solid, SceneObject& solidChild);
};

const PartingCase kPartingCases[] = {
    {"the solid collider is moved",
     [](SceneObject&, SceneObject& solid, SceneObject&) {
         solid.GetTransform().SetPosition({0, 50, 0});
     }},
    {"the volume's body is moved",
     [](SceneObject& volume, SceneObject&, SceneObject&) {
         volume.GetTransform().SetPosition({0, -50, 0});
     }},
    {"the solid's child collider moves within its body",
     [](SceneObject&, SceneObject&, SceneObject& child) {
         child.GetTransform().SetLocalPosition({0, 30, 0});
     }},
    {"the solid collider shrinks",
     [](SceneObject&, SceneObject& solid, SceneObject&) {
         solid.GetComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
     }},
    {"the volume turns away",
     [](SceneObject& volume, SceneObject&, SceneObject&) {
         volume.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
     }},
};

class RestingVolumes : public Testing::PhysicsTest, public ::testing::WithParamInterface<PartingCase> {};

}  // namespace

TEST_P(RestingVolumes, ExitOnTheStepTheyPart) {
    // A long thin volume on a kinematic body, lying across the solid box and its child.
    SceneObject* volume = Box("Volume", {0, 0, 0}, {12, 1, 1}, true);
    volume->AddComponent<Rigidbody>()->isKinematic = true;
    auto* volumeLog = volume->AddComponent<PhysicsRecorder>();
    SceneObject* solid = Box("Solid", {4, 0.9f, 0}, {1, 1, 1});  // 0.1 into the volume's top
    solid->AddComponent<Rigidbody>()->isKinematic = true;
    SceneObject* child = Box("Child", {-4, 0.9f, 0}, {1, 1, 1});
    child->GetTransform().SetParent(&solid->GetTransform());
    RunFrames(20);
    ASSERT_EQ(volumeLog->triggerEnter, 2) << GetParam().name;
    const int stays = volumeLog->triggerStay;
    RunFrames(10);
    EXPECT_EQ(volumeLog->triggerStay, stays + 20) << GetParam().name;  // both pairs, every step
    EXPECT_EQ(volumeLog->triggerExit, 0) << GetParam().name;

    GetParam().part(*volume, *solid, *child);
    RunFrames(1);
    EXPECT_GE(volumeLog->triggerExit, 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, RestingVolumes, ::testing::ValuesIn(kPartingCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

namespace {

// Counts enters and exits only: with no stay answered anywhere, resting pairs are not visited
// from step to step, and each change below must still reach them on the very next step.
class EnterExitLog : public Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

// Twenty rooms, each a volume on a kinematic body, resting on one floor; after many quiet steps
// `change` is made to room 7 (or to the floor), and later `undo` (when there is one).
struct RestingRooms {
    SceneObject* floor = nullptr;
    std::vector<SceneObject*> rooms;
    SceneObject& Room() const { return *rooms[7]; }
    BoxCollider& Volume() const { return *Room().GetComponent<BoxCollider>(); }
};

struct RestingChange {
    const char* name;
    void (*change)(RestingRooms&);
    void (*undo)(RestingRooms&);  ///< null: nothing to undo
    // The exits heard on the step after the change: by room 7, by each other room, by the floor.
    int roomExits, otherExits, floorExits;
};

const RestingChange kRestingChanges[] = {
    {"the room is teleported away and back",
     [](RestingRooms& r) {
         r.Room().GetTransform().SetPosition({0, 200, 0});
     },
     [](RestingRooms& r) {
         r.Room().GetTransform().SetPosition({6, 1, 0});
     },
     1, 0, 1},
    {"the room's volume shrinks off the floor",
     [](RestingRooms& r) {
         r.Volume().size = {2, 0.2f, 2};
     },
     [](RestingRooms& r) {
         r.Volume().size = {2, 3, 2};
     },
     1, 0, 1},
    {"the room's volume is moved up within its object",
     [](RestingRooms& r) {
         r.Volume().center = {0, 3, 0};
     },
     [](RestingRooms& r) {
         r.Volume().center = {0, 0, 0};
     },
     1, 0, 1},
    {"the room's volume becomes solid", [](RestingRooms& r) { r.Volume().isTrigger = false; },
     [](RestingRooms& r) { r.Volume().isTrigger = true; }, 1, 0, 1},
    {"the room moves to a layer the floor ignores",
     [](RestingRooms& r) {
         PhysicsWorld::Of(r.Room().GetWorld()).IgnoreLayerCollision(0, 5, true);
         r.Room().layer = 5;
     },
     [](RestingRooms& r) { r.Room().layer = 0; }, 1, 0, 1},
    {"the room's volume is disabled", [](RestingRooms& r) { r.Volume().SetEnabled(false); },
     [](RestingRooms& r) { r.Volume().SetEnabled(true); }, 1, 0, 1},
    // Switched off, the room hears nothing; the floor hears it leave.
    {"the room is switched off", [](RestingRooms& r) { r.Room().SetActive(false); },
     [](RestingRooms& r) { r.Room().SetActive(true); }, 0, 0, 1},
    // Falling, it still overlaps the floor for a while: the pair holds on.
    {"the room's body becomes dynamic",
     [](RestingRooms& r) { r.Room().GetComponent<Rigidbody>()->isKinematic = false; }, nullptr, 0, 0, 0},
    {"the room is destroyed", [](RestingRooms& r) { r.Room().GetWorld().Destroy(&r.Room()); }, nullptr, 0, 0,
     1},
    {"the floor is destroyed", [](RestingRooms& r) { r.floor->GetWorld().Destroy(r.floor); }, nullptr, 1, 1,
     0},
    {"the floor shrinks to a corner under room 7",
     [](RestingRooms& r) {
         r.floor->GetComponent<BoxCollider>()->size = {1, 1, 1};
         r.floor->GetTransform().SetPosition({5, -0.5f, -1});
     },
     nullptr, 0, 1, 19},
};

class RestingPairs : public Testing::PhysicsTest, public ::testing::WithParamInterface<RestingChange> {};

}  // namespace

TEST_P(RestingPairs, AChangeReachesTheRestingPairOnTheNextStep) {
    const RestingChange& c = GetParam();
    RestingRooms r;
    r.floor = Box("Floor", {0, -0.5f, 20}, {40, 1, 60});
    auto* floorLog = r.floor->AddComponent<EnterExitLog>();
    std::vector<EnterExitLog*> logs;
    for (int i = 0; i < 20; ++i) {
        SceneObject* room =
            Box("Room" + std::to_string(i), {(i % 10) * 3.0f - 15.0f, 1, (i / 10) * 3.0f}, {2, 3, 2}, true);
        room->AddComponent<Rigidbody>()->isKinematic = true;
        logs.push_back(room->AddComponent<EnterExitLog>());
        r.rooms.push_back(room);
    }
    RunFrames(30);
    ASSERT_EQ(floorLog->enters, 20);
    for (EnterExitLog* l : logs) ASSERT_EQ(l->enters, 1);

    c.change(r);
    // A destroyed side's log goes with it: only the others are read.
    const bool roomGone = r.Room().IsDestroying();
    const bool floorGone = r.floor->IsDestroying();
    // The step after the change, and ten quiet ones after it: the same counts.
    for (int frames : {1, 10}) {
        RunFrames(frames);
        for (int i = 0; i < 20; ++i) {
            if (i == 7 && roomGone) continue;
            EXPECT_EQ(logs[i]->exits, i == 7 ? c.roomExits : c.otherExits) << c.name << ", room " << i;
            EXPECT_EQ(logs[i]->enters, 1) << c.name << ", room " << i;
        }
        if (floorGone) continue;
        EXPECT_EQ(floorLog->exits, c.floorExits) << c.name;
        EXPECT_EQ(floorLog->enters, 20) << c.name;
    }
    if (!c.undo) return;

    // Undone, the room rests on the floor again: one enter on each side, on the next step.
    c.undo(r);
    for (int frames : {1, 10}) {
        RunFrames(frames);
        EXPECT_EQ(logs[7]->enters, 2) << c.name;
        EXPECT_EQ(logs[7]->exits, c.roomExits) << c.name;
        EXPECT_EQ(floorLog->enters, 21) << c.name;
        EXPECT_EQ(floorLog->exits, 1) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RestingPairs, ::testing::ValuesIn(kRestingChanges), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});
