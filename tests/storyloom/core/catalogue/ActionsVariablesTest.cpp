// Variable assignment run through a real action list: every typed assignment, every place its
// value comes from, and the toggle of a Bool.
#include <gtest/gtest.h>

#include <functional>

#include "../../variables/VariablesFixture.h"
#include "../TestActions.h"
#include "storyloom/core/catalogue/ActionsVariables.h"
#include "storyloom/core/hooks/IHook.h"
#include "support/AllocationCounter.h"

using namespace Storyloom::Core;
using Engine::Value;
using Storyloom::Variables::VariableProperty;
using Storyloom::Variables::VariablesManager;
using Testing::DT;
using Testing::Variable;
using From = IActionVariablesAssign::ValueFrom;

namespace {

// A world with one writable global per value type and one source for each place an assignment can
// read from. Assign builds an action that is already pointed at those sources, Run executes it
// through a real list, and the tests then read the global back through VariablesManager. Globals
// keep their values from one Run to the next within a test, so the order of runs matters.
class ActionsVariables : public Testing::VariablesWorld {
public:
    void SetUp() override {
        // The targets start with an empty Value, so only their type is set. That type decides what
        // a target accepts: "v3" later refuses a text.
        for (auto [name, type] : std::initializer_list<std::pair<const char*, DT>>{{"b", DT::Bool},
                                                                                   {"n", DT::Number},
                                                                                   {"c", DT::Color},
                                                                                   {"sp", DT::Sprite},
                                                                                   {"t", DT::Texture2D},
                                                                                   {"s", DT::String},
                                                                                   {"o", DT::SceneObject},
                                                                                   {"v2", DT::Vector2},
                                                                                   {"v3", DT::Vector3}})
            DesignGlobal(Variable(name, type, Value()));
        // Three globals that serve as sources. "motto" is the one Assign reads by default. "off"
        // is false so that reading it can be told apart from the Bool constant true.
        DesignGlobal(Testing::Str("motto", "carpe diem"));
        DesignGlobal(Variable("off", DT::Bool, false));
        DesignGlobal(Variable("origin", DT::Vector3, glm::vec3(7, 8, 9)));
        player = Make("Hero");
        // The hook is what makes Hero the object that From::Player resolves to.
        player->AddComponent<HookPlayer>();
        // The three coordinates differ, so a swapped axis shows: the Vector2 taken from (1, 2, 3)
        // must be (1, 3), not (1, 2).
        player->GetTransform().SetPosition({1, 2, 3});
        invoker = Make("Lever");
        invoker->GetTransform().SetPosition({-4, 5, 6});
        notes = Make("Notes");
        AddStore(notes, {Testing::Str("line", "knock knock")});
        bag = Make("Bag");
        // Two elements, so that Position::Last ("pear") cannot be confused with the first one.
        AddList(bag, DT::String, {Testing::Str("", "apple"), Testing::Str("", "pear")});
        RunFrames(1);  // stores register on their first frame
    }

    /// Runs a list holding only `action` with the lever as invoker.
    void Run(IAction& action) {
        // A fresh list for each call keeps the actions of earlier runs from executing again and
        // overwriting the value under test.
        auto* actions = Testing::MakeActions(*world, "List");
        actions->GetList()->actions.push_back(Engine::Ref<IAction>(&action));
        actions->ExecuteWithTarget(invoker);
        RunFrames(1);
    }
    /// A new assignment of type A writing into the global `into`, reading from `from`.
    template <class A>
    A& Assign(const char* into, From from = From::Constant) {
        // The action lives as a component on its own scene object, so the returned reference stays
        // usable after this function ends, and callers can still adjust it before Run.
        auto& a = *Make("Assign")->AddComponent<A>();
        a.variable.global.name = into;
        a.valueFrom = from;
        // The global, local and list sources are filled in whatever `from` says. A case therefore
        // only picks the source, and an action that reads the wrong one yields a recognisably
        // different text: "carpe diem", "knock knock" or "pear".
        a.global.name = "motto";
        a.local.name = "line";
        a.local.targetObject = notes;
        a.list.targetObject = bag;
        a.list.select = Storyloom::Variables::ListVariables::Position::Last;
        return a;
    }
    // Wraps a scene object in the same kind of Value that the global should hold, for use on the
    // expected side of a comparison.
    static Value Object(Engine::SceneObject* o) { return Value::SceneObject(Engine::Ref<Engine::Object>(o)); }

