// The number actions run through a real action list: arithmetic on globals, locals and list
// positions, random numbers on the World's seed, math expressions over three variables, the
// debug line and the reset of every store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "../core/TestActions.h"
#include "VariablesFixture.h"
#include "storyloom/stats/math/ExpressionEvaluator.h"
#include "storyloom/variables/VariableOperationActions.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Testing::DT;
using Testing::Num;
using Kind = VariableProperty::GetVarType;

namespace {

// A typical test points an action at a variable with Ref, lets Run execute it in a list of its
// own, then reads the store or `log`. SetUp runs again for every test, so each one starts from n =
// 5, gold = 10 and an empty bag.
class VariableOperations : public Testing::VariablesWorld {
public:
    void SetUp() override {
        DesignGlobal(Num("n", 5));
        DesignGlobal(Testing::Str("title", "five"));
        DesignGlobal(Variable("portrait", DT::Texture2D, Value()));
        chest = Make("Chest");
        AddStore(chest, {Num("gold", 10)});
        bag = Make("Bag");
        // The bag is left empty on purpose: the tests of a position without a value and of the
        // reset both count on it.
        AddList(bag, DT::Number, {});
        RunFrames(1);  // stores register on their first frame
    }

    /// Runs a list holding only `action` (with Chest as invoker).
    void Run(Storyloom::Core::IAction& action) {
        // A new list for each call keeps the actions of earlier calls from running again. Running
        // one action twice, as the bag test does, puts the same object into two lists.
        auto* actions = Testing::MakeActions(*world, "List");
        actions->GetList()->actions.push_back(Engine::Ref<Storyloom::Core::IAction>(&action));
        actions->ExecuteWithTarget(chest);
        RunFrames(1);
    }
    template <class A>
    A& New() {
        // The component gets a fresh object on each call, so no field set by an earlier table row
        // carries over.
        return *Make(typeid(A).name())->AddComponent<A>();
    }
    /// A reference: "n", "title", "portrait", "missing" name globals; "local:gold" the chest's
    /// local; "list" the first position of the bag.
    VariableProperty Ref(const std::string& what) {
        VariableProperty v;
        if (what == "local:gold") {
            v.variableType = Kind::LocalVariable;
            v.local.name = "gold";
            v.local.targetObject = chest;
        } else if (what == "list") {
            v.variableType = Kind::ListVariable;
            // No position is set, so the property's default applies; the "index 0" warning
            // expected in the bag test shows which one that is.
            v.list.targetObject = bag;
        } else {
            // variableType stays untouched here, so this branch relies on the global kind being
            // the default.
            v.global.name = what;
        }
        return v;
    }
    ListVariables* Bag() { return bag->GetComponent<ListVariables>(); }

