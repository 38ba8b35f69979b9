/*
 * Checks when component callbacks run and what remains of objects once they are destroyed. A table
 * of scenarios drives fresh Worlds through creation, activation and destruction, and compares the
 * shared journal written by Recorder components with the exact expected sequence. The fixture
 * tests then cover handles, kept components, misuse warnings, exceptions, scene unloading and
 * lookups. Destruction runs through most of them: Destroy only marks an object, and its teardown
 * comes at the end of the frame, so tests step a frame before they look for the result.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "support/world/TestWorld.h"

using Engine::SceneObject;
using Testing::Journal;
using Testing::Recorder;

namespace {

class Lifecycle : public Testing::TestWorld {
protected:
    Lifecycle() { world->GetTime().SetFixedDeltaTime(1.0f); }  // keep FixedUpdate out of the journals
    Journal journal;
    Recorder* Add(SceneObject* o) { return o->AddComponent<Recorder>(journal); }
};

// One scenario of the lifecycle table: a fresh world, a journal of every call in order, and "|"
// marking the end of each frame.
struct Ctx {
    Engine::World& world;
    Journal& journal;
    SceneObject* Make(const char* name, SceneObject* parent = nullptr) {
        // A null parent makes a root object.
        return world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    }
    Recorder* Add(SceneObject* o) { return o->AddComponent<Recorder>(journal); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step(0.02f);
            // Pushed after Step returns, so calls that a scenario causes between frames land after
            // the previous bar and before the next frame's calls.
            journal.push_back("|");
        }
    }
};

struct LifecycleCase {
    const char* name;
    std::function<void(Ctx&)> scenario;
    Journal expected;
};

}  // namespace

TEST(LifecycleTable, OrderOfCalls) {
    const LifecycleCase cases[] = {
        {"created before the first frame",
         [](Ctx& t) {
             // Awake and OnEnable run inside AddComponent when the object is active; Start waits
             // for the first frame and is not repeated in the second.
             t.Add(t.Make("A"));
             t.Frames(2);
         },
         {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "|", "A:Update", "A:LateUpdate", "|"}},
        {"created during Update starts on the next frame",
         [](Ctx& t) {
             auto* a = t.Add(t.Make("A"));
             // Recorder clears onUpdate before running it, so only one B is made. B wakes in the
             // middle of A's Update but gets no LateUpdate in that frame; its Start comes ahead of
             // A's Update in the next.
             a->onUpdate = [&t](Recorder&) { t.Add(t.Make("B")); };
             t.Frames(2);
         },
         {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "B:Awake", "B:OnEnable", "A:LateUpdate", "|",
          "B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate", "|"}},
        {"disabled before its first frame never starts",
         [](Ctx& t) {
             t.Add(t.Make("A"))->SetEnabled(false);
             t.Frames(2);
         },
         {"A:Awake", "A:OnEnable", "A:OnDisable", "|", "|"}},
        {"created on an inactive object wakes when activated",
         [](Ctx& t) {
             auto* o = t.Make("A");
             // Switched off before the component is added; the other way round, Awake and OnEnable
             // would already have run.
             o->SetActive(false);
             t.Add(o);
             t.Frames(1);
             o->SetActive(true);
             t.Frames(1);
         },
         {"|", "A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "|"}},
        {"destroyed in Update is gone at the end of the frame, callbacks once",
         [](Ctx& t) {
             auto* a = t.Add(t.Make("A"));
             t.Add(t.Make("B"));
             t.Frames(1);
             // Set after the first frame, so the Destroy happens in the second. A loses its
             // LateUpdate there while B keeps its own, and A's OnDisable and OnDestroy follow B's
             // LateUpdate. The third frame holds B alone.
             a->onUpdate = [&t](Recorder& r) { t.world.Destroy(r.GetSceneObject()); };
             t.Frames(2);
         },
         {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "A:Start", "B:Start", "A:Update", "B:Update",
          "A:LateUpdate", "B:LateUpdate", "|", "A:Update", "B:Update", "B:LateUpdate", "A:OnDisable",
          "A:OnDestroy", "|", "B:Update", "B:LateUpdate", "|"}},
        {"deactivating a parent disables its children, reactivating enables them",
         [](Ctx& t) {
             auto* p = t.Make("P");
             t.Add(p);
             t.Add(t.Make("C", p));
             t.Frames(1);
             p->SetActive(false);
             t.Frames(1);
             // No frame follows, so the expected journal ends without a bar: OnEnable is called
             // within SetActive itself. Awake and Start do not come a second time.
             p->SetActive(true);
         },
         {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:Start", "C:Start", "P:Update", "C:Update",
          "P:LateUpdate", "C:LateUpdate", "|", "P:OnDisable", "C:OnDisable", "|", "P:OnEnable", "C:OnEnable"}},
        {"destroying a parent destroys its children",
         [](Ctx& t) {
             auto* p = t.Make("P");
             t.Add(p);
             t.Add(t.Make("C", p));
             // Teardown finishes the parent, OnDisable then OnDestroy, before it turns to the
             // child. Neither gets Start, as both are already marked when the first frame begins.
             t.world.Destroy(p);
             t.Frames(1);
         },
         {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:OnDisable", "P:OnDestroy", "C:OnDisable",
          "C:OnDestroy", "|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the World's block because recorders hold a reference to it and still
        // write their last calls while the World is torn down.
        Journal journal;
        {
            Engine::World world;
            world.GetTime().SetFixedDeltaTime(1.0f);  // keeps FixedUpdate out of the journals
            Testing::LogCapture quiet(world.GetLogger());
            Ctx ctx{world, journal};
            c.scenario(ctx);
            // Compared while the World is alive, so the calls of its own teardown are not part of
            // the expected lists.
            EXPECT_EQ(journal, c.expected);
        }
    }
}

TEST_F(Lifecycle, DestroyedObjectReadsNullThroughRefAfterTheFrame) {
    auto* o = Make("A");
    auto* r = Add(o);
    Engine::Ref<SceneObject> ref(o);
    Engine::Ref<Recorder> cref(r);
    world->Destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    EXPECT_TRUE(o->IsDestroying());
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(world->Find("A"), nullptr);
}

TEST_F(Lifecycle, KeptAliveComponentReadsDestroyedAndGetsNoMoreCalls) {
    auto* o = Make("A");
    auto* r = Add(o);
    RunFrames(1);
    // Keeps the component's memory past the teardown of its object, so the reads through keep
    // below are valid.
    Engine::Keep<Engine::Component> keep = o->KeepAlive(r);
    world->Destroy(o);
    RunFrames(1);
    // Drops the teardown calls, so anything found afterwards would be a call made to a destroyed
    // component.
    journal.clear();
    RunFrames(2);
    EXPECT_TRUE(journal.empty());
    // A Ref made from a destroyed object reads null even though the memory is still held.
    EXPECT_FALSE(Engine::Ref<Engine::Component>(keep.get()));
    EXPECT_TRUE(keep->IsDestroying());
    EXPECT_EQ(keep->GetSceneObject(), nullptr);
}

TEST_F(Lifecycle, BadCallsWarnAndDoNotCrash) {
    auto* o = Make("A");
    world->Destroy(o);
    // The first Destroy is silent; this second one, in the same frame, gives the first of the
    // three warnings.
    world->Destroy(o);
    EXPECT_EQ(o->AddComponent<Recorder>(journal), nullptr);
    world->Destroy(static_cast<SceneObject*>(nullptr));
    Engine::Ref<SceneObject> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), nullptr);
    RunFrames(1);
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Destroy: the object is already destroyed",
                                                         "AddComponent: cannot add a component to a destroyed object",
                                                         "Destroy: no object given"}));
    // The message does not name the object, but the log entry does.
    EXPECT_EQ(log.Entries()[0].object, "A");
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Engine::Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // T is made before B, so its exception comes ahead of B's Update in each frame. Two frames
    // give two errors and two B updates: a component that threw is called again.
    Make("T")->AddComponent<Thrower>();
    Add(Make("B"));
    RunFrames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "B:Update"), 2);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0], "Update threw: boom");
}

TEST_F(Lifecycle, ScenesUnloadTheirObjectsAndKeepPersistentOnes) {
    auto& level = world->CreateScene("Level");
    // Make puts new objects in the active scene, so this has to come before them for the unload to
    // reach them.
    world->SetActiveScene(&level);
    auto* inLevel = Make("InLevel");
    Add(inLevel);
    auto* kept = Make("Kept");
    Add(kept);
    // Moves the object to the persistent scene, which takes it out of the unload below.
    world->DontDestroyOnLoad(kept);
    Engine::Ref<SceneObject> levelRef(inLevel), keptRef(kept);
    world->UnloadScene(level);
    RunFrames(1);
    EXPECT_FALSE(levelRef);
    ASSERT_TRUE(keptRef);
    EXPECT_TRUE(keptRef->GetScene()->IsPersistent());
    // With the active scene gone, the World falls back to its other one.
    EXPECT_EQ(world->ActiveScene()->Name(), "Untitled");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "InLevel:OnDestroy"), journal.end());
}

TEST_F(Lifecycle, FindByNamePathAndTag) {
    auto* root = Make("Root");
    auto* arm = Make("Arm", &root->GetTransform());
    auto* hand = Make("Hand", &arm->GetTransform());
    hand->tag = "Grip";
    EXPECT_EQ(world->Find("Hand"), hand);
    EXPECT_EQ(world->Find("Root/Arm/Hand"), hand);
    EXPECT_EQ(world->Find("Arm/Hand"), nullptr);  // paths start at a root
    EXPECT_EQ(world->FindWithTag("Grip"), hand);
    // Hand itself is not switched off; an inactive ancestor is enough to hide it from Find, while
    // its Path stays readable.
    arm->SetActive(false);
    EXPECT_EQ(world->Find("Hand"), nullptr);  // only active objects are found
    EXPECT_EQ(hand->Path(), "Root/Arm/Hand");
    // Null even with inactive objects included, as no Recorder exists yet; this gives the later
    // checks their contrast.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), nullptr);
    Add(hand);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);  // inactive branch skipped
    EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(world->FindObjectsOfType<Recorder>(true).size(), 1u);
}

// An engine object held past the end of its World (an asset a test keeps) releases its handle
// into nothing instead of the freed table.
TEST(ObjectLifetime, AnObjectMayOutliveItsWorld) {
    struct Thing : Engine::Object {};
    std::unique_ptr<Thing> kept;
    {
        Engine::World world;
        // Made while the outer World is the current one, so its handle belongs to that World's
        // table.
        kept = std::make_unique<Thing>();
        EXPECT_TRUE(kept->IsAlive());
        Engine::World inner;  // a second table meanwhile does not confuse the first
        // Takes its handle from the inner World. Locals end in reverse order, so it goes first,
        // then inner, then world, leaving only kept behind.
        Thing other;
    }
    EXPECT_TRUE(kept->IsAlive());
    kept.reset();  // must not touch the destroyed World's table
    Engine::World next;
    Thing fresh;
    // Handles still work in a World made after the late release.
    EXPECT_TRUE(Engine::Ref<Engine::Object>(&fresh));
}
