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
