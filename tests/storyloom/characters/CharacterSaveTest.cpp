// A saved character comes back where it was, facing the way it faced; records that are not a
// character's leave it alone.

#include <memory>

#include "CharacterFixture.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"

using namespace Storyloom::Characters;
using Storyloom::Core::SaveLoadManager;
using Storyloom::Core::SaveRecord;

namespace {

// Keeps a memory store in the world's save system and holds on to it, so a test can read the raw
// text a save wrote. Tests build a guard with MakeSaved, let it settle, displace it, then bring it
// back through a full load, a direct OnLoad or ResetData.
class CharacterSave : public Testing::CharacterTest {
protected:
    CharacterSave() : store(std::make_shared<Engine::MemoryKeyValueStore>()) {
        Storyloom::Core::DataProviderDefault::SetStore(*world, store);
    }
    Character* MakeSaved(glm::vec3 feet) {
        Engine::SceneObject* o = Make("Guard");
        // Inactive while it is put together, so the character wakes with its gid and save flag
        // already set.
        o->SetActive(false);
        o->GetTransform().SetPosition(feet);
        o->AddComponent<Engine::CharacterMover>()->center = {0, 1, 0};
        auto* c = o->AddComponent<Character>();
        c->gid = "guard-1";
        c->save = true;
        o->SetActive(true);
        return c;
    }
    // A load spans several frames, so this steps the world until it finishes, for 20 frames at
    // most. The ASSERT leaves only this helper; the calling test runs on after a failure.
    void LoadNow(int profile) {
        SaveLoadManager::Instance()->Load(profile);
        for (int i = 0; i < 20 && SaveLoadManager::IsLoading(); ++i) RunFrames(1);
        ASSERT_FALSE(SaveLoadManager::IsLoading());
    }
    std::shared_ptr<Engine::MemoryKeyValueStore> store;
};

}  // namespace

TEST_F(CharacterSave, SaveAndLoadRestorePositionAndRotation) {
    Character* guard = MakeSaved({2, 0.05f, 3});
    EXPECT_EQ(guard->GetUniqueName(), "character:guard-1");
    Settle();
    guard->characterLocomotion.SetDirectionalDirection({1, 0, 0});
    RunFrames(25);
    const glm::vec3 savedAt = Feet(guard);
    const glm::quat savedFacing = guard->GetTransform().Rotation();
    ASSERT_TRUE(SaveLoadManager::Instance()->Save(1));
    // The key joins the profile in two digits and the unique name: profile 1 gives "gamedata:01:"
    // and then "character:guard-1".
    EXPECT_NE(store->GetString("gamedata:01:character:guard-1", ""), "");

    // Both place and facing are changed, so neither check below can pass unless the load restores
    // it.
    guard->characterLocomotion.Teleport({-5, 0.05f, -5}, Engine::kIdentityRotation);
    RunFrames(5);
    LoadNow(1);
    EXPECT_NEAR(Engine::Distance(Feet(guard), savedAt), 0.0f, 0.02f);
    EXPECT_LT(Engine::Angle(guard->GetTransform().Rotation(), savedFacing), 0.01f);
    RunFrames(10);
    // The guard was saved while walking along x; leftover movement would show on this axis.
    EXPECT_LT(std::fabs(Feet(guard).x - savedAt.x), 1e-3f) << "stands where it was loaded";
}

// Records the character does not recognise change nothing (with a warning); a good one moves it.
TEST_F(CharacterSave, ForeignRecordsLeaveTheCharacterInPlace) {
    struct Case {
        const char* record;
        bool moves;
    };
    // A position alone is enough to move the guard; a rotation of all zeros is no rotation and is
    // refused.
    const Case cases[] = {
        {R"({"position":{"x":1,"y":0,"z":7},"rotation":{"x":0,"y":0,"z":0,"w":1}})", true},
        {R"({"position":{"x":1,"y":0,"z":7}})", true},
        {R"({"value":3})", false},
        {R"([1,2,3])", false},
        {R"({"position":"north"})", false},
        {R"({"position":{"x":"NaN","y":0,"z":0}})", false},
        {R"({"rotation":{"x":0,"y":0,"z":0,"w":0}})", false},
    };
    Character* guard = MakeSaved({0, 0.05f, 0});
    Settle();
    for (const Case& c : cases) {
        guard->GetTransform().SetPosition({0, 0.05f, 0});
        const bool accepted = guard->OnLoad(SaveRecord::FromJson(c.record));
        // OnLoad returns true even for a refused record; the refusal shows only in the unchanged
        // position and the warning naming the character.
        EXPECT_TRUE(accepted) << c.record;
        const bool moved = Engine::Distance(Feet(guard), {0, 0.05f, 0}) > 1e-3f;
        EXPECT_EQ(moved, c.moves) << c.record;
        if (!c.moves) {
            EXPECT_TRUE(log.Contains("character:guard-1")) << c.record;
        }
        // Otherwise an earlier record's warning could satisfy the next case.
        log.Clear();
    }
}

// Without a record, a load puts the character back where the scene placed it.
TEST_F(CharacterSave, ResetReturnsToTheDesignedPlace) {
    Character* guard = MakeSaved({4, 0.05f, 4});
    Settle();
    guard->characterLocomotion.Teleport({-3, 0.05f, 9}, Engine::AngleAxis(45, Engine::Vector::Up));
    guard->ResetData();
    // Checked without running a frame, so the reset must act at once, and against the height given
    // to MakeSaved, not the one reached by settling.
    EXPECT_NEAR(Engine::Distance(Feet(guard), {4, 0.05f, 4}), 0.0f, 1e-4f);
    EXPECT_LT(Engine::Angle(guard->GetTransform().Rotation(), Engine::kIdentityRotation), 0.01f);
}
