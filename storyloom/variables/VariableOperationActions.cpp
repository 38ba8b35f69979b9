/*
 * Changes Number variables by arithmetic, by a random draw or by a math expression, and also logs
 * a variable or resets them all. The actions that write a number first pass their variable through
 * WritableNumber, then compute, then store the result for the same target, so a missing variable
 * or one of another type keeps what it holds. Each InstantExecute returns true, whether or not
 * something was written. The registrars at the end describe the actions and check their fields,
 * with messages that mirror what happens at run time.
 */
#include "storyloom/variables/VariableOperationActions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <random>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/core/catalogue/ActionsVariables.h"
#include "storyloom/stats/math/ExpressionEvaluator.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

using Engine::Value;

namespace {

/// The number `variable` holds for `invoker`, ready to be replaced by a computed one: its value,
/// 0 for a list position that holds none; nothing (with a warning naming the variable) when the
/// variable is missing or is not a Number, which must then keep what it holds.
std::optional<float> WritableNumber(const VariableProperty& variable, Engine::SceneObject* invoker,
                                    const char* action, const Core::IAction* reporter) {
    // The type is asked before the value because a missing variable and an empty list position
    // could both read as no value; only the first must stop the action.
    const Variable::DataType type = variable.GetVariableDataType(invoker);
    SL_CHECK_V(type != Variable::DataType::Null, std::nullopt,
               std::string(action) + ": no variable \"" + variable.ToString() + "\"; nothing is changed",
               reporter);
    // Comes after the test for Null, so that a missing variable is reported as missing and not as
    // one of the wrong type.
    SL_CHECK_V(type == Variable::DataType::Number, std::nullopt,
               std::string(action) + ": variable \"" + variable.ToString() + "\" holds a " +
                   DataTypeName(type) + ", not a Number; it is left unchanged",
               reporter);
    return variable.Get(invoker).AsNumber();
}

std::mt19937& Random() {
    // The World's seeded numbers keep runs repeatable; without a World, a fixed seed does.
    if (Engine::World* world = Engine::World::Current()) return world->Random();
    // Static, so that successive draws continue one sequence; a generator made anew on each call
    // would give the same number every time.
    static std::mt19937 fallback(0);
    return fallback;
}

/// `value` truncated towards zero and saturated to the int range; NaN gives 0.
int TruncateToInt(float value) {
    // NaN has to be caught first: it fails both range tests below, and converting it to int is
    // undefined.
    if (std::isnan(value)) return 0;
    // The bound is 2^31, which a float holds exactly, while INT_MAX would round up to it. The
    // largest float below it, 2147483520, still converts safely.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

bool ActionVariableOperationBase::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    // The variable's number goes in as the first operand, so order counts for subtraction and
    // division: a variable at 10 with a value of 4 becomes 6, not -6.
    if (std::optional<float> current = WritableNumber(variable, target, ActionName(), this))
        variable.Set(Value(Operate(*current, value)), target);
    return true;
}

// ---------------------------------------------------------------------------------------------

float ActionVariableRandom::Draw() const {
    if (step == Step::Integer) {
        // The bounds are truncated and the upper one is left out: 1 to 6 gives 1 to 5, and 1.9 to
        // 4.2 gives 1, 2 or 3.
        const int low = TruncateToInt(minValue), high = TruncateToInt(maxValue);
        // The distribution needs its lower bound not above its upper one, so equal or reversed
        // bounds give `low`, as do 1.2 and 1.8, which both truncate to 1. The generator does not
        // advance then.
        if (high <= low) return static_cast<float>(low);
        return static_cast<float>(std::uniform_int_distribution<int>(low, high - 1)(Random()));
    }
    // A draw from 0 to 1, both ends included, so that both bounds can come out.
    const double t = static_cast<double>(Random()()) / static_cast<double>(std::mt19937::max());
    // Doubles keep the span from overflowing: -3e38 to 3e38 spans 6e38, more than a float holds.
    // Reversed bounds work too: 5 and 2 with t = 0.5 give 3.5.
    const double low = minValue, high = maxValue;
    const float drawn = static_cast<float>(low + (high - low) * t);
    // Clamping undoes a rounding step past a bound, and min and max order the bounds because clamp
    // requires it. An infinite or NaN bound makes the draw non-finite, which is returned as it is.
    return std::isfinite(drawn)
               ? std::clamp(drawn, std::min(minValue, maxValue), std::max(minValue, maxValue))
               : drawn;
}

bool ActionVariableRandom::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    // The current number is not used; the call only checks and warns. The test asks whether there
    // is a number, so a variable at 0 is written as well.
    if (WritableNumber(variable, target, "ActionVariableRandom", this)) variable.Set(Value(Draw()), target);
    return true;
}

// ---------------------------------------------------------------------------------------------

