/*
 * Runs the stat actions: the InstantExecute methods look up Stats through a target, then read it,
 * change it or hand it to a formula, and each returns true on every path, so an action that cannot
 * do its work still ends. The two change actions share Amount, which picks the operand, and Apply,
 * which turns five operations into three kinds of call on Stats. The registrars at the end
 * describe the actions, their fields and their enums to the reflection registry by name. They are
 * namespace-scope objects, so their constructors do this during static initialisation, without a
 * call from elsewhere.
 */
#include "storyloom/stats/StatsActions.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Storyloom::Stats {

Stats* StatsOf(const Core::TargetSceneObject& target, Engine::SceneObject* invoker) {
    Engine::SceneObject* object = target.GetSceneObject(invoker);
    // Null stands both for a target that resolves to nothing and for an object without Stats, and
    // nothing is logged. Callers use this form where missing Stats is acceptable or where they
    // print their own message.
    return object ? object->GetComponentInChildren<Stats>(true) : nullptr;
}

// Does the two lookup steps itself instead of calling StatsOf, because a null from there would not
// tell which step failed, and each step has its own message here. After a null the caller has
// nothing left to report.
Stats* StatsOrSay(const char* who, const Core::TargetSceneObject& target, Engine::SceneObject* invoker,
                  const Engine::Object* self) {
    Engine::SceneObject* object = target.GetSceneObject(invoker);
    if (!object) {
        Engine::Log::Error(std::string(who) + ": No target defined", self);
        return nullptr;
    }
    Stats* stats = object->GetComponentInChildren<Stats>(true);
    if (!stats) Engine::Log::Error(std::string(who) + ": Could not get Stats component in target", self);
    return stats;
}

namespace {

// The amount of a change action: the number, or the formula calculated with no base value.
bool Amount(ActionChangeStat::ValueType type, const Variables::NumberProperty& amount,
            const std::shared_ptr<FormulaAsset>& formula, Stats* target, Stats* opponent,
            Engine::SceneObject* invoker, float& out) {
    // Value mode resolves `amount` for the invoker and ignores the formula and both Stats, so it
    // cannot fail.
    if (type == ActionChangeStat::ValueType::Value) {
        out = amount.GetValue(invoker);
        return true;
    }
    // A missing formula counts as a failure just like a failed calculation, but without a message
    // from here. On false `out` keeps its old content, so the caller must test the result before
    // using it.
    if (!formula) return false;
    // The order matters: the target's Stats go in first and the opponent's second. The callers
    // check only the target, so `opponent` can be null here and is passed on as it is.
    Engine::Result<float> value = formula->Calculate(0, target, opponent);
    if (!value) return false;  // logged by the formula; nothing changes
    out = *value;
    return true;
}

// Applies `operation` through the set, add and multiply forms; division by 0 changes nothing.
template <class Set, class Add, class Multiply>
void Apply(ActionChangeStat::Operation operation, float v, const Engine::Object* self, Set set, Add add,
           Multiply multiply) {
    using Op = ActionChangeStat::Operation;
    // There is no default case: an operation outside the five listed makes no call and leaves the
    // stat as it was.
    switch (operation) {
        case Op::Set:
            set(v);
            break;
        case Op::Add:
            add(v);
            break;
        case Op::Subtract:
            // Subtraction goes through the add form with the sign turned, so v = 5 becomes add(-5)
            // and v = -5 becomes add(5).
            add(-v);
            break;
        case Op::Multiply:
            multiply(v);
            break;
        case Op::Divide:
            // The test is exact and also catches negative zero. A tiny divisor passes it: v =
            // 0.001 goes on as a multiplication by about 1000.
            if (v == 0) {
                Engine::Log::Error(self->LogName() + ": divide by 0; nothing is changed", self);
                return;
            }
            // Division goes through the multiply form with the reciprocal: v = 4 gives
            // multiply(0.25), which takes 80 to 20. For a divisor such as 3 the reciprocal is
            // rounded first, so the last digits can differ from a direct division.
            multiply(1.0f / v);
            break;
    }
}

}  // namespace

