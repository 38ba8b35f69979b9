// The list actions and conditions run through real action and condition lists, over an empty
// crowd, a crowd of one and a crowd of three; and the loop over a crowd with real waits, stopped
// half way, with elements destroyed, removed and added while it runs.
#include <gtest/gtest.h>

#include <functional>

#include "../core/TestActions.h"
#include "VariablesFixture.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "storyloom/variables/ListVariableActions.h"
#include "storyloom/variables/ListVariableConditions.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Storyloom::Core::IAction;
using Testing::DT;
using Testing::Journal;

namespace {

class ListActions : public Testing::VariablesWorld {
public:
    void SetUp() override {
        DesignGlobal(Variable("chosen", DT::SceneObject, Value()));
        DesignGlobal(Testing::Num("cursor", -5));
        DesignGlobal(Variable("body", DT::SceneObject, Value()));
        player = Make("Player");
        for (auto [name, x] : {std::pair{"A", 4.0f}, {"B", 1.0f}, {"C", 7.0f}, {"X", 0.0f}}) {
            Engine::SceneObject* o = Make(name);
            o->GetTransform().SetPosition({x, 0, 0});
            people[name] = o;
        }
        crowdObject = Make("Crowd");
        crowd = AddList(crowdObject, DT::SceneObject, {});
        RunFrames(1);
    }

    /// Fills the crowd with the first `n` of A, B, C.
    void Fill(int n) {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < n; ++i) crowd->Push(Object(people[names[i]]), i);
    }
    void Destroy(Engine::SceneObject* o) { world->Destroy(o); }
    static Value Object(Engine::SceneObject* o) { return Value::SceneObject(Engine::Ref<Engine::Object>(o)); }
    /// The crowd's elements by name ("-" for one that holds no object).
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const Variable& v : crowd->Elements()) {
            Engine::SceneObject* o = v.Get<Engine::SceneObject*>();
            out.push_back(o ? o->name : "-");
        }
        return out;
    }
    template <class A>
    A& New() {
        A& a = *Make("Action")->AddComponent<A>();
        if constexpr (requires { a.listVariables.targetObject; }) a.listVariables.targetObject = crowdObject;
        return a;
    }
    /// Runs a list of `actions` with the player as invoker; gives its Actions component.
    Storyloom::Core::Actions* Run(std::vector<IAction*> actions, int frames = 1) {
        auto* list = Testing::MakeActions(*world, "List");
        for (IAction* a : actions) list->GetList()->actions.push_back(Engine::Ref<IAction>(a));
        list->ExecuteWithTarget(player);
        RunFrames(frames);
        return list;
    }

    Engine::SceneObject* player;
    std::map<std::string, Engine::SceneObject*> people;
    Engine::SceneObject* crowdObject;
    ListVariables* crowd;
};

using Pos = ListVariables::Position;