    Engine::SceneObject *chest, *bag;
};

enum class Op { Add, Subtract, Multiply, Divide };

// Returns the common base, so the arithmetic table can set `variable` and `value` without knowing
// which operation it holds.
ActionVariableOperationBase& MakeOperation(VariableOperations& f, Op op) {
    switch (op) {
        case Op::Add:
            return f.New<ActionVariableAdd>();
        case Op::Subtract:
            return f.New<ActionVariableSubtract>();
        case Op::Multiply:
            return f.New<ActionVariableMultiply>();
        case Op::Divide:
            return f.New<ActionVariableDivide>();
    }
    // Reached only for an Op outside the four enumerators; it gives the function a return on every
    // path.
    return f.New<ActionVariableAdd>();
}

// NaN is unequal to itself, so a plain == would fail the 0 / 0 row even when the result is right.
// When `a` is NaN and both are numbers, the answer is whether `b` is NaN too; texts, nulls and
// ordinary numbers go through ==.
bool SameNumber(const Value& a, const Value& b) {
    if (a.Is(Value::Type::Number) && b.Is(Value::Type::Number) && std::isnan(a.AsNumber()))
        return std::isnan(b.AsNumber());
    return a == b;
}

TEST_F(VariableOperations, ArithmeticReadsTheNumberCombinesAndWritesBack) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Op op;
        const char* variable;
        float start;  ///< written into "n" before the run
        float value;
        Value after;  ///< what the variable holds afterwards
        const char* warning;
    };
    // Division follows the float rules instead of being refused, so the sign of a zero divisor
    // counts: 1 / -0.0 is minus infinity. The gold row starts from the designed 10 (10 * 3 = 30),
    // which holds as long as no earlier row writes to the chest.
    const Case cases[] = {
        {"add", Op::Add, "n", 5, 2, 7.0f, nullptr},
        {"subtract", Op::Subtract, "n", 5, 2, 3.0f, nullptr},
        {"multiply", Op::Multiply, "n", 5, 2, 10.0f, nullptr},
        {"divide", Op::Divide, "n", 5, 2, 2.5f, nullptr},
        {"add a negative", Op::Add, "n", 5, -7.5f, -2.5f, nullptr},
        {"divide by zero: infinity", Op::Divide, "n", 5, 0, inf, nullptr},
        {"divide a negative by zero: minus infinity", Op::Divide, "n", -5, 0, -inf, nullptr},
        {"divide zero by zero: not a number", Op::Divide, "n", 0, 0, nan, nullptr},
        {"divide by minus zero", Op::Divide, "n", 1, -0.0f, -inf, nullptr},
        {"a local variable", Op::Multiply, "local:gold", 0, 3, 30.0f, nullptr},
        {"a text is left unchanged", Op::Add, "title", 0, 1, "five",
         "ActionVariableAdd: variable \"title\" holds a String, not a Number; it is left unchanged"},
        {"a texture refuses a number", Op::Subtract, "portrait", 0, 1, Value(),
         "ActionVariableSubtract: variable \"portrait\" holds a Texture2D, not a Number; it is left "
         "unchanged"},
        {"a missing variable", Op::Divide, "missing", 0, 1, Value(),
         "ActionVariableDivide: no variable \"missing\"; nothing is changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share one world, so "n" still holds the previous result (7 after the first row)
        // until it is set again. Rows on other variables ignore this value.
        VariablesManager::SetGlobal("n", c.start);
        // Clearing after SetGlobal leaves in the log just what the action and its setup write.
        log.Clear();
        ActionVariableOperationBase& action = MakeOperation(*this, c.op);
        action.variable = Ref(c.variable);
        action.value = c.value;
        Run(action);
        // Reads back through the action's own reference, so one line covers globals, locals and
        // the missing variable, which reads as null.
        EXPECT_TRUE(SameNumber(action.variable.Get(chest), c.after)) << action.variable.Get(chest).ToString();
        // The whole list is compared, so a row without a warning also fails when an unexpected one
        // appears.
        EXPECT_EQ(log.Warnings(),
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

// A list position that holds no value counts as 0; the write inserts, as every write through a
// list position does: the empty bag gets 0 + 4, then the next add reads that 4 and inserts 8.
TEST_F(VariableOperations, AListPositionWithoutValueCountsAsZero) {
    auto& add = New<ActionVariableAdd>();
    add.variable = Ref("list");
    add.value = 4;
    Run(add);
    ASSERT_EQ(Bag()->Count(), 1);
    EXPECT_EQ(Bag()->Elements()[0].Get(), Value(4.0f));
    // The action keeps its fields between runs; what differs is that index 0 now holds 4, so 4 + 4
    // = 8 is written.
    Run(add);
    ASSERT_EQ(Bag()->Count(), 2);
    // The newest value sits at index 0, so the write inserted in front and did not append or
    // overwrite.
    EXPECT_EQ(Bag()->Elements()[0].Get(), Value(8.0f));
    // The list says it had nothing to read the first time.
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"List Variables: no element at index 0 (the list has 0)"});
}

// The same seed draws the same numbers; integer draws stay in [min, max) after truncation and
// reach every whole number there; decimal draws stay in [min, max].
TEST_F(VariableOperations, RandomNumbersFollowTheSeedAndStayInRange) {
    using Step = ActionVariableRandom::Step;
    struct Case {
        Step step;
        float min, max;
        std::set<float> wholes;  ///< every value an integer draw can give (empty for decimal)
    };
    // Both bounds are cut toward zero before drawing: 2.9 and 5.7 become 2 and 5, giving 2, 3 and
    // 4, and -2.5 becomes -2, not -3. When the cut range is empty or reversed (4..4, 6..2) the
    // minimum comes back. 1e20 and 3e20 both end at the largest int, so that range is empty as
    // well.
    const Case cases[] = {
        {Step::Integer, 0, 3, {0, 1, 2}},
        {Step::Integer, 2.9f, 5.7f, {2, 3, 4}},
        {Step::Integer, -2.5f, 1, {-2, -1, 0}},
        {Step::Integer, 4, 4, {4}},
        {Step::Integer, 6, 2, {6}},
        {Step::Integer, std::numeric_limits<float>::quiet_NaN(), 2, {0, 1}},  // no bound cuts to 0
        {Step::Integer, 1e20f, 3e20f, {2147483647.0f}},                       // beyond int: the largest
        {Step::Decimal, -1.5f, 2.5f, {}},
        {Step::Decimal, 3, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " .. " + std::to_string(c.max));
        auto& random = New<ActionVariableRandom>();
        random.variable = Ref("n");
        random.step = c.step;
        random.minValue = c.min;
        random.maxValue = c.max;
        auto* actions = Testing::MakeActions(*world, "Draws");
        actions->GetList()->actions.push_back(Engine::Ref<Storyloom::Core::IAction>(&random));
        std::vector<float> runs[2];
        for (std::vector<float>& drawn : runs) {
            // Seeding before each run restarts the sequence; without it the second 200 draws would
            // continue from the first.
            world->SetRandomSeed(7);
            for (int i = 0; i < 200; ++i) {
                // No frame runs between Execute and the read, so this loop depends on the list
                // finishing inside the call.
                actions->Execute();
                drawn.push_back(VariablesManager::GetGlobal("n").AsNumber());
            }
        }
        EXPECT_EQ(runs[0], runs[1]);
        if (c.step == Step::Integer) {
            // Set equality checks both directions: no draw fell outside the expected numbers, and
            // each of them came up at least once in 200 draws.
            EXPECT_EQ(std::set<float>(runs[0].begin(), runs[0].end()), c.wholes);
        } else {
            for (float v : runs[0]) EXPECT_TRUE(v >= c.min && v <= c.max) << v;
            if (c.max > c.min) {
                // More than 150 different values out of 200 show that decimals are not cut to
                // whole numbers. Equal bounds such as 3..3 can give one value only and are
                // skipped.
                EXPECT_GT(std::set<float>(runs[0].begin(), runs[0].end()).size(), 150u);
            }
        }
    }
    // The log is not cleared between rows, so this covers them all: NaN, reversed and huge bounds
    // are handled without a warning.
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(VariableOperations, MathFillsTheThreeVariablesAndWritesTheResult) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* expression;
        float result, one;  ///< "n" and the chest's gold before the run
        const char* two;    ///< the reference for {2}
        Value after;        ///< "n" afterwards
        const char* filled;
    };
    // In the "missing" row precedence matters: 1 + 3 * 0 is 1, while working left to right would
    // give 0. Negative numbers are filled in without brackets ("2 - -3" is 5), infinities become a
    // bracketed division, and a reference without a value becomes 0.
    const Case cases[] = {
        {"{1} * 2", 0, 4, "title", 8.0f, "4 * 2"},
        {"{0} + 1", 5, 0, "title", 6.0f, "5 + 1"},
        {"{0} + {1} * {2}", 1, 3, "missing", 1.0f, "1 + 3 * 0"},
        {"2 - {1}", 0, -3, "title", 5.0f, "2 - -3"},
        {"{1} / 4", 0, 0.1f, "title", 0.025f, "0.1 / 4"},
        {"{1} / 2", 0, 3e38f, "title", 1.5e38f, "300000000549775575777803994281145270272 / 2"},
        {"{1} * 1000000", 0, 1.5e-7f, "title", 1.5e-7f * 1000000.0f, "0.00000015 * 1000000"},
        {"{1} + 1", 0, inf, "title", inf, "(1/0) + 1"},
        {"{1}+{1}", 0, -inf, "title", -inf, "(-1/0)+(-1/0)"},
        {"{2} + 1", 0, 0, "list", 1.0f, "0 + 1"},
        {"({0})", 2, 0, "title", 2.0f, "(2)"},
        {"{3} + 1", 2, 0, "title", 2.0f, "{3} + 1"},  // not a hole: the text does not parse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // "n" is both the input for {0} and the target of the result, so it has to be set again
        // for each row.
        VariablesManager::SetGlobal("n", c.result);
        VariablesManager::SetLocal(chest, "gold", c.one, false);
        log.Clear();
        auto& math = New<ActionVariableMath>();
        math.expression = c.expression;
        math.result = Ref("n");
        math.variable1 = Ref("local:gold");
        math.variable2 = Ref(c.two);
        // Must come before Run: the action overwrites "n", and {0} would then be filled with the
        // result instead of the starting value.
        EXPECT_EQ(math.FillExpression(chest), c.filled);
        Run(math);
        EXPECT_EQ(VariablesManager::GetGlobal("n"), c.after);
    }
}

