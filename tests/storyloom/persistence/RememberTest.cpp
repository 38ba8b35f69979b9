// Remembered objects and the scene record: what they store, and how a load restores scenes
// before the objects in them.
#include <fstream>

#include <glm/gtc/quaternion.hpp>

#include "PersistenceFixture.h"
#include "platform/assets/SceneFileSource.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/SceneManager.h"
#include "storyloom/persistence/RememberActive.h"
#include "storyloom/persistence/RememberTransform.h"
#include "support/TempDir.h"

namespace PersistenceTest {
namespace {

using Engine::LoadSceneMode;

/// Scenes "Level" (a box remembered as active/inactive/destroyed, a crate remembered by its
/// transform), "Shop" (a lamp) and "Empty", in the build list from scene files.
class Scenes : public Persistence {
protected:
    // The name in the build list is also the name the scene record stores, and the path is
    // relative to the folder given to the source: "Level" is read from Level.json in `dir`.
    Scenes() {
        // A gid becomes the last part of the store key, after the two-digit profile number: the
        // box saved in profile 1 is found under "gamedata:01:box".
        Write("Level", R"({"format":1,"objects":[
            {"name":"Box","components":[{"type":"Storyloom.Core.RememberActive","fields":{"gid":"box"}}]},
            {"name":"Crate","components":[{"type":"Storyloom.Core.RememberTransform","fields":{"gid":"crate"}}]}]})");
        Write("Shop", R"({"format":1,"objects":[
            {"name":"Lamp","components":[{"type":"Storyloom.Core.RememberActive","fields":{"gid":"lamp"}}]}]})");
        Write("Empty", R"({"format":1,"objects":[]})");
        auto& scenes = world->GetSceneManager();
        scenes.SetSource(std::make_shared<Engine::SceneFileSource>(nullptr, dir.Path()));
        for (const char* name : {"Level", "Shop", "Empty"})
            scenes.AddToBuildList(name, std::string(name) + ".json");
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a scene is loaded from it.
        std::ofstream(dir.Path() / (name + ".json")) << text;
    }
    // Gives the first live object with that name, or null. Objects being destroyed are skipped,
    // because one with the same name may still be listed in the world after a scene is replaced.
    Engine::SceneObject* Find(const std::string& name) {
        for (Engine::SceneObject* o : world->AllObjects())
            if (o->name == name && !o->IsDestroying()) return o;
        return nullptr;
    }
    void Open(const char* name, LoadSceneMode mode = LoadSceneMode::Single) {
        ASSERT_NE(world->GetSceneManager().LoadScene(name, mode), nullptr) << name;
        RunFrames(1);  // first frame: remembered objects register
    }

    Testing::TempDir dir;
};

// The remember flags act on the load, not on the save: the record below holds all three parts
// although two are switched off, and the load then applies just the rotation.
TEST_F(Scenes, TransformWithOnlyRotationRestoresRotationAndLeavesTheRest) {
    Open("Level");
    Engine::SceneObject* crate = Find("Crate");
    auto* remember = crate->GetComponent<RememberTransform>();
    remember->rememberPosition = false;
    remember->rememberScale = false;
    // A quaternion holds half the angle: 90 degrees about y gives y = sin 45° and w = cos 45°,
    // both 0.7071068 in the record.
    const glm::quat saved = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    crate->GetTransform().SetPosition({1, 2, 3});
    crate->GetTransform().SetRotation(saved);
    crate->GetTransform().SetLocalScale({2, 2, 2});
    Manager().Save(1);
    EXPECT_EQ(Stored("gamedata:01:crate"),
              R"({"position":{"x":1,"y":2,"z":3},"rotation":{"x":0,"y":0.7071068,"z":0,"w":0.7071068},)"
              R"("scale":{"x":2,"y":2,"z":2}})");

    // Values unlike the saved ones, so that a part the load applied can be told from a part it
    // left alone.
    crate->GetTransform().SetPosition({9, 9, 9});
    crate->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    crate->GetTransform().SetLocalScale({5, 5, 5});
    ASSERT_TRUE(store->DeleteKey("gamedata:01:scenes-data"));  // keep this scene: only the record is applied
    // With no scene record the load does not replace "Level", so `crate` still points to the live
    // object in the checks below.
    LoadNow(1);
    EXPECT_EQ(crate->GetTransform().Position(), glm::vec3(9, 9, 9));
    EXPECT_EQ(crate->GetTransform().LocalScale(), glm::vec3(5, 5, 5));
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1; its
    // absolute value is compared.
    EXPECT_NEAR(std::abs(glm::dot(crate->GetTransform().Rotation(), saved)), 1.0f, 1e-6f);
    // A normal save and load say nothing at the info level.
    EXPECT_EQ(logCapture->Messages(Engine::LogLevel::Info), std::vector<std::string>{});
}

