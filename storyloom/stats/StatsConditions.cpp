/*
 * Evaluates the stat conditions. Each Check resolves its target for the invoker, reads a current
 * figure from Stats or a formula, and compares it with a configured one; nothing is cached or
 * changed here. Missing data gives false, whichever comparison is chosen. Compare is the shared
 * float comparison of ConditionStat and ConditionFormula, and the igniters use it too. The
 * registrars at the end publish the types and enums to the reflection registry during static
 * initialisation.
 */
#include "storyloom/stats/StatsConditions.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/stats/StatsActions.h"

namespace Storyloom::Stats {

bool Compare(float a, ConditionStat::Comparison compare, float b) {
    using C = ConditionStat::Comparison;
    // The tolerance is a millionth of the larger magnitude: for 100 and 100.00005 it is about
    // 0.0001, the gap is about 0.00005, so they count as equal. Near zero that product would
    // shrink to 0 and the strict `<` would reject even 0 against 0, hence the floor of 1e-37.
    const bool equal = std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-37f);
    // Only Equal and Different use the tolerance; the four ordering cases compare exactly. Two
    // values a hair apart can thus be Equal and Greater at once, and GreaterOrEqual can be false
    // for values that count as Equal.
    switch (compare) {
        case C::Greater:
            return a > b;
        case C::Less:
            return a < b;
        case C::Equal:
            return equal;
        case C::Different:
            return !equal;
        case C::GreaterOrEqual:
            return a >= b;
        case C::LessOrEqual:
            return a <= b;
    }
    // Reached only by a value outside the enum, which makes the comparison false.
    return false;
}

bool ConditionStat::Check(Engine::SceneObject* invoker) {
    Stats* stats = StatsOrSay("Condition Stat", target, invoker, this);
    // A missing stat asset gives false without a message, unlike a missing target or missing
    // Stats. This also holds for Different, so false does not prove that the values are equal.
    if (!stats || !stat) return false;
    return Compare(stats->GetStat(stat->stat.uniqueName), compare, value.GetValue(invoker));
}

bool ConditionAttr::Check(Engine::SceneObject* invoker) {
    Stats* stats = StatsOrSay("Condition Attribute", target, invoker, this);
    if (!stats || !attribute) return false;
    const std::string& name = attribute->attribute.uniqueName;
    // The first two cases use `value`, resolved for the invoker; the last two use the fixed
    // `percent`. These comparisons are exact and do not go through Compare.
    switch (compare) {
        case Comparison::ValueIsGreaterOrEqual:
            return stats->GetAttrValue(name) >= value.GetValue(invoker);
        case Comparison::ValueIsLessOrEqual:
            return stats->GetAttrValue(name) <= value.GetValue(invoker);
        case Comparison::PercentIsGreaterOrEqual:
            // Both sides are shares of the maximum: with percent = 0.5, an attribute at 50 of 100
            // passes this case and the next one.
            return stats->GetAttrValuePercent(name) >= percent;
        case Comparison::PercentIsLessOrEqual:
            return stats->GetAttrValuePercent(name) <= percent;
    }
    return false;
}

bool ConditionStatusEffect::Check(Engine::SceneObject* invoker) {
    Stats* stats = StatsOrSay("Condition Status Effect", target, invoker, this);
    if (!stats || !statusEffect) return false;
    const bool has = stats->HasStatusEffect(statusEffect.get(), minAmount);
    // The negation applies only once Stats and asset are known. A target without Stats therefore
    // fails DoesNotHave as well as HasStatusEffect.
    return condition == Operation::HasStatusEffect ? has : !has;
}

bool ConditionFormula::Check(Engine::SceneObject* invoker) {
    if (!formula) return false;
    // Uses StatsOf, so a character without Stats is passed to the formula as null and not reported
    // here. The base value is 0, and `target` comes before `other`.
    Engine::Result<float> result = formula->Calculate(0, StatsOf(target, invoker), StatsOf(other, invoker));
    // The result is tested first, since a failed calculation has no number to compare; `value` is
    // then not resolved either.
    return result && Compare(*result, compare, value.GetValue(invoker));
}

