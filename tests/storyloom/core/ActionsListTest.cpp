#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>

#include "TestActions.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "storyloom/core/services/RoutinesManager.h"
#include "support/AllocationCounter.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Testing::AddAction;
using Testing::DoAction;
using Testing::Journal;
using Testing::RecordAction;
using Testing::StepAction;

namespace {

class ActionsTest : public Testing::TestWorld {
protected:
    Journal journal;
    Actions* Make(const std::string& name) { return Testing::MakeActions(*world, name); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world->Step(dt);
            journal.push_back("|");
        }
    }
};

}  // namespace

// The last step value of a routine action steers the list: A is the routine action, B..D follow.
TEST_F(ActionsTest, StepValueOfARoutineActionSteersTheList) {
    // A waits one frame, then ends with its step value one frame later ("A done" is written as
    // its routine ends); "|" closes each frame.
    struct Case {
        const char* name;
        std::vector<std::optional<int64_t>> results;
        int frames;
        Journal expected;
    };
    const Case cases[] = {
        {"0 continues with the next", {0}, 2, {"A", "|", "A done", "B", "C", "D", "finished", "|"}},
        {"1 skips exactly the next", {1}, 2, {"A", "|", "A done", "C", "D", "finished", "|"}},
        {"-1 runs the same action again",
         {-1, 0},
         2,
         {"A", "|", "A done", "A", "|", "|", "A done", "B", "C", "D", "finished", "|"}},
        {"past the end finishes", {3}, 2, {"A", "|", "A done", "finished", "|"}},
        {"INT_MIN restarts at the first action",
         {INT_MIN, 0},
         2,
         {"A", "|", "A done", "A", "|", "|", "A done", "B", "C", "D", "finished", "|"}},
        {"INT_MAX finishes, never wraps", {INT_MAX}, 2, {"A", "|", "A done", "finished", "|"}},
        {"a non-integer leaves the index",
         {StepAction::kText},
         2,
         {"A", "|", "A done", "B", "C", "D", "finished", "|"}},
        {"null closes the run there", {StepAction::kNull}, 2, {"A", "|", "A done", "finished", "|"}},
        // Ends before its first suspension: the run closes before Execute returns.
        {"no step value closes the run there", {std::nullopt}, 1, {"A", "finished"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Actions* actions = Make(c.name);
        AddAction<StepAction>(*actions, journal, "A", c.results, c.frames);
        AddAction<RecordAction>(*actions, journal, "B");
        AddAction<RecordAction>(*actions, journal, "C");
        AddAction<RecordAction>(*actions, journal, "D");
        actions->onFinish.Subscribe([this] { journal.push_back("finished"); });
        actions->Execute();
        for (int i = 0; i < 8 && actions->GetList()->isExecuting; ++i) Run(1);
        EXPECT_EQ(journal, c.expected);
        EXPECT_FALSE(actions->GetList()->isExecuting);
        EXPECT_EQ(actions->GetList()->executingIndex, -1);
        actions->Execute();  // the list can run again
        EXPECT_EQ(journal.back() == "A" || journal.back() == "finished", true);
        world->Destroy(actions->GetSceneObject());
        Run(3);
    }
    // The two endings without a step value name the action in a warning.
    EXPECT_EQ(log.Warnings().size(), 4u);
}

TEST_F(ActionsTest, InstantListsFinishBeforeExecuteReturnsAndNullEntriesAreSkipped) {
    Actions* actions = Make("Instant");
    actions->GetList()->actions.push_back(Engine::Ref<IAction>());
    AddAction<RecordAction>(*actions, journal, "B");
    auto* invoker = world->CreateObject("Player");
    bool finished = false;
    actions->onFinish.Subscribe([&] { finished = true; });
    actions->ExecuteWithTarget(invoker);
    EXPECT_TRUE(finished);
    EXPECT_EQ(journal, (Journal{"B@Player"}));
    // An empty list ends at once too.
    Actions* empty = Make("Empty");
    bool emptyFinished = false;
    empty->onFinish.Subscribe([&] { emptyFinished = true; });
    empty->Execute();
    EXPECT_TRUE(emptyFinished);
}

TEST_F(ActionsTest, SecondStartIsDroppedAndOnlyOneBlockingListRuns) {
    Actions* a = Make("A");
    AddAction<StepAction>(*a, journal, "a", std::vector<std::optional<int64_t>>{0}, 3);
    a->runInBackground = false;
    Actions* b = Make("B");
    AddAction<StepAction>(*b, journal, "b", std::vector<std::optional<int64_t>>{0}, 1);
    b->runInBackground = false;
    a->Execute();
    a->Execute();  // running: dropped
    b->Execute();  // another blocking list runs: dropped
    EXPECT_TRUE(Actions::IS_BLOCKING_ACTION_RUNNING());
    Run(3);
    EXPECT_FALSE(Actions::IS_BLOCKING_ACTION_RUNNING());
    EXPECT_EQ(journal, (Journal{"a", "|", "|", "a done", "|"}));
}

TEST_F(ActionsTest, DestroyedBlockingOwnerFreesTheFlagAtOnceWhileItsRunGoesOn) {
    Actions* a = Make("A");
    AddAction<StepAction>(*a, journal, "a", std::vector<std::optional<int64_t>>{0}, 3);
    AddAction<RecordAction>(*a, journal, "a2");
    a->runInBackground = false;
    Actions* b = Make("B");
    AddAction<RecordAction>(*b, journal, "b");
    b->runInBackground = false;
    a->Execute();
    world->Destroy(a->GetSceneObject());
    Run(1);
    EXPECT_FALSE(Actions::IS_BLOCKING_ACTION_RUNNING());
    b->Execute();  // may start while the first still runs
    Run(3);
    EXPECT_EQ(journal, (Journal{"a", "|", "b", "|", "a done", "a2", "|", "|"}));
    EXPECT_FALSE(Actions::IS_BLOCKING_ACTION_RUNNING());
}

TEST_F(ActionsTest, DisablingTheObjectNeitherStopsNorPausesARun) {
    Actions* a = Make("A");
    AddAction<StepAction>(*a, journal, "a", std::vector<std::optional<int64_t>>{0}, 3);
    AddAction<RecordAction>(*a, journal, "next");
    a->Execute();
    a->GetSceneObject()->SetActive(false);
    Run(3);
    EXPECT_EQ(journal, (Journal{"a", "|", "|", "a done", "next", "|"}));
}

TEST_F(ActionsTest, CancelLetsTheCurrentActionFinishStopEndsItBothCloseTheRun) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop" : "Cancel");
        journal.clear();
        Actions* a = Make("A");
        AddAction<StepAction>(*a, journal, "a", std::vector<std::optional<int64_t>>{0}, 4);
        AddAction<RecordAction>(*a, journal, "never");
        int finishes = 0;
        a->onFinish.Subscribe([&] { ++finishes; });
        a->Execute();
        Run(1);
        if (stop)
            a->Stop();
        else
            a->GetList()->Cancel();
        Run(4);
        EXPECT_EQ(finishes, 1);
        EXPECT_FALSE(a->GetList()->isExecuting);
        if (stop) {
            EXPECT_EQ(journal, (Journal{"a", "|", "a stopped", "|", "|", "|", "|"}));
        } else {
            EXPECT_EQ(journal, (Journal{"a", "|", "|", "|", "a done", "|", "|"}));
        }
        world->Destroy(a->GetSceneObject());
        Run(1);
    }
}