// An expression that does not evaluate is an error naming both texts; the result keeps its value
// and the list goes on.
TEST_F(VariableOperations, MathThatDoesNotEvaluateLeavesTheResult) {
    VariablesManager::SetGlobal("n", 3.0f);
    auto& math = New<ActionVariableMath>();
    math.expression = "{0} * * 2";
    math.result = Ref("n");
    // `value` is not set, so the add uses its default of 1; the gold going from 10 to 11 below
    // proves that the list went on past the failed expression.
    auto& after = New<ActionVariableAdd>();
    after.variable = Ref("local:gold");
    auto* actions = Testing::MakeActions(*world, "List");
    actions->GetList()->actions = {Engine::Ref<Storyloom::Core::IAction>(&math),
                                   Engine::Ref<Storyloom::Core::IAction>(&after)};
    actions->Execute();
    EXPECT_EQ(VariablesManager::GetGlobal("n"), Value(3.0f));
    EXPECT_EQ(VariablesManager::GetLocal(chest, "gold", false), Value(11.0f));
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"ActionVariableMath: cannot evaluate \"3 * * 2\" (from \"{0} * * "
                                       "2\"): Unexpected token: Multiply; \"n\" is left unchanged"});
}

TEST_F(VariableOperations, NumbersInExpressionsReadBackExactly) {
    // The edges of float: one third has no short decimal form, 16777217 is already rounded to
    // 16777216 when stored, and the next three are the largest, the smallest normal and the
    // smallest subnormal value.
    const float values[] = {0.1f,     1.0f / 3.0f, 16777217.0f, 3.4028235e38f, 1.17549435e-38f,
                            1.4e-45f, -0.0f,       -2.5f};
    for (float v : values) {
        const std::string text = ExpressionNumberText(v);
        SCOPED_TRACE(text);
        // Even 1.4e-45 has to be written out in plain digits, with neither an exponent nor a
        // comma.
        EXPECT_EQ(text.find_first_of("eE,"), std::string::npos);
        const Engine::Result<float> back = Storyloom::Core::ExpressionEvaluator::Evaluate(text);
        // A failed result has no value to dereference, so the test stops here instead of reading
        // *back.
        ASSERT_TRUE(back.Ok()) << back.Error();
        EXPECT_EQ(*back, v);
    }
    EXPECT_EQ(ExpressionNumberText(std::numeric_limits<float>::quiet_NaN()), "(0/0)");
    EXPECT_TRUE(std::isnan(*Storyloom::Core::ExpressionEvaluator::Evaluate("(0/0)")));
}

