#include <gtest/gtest.h>

#include "TestActions.h"
#include "platform/world/SceneManager.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Testing::AddAction;
using Testing::Journal;
using Testing::RecordAction;

namespace {

class ControlFlow : public Testing::TestWorld {
protected:
    Journal journal;
    Actions* List(const std::string& name) {
        Actions* a = Testing::MakeActions(*world, name);
        a->onFinish.Subscribe([this, name] { journal.push_back(name + " finished"); });
        return a;
    }
    // Adds to `list` an action that runs `waitedOn` and waits for it: an ActionActions, or an
    // ActionConditions whose Conditions chooses `waitedOn` by default.
    void AddWaitFor(Actions& list, Actions& waitedOn, bool throughConditions) {
        if (throughConditions) {
            auto* choice = Make("choice")->AddComponent<Conditions>();
            choice->defaultActions = &waitedOn;
            AddAction<ActionConditions>(list)->conditions = choice;
        } else {
            auto* run = AddAction<ActionActions>(list);
            run->actions = &waitedOn;
            run->waitToFinish = true;
        }
    }
    // Frames until `a` is idle (at most `limit`); the count of frames it took.
    int RunUntilIdle(Actions* a, int limit = 200) {
        int frames = 0;
        while (a->GetList()->isExecuting && frames < limit) {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
};

}  // namespace

TEST_F(ControlFlow, WaitTakesStrictlyMoreThanItsTimeAndStopEndsIt) {
    dt = 0.25f;
    Actions* a = List("A");
    AddAction<ActionWait>(*a)->waitTime = 0.5f;
    AddAction<RecordAction>(*a, journal, "after");
    a->Execute();
    // Started at time 0: 0.25 and 0.5 are not past 0.5; 0.75 is; then one frame for the final step.
    EXPECT_EQ(RunUntilIdle(a), 4);
    EXPECT_EQ(journal, (Journal{"after", "A finished"}));

    journal.clear();
    auto* wait = static_cast<ActionWait*>(a->GetList()->actions[0].Get());
    wait->waitTime = 100.0f;
    a->Execute();
    RunFrames(2);
    a->Stop();
    EXPECT_EQ(RunUntilIdle(a), 2);  // the next check ends the wait, then the final step
    EXPECT_EQ(journal, (Journal{"A finished"}));

    // A wait of zero still takes a frame for the test and one for the final step.
    wait->waitTime = 0.0f;
    a->Execute();
    EXPECT_EQ(RunUntilIdle(a), 2);
}

// A wait counts game time: frozen at time scale 0 (only a stop ends it), twice as fast at 2.
TEST_F(ControlFlow, WaitFollowsTheTimeScale) {
    struct Case {
        float timeScale;
        int frames;  ///< frames of 0.25 s until the list is idle; 0: still waiting after 40
    };
    const Case cases[] = {
        {1.0f, 6},  // game time 0.25 .. 1.0 is not past 1 s, 1.25 is; then the final step
        {2.0f, 4},  // 0.5, 1.0, then 1.5; then the final step
        {0.5f, 10},
        {0.0f, 0},
    };
    dt = 0.25f;
    Actions* a = List("A");
    AddAction<ActionWait>(*a)->waitTime = 1.0f;
    AddAction<RecordAction>(*a, journal, "after");
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        journal.clear();
        world->GetTime().SetTimeScale(c.timeScale);
        a->Execute();
        if (c.frames > 0) {
            EXPECT_EQ(RunUntilIdle(a), c.frames);
            EXPECT_EQ(journal, (Journal{"after", "A finished"}));
            continue;
        }
        EXPECT_EQ(RunUntilIdle(a, 40), 40);
        EXPECT_TRUE(a->GetList()->isExecuting);
        a->Stop();
        EXPECT_EQ(RunUntilIdle(a), 2);
        EXPECT_EQ(journal, (Journal{"A finished"}));
    }
}

TEST_F(ControlFlow, RunningAnotherListWithOrWithoutWaiting) {
    Actions* inner = List("inner");
    AddAction<ActionWait>(*inner)->waitTime = 1.0f;
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waits" : "does not wait");
        journal.clear();
        Actions* outer = List("outer");
        auto* run = AddAction<ActionActions>(*outer);
        run->actions = inner;
        run->waitToFinish = wait;
        AddAction<RecordAction>(*outer, journal, "next");
        outer->Execute();
        int frames = RunUntilIdle(outer);
        if (wait) {
            EXPECT_GT(frames, 50);  // a second of waiting at 0.02 s per frame
        } else {
            EXPECT_EQ(frames, 1);
            EXPECT_TRUE(inner->GetList()->isExecuting);
        }
        RunUntilIdle(inner);
        // The nested run bypasses the gate: the inner Actions' own onFinish does not fire.
        EXPECT_EQ(journal, (Journal{"next", "outer finished"}));
        world->Destroy(outer->GetSceneObject());
        RunFrames(1);
    }
}