    Engine::SceneObject *player, *invoker, *notes, *bag;
};

// One row of the table: `make` builds the action, `variable` names the global it writes, and
// `expected` gives the value to find there afterwards. Both functions take the fixture, so they
// need no capture of the test itself.
struct Case {
    const char* what;
    // Returns a reference, which is why the lambdas in the table spell out their return type: a
    // deduced one would drop the reference and try to copy the action.
    std::function<IAction&(ActionsVariables&)> make;
    const char* variable;
    std::function<Value(ActionsVariables&)> expected;
};

TEST_F(ActionsVariables, EachAssignmentWritesItsValueFromWhereValueFromSays) {
    using F = ActionsVariables;
    // The test holds both assets until the loop is done, because the expected values refer to them
    // by bare pointer.
    const auto sprite = std::make_shared<Engine::Sprite>();
    const auto texture = std::make_shared<Engine::Texture2D>();
    // Turns a fixed value into the function that Case wants, for rows whose expectation does not
    // depend on the fixture's objects.
    const auto is = [](Value v) { return [v](F&) { return v; }; };
    // The order of the rows is part of the test. Successive String, SceneObject and Vector2 rows
    // expect different values, so an action that wrote nothing would leave the previous row's
    // value and fail. The last row needs the one before it: "v3" already holds (7, 8, 9) when the
    // text "carpe diem" is offered to it.
    const Case cases[] = {
        {"Bool: its constant", [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignBool>("b"); }, "b",
         is(true)},
        {"Bool: always the constant, even when valueFrom names a variable",
         [](F& f) -> IAction& {
             // "b" is true from the row before. Had the action followed valueFrom to "off", it
             // would now turn false.
             auto& a = f.Assign<ActionVariablesAssignBool>("b", From::GlobalVariable);
             a.global.name = "off";
             return a;
         },
         "b", is(true)},
        {"Number: its constant, 1 by default",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignNumber>("n", From::Player); }, "n",
         is(1.0f)},
        {"Color: white by default",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignColor>("c"); }, "c",
         is(Engine::Color::White())},
        {"Sprite: the asset",
         [sprite](F& f) -> IAction& {
             auto& a = f.Assign<ActionVariablesAssignSprite>("sp");
             a.value = sprite;
             return a;
         },
         "sp", is(Value::Sprite(Engine::Ref<Engine::Object>(sprite.get())))},
        {"Texture2D: the asset",
         [texture](F& f) -> IAction& {
             auto& a = f.Assign<ActionVariablesAssignTexture2D>("t");
             a.value = texture;
             return a;
         },
         "t", is(Value::Texture(Engine::Ref<Engine::Object>(texture.get())))},
        {"String: the player's name",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignString>("s", From::Player); }, "s",
         is("Hero")},
        {"String: the invoker's name",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignString>("s", From::Invoker); }, "s",
         is("Lever")},
        {"String: its constant",
         [](F& f) -> IAction& {
             auto& a = f.Assign<ActionVariablesAssignString>("s");
             a.value = "hello";
             return a;
         },
         "s", is("hello")},
        {"String: a global",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignString>("s", From::GlobalVariable); },
         "s", is("carpe diem")},
        {"String: a local on Notes",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignString>("s", From::LocalVariable); },
         "s", is("knock knock")},
        {"String: the last element of the bag",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignString>("s", From::ListVariable); }, "s",
         is("pear")},
        {"SceneObject: the player",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignSceneObject>("o", From::Player); }, "o",
         [](F& f) { return F::Object(f.player); }},
        {"SceneObject: the invoker",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignSceneObject>("o", From::Invoker); }, "o",
         [](F& f) { return F::Object(f.invoker); }},
        {"SceneObject: its constant",
         [](F& f) -> IAction& {
             auto& a = f.Assign<ActionVariablesAssignSceneObject>("o");
             a.value = f.notes;
             return a;
         },
         "o", [](F& f) { return F::Object(f.notes); }},
        {"Vector2: the player's (x, z)",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignVector2>("v2", From::Player); }, "v2",
         is(glm::vec2(1, 3))},
        {"Vector2: the invoker's (x, z)",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignVector2>("v2", From::Invoker); }, "v2",
         is(glm::vec2(-4, 6))},
        {"Vector3: the invoker's position",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignVector3>("v3", From::Invoker); }, "v3",
         is(glm::vec3(-4, 5, 6))},
        {"Vector3: a global",
         [](F& f) -> IAction& {
             auto& a = f.Assign<ActionVariablesAssignVector3>("v3", From::GlobalVariable);
             // Replaces the default "motto" with a global of the matching type. The next row
             // leaves the default in place on purpose, to offer a String to a Vector3.
             a.global.name = "origin";
             return a;
         },
         "v3", is(glm::vec3(7, 8, 9))},
        {"Vector3: a text from a global is refused by the vector, which keeps its value",
         [](F& f) -> IAction& { return f.Assign<ActionVariablesAssignVector3>("v3", From::GlobalVariable); },
         "v3", is(glm::vec3(7, 8, 9))},
    };
    // The action is made, run and compared within one pass, so each row sees the globals as the
    // rows above left them.
    for (const Case& c : cases) {
        Run(c.make(*this));
        EXPECT_EQ(VariablesManager::GetGlobal(c.variable), c.expected(*this)) << c.what;
    }
    // This also covers the refused text of the last row, which must pass without a warning. The
    // call to front() is only evaluated when the check fails, that is, when there is a first
    // warning to show.
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
}

