/*
 * Declares the actions that change, copy or log a character's stats, and the two lookup functions
 * they share with the conditions and igniters. An action is plain data plus one method: the fields
 * say whom and what to act on, and InstantExecute resolves them anew on each run for the invoker
 * it is given. Because nothing is cached between runs, the same action can act on different
 * objects for different invokers. Assets are held by shared pointer and may be empty.
 */
#pragma once
/// Actions that change and show a character's stats: the Stats component is found on the target
/// or its children; a target without one does nothing (with a message) and the action still ends.

#include <memory>

#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/stats/Stats.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Stats {

/// The Stats on the object `target` resolves to for `invoker`, or on its children (inactive ones too).
Stats* StatsOf(const Core::TargetSceneObject& target, Engine::SceneObject* invoker);
/// The same, or null after an error naming `who` (logged on `self`): "<who>: No target defined"
/// when the target resolves to nothing, "<who>: Could not get Stats component in target" without
/// Stats.
Stats* StatsOrSay(const char* who, const Core::TargetSceneObject& target, Engine::SceneObject* invoker,
                  const Engine::Object* self);

// Changes the base value of one stat. `valueType` decides which operand counts: `amount` for
// Value, `formula` for Formula; the other field is then ignored.
class ActionChangeStat : public Core::IAction {
public:
    // The explicit numbers pin each enumerator's value, so inserting a new one in the middle does
    // not shift the others.
    enum class Operation { Set = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };
    enum class ValueType { Value = 0, Formula = 1 };

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    // Only matters to a formula, which receives these Stats as its second character. By default
    // the player is changed and the invoker is the opponent.
    Core::TargetSceneObject opponent{Core::TargetSceneObject::Target::Invoker};
    // Identifies the stat by the unique name inside the asset. While this is empty the action does
    // nothing.
    std::shared_ptr<StatAsset> stat;
    Operation operation = Operation::Add;
    ValueType valueType = ValueType::Value;
    Variables::NumberProperty amount{1.0f};
    std::shared_ptr<FormulaAsset> formula;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

// Has the same fields and defaults as ActionChangeStat, with an attribute in place of the stat.
// The enums are aliases, not new types, so both classes go through the same helpers.
class ActionChangeAttribute : public Core::IAction {
public:
    using Operation = ActionChangeStat::Operation;
    using ValueType = ActionChangeStat::ValueType;

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    Core::TargetSceneObject opponent{Core::TargetSceneObject::Target::Invoker};
    std::shared_ptr<AttrAsset> attribute;
    Operation operation = Operation::Add;
    ValueType valueType = ValueType::Value;
    Variables::NumberProperty amount{1.0f};
    std::shared_ptr<FormulaAsset> formula;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

// Acts on the invoker by default, whereas the change actions default to the player.
class ActionStatModifier : public Core::IAction {
public:
    enum class Operation { Add = 0, Remove = 1 };

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Invoker};
    Operation operation = Operation::Add;
    // Held by value, so this action owns its own description of the modifier, for adding and for
    // removing alike.
    StatModifier statModifier;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

// One class for adding an effect, removing a given one, or clearing effects by type. Only Add and
// Remove use `statusEffect`.
class ActionStatusEffect : public Core::IAction {
public:
    enum class Operation {
        Add = 0,
        Remove = 1,
        RemoveAll = 2,
        RemovePositives = 3,
        RemoveNegatives = 4,
        RemoveOthers = 5
    };

    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Invoker};
    Operation operation = Operation::Add;
    std::shared_ptr<StatusEffectAsset> statusEffect;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

// A one-time copy from stat to variable; later changes of the stat do not reach the variable by
// themselves.
class ActionSyncStatVariable : public Core::IAction {
public:
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    std::shared_ptr<StatAsset> stat;
    // Written with the invoker passed along; a global variable unless set otherwise.
    Variables::VariableProperty variable{Variables::VariableProperty::GetVarType::GlobalVariable};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

// Does for an attribute's current value what ActionSyncStatVariable does for a stat.
class ActionSyncAttrVariable : public Core::IAction {
public:
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    std::shared_ptr<AttrAsset> attribute;
    Variables::VariableProperty variable{Variables::VariableProperty::GetVarType::GlobalVariable};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

class ActionDebugStat : public Core::IAction {
public:
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Invoker};
    std::shared_ptr<StatAsset> stat;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

class ActionDebugAttribute : public Core::IAction {
public:
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Invoker};
    std::shared_ptr<AttrAsset> attribute;

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

// Calculates a formula and logs the result without changing a stat itself. `origin` is the
// formula's first character and `target` its second, and either may lack Stats.
class ActionDebugFormula : public Core::IAction {
public:
    std::shared_ptr<FormulaAsset> formula;
    // The base value handed to the formula. It starts at 1 here, while the change actions and
    // ConditionFormula pass 0, so a formula that uses the base can print a different number than
    // it yields there.
    float initialValue = 1;
    Core::TargetSceneObject origin{Core::TargetSceneObject::Target::Invoker};
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};

    bool InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Stats
