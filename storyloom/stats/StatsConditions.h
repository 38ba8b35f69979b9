/*
 * Declares the stat conditions: plain settings plus a Check that reads the current state for the
 * invoker it is given. Check keeps no result, so asking again after a change can give another
 * answer. An asset field left empty makes its condition false.
 */
#pragma once
/// Conditions on a character's stats. A target that resolves to nothing, or has no Stats, makes
/// the condition false (with a message naming the condition).

#include <memory>

#include "storyloom/core/actions/ICondition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/stats/Stats.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Stats {

class ConditionStat : public Core::ICondition {
public:
    enum class Comparison {
        Greater = 0,
        Less = 1,
        Equal = 2,
        Different = 3,
        GreaterOrEqual = 4,
        LessOrEqual = 5
    };

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    std::shared_ptr<StatAsset> stat;
    // Defaults to Less, so a new condition asks whether the stat is below 1.
    Comparison compare = Comparison::Less;
    Variables::NumberProperty value{1.0f};

    bool Check(Engine::SceneObject* invoker) override;
};

// `compare` picks both the direction and the operand: the two Value cases read `value`, the two
// Percent cases read `percent`, and the other field is ignored.
class ConditionAttr : public Core::ICondition {
public:
    enum class Comparison {
        ValueIsGreaterOrEqual = 0,
        ValueIsLessOrEqual = 1,
        PercentIsGreaterOrEqual = 2,
        PercentIsLessOrEqual = 3
    };

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    std::shared_ptr<AttrAsset> attribute;
    Comparison compare = Comparison::ValueIsGreaterOrEqual;
    Variables::NumberProperty value{1.0f};
    float percent = 0.5f;

    bool Check(Engine::SceneObject* invoker) override;
};

class ConditionStatusEffect : public Core::ICondition {
public:
    enum class Operation { HasStatusEffect = 0, DoesNotHave = 1 };

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    Operation condition = Operation::HasStatusEffect;
    std::shared_ptr<StatusEffectAsset> statusEffect;
    // Passed to the Stats query as the count needed. DoesNotHave inverts that answer, so with 3 it
    // holds while the effect is active fewer than three times.
    int minAmount = 1;

    bool Check(Engine::SceneObject* invoker) override;
};

// Compares a formula's result with `value`, using the same comparisons as ConditionStat.
class ConditionFormula : public Core::ICondition {
public:
    using Comparison = ConditionStat::Comparison;

    std::shared_ptr<FormulaAsset> formula;
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    Core::TargetSceneObject other{Core::TargetSceneObject::Target::Invoker};
    Comparison compare = Comparison::Less;
    Variables::NumberProperty value{1.0f};

    bool Check(Engine::SceneObject* invoker) override;
};

/// `a` against `b` as `compare` says; Equal and Different compare within float tolerance.
bool Compare(float a, ConditionStat::Comparison compare, float b);

}  // namespace Storyloom::Stats