TEST_F(ActionsTest, DestroyAfterFinishingDestroysTheObject) {
    Actions* a = Make("A");
    a->destroyAfterFinishing = true;
    AddAction<RecordAction>(*a, journal, "x");
    Engine::Ref<Engine::SceneObject> object(a->GetSceneObject());
    a->Execute();
    Run(1);
    EXPECT_FALSE(object);
}

// A run of instant actions completes, and calls back, inside Execute; once warm it allocates
// nothing: no routine is started for it (not even a block of the pool, which in sanitizer builds
// would be a heap block of its own).
TEST_F(ActionsTest, RunOfInstantActionsCompletesAtOnceWithoutAllocating) {
    struct Count : IAction {
        int* counter = nullptr;
        bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
            ++*counter;
            return true;
        }
    };
    int counter = 0;
    int finished = 0;
    Actions* actions = Make("List");
    for (int i = 0; i < 20; ++i) AddAction<Count>(*actions)->counter = &counter;
    actions->onFinish.Subscribe([&] { ++finished; });
    actions->Execute();  // warm up: the held view of the actions, list capacities, pool blocks
    ASSERT_EQ(counter, 20);

    for (int run = 0; run < 3; ++run) {
        world->Step(dt);
        Testing::AllocationScope scope;
        actions->Execute();
        EXPECT_EQ(scope.Count(), 0u) << "run " << run;
        EXPECT_EQ(counter, 20 * (run + 2));
        EXPECT_EQ(finished, run + 2);
        EXPECT_FALSE(actions->GetList()->isExecuting);
    }
}