TEST_F(VariableOperations, DebugLogsTheNameAndValue) {
    struct Case {
        const char* variable;
        // A local is logged under its variable name without its object, an absent variable still
        // produces a line, and an empty name is replaced by "(unknown)".
        const char* line;
    } const cases[] = {{"n", "n: 5"},
                       {"title", "title: five"},
                       {"local:gold", "gold: 10"},
                       {"missing", "missing: null"},
                       {"", "(unknown): null"}};
    for (const Case& c : cases) {
        log.Clear();
        auto& debug = New<ActionVariableDebug>();
        debug.variable = Ref(c.variable);
        Run(debug);
        EXPECT_EQ(log.Messages(Engine::LogLevel::Info), std::vector<std::string>{c.line});
    }
}

TEST_F(VariableOperations, ResetPutsEveryStoreBackToItsDesign) {
    VariablesManager::SetGlobal("n", 99.0f);
    VariablesManager::SetLocal(chest, "gold", 0.0f, false);
    Bag()->Push(Value(1.0f));
    // The action gets no reference at all; one run has to undo the three changes above, each made
    // in a different kind of store.
    Run(New<ActionVariablesReset>());
    EXPECT_EQ(VariablesManager::GetGlobal("n"), Value(5.0f));
    EXPECT_EQ(VariablesManager::GetLocal(chest, "gold", false), Value(10.0f));
    EXPECT_EQ(Bag()->Count(), 0);
}

}  // namespace