TEST_F(ControlFlow, StoppingTheOuterListStopsTheNestedOneItWaitsFor) {
    Actions* inner = List("inner");
    AddAction<ActionWait>(*inner)->waitTime = 100.0f;
    Actions* outer = List("outer");
    auto* run = AddAction<ActionActions>(*outer);
    run->actions = inner;
    run->waitToFinish = true;
    outer->Execute();
    RunFrames(3);
    outer->Stop();
    RunFrames(4);
    EXPECT_FALSE(outer->GetList()->isExecuting);
    EXPECT_FALSE(inner->GetList()->isExecuting);
}

TEST_F(ControlFlow, RestartRunsTheListAgainUntilCancelled) {
    Actions* a = List("loop");
    AddAction<RecordAction>(*a, journal, "tick");
    AddAction<ActionRestartActions>(*a);
    a->Execute();
    RunFrames(4);
    EXPECT_EQ(journal, (Journal{"tick", "tick", "tick", "tick", "tick"}));
    EXPECT_TRUE(a->GetList()->isExecuting);
    a->GetList()->Cancel();
    RunFrames(2);
    EXPECT_FALSE(a->GetList()->isExecuting);
    EXPECT_EQ(journal.back(), "loop finished");
}

TEST_F(ControlFlow, CancelLetsTheRunningWaitEndStopEndsItAtOnce) {
    for (bool immediately : {false, true}) {
        SCOPED_TRACE(immediately ? "stop" : "cancel");
        journal.clear();
        dt = 0.1f;
        Actions* target = List("target");
        AddAction<ActionWait>(*target)->waitTime = 1.0f;
        AddAction<RecordAction>(*target, journal, "never");
        Actions* canceller = List("canceller");
        auto* cancel = AddAction<ActionCancelActions>(*canceller);
        cancel->actions = target;
        cancel->stopImmidiately = immediately;
        target->Execute();
        RunFrames(2);
        canceller->Execute();
        int frames = RunUntilIdle(target);
        if (immediately) {
            EXPECT_LE(frames, 2);
        } else {
            EXPECT_GE(frames, 8);  // the wait runs to its end first
        }
        EXPECT_EQ(journal, (Journal{"canceller finished", "target finished"}));
        world->Destroy(target->GetSceneObject());
        world->Destroy(canceller->GetSceneObject());
        RunFrames(1);
    }
}

TEST_F(ControlFlow, AListThatIsRunningIsNotStartedASecondTime) {
    Actions* inner = List("inner");
    AddAction<RecordAction>(*inner, journal, "inner ran");
    AddAction<ActionWait>(*inner)->waitTime = 0.2f;
    Actions* outer = List("outer");
    auto* run = AddAction<ActionActions>(*outer);
    run->actions = inner;
    inner->Execute();
    outer->Execute();
    RunUntilIdle(outer);
    RunUntilIdle(inner);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "inner ran"), 1);
}

TEST_F(ControlFlow, ConditionsRunFromAListWaitOrNot) {
    auto* conditions = Make("C")->AddComponent<Conditions>();
    Actions* fallback = List("fallback");
    AddAction<ActionWait>(*fallback)->waitTime = 0.1f;
    AddAction<RecordAction>(*fallback, journal, "chosen");
    conditions->defaultActions = fallback;
    Actions* outer = List("outer");
    auto* interact = AddAction<ActionConditions>(*outer);
    interact->conditions = conditions;
    AddAction<RecordAction>(*outer, journal, "after");
    outer->Execute();
    RunUntilIdle(outer);
    EXPECT_EQ(journal, (Journal{"chosen", "after", "outer finished"}));  // waited
    journal.clear();
    interact->waitToFinish = false;
    outer->Execute();  // instant: starts the fallback through its gate and goes on
    EXPECT_EQ(journal, (Journal{"after", "outer finished"}));
    RunUntilIdle(fallback);
    EXPECT_EQ(journal.back(), "fallback finished");
}