// The instant actions before a routine one run inside Execute; a teardown at once of the list's
// object there does not end the run: the later instant actions run, and so does the routine
// action that makes it span frames (the sanitizer build checks that the list is still in memory).
TEST_F(ActionsTest, ListDestroyedAtOnceByItsOwnActionGoesOnAcrossFrames) {
    Actions* actions = Make("List");
    Engine::World& w = *world;
    Engine::SceneObject* object = actions->GetSceneObject();
    AddAction<RecordAction>(*actions, journal, "a");
    AddAction<DoAction>(*actions, journal, "destroy", [&w, object] { w.DestroyImmediate(object); });
    AddAction<RecordAction>(*actions, journal, "b");
    AddAction<StepAction>(*actions, journal, "c", std::vector<std::optional<int64_t>>{0}, 2);
    AddAction<RecordAction>(*actions, journal, "d");
    IActionsList* list = actions->GetList();
    Engine::Ref<IActionsList> ref(list);
    list->Execute(nullptr, [this] { journal.push_back("finished"); }, {});
    EXPECT_EQ(journal, (Journal{"a", "destroy", "b", "c"}));
    EXPECT_FALSE(ref);  // reads as destroyed while its run goes on
    Run(3);
    EXPECT_EQ(journal, (Journal{"a", "destroy", "b", "c", "|", "c done", "d", "finished", "|", "|"}));
}

// The invoker is read as through a Ref at each action: destroyed at once by an earlier action,
// the later ones get null, in the first stretch of instant actions and after a wait alike.
TEST_F(ActionsTest, InvokerDestroyedAtOnceReadsNullToLaterActions) {
    for (bool afterWait : {false, true}) {
        SCOPED_TRACE(afterWait ? "after a wait" : "before any wait");
        journal.clear();
        Actions* actions = Make("List");
        Engine::World& w = *world;
        Engine::SceneObject* player = world->CreateObject("Player");
        if (afterWait) {
            AddAction<StepAction>(*actions, journal, "wait", std::vector<std::optional<int64_t>>{0}, 1);
        }
        AddAction<RecordAction>(*actions, journal, "x");
        AddAction<DoAction>(*actions, journal, "kill", [&w, player] { w.DestroyImmediate(player); });
        AddAction<RecordAction>(*actions, journal, "y");
        actions->ExecuteWithTarget(player);
        Run(2);
        Journal expected{"x@Player", "kill@Player", "y", "|", "|"};
        if (afterWait) expected = {"wait", "wait done", "x@Player", "kill@Player", "y", "|", "|"};
        EXPECT_EQ(journal, expected);
        EXPECT_FALSE(actions->GetList()->isExecuting);
    }
}

// Cancel or Stop from an instant action: no later action starts and the run closes at once.
TEST_F(ActionsTest, CancelOrStopFromAnInstantActionEndsTheRunThere) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop" : "Cancel");
        journal.clear();
        Actions* actions = Make("List");
        IActionsList* list = actions->GetList();
        AddAction<RecordAction>(*actions, journal, "a");
        AddAction<DoAction>(*actions, journal, "end", [list, stop] { stop ? list->Stop() : list->Cancel(); });
        AddAction<StepAction>(*actions, journal, "never", std::vector<std::optional<int64_t>>{0}, 1);
        AddAction<RecordAction>(*actions, journal, "never either");
        actions->onFinish.Subscribe([this] { journal.push_back("finished"); });
        actions->Execute();
        EXPECT_EQ(journal, (Journal{"a", "end", "finished"}));
        EXPECT_FALSE(list->isExecuting);
        EXPECT_EQ(list->executingIndex, -1);
        actions->Execute();  // a new run clears the request
        EXPECT_EQ(journal, (Journal{"a", "end", "finished", "a", "end", "finished"}));
    }
}