TEST_F(ListActions, AddRemoveClearAndCursorOverEmptyOneAndMany) {
    using F = ListActions;
    struct Case {
        const char* what;
        int start;  ///< elements of A, B, C in the crowd before
        std::function<IAction&(F&)> make;
        std::vector<std::string> after;
        int cursor;  ///< the list's cursor afterwards
    };
    const auto add = [](Pos select, int index = 0) {
        return [=](F& f) -> IAction& {
            auto& a = f.New<ActionListVariableAdd>();
            a.listVariables.select = select;
            a.listVariables.index = index;
            a.item.sceneObject = f.people["X"];
            return a;
        };
    };
    const auto remove = [](Pos select, int index = 0) {
        return [=](F& f) -> IAction& {
            auto& a = f.New<ActionListVariableRemove>();
            a.listVariables.select = select;
            a.listVariables.index = index;
            return a;
        };
    };
    const auto clearAll = [](F& f) -> IAction& { return f.New<ActionListVariableClear>(); };
    using Op = ActionListVariableIterator::Operation;
    const auto cursor = [](Op op, int pointer = 0) {
        return [=](F& f) -> IAction& {
            auto& a = f.New<ActionListVariableIterator>();
            a.operation = op;
            a.pointer.value = static_cast<float>(pointer);
            a.variable.global.name = "cursor";
            return a;
        };
    };
    const Case cases[] = {
        {"add to an empty list", 0, add(Pos::First), {"X"}, 0},
        {"add in front of one", 1, add(Pos::First), {"X", "A"}, 0},
        {"add at the front by default", 3, add(Pos::First), {"X", "A", "B", "C"}, 0},
        {"add at the end", 3, add(Pos::Last), {"A", "B", "C", "X"}, 0},
        {"add at index 1", 3, add(Pos::Index, 1), {"A", "X", "B", "C"}, 0},
        {"add past the end is clamped", 3, add(Pos::Index, 10), {"A", "B", "C", "X"}, 0},
        {"remove from an empty list", 0, remove(Pos::First), {}, 0},
        {"remove the only one", 1, remove(Pos::First), {}, 0},
        {"remove the first", 3, remove(Pos::First), {"B", "C"}, 0},
        {"remove the last", 3, remove(Pos::Last), {"A", "B"}, 0},
        {"remove index 1", 3, remove(Pos::Index, 1), {"A", "C"}, 0},
        {"clear an empty list", 0, clearAll, {}, 0},
        {"clear one", 1, clearAll, {}, 0},
        {"clear many", 3, clearAll, {}, 0},
        {"cursor of an empty list", 0, cursor(Op::VariableToIterator, 1), {}, -1},
        {"cursor to 1", 3, cursor(Op::VariableToIterator, 1), {"A", "B", "C"}, 1},
        {"cursor past the end is clamped", 3, cursor(Op::VariableToIterator, 9), {"A", "B", "C"}, 2},
        {"cursor before the start is clamped", 3, cursor(Op::VariableToIterator, -4), {"A", "B", "C"}, 0},
        {"next wraps from the only one to itself", 1, cursor(Op::IteratorToNext), {"A"}, 0},
        {"next from the first", 3, cursor(Op::IteratorToNext), {"A", "B", "C"}, 1},
        {"previous from the first wraps to the last", 3, cursor(Op::IteratorToPrevious), {"A", "B", "C"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crowd->variables.clear();
        crowd->iterator = 0;
        Fill(c.start);
        log.Clear();
        Run({&c.make(*this)});
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(crowd->iterator, c.cursor);
        EXPECT_TRUE(log.Warnings().empty()) << log.Warnings()[0];
    }
}

TEST_F(ListActions, CursorStepsAndIsReadIntoAVariable) {
    Fill(3);
    using Op = ActionListVariableIterator::Operation;
    auto& next = New<ActionListVariableIterator>();
    next.operation = Op::IteratorToNext;
    auto& read = New<ActionListVariableIterator>();
    read.operation = Op::IteratorToVariable;
    read.variable.global.name = "cursor";
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Run({&next, &read});
        seen.push_back(VariablesManager::GetGlobal("cursor").AsNumber());
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 0, 1}));
}

// Clearing the empty ones walks from the last element down: of A, B (destroyed), C only B goes,
// with one remove event at index 1.
TEST_F(ListActions, ClearEmptyRemovesOnlyWhatNoLongerHoldsAnObject) {
    Fill(3);
    crowd->Push(Value(), 3);  // an element that never held an object
    std::vector<int> removed;
    VariablesManager::events().StartListenListRmv(
        [&](int index, const Value&, const Value&) { removed.push_back(index); }, crowdObject);
    world->Destroy(people["B"]);
    RunFrames(1);
    auto& clear = New<ActionListVariableClear>();
    clear.clear = ActionListVariableClear::ClearType::ClearEmpty;
    Run({&clear});
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(removed, (std::vector<int>{3, 1}));
}