namespace {
using Core::ICondition;
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
// ConditionFormula aliases this enum, so the one registration serves both conditions.
const EnumRegistrar<ConditionStat::Comparison> kComparison(
    "Storyloom.Stats.ConditionStat.Comparison",
    {{"Greater", ConditionStat::Comparison::Greater},
     {"Less", ConditionStat::Comparison::Less},
     {"Equal", ConditionStat::Comparison::Equal},
     {"Different", ConditionStat::Comparison::Different},
     {"GreaterOrEqual", ConditionStat::Comparison::GreaterOrEqual},
     {"LessOrEqual", ConditionStat::Comparison::LessOrEqual}});
const EnumRegistrar<ConditionAttr::Comparison> kAttrComparison(
    "Storyloom.Stats.ConditionAttr.Comparison",
    {{"ValueIsGreaterOrEqual", ConditionAttr::Comparison::ValueIsGreaterOrEqual},
     {"ValueIsLessOrEqual", ConditionAttr::Comparison::ValueIsLessOrEqual},
     {"PercentIsGreaterOrEqual", ConditionAttr::Comparison::PercentIsGreaterOrEqual},
     {"PercentIsLessOrEqual", ConditionAttr::Comparison::PercentIsLessOrEqual}});
const EnumRegistrar<ConditionStatusEffect::Operation> kStefOperation(
    "Storyloom.Stats.ConditionStatusEffect.Operation",
    {{"HasStatusEffect", ConditionStatusEffect::Operation::HasStatusEffect},
     {"DoesNotHave", ConditionStatusEffect::Operation::DoesNotHave}});

const TypeRegistrar<ConditionStat, ICondition> kStat("Storyloom.Stats.ConditionStat", [](auto& t) {
    t.Summary("Compares a stat's value with a number.");
    t.Field("target", &ConditionStat::target);
    t.Field("stat", &ConditionStat::stat);
    t.Field("compare", &ConditionStat::compare);
    t.Field("value", &ConditionStat::value);
});
const TypeRegistrar<ConditionAttr, ICondition> kAttr("Storyloom.Stats.ConditionAttr", [](auto& t) {
    t.Summary("Compares an attribute's value, or its share of its maximum, with a number.");
    t.Field("target", &ConditionAttr::target);
    t.Field("attribute", &ConditionAttr::attribute);
    t.Field("compare", &ConditionAttr::compare);
    t.Field("value", &ConditionAttr::value);
    // The range fits a share, not a percentage: half is 0.5, not 50.
    t.Field("percent", &ConditionAttr::percent).Range(0, 1);
});
const TypeRegistrar<ConditionStatusEffect, ICondition> kStef(
    "Storyloom.Stats.ConditionStatusEffect", [](auto& t) {
        t.Summary("Whether a status effect is active at least so many times (or not).");
        t.Field("target", &ConditionStatusEffect::target);
        t.Field("condition", &ConditionStatusEffect::condition);
        t.Field("statusEffect", &ConditionStatusEffect::statusEffect);
        t.Field("minAmount", &ConditionStatusEffect::minAmount).Min(0);
    });
const TypeRegistrar<ConditionFormula, ICondition> kFormula("Storyloom.Stats.ConditionFormula", [](auto& t) {
    t.Summary("Compares what a formula gives with a number; false when the formula fails.");
    t.Field("formula", &ConditionFormula::formula);
    t.Field("target", &ConditionFormula::target);
    t.Field("other", &ConditionFormula::other);
    t.Field("compare", &ConditionFormula::compare);
    t.Field("value", &ConditionFormula::value);
});
}  // namespace

}  // namespace Storyloom::Stats