// A stored position or scale that is not a finite number never reaches the transform: that part
// keeps its current value and a warning names the object; the other parts of the record apply.
TEST_F(Scenes, TransformPartThatIsNotFiniteKeepsItsCurrentValue) {
    Open("Level");
    Engine::SceneObject* crate = Find("Crate");
    Engine::Transform& transform = crate->GetTransform();
    // Makes profile 1 a saved profile. Loading one that was never saved resets the objects instead
    // of reading their records.
    Manager().Save(1);
    ASSERT_TRUE(store->DeleteKey("gamedata:01:scenes-data"));  // keep this scene: only the record is applied
    const std::string turn = R"("rotation":{"x":0,"y":0.7071068,"z":0,"w":0.7071068})";
    const std::string positionWarning =
        "Remembered transform: the saved position has a part that is not a finite number; kept the current "
        "position";
    const std::string scaleWarning =
        "Remembered transform: the saved scale has a part that is not a finite number; kept the current "
        "scale";
    // One record and what its load must leave behind: the position and scale, whether the rotation
    // was applied, and the exact warnings in order.
    struct Row {
        std::string record;
        glm::vec3 position, scale;
        bool turned;
        std::vector<std::string> warnings;
    };
    // No record below contains these numbers, so a kept value cannot be mistaken for a loaded one.
    const glm::vec3 here(9, 9, 9), size(5, 5, 5);
    // One bad number rejects its whole part: x = "NaN" with y = 2 and z = 3 leaves (9, 9, 9), not
    // (9, 2, 3). A part absent from the record keeps its value without a warning. 1e39 is a valid
    // double but exceeds the largest float, about 3.4e38.
    const Row rows[] = {
        {R"({"position":{"x":"NaN","y":2,"z":3},)" + turn + R"(,"scale":{"x":2,"y":2,"z":2}})",
         here,
         {2, 2, 2},
         true,
         {positionWarning}},
        {R"({"position":{"x":1,"y":2,"z":3},)" + turn + R"(,"scale":{"x":2,"y":"Infinity","z":2}})",
         {1, 2, 3},
         size,
         true,
         {scaleWarning}},
        {R"({"position":{"x":1,"y":2,"z":"-Infinity"},"scale":{"x":"NaN","y":1,"z":1}})",
         here,
         size,
         false,
         {positionWarning, scaleWarning}},
        {R"({"position":{"x":1e39,"y":0,"z":0}})",
         here,
         size,
         false,
         {positionWarning}},  // overflows to infinity
        {R"({"rotation":{"x":0,"y":0,"z":0,"w":0}})",
         here,
         size,
         false,
         {"Remembered transform: the saved rotation is not a rotation (zero length or not finite); kept the "
          "current "
          "rotation"}},
        // Members a newer build wrote are named, not dropped in silence; the rest still loads.
        {R"({"position":{"x":1,"y":2,"z":3},"colour":"red","mass":2})",
         {1, 2, 3},
         size,
         false,
         {"The saved record \"crate\" has members this build does not read: \"colour\", \"mass\"; they are "
          "ignored"}},
    };
    // The rows share one crate and one log, so both are put back before each load; otherwise a row
    // would see the values and warnings of the row before it.
    for (const Row& r : rows) {
        transform.SetPosition(here);
        transform.SetRotation(glm::quat(1, 0, 0, 0));
        transform.SetLocalScale(size);
        ASSERT_TRUE(store->SetString("gamedata:01:crate", r.record));
        logCapture->Clear();
        LoadNow(1);
        EXPECT_EQ(transform.Position(), r.position) << r.record;
        EXPECT_EQ(transform.LocalScale(), r.scale) << r.record;
        // The saved turn has |y| of about 0.707 and the starting rotation has 0, so 0.5 separates
        // the two whatever the sign of the quaternion.
        EXPECT_EQ(std::abs(transform.Rotation().y) > 0.5f, r.turned) << r.record;
        EXPECT_EQ(logCapture->Warnings(), r.warnings) << r.record;
        // The object's name is carried in the entry's own field, apart from the message text
        // compared above.
        for (const Engine::LogEntry& e : logCapture->Entries()) {
            if (e.level == Engine::LogLevel::Warning) {
                EXPECT_NE(e.object.find("Crate"), std::string::npos) << e.object;
            }
        }
    }
}

TEST_F(Scenes, DestroyedDuringPlayIsDestroyedAgainAfterTheSceneIsRestored) {
    Open("Level");
    world->Destroy(Find("Box"));
    RunFrames(1);
    Manager().Save(1);
    // The box is gone from the world by now, yet its record is still written; state 2 stands for
    // destroyed, as 1 does for inactive.
    EXPECT_EQ(Stored("gamedata:01:box"), R"({"state":2})");

    LoadNow(1);  // reloads "Level": a new Box, then its record destroys it
    RunFrames(2);
    EXPECT_EQ(Find("Box"), nullptr);
    // Shows that "Level" really was restored: in an empty world the check for the missing box
    // would pass as well.
    EXPECT_NE(Find("Crate"), nullptr);
}