TEST_F(ListActions, SelectPicksTheNearestOrFarthestObject) {
    using S = ActionListVariableSelect::Select;
    struct Case {
        const char* what;
        int start;
        S select;
        const char* to;      ///< the object distances are measured from
        const char* chosen;  ///< "-" for nothing written
    } const cases[] = {
        {"an empty list writes nothing", 0, S::Nearest, "X", "-"},
        {"one element is nearest", 1, S::Nearest, "X", "A"},
        {"one element is farthest", 1, S::Farthest, "X", "A"},
        {"the nearest of three", 3, S::Nearest, "X", "B"},
        {"the farthest of three", 3, S::Farthest, "X", "C"},
        {"nearest to A is A itself", 3, S::Nearest, "A", "A"},
        {"a tie keeps the earlier element", 3, S::Farthest, "A", "B"},  // B and C are both 3 m from A
        {"no object to measure from writes nothing", 3, S::Nearest, "", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crowd->variables.clear();
        Fill(c.start);
        VariablesManager::SetGlobal("chosen", Value());
        auto& select = *Make("Select")->AddComponent<ActionListVariableSelect>();
        select.fromListVariables.targetObject = crowdObject;
        select.select = c.select;
        select.to =
            Storyloom::Core::TargetSceneObject(Storyloom::Core::TargetSceneObject::Target::SceneObject);
        if (*c.to) select.to.sceneObject = people[c.to];
        select.assignToVariable.global.name = "chosen";
        Run({&select});
        Engine::SceneObject* chosen = Storyloom::Core::SceneObjectOf(VariablesManager::GetGlobal("chosen"));
        EXPECT_EQ(chosen ? chosen->name : "-", c.chosen);
    }
}

TEST_F(ListActions, ConditionsCountTheListAndFindAnObject) {
    using Cmp = ConditionListVariableCount::Comparison;
    struct Case {
        int start;
        Cmp comparison;
        int count;
        bool expected;
    } const counts[] = {
        {0, Cmp::Equals, 0, true},     {0, Cmp::GreaterThan, 0, false}, {1, Cmp::Equals, 1, true},
        {1, Cmp::Different, 1, false}, {3, Cmp::Different, 1, true},    {3, Cmp::LessThan, 3, false},
        {3, Cmp::LessThan, 4, true},   {3, Cmp::GreaterThan, 2, true},
    };
    auto* conditions = Make("Ask")->AddComponent<Storyloom::Core::IConditionsList>();
    const auto check = [&](Storyloom::Core::ICondition& c) {
        conditions->conditions = {Engine::Ref<Storyloom::Core::ICondition>(&c)};
        return conditions->Check(player, {});
    };
    for (const Case& c : counts) {
        SCOPED_TRACE(std::to_string(c.start) + " vs " + std::to_string(c.count));
        crowd->variables.clear();
        Fill(c.start);
        auto& count = *Make("Count")->AddComponent<ConditionListVariableCount>();
        count.listVariable.targetObject = crowdObject;
        count.comparison = c.comparison;
        count.count = c.count;
        EXPECT_EQ(check(count), c.expected);
    }
    auto& missing = *Make("Count")->AddComponent<ConditionListVariableCount>();
    missing.comparison = Cmp::Different;  // no list at all: false whatever the comparison
    EXPECT_FALSE(check(missing));

    struct Find {
        int start;
        const char* object;
        bool expected;
    } const finds[] = {{0, "A", false}, {1, "A", true},  {1, "B", false},
                       {3, "C", true},  {3, "X", false}, {3, "", false}};
    for (const Find& c : finds) {
        SCOPED_TRACE(std::to_string(c.start) + " holds " + c.object);
        crowd->variables.clear();
        Fill(c.start);
        auto& in = *Make("In")->AddComponent<ConditionSceneObjectInList>();
        in.listVariables.targetObject = crowdObject;
        if (*c.object) in.containsObject.sceneObject = people[c.object];
        EXPECT_EQ(check(in), c.expected);
    }
    // A list of names is not a list of objects, even when a name matches.
    Engine::SceneObject* names = Make("Names");
    AddList(names, DT::String, {Testing::Str("", "A")});
    RunFrames(1);
    auto& in = *Make("In")->AddComponent<ConditionSceneObjectInList>();
    in.listVariables.targetObject = names;
    in.containsObject.sceneObject = people["A"];
    EXPECT_FALSE(check(in));
}

// ---------------------------------------------------------------------------------------------
// The loop, over a body that notes its invoker, waits 0.1 s of game time and notes it again.

class ListLoop : public ListActions {
public:
    void SetUp() override {
        ListActions::SetUp();
        body = Testing::MakeActions(*world, "Body");
        Testing::AddAction<Testing::RecordAction>(*body, journal, "visit");
        // Does `duringVisit` once, on the first visit after it is set (noting nothing).
        Testing::AddAction<Testing::DoAction>(*body, scratch, "", [this] {
            if (auto once = std::exchange(duringVisit, nullptr)) once();
        });
        Testing::AddAction<Storyloom::Core::ActionWait>(*body)->waitTime = 0.1f;
        Testing::AddAction<Testing::RecordAction>(*body, journal, "done");
        loop = &New<ActionListVariableLoop>();
        loop->actions = body;
        outer = Testing::MakeActions(*world, "Outer");
        outer->GetList()->actions.push_back(Engine::Ref<IAction>(loop));
        Testing::AddAction<Testing::RecordAction>(*outer, journal, "after the loop");
    }

    Journal journal, scratch;
    std::function<void()> duringVisit;
    Storyloom::Core::Actions* body;
    ActionListVariableLoop* loop;
    Storyloom::Core::Actions* outer;
};

TEST_F(ListLoop, RunsTheActionsForEachElementOneAfterTheOther) {
    struct Case {
        int start;
        Journal expected;
    } const cases[] = {
        {0, {"after the loop@Player"}},
        {1, {"visit@A", "done@A", "after the loop@Player"}},
        {3, {"visit@A", "done@A", "visit@B", "done@B", "visit@C", "done@C", "after the loop@Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        crowd->variables.clear();
        Fill(c.start);
        journal.clear();
        outer->ExecuteWithTarget(player);
        RunFrames(30);
        EXPECT_EQ(journal, c.expected);
        EXPECT_FALSE(outer->GetList()->isExecuting);
    }
}

// Stopped during the second run: that run stops, the third never starts; the next run of the
// loop starts again from the first element.
TEST_F(ListLoop, StopEndsTheRunningListAndTheNextRunStartsOver) {
    Fill(3);
    outer->ExecuteWithTarget(player);
    RunFrames(9);  // A's run (0.1 s) is over, B's is waiting
    ASSERT_EQ(journal, (Journal{"visit@A", "done@A", "visit@B"}));
    outer->Stop();
    RunFrames(30);
    EXPECT_EQ(journal, (Journal{"visit@A", "done@A", "visit@B"}));
    EXPECT_FALSE(body->GetList()->isExecuting);
    EXPECT_FALSE(outer->GetList()->isExecuting);
    journal.clear();
    outer->ExecuteWithTarget(player);
    RunFrames(3);
    EXPECT_EQ(journal, (Journal{"visit@A"}));
}

// The count is read again on every step: what is destroyed, removed or added while the loop
// runs changes what it visits next, and nothing it holds goes stale.
TEST_F(ListLoop, FollowsTheListAsItChangesDuringTheLoop) {
    using F = ListLoop;
    struct Case {
        const char* what;
        std::function<void(F&)> duringA;  ///< done by the body while A is visited
        Journal expected;
    };
    const Case cases[] = {
        {"C destroyed is skipped",
         [](F& f) { f.Destroy(f.people["C"]); },
         {"visit@A", "done@A", "visit@B", "done@B", "after the loop@Player"}},
        // The run goes on to its end (its actions get no invoker once it is gone), the loop too.
        {"the element being visited destroyed",
         [](F& f) { f.Destroy(f.people["A"]); },
         {"visit@A", "done", "visit@B", "done@B", "visit@C", "done@C", "after the loop@Player"}},
        {"A removed: B shifts into its place and is skipped",
         [](F& f) { f.crowd->Remove(0); },
         {"visit@A", "done@A", "visit@C", "done@C", "after the loop@Player"}},
        {"X added at the end is visited",
         [](F& f) { f.crowd->Push(Object(f.people["X"]), Pos::Last); },
         {"visit@A", "done@A", "visit@B", "done@B", "visit@C", "done@C", "visit@X", "done@X",
          "after the loop@Player"}},
        {"the list's holder destroyed ends the loop",
         [](F& f) { f.Destroy(f.crowdObject); },
         {"visit@A", "done@A", "after the loop@Player"}},
        // The loop goes on at once; the body's run ends on its own.
        {"the body's object destroyed ends the loop",
         [](F& f) { f.Destroy(f.body->GetSceneObject()); },
         {"visit@A", "after the loop@Player", "done@A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case: the cases destroy what the others need.
        TearDown();
        world = std::make_unique<Engine::World>();
        logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
        journal.clear();
        SetUp();
        Fill(3);
        duringVisit = [&] { c.duringA(*this); };
        outer->ExecuteWithTarget(player);
        RunFrames(40);
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(ListLoop, RunsConditionsAtOnceAndTakesComponentsFromAVariable) {
    Fill(3);
    // Conditions whose default actions note the invoker: the three run in one frame.
    Engine::SceneObject* asker = Make("Asker");
    auto* conditions = asker->AddComponent<Storyloom::Core::Conditions>();
    auto* noted = Testing::MakeActions(*world, "Noted");
    Testing::AddAction<Testing::RecordAction>(*noted, journal, "asked");
    conditions->defaultActions = noted;
    loop->source = ActionListVariableLoop::Source::Conditions;
    loop->conditions = conditions;
    outer->ExecuteWithTarget(player);
    EXPECT_EQ(journal, (Journal{"asked@A", "asked@B", "asked@C"}));
    RunFrames(1);
    EXPECT_EQ(journal, (Journal{"asked@A", "asked@B", "asked@C", "after the loop@Player"}));

    // The body found through a variable holding its object.
    journal.clear();
    VariablesManager::SetGlobal("body", Object(body->GetSceneObject()));
    loop->source = ActionListVariableLoop::Source::VariableWithActions;
    loop->variable.global.name = "body";
    outer->ExecuteWithTarget(player);
    RunFrames(30);
    EXPECT_EQ(journal.size(), 7u);
    EXPECT_EQ(journal.front(), "visit@A");

    // The conditions found through a variable; a variable holding no object does nothing.
    journal.clear();
    VariablesManager::SetGlobal("body", Object(asker));
    loop->source = ActionListVariableLoop::Source::VariableWithConditions;
    outer->ExecuteWithTarget(player);
    RunFrames(1);
    EXPECT_EQ(journal, (Journal{"asked@A", "asked@B", "asked@C", "after the loop@Player"}));
    journal.clear();
    VariablesManager::SetGlobal("body", Value());
    outer->ExecuteWithTarget(player);
    RunFrames(1);
    EXPECT_EQ(journal, (Journal{"after the loop@Player"}));
}

// A body that is already running (started elsewhere) is waited for, then run for the element.
TEST_F(ListLoop, WaitsForABodyThatIsAlreadyRunning) {
    Fill(1);
    body->ExecuteWithTarget(people["X"]);
    outer->ExecuteWithTarget(player);
    RunFrames(30);
    EXPECT_EQ(journal, (Journal{"visit@X", "done@X", "visit@A", "done@A", "after the loop@Player"}));
}

}  // namespace

namespace {

// A loop whose actions are the very list it runs in would wait for itself for ever: it warns and
// ends, and the list goes on.
TEST_F(ListLoop, ALoopOverItsOwnListEndsWithAWarning) {
    Fill(2);
    loop->actions = outer;
    outer->ExecuteWithTarget(player);
    RunFrames(3);
    EXPECT_EQ(journal, (Journal{"after the loop@Player"}));
    EXPECT_FALSE(outer->GetList()->isExecuting);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"ActionListVariableLoop: its actions are the list it runs in, "
                                       "which cannot finish while the loop waits; the loop ends"});
}

}  // namespace
