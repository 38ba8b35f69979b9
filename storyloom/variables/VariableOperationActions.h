#pragma once
/// Actions that compute a number into a variable: the four arithmetic operations, a random
/// number, a math expression over three variables; and two helpers, one that logs a variable and
/// one that puts every variable back to its designed value. All are instant.
///
/// The number actions read and write Number variables. A variable that is missing, or holds a
/// value of another type (a text, a vector ...), is left unchanged with a warning naming it;
/// a position of a list that holds no value counts as 0 (and the write inserts, as every write
/// through a list position does).
///
///   ActionVariableAdd add;                  // visits = visits + 1
///   add.variable.global.name = "visits";
///   add.value = 1.0f;

#include <optional>
#include <string>

#include "storyloom/core/actions/IAction.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Variables {

/// Reads the variable as a number, combines it with `value` and writes the result back. Division
/// by 0 gives what single-precision arithmetic gives: an infinity, or not-a-number for 0 / 0.
class ActionVariableOperationBase : public Core::IAction {
public:
    VariableProperty variable;
    float value = 1.0f;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;

protected:
    virtual float Operate(float current, float operand) const = 0;
    /// The action's name, as its messages begin.
    virtual const char* ActionName() const = 0;
};

class ActionVariableAdd : public ActionVariableOperationBase {
protected:
    float Operate(float current, float operand) const override { return current + operand; }
    const char* ActionName() const override { return "ActionVariableAdd"; }
};

class ActionVariableSubtract : public ActionVariableOperationBase {
protected:
    float Operate(float current, float operand) const override { return current - operand; }
    const char* ActionName() const override { return "ActionVariableSubtract"; }
};

class ActionVariableMultiply : public ActionVariableOperationBase {
protected:
    float Operate(float current, float operand) const override { return current * operand; }
    const char* ActionName() const override { return "ActionVariableMultiply"; }
};

class ActionVariableDivide : public ActionVariableOperationBase {
protected:
    float Operate(float current, float operand) const override { return current / operand; }
    const char* ActionName() const override { return "ActionVariableDivide"; }
};

/// Writes a random number drawn from the World's seeded random numbers (runs with the same seed
/// draw the same sequence). `Decimal`: uniform between `minValue` and `maxValue`, both included.
/// `Integer`: both bounds truncated towards zero, then a whole number from min up to but not
/// including max; an empty range (max ≤ min after truncation) gives min.
class ActionVariableRandom : public Core::IAction {
public:
    enum class Step { Integer = 0, Decimal = 1 };

    float minValue = 0.0f;
    float maxValue = 10.0f;
    Step step = Step::Decimal;
    VariableProperty variable;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
    /// The number one execution writes (drawn now, from the World's random numbers).
    float Draw() const;
};

/// Fills "{0}", "{1}" and "{2}" of `expression` with the numbers in `result`, `variable1` and
/// `variable2` (no value, or a value that is not a number, counts as 0), evaluates the arithmetic
/// and writes the value into `result`. Numbers go in culture-free, in plain positional notation
/// with the digits that read back the same float (no grouping, no exponent); an infinity as
/// "(1/0)" or "(-1/0)", not-a-number as "(0/0)". An expression that does not evaluate is logged
/// as an error and `result` keeps its value.
class ActionVariableMath : public Core::IAction {
public:
    static constexpr const char* HELPBOX = "Evaluates a math expression and saves it in variable Result";

    std::string expression = "{0} + 1";
    VariableProperty result;
    VariableProperty variable1;
    VariableProperty variable2;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
    /// `expression` with its placeholders filled from the variables, read for `invoker`.
    std::string FillExpression(Engine::SceneObject* invoker) const;
};

/// The text a number takes in a math expression (see ActionVariableMath).
std::string ExpressionNumberText(float value);

/// Logs "name: value" (`LOG_FMT`) for the variable, read for the invoker.
class ActionVariableDebug : public Core::IAction {
public:
    static constexpr const char* LOG_FMT = "{0}: {1}";

    VariableProperty variable;

    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

/// Every global, local and list variable back to its designed values (no change events).
class ActionVariablesReset : public Core::IAction {
public:
    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Variables