// Works in three steps: find the target's Stats, let Amount produce the operand, let Apply route
// it to one of the base-value calls. A failure in the first two steps leaves before anything is
// changed.
bool ActionChangeStat::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    Stats* stats = StatsOf(target, invoker);
    if (!stat || !stats) return true;
    float v = 0;
    // The opponent is looked up before Amount runs, in Value mode too, although only a formula
    // uses it. Having no opponent Stats does not stop the action.
    if (!Amount(valueType, amount, formula, stats, StatsOf(opponent, invoker), invoker, v)) return true;
    // A reference into the asset, not a copy. The lambdas below capture it and `stats` by
    // reference, which holds because Apply calls them before it returns and does not keep them.
    const std::string& name = stat->stat.uniqueName;
    // With the default settings (Add, Value, amount 1) this ends in a single AddStatBase(name, 1,
    // true). Set, Add and Multiply pass v on unchanged; only Subtract and Divide alter it first.
    Apply(
        operation, v, this, [&](float x) { stats->SetStatBase(name, x, true); },
        [&](float x) { stats->AddStatBase(name, x, true); },
        [&](float x) { stats->MultiplyStatBase(name, x, true); });
    return true;
}

// Follows the same steps as ActionChangeStat, but acts on an attribute's current value instead of
// a stat's base. No bound is checked here, so keeping the value within its limits rests with the
// three Stats calls. A change to the flow of one of these methods usually belongs in the other
// too.
bool ActionChangeAttribute::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    Stats* stats = StatsOf(target, invoker);
    if (!attribute || !stats) return true;
    float v = 0;
    // The formula sees the same pair as in ActionChangeStat: the changed character first, the
    // opponent second.
    if (!Amount(valueType, amount, formula, stats, StatsOf(opponent, invoker), invoker, v)) return true;
    const std::string& name = attribute->attribute.uniqueName;
    Apply(
        operation, v, this, [&](float x) { stats->SetAttrValue(name, x, true); },
        [&](float x) { stats->AddAttrValue(name, x, true); },
        [&](float x) { stats->MultiplyAttrValue(name, x, true); });
    return true;
}

// Unlike the change actions, this one reports a missing target or missing Stats as an error,
// because it looks them up through StatsOrSay.
bool ActionStatModifier::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    Stats* stats = StatsOrSay("Action Stats Modifier", target, invoker, this);
    if (!stats) return true;
    // Whatever is not Add is treated as Remove, so a third operation would need its own branch
    // here.
    if (operation == Operation::Add) {
        stats->AddStatModifier(statModifier, true);
    } else {
        // Removal is asked for with a modifier description, not with a handle from an earlier Add.
        // The removing action therefore carries its own `statModifier`, filled in separately from
        // the one that added it.
        stats->RemoveStatModifier(statModifier, true);
    }
    return true;
}

bool ActionStatusEffect::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    Stats* stats = StatsOrSay("Action Status Effect", target, invoker, this);
    if (!stats) return true;
    using Type = StatusEffect::Type;
    // Add and Remove work on the effect asset set in the action. The other four go by type and
    // never read `statusEffect`, so that field may stay empty for them.
    switch (operation) {
        case Operation::Add:
            // Add passes the shared pointer itself, so the callee is able to share ownership of
            // the asset; Remove passes a raw pointer, which carries none.
            stats->AddStatusEffect(statusEffect, true);
            break;
        case Operation::Remove:
            stats->RemoveStatusEffect(statusEffect.get(), true);
            break;
        case Operation::RemoveAll:
            // Removes everything by going through the types one after another with the overload
            // that takes a type. A new StatusEffect::Type has to be added to this list, or
            // RemoveAll would leave effects of that type in place.
            for (Type type : {Type::Positive, Type::Negative, Type::Other})
                stats->RemoveStatusEffect(type, true);
            break;
        case Operation::RemovePositives:
            stats->RemoveStatusEffect(Type::Positive, true);
            break;
        case Operation::RemoveNegatives:
            stats->RemoveStatusEffect(Type::Negative, true);
            break;
        case Operation::RemoveOthers:
            stats->RemoveStatusEffect(Type::Other, true);
            break;
    }
    return true;
}

bool ActionSyncStatVariable::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    Stats* stats = StatsOrSay("Action Stat Sync", target, invoker, this);
    if (!stats || !stat) return true;
    // Copies the value once, at the moment the action runs. Nothing subscribes to the stat, so the
    // variable keeps this number until the action runs again or something else writes it.
    variable.Set(Engine::Value(stats->GetStat(stat->stat.uniqueName)), invoker);
    return true;
}