// Each run sees the actions as they are when it starts: entries replaced, added or destroyed
// between runs (also with no frame in between) are taken into account.
TEST_F(ActionsTest, EachRunSeesTheActionsAsTheyAreWhenItStarts) {
    Actions* actions = Make("List");
    IActionsList* list = actions->GetList();
    AddAction<RecordAction>(*actions, journal, "a");
    RecordAction* b = AddAction<RecordAction>(*actions, journal, "b");
    AddAction<RecordAction>(*actions, journal, "c");
    auto runOnce = [&] {
        journal.clear();
        actions->Execute();
        return journal;
    };
    EXPECT_EQ(runOnce(), (Journal{"a", "b", "c"}));
    EXPECT_EQ(runOnce(), (Journal{"a", "b", "c"}));

    world->DestroyImmediate(b);
    EXPECT_EQ(runOnce(), (Journal{"a", "c"}));

    auto* d = actions->GetSceneObject()->AddComponent<RecordAction>(journal, "d");
    list->actions[1] = Engine::Ref<IAction>(d);  // same length, one entry replaced
    EXPECT_EQ(runOnce(), (Journal{"a", "d", "c"}));

    list->actions.push_back(Engine::Ref<IAction>());
    AddAction<RecordAction>(*actions, journal, "e");
    EXPECT_EQ(runOnce(), (Journal{"a", "d", "c", "e"}));

    world->Destroy(d);  // deferred: still runs in this frame
    EXPECT_EQ(runOnce(), (Journal{"a", "d", "c", "e"}));
    Run(1);
    EXPECT_EQ(runOnce(), (Journal{"a", "c", "e"}));

    list->actions.clear();
    EXPECT_EQ(runOnce(), Journal{});
}

// The routines service refuses the run's routine (its object switched off while quitting): the
// run is closed at the action that waits, with its callback and onFinish, and can start again.
TEST_F(ActionsTest, ARefusedRoutineStillClosesTheRun) {
    Actions* a = Make("A");
    AddAction<RecordAction>(*a, journal, "first");
    AddAction<StepAction>(*a, journal, "waits", std::vector<std::optional<int64_t>>{0}, 2);
    int finishes = 0;
    a->onFinish.Subscribe([&] { ++finishes; });
    RoutinesManager::Instance()->GetSceneObject()->SetActive(false);
    a->Execute();
    EXPECT_EQ(journal, Journal{"first"});
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(a->GetList()->isExecuting);
    EXPECT_EQ(a->GetList()->executingIndex, -1);
    EXPECT_TRUE(log.Contains("the list stops at this action"));
    EXPECT_FALSE(Actions::IS_BLOCKING_ACTION_RUNNING());
    RoutinesManager::Instance()->GetSceneObject()->SetActive(true);
    a->Execute();
    Run(3);
    EXPECT_EQ(finishes, 2);
}

namespace {

/// Throws from where `where` says: its instant form, its routine's start, or its routine's body.
class ThrowingAction : public IAction {
public:
    enum class Where { Instant, RoutineStart, RoutineBody };
    explicit ThrowingAction(Where where) : where(where) {}
    bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
        if (where == Where::Instant) throw std::runtime_error("broken instant action");
        return false;
    }
    Engine::Routine Execute(Engine::SceneObject*, const ActionArray&, int) override {
        if (where == Where::RoutineStart) throw std::runtime_error("broken routine start");
        return Body();
    }
    Where where;

private:
    static Engine::Routine Body() {
        co_yield nullptr;
        throw std::runtime_error("broken routine body");
    }
};

}  // namespace

