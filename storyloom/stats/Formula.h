#pragma once
/// A formula: a short text a designer writes to compute a number from stats, attributes,
/// variables, dice and a progression table, such as "stat[strength] * 2 + dice[2,6]".
///
/// It is evaluated in two stages. Each clause (stat[NAME], dice[N,S], ...) is replaced by the text
/// of its value, written in plain decimal with at most 7 significant digits; the text left, only
/// numbers, operators and parentheses, goes to the arithmetic evaluator. The clauses:
///
///   this[value]          the value given to Calculate
///   stat[NAME]           stat NAME of the origin (computed against the target); attr[NAME] its attribute
///   stat:other[NAME]     the same of the target (computed against the origin); attr:other[NAME]
///   local[NAME]          local variable NAME of the origin's object or its children; local:other[NAME]
///   global[NAME]         global variable NAME (a number is written as one, any other value as its text)
///   rand[A,B]            a whole number from A up to B, excluded (A when B <= A)
///   dice[N,S]            the sum of N throws of an S-sided die (0 when N <= 0 or S < 1)
///   chance[P]            1 when P is at most a uniform draw from 0..1, else 0
///   min[A,B] max[A,B]    of two whole numbers
///   round[X] floor[X] ceil[X]   round goes to the even neighbour at an exact half
///   table[X] table:rise[X]      the tier of progress X on the formula's table, and the way to the next
///
/// A NAME of letters, digits, '_', '-' and '/' is the name itself; any other inner text is itself
/// substituted first, so a name can come from a variable: stat[local[weapon]]. Inputs of the other
/// clauses are formulas too: dice[stat[level],6].
///
/// Errors never leave Calculate: it logs them with the formula's name and gives no value; callers
/// then read 0, or change nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "storyloom/stats/Table.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Stats {

/// What the stat and attribute clauses read of a character (the stats component provides it).
class IStatsReader {
public:
    virtual ~IStatsReader() = default;
    /// Stat `name`, computed with `other` as its other side (may be null).
    virtual float ReadStat(const std::string& name, IStatsReader* other) = 0;
    /// The current value of attribute `name`.
    virtual float ReadAttr(const std::string& name) = 0;
    /// The object that carries the stats: local[...] reads its variables.
    virtual Engine::SceneObject* StatsObject() const = 0;
};

class Formula {
public:
    /// What one evaluation knows, given to every clause.
    struct FormulaData {
        float baseValue = 0;
        const Table* table = nullptr;
        IStatsReader* origin = nullptr;
        IStatsReader* target = nullptr;
    };

    /// Substitutions per evaluation before every further one reads "-1" (with one log line). The
    /// budget is the whole evaluation's: a stat clause computing another stat's formula draws
    /// on it too.
    static constexpr int MAX_ITERATIONS = 500;

    /// Counts, on this thread, the evaluations whose result may change while no stat changes:
    /// those that read dice, chance, rand, variables or the other side, logged a warning or an
    /// error, hit the substitution cap, or went the long way. A caller that keeps a result
    /// compares the count before and after computing it.
    static unsigned VolatileEvaluations();
    /// Counts one such evaluation (a caller's own error, such as a formula reaching itself).
    static void MarkVolatile();

    std::string formula = "this[value]";
    Table table;

    /// The formula's value with this[value] = `value`; `name` names it in log lines. An empty
    /// formula (or only white space) is 0.
    Engine::Result<float> Calculate(float value, IStatsReader* origin = nullptr,
                                    IStatsReader* target = nullptr, std::string_view name = "formula") const;

    /// The text left after every clause was replaced, as the arithmetic evaluator is given it; for
    /// `storyloom eval` and for designers wondering why a formula gives what it gives.
    Engine::Result<std::string> Substitute(float value, IStatsReader* origin = nullptr,
                                           IStatsReader* target = nullptr,
                                           std::string_view name = "formula") const;

    /// Calculate the long way: substitute the text, then evaluate it. `Calculate` gives the same
    /// bits, from a form compiled once per text (kept with the formula); this is the reference the
    /// tests hold it to.
    Engine::Result<float> CalculateByText(float value, IStatsReader* origin = nullptr,
                                          IStatsReader* target = nullptr,
                                          std::string_view name = "formula") const;

    struct Compiled;  ///< the compiled form (internal)

private:
    /// The compiled form of `formula`, made on first use and again when the text changes; null
    /// when the text must be taken the long way.
    const Compiled* CompiledForm() const;

    mutable std::shared_ptr<const Compiled> compiled_;
    mutable std::optional<std::string> compiledFor_;
};

/// A number as formulas write it: plain decimal, at most 7 significant digits, '.' as the decimal
/// separator, never an exponent (12345678 is "12345680", 0.00005 is "0.00005").
std::string FormatFormulaNumber(float value);

}  // namespace Storyloom::Stats
