/*
 * Checks how the scene manager replaces, adds, holds back and refuses scenes by comparing one
 * journal of strings with the expected sequence. A fake source builds each scene's objects under a
 * budget per step and wakes them at activation. The recorders on those objects and the fixture's
 * event subscriptions write to the same journal, so component callbacks and manager notifications
 * can be checked as one order of events. A test that loads a scene as preparation clears the
 * journal before the load it is about.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "support/world/TestWorld.h"

using Engine::LoadSceneMode;
using Engine::Scene;
using Testing::Journal;

namespace {

// Content for tests: a path "N" makes N objects named "<scene>.<i>", each with a Recorder,
// created inactive and brought alive by Activate.
class CountingSource : public Engine::ISceneSource {
public:
    explicit CountingSource(Journal& journal) : journal_(journal) {}

    class Job : public Engine::ISceneLoadJob {
    public:
        Job(Engine::World& w, Scene& s, int count, Journal& j) : world_(w), scene_(s), count_(count), journal_(j) {}
        // Continues from made_ and stops at the budget or the count: with 5 objects and a budget
        // of 2, successive calls make 2, 2 and 1, and the third returns true.
        bool Step(size_t budget) override {
            for (size_t i = 0; i < budget && made_ < count_; ++i, ++made_) {
                auto* o = world_.CreateObjectInScene(scene_.Name() + "." + std::to_string(made_), scene_);
                // Switched off before the Recorder is added, so that Awake and OnEnable reach the
                // journal at Activate and not while the scene is still loading.
                o->SetActive(false);
                o->AddComponent<Testing::Recorder>(journal_);
                objects_.push_back(o);
            }
            return made_ >= count_;
        }
        // A count of zero reports full progress; dividing would give 0/0, a NaN.
        float Progress() const override { return count_ ? static_cast<float>(made_) / count_ : 1.0f; }
        void Activate() override {
            for (auto* o : objects_) o->SetActive(true);
        }

    private:
        Engine::World& world_;
        Scene& scene_;
        int count_, made_ = 0;
        Journal& journal_;
        std::vector<Engine::SceneObject*> objects_;
    };

    std::unique_ptr<Engine::ISceneLoadJob> Begin(Engine::World& w, Scene& s, const std::string& path) override {
        // std::stoi throws on text that doesn't start with a number, so paths in the build list
        // must be counts.
        return std::make_unique<Job>(w, s, std::stoi(path), journal_);
    }

private:
    Journal& journal_;
};

class SceneManagerTest : public Testing::TestWorld {
protected:
    SceneManagerTest() {
        auto& sm = world->GetSceneManager();
        sm.SetSource(std::make_shared<CountingSource>(journal));
        // The order of these calls sets the build index: Menu is 0 and Level is 1, which
        // LoadScene(1) relies on.
        sm.AddToBuildList("Menu", "1");
        sm.AddToBuildList("Level", "5");
        sm.sceneLoaded.Subscribe([this](Scene& s, LoadSceneMode m) {
            journal.push_back("loaded " + s.Name() + (m == LoadSceneMode::Single ? " single" : " additive"));
        });
        sm.sceneUnloaded.Subscribe([this](Scene& s) { journal.push_back("unloaded " + s.Name()); });
        sm.activeSceneChanged.Subscribe([this](Scene* from, Scene* to) {
            journal.push_back("active " + (from ? from->Name() : "-") + " -> " + (to ? to->Name() : "-"));
        });
    }
    Journal journal;
};

}  // namespace

TEST_F(SceneManagerTest, SingleLoadReplacesScenesInOrder) {
    auto& sm = world->GetSceneManager();
    ASSERT_NE(sm.LoadScene("Menu"), nullptr);
    journal.clear();
    Scene* level = sm.LoadScene(1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->buildIndex, 1);
    // The old scene is torn down before anything in the new one wakes, and the active scene has
    // already changed when the loaded notification arrives.
    EXPECT_EQ(journal, (Journal{"Menu.0:OnDisable", "Menu.0:OnDestroy", "unloaded Menu", "Level.0:Awake",
                                "Level.0:OnEnable", "Level.1:Awake", "Level.1:OnEnable", "Level.2:Awake",
                                "Level.2:OnEnable", "Level.3:Awake", "Level.3:OnEnable", "Level.4:Awake",
                                "Level.4:OnEnable", "active Menu -> Level", "loaded Level single"}));
    RunFrames(1);
    ASSERT_EQ(world->LoadedScenes().size(), 1u);
    EXPECT_EQ(world->ActiveScene(), level);
}

TEST_F(SceneManagerTest, BackgroundAdditiveLoadSpreadsOverFramesWithRisingProgress) {
    auto& sm = world->GetSceneManager();
    Scene* menu = sm.LoadScene("Menu");
    journal.clear();
    // Two objects per frame out of five: 2/5, 4/5, then 5/5, hence the three progress values
    // below.
    auto op = sm.LoadSceneAsync("Level", LoadSceneMode::Additive, 2);
    std::vector<float> progress;
    // The limit of six frames keeps a load that never finishes from hanging the test.
    for (int i = 0; i < 6 && !op->IsDone(); ++i) {
        RunFrames(1);
        progress.push_back(op->Progress());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.4f, 0.8f, 1.0f}));
    ASSERT_TRUE(op->IsDone());
    // Nothing of the new scene woke before the load completed; then all of it did, then the
    // notification came.
    Journal level;
    for (auto& e : journal)
        if (e.rfind("Menu.", 0) != 0) level.push_back(e);
    // Five objects with two callbacks each, plus the loaded notification, make 11; the last
    // callback is therefore at index 9.
    ASSERT_EQ(level.size(), 11u);
    EXPECT_EQ(level.front(), "Level.0:Awake");
    EXPECT_EQ(level[9], "Level.4:OnEnable");
    EXPECT_EQ(level.back(), "loaded Level additive");
    EXPECT_EQ(world->LoadedScenes().size(), 2u);
    EXPECT_EQ(world->ActiveScene(), menu);
}

TEST_F(SceneManagerTest, ActivationCanBeHeldAndUnknownScenesAreRefused) {
    auto& sm = world->GetSceneManager();
    auto op = sm.LoadSceneAsync("Menu");
    // Holding activation doesn't hold the loading: progress reaches 1 while the operation stays
    // unfinished and no object wakes.
    op->allowSceneActivation = false;
    RunFrames(5);
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(journal.empty());
    op->allowSceneActivation = true;
    RunFrames(1);
    EXPECT_TRUE(op->IsDone());

    EXPECT_EQ(sm.LoadScene("Nowhere"), nullptr);
    EXPECT_EQ(sm.LoadScene(7), nullptr);
    // A refused background load still returns an operation, already done and without a scene,
    // whereas LoadScene returns null. Each of the three refusals logs one warning.
    auto bad = sm.LoadSceneAsync("");
    EXPECT_TRUE(bad->IsDone());
    EXPECT_EQ(bad->GetScene(), nullptr);
    EXPECT_EQ(log.Warnings().size(), 3u);
}