// An action that throws ends its run there, as a failed step: the list is idle again, onFinish
// fires, the blocking flag is free, the error names the action, and nothing escapes into the
// caller or the frame loop. Thrown in the first stretch (inside Execute) or after a wait (inside
// the run's routine), from an instant action or a routine action.
TEST_F(ActionsTest, AThrowingActionEndsItsRunAsAFailedStep) {
    using Where = ThrowingAction::Where;
    struct Case {
        const char* name;
        bool afterAWait;
        Where where;
        const char* logged;
    };
    const Case cases[] = {
        {"instant, at once", false, Where::Instant, "broken instant action"},
        {"instant, after a wait", true, Where::Instant, "broken instant action"},
        {"routine start, at once", false, Where::RoutineStart, "broken routine start"},
        {"routine start, after a wait", true, Where::RoutineStart, "broken routine start"},
        {"routine body", false, Where::RoutineBody, "broken routine body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        log.Clear();
        Actions* actions = Make("List");
        actions->runInBackground = false;
        if (c.afterAWait)
            AddAction<StepAction>(*actions, journal, "wait", std::vector<std::optional<int64_t>>{0}, 1);
        AddAction<ThrowingAction>(*actions, c.where);
        AddAction<RecordAction>(*actions, journal, "never");
        int finishes = 0;
        actions->onFinish.Subscribe([&] { ++finishes; });
        EXPECT_NO_THROW(actions->Execute());
        EXPECT_NO_THROW(Run(3));
        EXPECT_EQ(finishes, 1);
        EXPECT_FALSE(actions->GetList()->isExecuting);
        EXPECT_EQ(actions->GetList()->executingIndex, -1);
        EXPECT_FALSE(Actions::IS_BLOCKING_ACTION_RUNNING());
        EXPECT_TRUE(log.Contains(c.logged));
        if (c.where != Where::RoutineBody) {
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_NE(log.Errors()[0].find("the list stops here"), std::string::npos);
            bool named = false;
            for (const auto& e : log.Entries()) named |= e.object.find("ThrowingAction") != std::string::npos;
            EXPECT_TRUE(named);
        }
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "never"), 0);
        actions->Execute();  // the list, and the blocking rule, can be used again
        Run(3);
        EXPECT_EQ(finishes, 2);
        world->Destroy(actions->GetSceneObject());
        Run(1);
    }
}

// Lists that start lists through instant actions (a Conditions whose default actions hold an
// ActionConditions that does not wait, whose Conditions ...), built here link by link. A short
// chain runs to its end inside the first Execute, as always; a chain of any length runs to its
// end without exhausting the stack, the deeper links a frame later for every few dozen.
TEST_F(ActionsTest, AChainOfInstantRunsOfAnyLengthRunsToItsEnd) {
    struct Case {
        int links;
        bool waits;  ///< each link waits for the next (routines nest instead of instant runs)
        bool endsInsideExecute;
    };
    for (const Case c : {Case{10, false, true}, Case{10'000, false, false}, Case{100'000, false, false},
                         Case{10, true, true}, Case{10'000, true, false}}) {
        SCOPED_TRACE(std::to_string(c.links) + (c.waits ? " waiting links" : " links"));
        journal.clear();
        std::vector<Actions*> lists;
        Actions* first = Make("link");
        Actions* link = first;
        for (int i = 0; i < c.links; ++i) {
            lists.push_back(link);
            auto* choice = link->GetSceneObject()->AddComponent<Conditions>();
            auto* interact = AddAction<ActionConditions>(*link);
            interact->conditions = choice;
            interact->waitToFinish = c.waits;
            link = Make("link");
            choice->defaultActions = link;
        }
        AddAction<RecordAction>(*link, journal, "end");
        first->Execute();
        EXPECT_EQ(journal.size(), c.endsInsideExecute ? 1u : 0u);
        int frames = 0;
        for (; frames < c.links && journal.empty(); ++frames) world->Step(dt);
        EXPECT_EQ(journal, Journal{"end"});
        EXPECT_LT(frames, c.links / 32 + 2);
        // Waiting links end one after the other, each a frame after the one it waits for.
        for (int more = 0; more <= c.links + 2 && first->GetList()->isExecuting; ++more) world->Step(dt);
        for (Actions* l : lists) ASSERT_FALSE(l->GetList()->isExecuting);
    }
}