namespace {

/// Scenes with nothing in them, loaded at once.
class EmptyScenes : public Engine::ISceneSource {
    struct Job : Engine::ISceneLoadJob {
        bool Step(size_t) override { return true; }
        float Progress() const override { return 1.0f; }
        void Activate() override {}
    };

public:
    std::unique_ptr<Engine::ISceneLoadJob> Begin(Engine::World&, Engine::Scene&,
                                                 const std::string&) override {
        return std::make_unique<Job>();
    }
};

}  // namespace

// A run goes on to its end when its object is destroyed, and its waits keep their time: a list
// that waits one second and then writes "after" does so at the same frame whether its object
// lives, is destroyed at frame 2, or goes with its parent when the parent's own list finishes
// with destroyAfterFinishing, or with its scene when another is loaded in its place. The wait is
// a real ActionWait, or a real ActionActions waiting for another list's one-second wait.
TEST_F(ControlFlow, ARunWhoseObjectIsDestroyedKeepsItsWaits) {
    world->GetSceneManager().SetSource(std::make_shared<EmptyScenes>());
    world->GetSceneManager().AddToBuildList("Next", "next");
    enum class Ending { Lives, Destroyed, WithItsParent, SceneLoad };
    struct Case {
        const char* name;
        bool nested;
        Ending ending;
    };
    const Case cases[] = {
        {"a wait, object lives", false, Ending::Lives},
        {"a wait, object destroyed", false, Ending::Destroyed},
        {"a wait, parent's list destroys the parent", false, Ending::WithItsParent},
        {"a wait, a single-mode scene load unloads its scene", false, Ending::SceneLoad},
        {"a nested list, object lives", true, Ending::Lives},
        {"a nested list, object destroyed", true, Ending::Destroyed},
        {"a nested list, parent's list destroys the parent", true, Ending::WithItsParent},
    };
    int livesEndsAt = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        auto* parent = Make("parent");
        Actions* waits = Testing::MakeActions(*world, "waits");
        waits->GetSceneObject()->GetTransform().SetParent(&parent->GetTransform());
        if (c.nested) {
            Actions* inner = List("inner");
            AddAction<ActionWait>(*inner)->waitTime = 1.0f;
            AddWaitFor(*waits, *inner, false);
        } else {
            AddAction<ActionWait>(*waits)->waitTime = 1.0f;
        }
        int frame = 0;
        AddAction<Testing::DoAction>(*waits, journal, "after",
                                     [&] { journal.push_back(std::to_string(frame)); });
        Actions* parentList = parent->AddComponent<Actions>();
        parentList->destroyAfterFinishing = true;
        Engine::Ref<Engine::SceneObject> object(waits->GetSceneObject());
        Engine::Ref<Engine::SceneObject> parentRef(parent);
        waits->Execute();
        for (frame = 1; frame <= 200 && journal.empty(); ++frame) {
            if (frame == 2 && c.ending == Ending::Destroyed) world->Destroy(waits->GetSceneObject());
            if (frame == 2 && c.ending == Ending::WithItsParent) parentList->Execute();
            if (frame == 2 && c.ending == Ending::SceneLoad) world->GetSceneManager().LoadScene("Next");
            RunFrames(1);
        }
        if (c.ending != Ending::Lives) {
            EXPECT_FALSE(object);
        }
        ASSERT_EQ(journal.size(), 2u);
        if (c.ending == Ending::Lives) {
            livesEndsAt = std::stoi(journal[1]);
            EXPECT_GT(livesEndsAt, 50);  // one second at 0.02 s per frame
        }
        EXPECT_EQ(std::stoi(journal[1]), livesEndsAt);
        if (Engine::SceneObject* lives = parentRef.Get()) world->Destroy(lives);
        RunFrames(60);
    }
}

// Stopping a list ends its wait for another list that was already running, and stops that one
// too, as it stops a list it started: through ActionActions and ActionConditions alike.
TEST_F(ControlFlow, StopEndsTheWaitForAListThatWasAlreadyRunning) {
    for (bool conditions : {false, true}) {
        SCOPED_TRACE(conditions ? "ActionConditions" : "ActionActions");
        Actions* running = List("running");
        AddAction<ActionWait>(*running)->waitTime = 100.0f;
        Actions* outer = List("outer");
        AddWaitFor(*outer, *running, conditions);
        running->Execute();
        outer->Execute();
        RunFrames(3);
        EXPECT_TRUE(outer->GetList()->isExecuting);  // it waits for the running list
        outer->Stop();
        EXPECT_LE(RunUntilIdle(outer), 3);
        EXPECT_FALSE(outer->GetList()->isExecuting);
        EXPECT_LE(RunUntilIdle(running), 2);  // told to stop, its wait ends at the next check
        EXPECT_FALSE(running->GetList()->isExecuting);
    }
}