// The attribute twin of ActionSyncStatVariable: it stores the current value only, neither the
// maximum nor the percentage.
bool ActionSyncAttrVariable::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    Stats* stats = StatsOrSay("Action Attr Sync", target, invoker, this);
    if (!stats || !attribute) return true;
    variable.Set(Engine::Value(stats->GetAttrValue(attribute->attribute.uniqueName)), invoker);
    return true;
}

// The asset is checked before the target, so when both are missing only the message about the
// asset appears. Missing Stats is logged as information, not as an error, which is why this uses
// StatsOf.
bool ActionDebugStat::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    if (!stat) {
        Engine::Log::Error("Stat is null", this);
        return true;
    }
    Stats* stats = StatsOf(target, invoker);
    if (!stats) {
        Engine::Log::Info("Debug Stat: No Stats found in target", this);
        return true;
    }
    const std::string& name = stat->stat.uniqueName;
    // Prints what GetStat returns, the same reading that ActionSyncStatVariable stores and
    // ConditionStat compares.
    Engine::Log::Info("Stat " + name + ": " + FormatFormulaNumber(stats->GetStat(name)), this);
    return true;
}

bool ActionDebugAttribute::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    if (!attribute) {
        Engine::Log::Error("Attribute is null", this);
        return true;
    }
    Stats* stats = StatsOf(target, invoker);
    if (!stats) {
        Engine::Log::Info("Debug Attribute: No Stats found in target", this);
        return true;
    }
    const std::string& name = attribute->attribute.uniqueName;
    // Prints the value and the maximum with a slash between them, so a value of 30 with a maximum
    // of 100 reads as 30 out of 100.
    Engine::Log::Info("Attribute " + name + ": " + FormatFormulaNumber(stats->GetAttrValue(name)) + "/" +
                          FormatFormulaNumber(stats->GetAttrMaxValue(name)),
                      this);
    return true;
}

bool ActionDebugFormula::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    if (!formula) return true;
    // Here `origin` takes the first place and `target` the second, while the change actions put
    // their target first. To try out a formula meant for such an action, set `origin` to that
    // action's target and `target` to its opponent. The base value differs as well: it comes from
    // `initialValue`, where the change actions pass 0.
    Engine::Result<float> value =
        formula->Calculate(initialValue, StatsOf(origin, invoker), StatsOf(target, invoker));
    if (!value) return true;  // the formula logged its error
    Engine::Log::Info("Formula " + formula->LogName() + ": " + FormatFormulaNumber(*value), this);
    return true;
}