TEST_F(Scenes, InactiveIsStoredAndALoadWithoutRecordRestoresTheCreationState) {
    Open("Level");
    Engine::SceneObject* box = Find("Box");
    box->SetActive(false);
    Manager().Save(1);
    EXPECT_EQ(Stored("gamedata:01:box"), R"({"state":1})");

    // Profile 2 has no scene record either, so the scene stays open and `box` remains valid for
    // the check.
    LoadNow(2);  // never saved: every saveable is reset
    EXPECT_TRUE(box->ActiveSelf());
}

TEST_F(Scenes, UnloadedSceneKeepsTheStateItsObjectsHadNotDestroyed) {
    Open("Level");
    Open("Shop", LoadSceneMode::Additive);
    Find("Lamp")->SetActive(false);
    // Unloading removes the lamp too, but that must not count as destroyed in play: the record
    // keeps state 1 from before the unload, not 2.
    world->GetSceneManager().UnloadScene(*world->FindScene("Shop"));
    RunFrames(1);
    Manager().Save(1);
    EXPECT_EQ(Stored("gamedata:01:lamp"), R"({"state":1})");
}

TEST_F(Scenes, SceneRecordFollowsLoadsAndUnloads) {
    Open("Level");
    Open("Shop", LoadSceneMode::Additive);
    Open("Shop", LoadSceneMode::Additive);
    // A reference to the manager's own record, so the checks below see it change with each load
    // and unload, without a save.
    const ScenesData& scenes = Manager().scenesData();
    EXPECT_EQ(scenes.mainScene, "Level");
    EXPECT_EQ(scenes.additiveScenes, (std::vector<std::string>{"Shop", "Shop"}));
    // The list may hold a scene twice, once per open copy; unloading one copy removes one entry.
    world->GetSceneManager().UnloadScene(*world->FindScene("Shop"));
    EXPECT_EQ(scenes.additiveScenes, (std::vector<std::string>{"Shop"}));

    Open("Empty", LoadSceneMode::Additive);
    // Before this the record is "Level" with Shop and Empty added. Shop moves up to main scene and
    // leaves the additive list, so it is not recorded twice.
    world->GetSceneManager().UnloadScene(*world->FindScene("Level"));
    EXPECT_EQ(scenes.mainScene, "Shop");  // the first remaining additive scene takes over
    EXPECT_EQ(scenes.additiveScenes, (std::vector<std::string>{"Empty"}));

    // A single load replaces the open scenes, so the additive list must be emptied along with the
    // change of main scene.
    Open("Level");
    EXPECT_EQ(scenes.mainScene, "Level");
    EXPECT_TRUE(scenes.additiveScenes.empty());
}

TEST_F(Scenes, LoadRestoresSavedScenesFirstThenHandsRecordsToTheirObjects) {
    Open("Level");
    Open("Shop", LoadSceneMode::Additive);
    Find("Lamp")->SetActive(false);
    Find("Crate")->GetTransform().SetPosition({4, 0, 0});
    Manager().Save(1);

    // Removes the saved lamp and crate, so the load has to create new objects before it can hand
    // out their records.
    Open("Empty");
    EXPECT_EQ(Find("Lamp"), nullptr);
    std::vector<std::string> scenesAtLoad;
    // Notes which scenes are open at the moment the event fires; finding both there shows that
    // they were restored before it.
    Manager().onLoad.Subscribe([&](int) {
        for (Engine::Scene* s : world->LoadedScenes()) scenesAtLoad.push_back(s->Name());
    });
    LoadNow(1);
    // The new objects register in their first frame, and the records reach them through that, so
    // the checks wait for it.
    RunFrames(2);

    EXPECT_EQ(scenesAtLoad, (std::vector<std::string>{"Level", "Shop"}));
    ASSERT_NE(Find("Lamp"), nullptr);
    EXPECT_FALSE(Find("Lamp")->ActiveSelf());
    EXPECT_EQ(Find("Crate")->GetTransform().Position(), glm::vec3(4, 0, 0));
    EXPECT_EQ(Manager().scenesData().mainScene, "Level");
}

TEST_F(Scenes, SaveToAnotherProfileCarriesRecordsOfScenesNotVisitedSinceTheLoad) {
    Open("Level");
    Open("Shop", LoadSceneMode::Additive);
    Find("Lamp")->SetActive(false);
    Manager().Save(1);
    // Plants a leftover in profile 2 and names it in that profile's key list; the save into
    // profile 2 must remove it.
    ASSERT_TRUE(store->SetString("gamedata:02:stale", R"({"value":1})"));
    ASSERT_TRUE(store->SetString("gamedata:02:key-references", R"({"keys":["gamedata:02:stale"]})"));

    // Drops Shop from the saved scenes while the lamp's record stays in profile 1. No lamp exists
    // after the load, so its state can reach profile 2 only by being carried over from the loaded
    // records.
    ASSERT_TRUE(store->SetString("gamedata:01:scenes-data", R"({"mainScene":"Level","additiveScenes":[]})"));
    LoadNow(1);  // the shop is not visited in this run
    Manager().Save(2);

    EXPECT_EQ(Stored("gamedata:02:lamp"), R"({"state":1})");
    EXPECT_EQ(Stored("gamedata:02:stale"), "<missing>");
}

}  // namespace
}  // namespace PersistenceTest