// Without a player, or with a destroyed invoker, the object sources write nothing.
TEST_F(ActionsVariables, AMissingPlayerWritesNothing) {
    world->Destroy(player);
    // Lets the destruction take effect before the actions look for a player.
    RunFrames(1);
    // A known text in "s" makes a write of an empty name visible. "o" needs no such step: it still
    // has the empty value from SetUp.
    VariablesManager::SetGlobal("s", "before");
    Run(Assign<ActionVariablesAssignString>("s", From::Player));
    Run(Assign<ActionVariablesAssignSceneObject>("o", From::Player));
    EXPECT_EQ(VariablesManager::GetGlobal("s"), Value("before"));
    EXPECT_EQ(VariablesManager::GetGlobal("o"), Value());
}

// Toggles a Bool there and back (false, true, false), then tries a String variable and a name that
// does not exist. Both of those must leave things as they are and log one warning each.
TEST_F(ActionsVariables, ToggleNegatesABoolAndLeavesAnythingElseWithAWarning) {
    const auto toggle = [this](const char* name) {
        auto& t = *Make("Toggle")->AddComponent<ActionVariablesToggleBool>();
        t.variable.global.name = name;
        Run(t);
    };
    toggle("off");
    EXPECT_EQ(VariablesManager::GetGlobal("off"), Value(true));
    toggle("off");
    EXPECT_EQ(VariablesManager::GetGlobal("off"), Value(false));
    // Checked before the two bad toggles, so the list of warnings below can contain nothing but
    // theirs.
    EXPECT_TRUE(log.Warnings().empty());

    toggle("motto");
    toggle("nothing here");
    EXPECT_EQ(VariablesManager::GetGlobal("motto"), Value("carpe diem"));
    // The whole log is compared, so the number, the order and the wording of the warnings are all
    // fixed here.
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "ActionVariablesToggleBool: variable \"motto\" holds a String, not a Bool; it is left unchanged",
            "ActionVariablesToggleBool: no variable \"nothing here\"; nothing is changed"}));
}

// Assignments run once a frame (a list on a loop) cost no heap allocation once warm.
TEST_F(ActionsVariables, AListOfAssignmentsRunAgainAllocatesNothing) {
    // Built by hand instead of through Run, since Run makes a new list on each call and this test
    // has to execute the same one repeatedly.
    auto* actions = Testing::MakeActions(*world, "Loop");
    const auto add = [&](IActionVariablesAssign& a) {
        actions->GetList()->actions.push_back(Engine::Ref<IAction>(&a));
    };
    add(Assign<ActionVariablesAssignNumber>("n"));
    add(Assign<ActionVariablesAssignBool>("b"));
    add(Assign<ActionVariablesAssignColor>("c"));
    add(Assign<ActionVariablesAssignVector3>("v3", From::Invoker));
    add(Assign<ActionVariablesAssignSceneObject>("o", From::Player));
    add(Assign<ActionVariablesAssignString>("s", From::LocalVariable));
    // The first execution stays outside the measurement, so one-time allocations are not counted.
    actions->ExecuteWithTarget(invoker);  // warm up
    for (int run = 0; run < 3; ++run) {
        RunFrames(1);
        // Opened after RunFrames, so that allocations made by the frame itself are left out and
        // only the execution of the list is counted.
        Testing::AllocationScope scope;
        actions->ExecuteWithTarget(invoker);
        EXPECT_EQ(scope.Count(), 0u) << "run " << run;
    }
    // Shows that the list really did its work: a list that ran nothing would also allocate
    // nothing.
    EXPECT_EQ(VariablesManager::GetGlobal("v3"), Value(glm::vec3(-4, 5, 6)));
    EXPECT_EQ(VariablesManager::GetGlobal("s"), Value("knock knock"));
}

}  // namespace