std::string ExpressionNumberText(float value) {
    // to_chars would write these values as "nan" and "inf", so they become divisions instead. The
    // parentheses keep them whole inside a larger expression: "2/{1}" turns into "2/(1/0)", not
    // "2/1/0".
    if (std::isnan(value)) return "(0/0)";
    if (std::isinf(value)) return value > 0 ? "(1/0)" : "(-1/0)";
    // The fewest significant digits that read back as the same float tell how many decimals
    // fixed notation needs: 1.5e-07 takes 8 ("0.00000015"), 3e+38 none (its 39 whole digits).
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (written.ec != std::errc()) return "0";
    // This is a view into `buffer`, which the fixed-notation call below overwrites; the digit
    // count and the exponent have to be taken from it before that.
    const std::string_view shortest(buffer, static_cast<size_t>(written.ptr - buffer));
    const size_t e = shortest.find('e');
    // Counts the characters before the 'e' without sign and point: -12.5 is written "-1.25e+01",
    // so 5 - 1 - 1 = 3 digits. With exponent 1 it needs 3 - 1 - 1 = 1 decimal.
    const int digits = static_cast<int>(e) - (std::signbit(value) ? 1 : 0) - (shortest.find('.') < e ? 1 : 0);
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a '+' after the 'e' is skipped.
    std::from_chars(shortest.data() + e + (shortest[e + 1] == '+' ? 2 : 1), written.ptr, exponent);
    // The count turns negative for large whole numbers, and max holds it at 0: 12000 is "1.2e+04",
    // which gives 2 - 1 - 4 = -3.
    const std::to_chars_result fixed = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::max(0, digits - 1 - exponent));
    if (fixed.ec != std::errc()) return "0";
    return std::string(buffer, fixed.ptr);
}