namespace {
using Core::IAction;
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// Objects in one file are initialised in the order they are defined, so the enums are registered
// before the types whose fields use them. The names are plain strings: renaming an enumerator in
// C++ leaves its registered name as it was, and a new enumerator stays unregistered until it is
// added here.
const EnumRegistrar<ActionChangeStat::Operation> kChangeOperation(
    "Storyloom.Stats.ActionChangeStat.Operation", {{"Set", ActionChangeStat::Operation::Set},
                                                   {"Add", ActionChangeStat::Operation::Add},
                                                   {"Subtract", ActionChangeStat::Operation::Subtract},
                                                   {"Multiply", ActionChangeStat::Operation::Multiply},
                                                   {"Divide", ActionChangeStat::Operation::Divide}});
// ActionChangeAttribute only aliases this enum and Operation above, so these two registrations
// serve both change actions.
const EnumRegistrar<ActionChangeStat::ValueType> kValueType(
    "Storyloom.Stats.ActionChangeStat.ValueType",
    {{"Value", ActionChangeStat::ValueType::Value}, {"Formula", ActionChangeStat::ValueType::Formula}});
const EnumRegistrar<ActionStatModifier::Operation> kModifierOperation(
    "Storyloom.Stats.ActionStatModifier.Operation",
    {{"Add", ActionStatModifier::Operation::Add}, {"Remove", ActionStatModifier::Operation::Remove}});
const EnumRegistrar<ActionStatusEffect::Operation> kStefOperation(
    "Storyloom.Stats.ActionStatusEffect.Operation",
    {{"Add", ActionStatusEffect::Operation::Add},
     {"Remove", ActionStatusEffect::Operation::Remove},
     {"RemoveAll", ActionStatusEffect::Operation::RemoveAll},
     {"RemovePositives", ActionStatusEffect::Operation::RemovePositives},
     {"RemoveNegatives", ActionStatusEffect::Operation::RemoveNegatives},
     {"RemoveOthers", ActionStatusEffect::Operation::RemoveOthers}});

// A member becomes known to the registry only through its Field call, so a new member of the class
// needs a line here as well.
const TypeRegistrar<ActionChangeStat, IAction> kChangeStat("Storyloom.Stats.ActionChangeStat", [](auto& t) {
    t.Summary("Sets, adds to, subtracts from, multiplies or divides a stat's base value.");
    t.Field("target", &ActionChangeStat::target);
    t.Field("opponent", &ActionChangeStat::opponent);
    t.Field("stat", &ActionChangeStat::stat);
    t.Field("operation", &ActionChangeStat::operation);
    t.Field("valueType", &ActionChangeStat::valueType);
    t.Field("amount", &ActionChangeStat::amount);
    t.Field("formula", &ActionChangeStat::formula);
});
const TypeRegistrar<ActionChangeAttribute, IAction> kChangeAttr(
    "Storyloom.Stats.ActionChangeAttribute", [](auto& t) {
        t.Summary(
            "Sets, adds to, subtracts from, multiplies or divides an attribute's value (kept in its "
            "bounds).");
        t.Field("target", &ActionChangeAttribute::target);
        t.Field("opponent", &ActionChangeAttribute::opponent);
        t.Field("attribute", &ActionChangeAttribute::attribute);
        t.Field("operation", &ActionChangeAttribute::operation);
        t.Field("valueType", &ActionChangeAttribute::valueType);
        t.Field("amount", &ActionChangeAttribute::amount);
        t.Field("formula", &ActionChangeAttribute::formula);
    });
const TypeRegistrar<ActionStatModifier, IAction> kModifier("Storyloom.Stats.ActionStatModifier", [](auto& t) {
    t.Summary("Adds or removes a modifier of a stat.");
    t.Field("target", &ActionStatModifier::target);
    t.Field("operation", &ActionStatModifier::operation);
    t.Field("statModifier", &ActionStatModifier::statModifier);
});
const TypeRegistrar<ActionStatusEffect, IAction> kStef("Storyloom.Stats.ActionStatusEffect", [](auto& t) {
    t.Summary("Adds a status effect, or removes one or every one of a kind.");
    t.Field("target", &ActionStatusEffect::target);
    t.Field("operation", &ActionStatusEffect::operation);
    t.Field("statusEffect", &ActionStatusEffect::statusEffect);
});
const TypeRegistrar<ActionSyncStatVariable, IAction> kSyncStat(
    "Storyloom.Stats.ActionSyncStatVariable", [](auto& t) {
        t.Summary("Writes a stat's value into a variable.");
        t.Field("target", &ActionSyncStatVariable::target);
        t.Field("stat", &ActionSyncStatVariable::stat);
        t.Field("variable", &ActionSyncStatVariable::variable);
    });
const TypeRegistrar<ActionSyncAttrVariable, IAction> kSyncAttr(
    "Storyloom.Stats.ActionSyncAttrVariable", [](auto& t) {
        t.Summary("Writes an attribute's value into a variable.");
        t.Field("target", &ActionSyncAttrVariable::target);
        t.Field("attribute", &ActionSyncAttrVariable::attribute);
        t.Field("variable", &ActionSyncAttrVariable::variable);
    });
const TypeRegistrar<ActionDebugStat, IAction> kDebugStat("Storyloom.Stats.ActionDebugStat", [](auto& t) {
    t.Summary("Logs a stat's value.");
    t.Field("target", &ActionDebugStat::target);
    t.Field("stat", &ActionDebugStat::stat);
});
const TypeRegistrar<ActionDebugAttribute, IAction> kDebugAttr(
    "Storyloom.Stats.ActionDebugAttribute", [](auto& t) {
        t.Summary("Logs an attribute's value and maximum.");
        t.Field("target", &ActionDebugAttribute::target);
        t.Field("attribute", &ActionDebugAttribute::attribute);
    });
const TypeRegistrar<ActionDebugFormula, IAction> kDebugFormula(
    "Storyloom.Stats.ActionDebugFormula", [](auto& t) {
        t.Summary("Logs what a formula gives.");
        t.Field("formula", &ActionDebugFormula::formula);
        t.Field("initialValue", &ActionDebugFormula::initialValue);
        t.Field("origin", &ActionDebugFormula::origin);
        t.Field("target", &ActionDebugFormula::target);
    });
}  // namespace

}  // namespace Storyloom::Stats