// A list that waits for itself would never end: the action warns, naming the list, and goes on.
TEST_F(ControlFlow, WaitingForItsOwnListWarnsAndGoesOn) {
    for (bool conditions : {false, true}) {
        SCOPED_TRACE(conditions ? "ActionConditions" : "ActionActions");
        journal.clear();
        log.Clear();
        Actions* self = List(conditions ? "conditions loop" : "actions loop");
        AddWaitFor(*self, *self, conditions);
        AddAction<RecordAction>(*self, journal, "after");
        // Found before any run, as validate finds it, naming the action and its field.
        const Engine::Problems found = FindWaitsOnOwnList(*world);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].rfind(self->GetSceneObject()->name + " (Storyloom.Core.Action", 0), 0u)
            << found[0];
        EXPECT_NE(found[0].find(conditions ? ": conditions: can choose its own list"
                                           : ": actions: waits for its own list"),
                  std::string::npos)
            << found[0];
        self->Execute();
        EXPECT_LE(RunUntilIdle(self), 3);
        EXPECT_EQ(journal, (Journal{"after", self->GetSceneObject()->name + " finished"}));
        ASSERT_EQ(log.Warnings().size(), 1u);
        EXPECT_NE(log.Warnings()[0].find("waits for its own list"), std::string::npos);
        EXPECT_NE(log.Warnings()[0].find(self->GetSceneObject()->name), std::string::npos);
        EXPECT_NE(log.Entries()[0].object.find(conditions ? "ActionConditions" : "ActionActions"),
                  std::string::npos);
        world->Destroy(self->GetSceneObject());
        RunFrames(1);
    }
    // Waiting for another list is no problem.
    Actions* other = List("other");
    auto* run = AddAction<ActionActions>(*List("waits for other"));
    run->actions = other;
    run->waitToFinish = true;
    EXPECT_TRUE(FindWaitsOnOwnList(*world).empty());
}

// Two lists (or three, one of them through a choice) that wait for each other would never end:
// found before any run, naming every waiting action; at run time the wait that would close the
// circle warns and goes on, so every list finishes.
TEST_F(ControlFlow, ListsWaitingForEachOtherWarnAndGoOn) {
    for (bool conditions : {false, true}) {
        SCOPED_TRACE(conditions ? "through a choice" : "directly");
        journal.clear();
        log.Clear();
        Actions* a = List("first");
        Actions* b = List("second");
        Actions* c = List("third");
        AddWaitFor(*a, *b, false);
        AddWaitFor(*b, *c, conditions);
        AddWaitFor(*c, *a, false);
        AddAction<RecordAction>(*a, journal, "a");
        AddAction<RecordAction>(*b, journal, "b");
        AddAction<RecordAction>(*c, journal, "c");
        const Engine::Problems found = FindWaitsOnOwnList(*world);
        ASSERT_EQ(found.size(), 3u);
        for (const std::string& problem : found)
            EXPECT_NE(problem.find("which waits back for this list: neither could ever finish"),
                      std::string::npos)
                << problem;
        a->Execute();
        EXPECT_LE(RunUntilIdle(a), 10);
        EXPECT_FALSE(b->GetList()->isExecuting);
        EXPECT_FALSE(c->GetList()->isExecuting);
        // Lists run from other lists report no finish of their own.
        EXPECT_EQ(journal, (Journal{"c", "b", "a", a->GetSceneObject()->name + " finished"}));
        ASSERT_EQ(log.Warnings().size(), 1u);
        EXPECT_NE(log.Warnings()[0].find("for its own list to finish: none of them could ever finish"),
                  std::string::npos)
            << log.Warnings()[0];
        EXPECT_NE(log.Warnings()[0].find(a->GetSceneObject()->name), std::string::npos);
        for (Actions* list : {a, b, c}) world->Destroy(list->GetSceneObject());
        RunFrames(1);
    }
    // A chain that does not come back is no problem, at load or at run time.
    Actions* first = List("first");
    Actions* second = List("second");
    AddWaitFor(*first, *second, false);
    AddAction<RecordAction>(*second, journal, "second");
    EXPECT_TRUE(FindWaitsOnOwnList(*world).empty());
    log.Clear();
    first->Execute();
    EXPECT_LE(RunUntilIdle(first), 10);
    EXPECT_TRUE(log.Warnings().empty());
}