namespace {

/// `expression` with each "{0}", "{1}" and "{2}" replaced by `hole(0..2)`.
template <class Hole>
std::string FillHoles(const std::string& expression, Hole&& hole) {
    std::string text;
    text.reserve(expression.size() + 16);
    // One pass over the template: inserted text is not searched again, and a brace group such as
    // "{3}" is copied unchanged. With 4 and 1.5 in the holes, "{0}+{1}*2" becomes "4+1.5*2".
    for (size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '{' && i + 2 < expression.size() && expression[i + 1] >= '0' && expression[i + 1] <= '2' &&
            expression[i + 2] == '}') {
            text += hole(expression[i + 1] - '0');
            // Together with the loop's own step this passes the three characters of the hole.
            i += 2;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

std::string ActionVariableMath::FillExpression(Engine::SceneObject* invoker) const {
    // The position in this array is the hole's number, so its order and length must agree with the
    // digits FillHoles accepts. Hole 0 is the result variable itself: "{0}+1" with result at 4
    // becomes "4+1" and counts up.
    const VariableProperty* slots[] = {&result, &variable1, &variable2};
    return FillHoles(expression,
                     [&](int slot) { return ExpressionNumberText(slots[slot]->Get(invoker).AsNumber()); });
}

bool ActionVariableMath::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    if (!WritableNumber(result, target, "ActionVariableMath", this)) return true;
    const std::string filled = FillExpression(target);
    const Engine::Result<float> value = Core::ExpressionEvaluator::Evaluate(filled);
    // Leaves before the write, so a failed evaluation keeps the old number. The message shows the
    // filled text beside the template, which tells a bad value from a bad expression.
    if (!value) {
        Engine::Log::Error("ActionVariableMath: cannot evaluate \"" + filled + "\" (from \"" + expression +
                               "\"): " + value.Error() + "; \"" + result.ToString() + "\" is left unchanged",
                           this);
        return true;
    }
    result.Set(Value(*value), target);
    return true;
}

// ---------------------------------------------------------------------------------------------

bool ActionVariableDebug::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    // Does not go through WritableNumber, so variables that are not Numbers are logged too.
    Engine::Log::Info(variable.ToString() + ": " + variable.ToStringValue(target), this);
    return true;
}

bool ActionVariablesReset::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    VariablesManager::Reset();
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

constexpr const char* kNothingChanged = "nothing is changed";

// A template because the operation actions and the random action each declare their own
// `variable`, with no shared base that holds it.
template <class A>
void CheckNumberVariable(const A& action, Engine::Problems& out) {
    Core::CheckVariableField(action.variable, "variable", kNothingChanged, out, true);
}

const TypeRegistrar<ActionVariableOperationBase, Core::IAction> kOperation(
    "Storyloom.Variables.ActionVariableOperationBase", [](auto& t) {
        t.Summary("Combines a Number variable with a value and writes the result back.");
        t.Field("variable", &ActionVariableOperationBase::variable);
        t.Field("value", &ActionVariableOperationBase::value);
        t.Check(CheckNumberVariable<ActionVariableOperationBase>);
    });
const TypeRegistrar<ActionVariableAdd, ActionVariableOperationBase> kAdd(
    "Storyloom.Variables.ActionVariableAdd", [](auto& t) { t.Summary("Adds value to a Number variable."); });
const TypeRegistrar<ActionVariableSubtract, ActionVariableOperationBase> kSubtract(
    "Storyloom.Variables.ActionVariableSubtract",
    [](auto& t) { t.Summary("Subtracts value from a Number variable."); });
const TypeRegistrar<ActionVariableMultiply, ActionVariableOperationBase> kMultiply(
    "Storyloom.Variables.ActionVariableMultiply",
    [](auto& t) { t.Summary("Multiplies a Number variable by value."); });
const TypeRegistrar<ActionVariableDivide, ActionVariableOperationBase> kDivide(
    "Storyloom.Variables.ActionVariableDivide",
    [](auto& t) { t.Summary("Divides a Number variable by value (by 0: an infinity, or NaN for 0 / 0)."); });

const EnumRegistrar<ActionVariableRandom::Step> kStep("Storyloom.Variables.ActionVariableRandom.Step",
                                                      {{"Integer", ActionVariableRandom::Step::Integer},
                                                       {"Decimal", ActionVariableRandom::Step::Decimal}});
const TypeRegistrar<ActionVariableRandom, Core::IAction> kRandom(
    "Storyloom.Variables.ActionVariableRandom", [](auto& t) {
        t.Summary("Writes a random number between minValue and maxValue into a Number variable.");
        t.Field("minValue", &ActionVariableRandom::minValue);
        t.Field("maxValue", &ActionVariableRandom::maxValue);
        t.Field("step", &ActionVariableRandom::step);
        t.Field("variable", &ActionVariableRandom::variable);
        t.Check([](const ActionVariableRandom& a, Engine::Problems& out) {
            CheckNumberVariable(a, out);
            // Follows the two branches of Draw: with 5 and 2, Integer steps stop at the test for
            // reversed bounds and give 5, while Decimal steps interpolate from 5 down to 2.
            if (a.maxValue < a.minValue)
                out.push_back(a.step == ActionVariableRandom::Step::Integer
                                  ? "maxValue: below minValue; every draw gives minValue"
                                  : "maxValue: below minValue; the number is drawn between the two");
        });
    });

const TypeRegistrar<ActionVariableMath, Core::IAction> kMath(
    "Storyloom.Variables.ActionVariableMath", [](auto& t) {
        t.Summary("Evaluates a math expression over three variables and writes it into result.");
        t.Field("expression", &ActionVariableMath::expression);
        t.Field("result", &ActionVariableMath::result);
        t.Field("variable1", &ActionVariableMath::variable1);
        t.Field("variable2", &ActionVariableMath::variable2);
        t.Check([](const ActionVariableMath& a, Engine::Problems& out) {
            Core::CheckVariableField(a.result, "result", kNothingChanged, out, true);
            // Looks for the same exact text that FillHoles replaces, so variable1 and variable2
            // are checked only when the expression reads them.
            const auto uses = [&a](const char* hole) { return a.expression.find(hole) != std::string::npos; };
            if (uses("{1}")) Core::CheckVariableField(a.variable1, "variable1", "it counts as 0", out, true);
            if (uses("{2}")) Core::CheckVariableField(a.variable2, "variable2", "it counts as 0", out, true);
            // A blank expression is reported once; the return keeps the trial evaluation below
            // from adding a second message about it.
            if (a.expression.find_first_not_of(" \t\r\n") == std::string::npos) {
                out.push_back("expression: empty; result is never changed");
                return;
            }
            // Every hole filled with 1 shows whether the text itself parses.
            const std::string text = FillHoles(a.expression, [](int) { return std::string("1"); });
            // Only success or failure matters here; the number is dropped. Filling with 1 and not
            // 0 keeps a plain "{1}/{2}" from dividing by zero in the trial.
            const Engine::Result<float> parsed = Core::ExpressionEvaluator::Evaluate(text);
            if (!parsed)
                out.push_back("expression: \"" + a.expression + "\" does not parse: " + parsed.Error());
        });
    });

const TypeRegistrar<ActionVariableDebug, Core::IAction> kDebug(
    "Storyloom.Variables.ActionVariableDebug", [](auto& t) {
        t.Summary("Logs a variable's name and value.");
        t.Field("variable", &ActionVariableDebug::variable);
    });
const TypeRegistrar<ActionVariablesReset, Core::IAction> kReset(
    "Storyloom.Variables.ActionVariablesReset",
    [](auto& t) { t.Summary("Puts every global, local and list variable back to its designed values."); });
}  // namespace

}  // namespace Storyloom::Variables
