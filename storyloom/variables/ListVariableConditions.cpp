/*
 * Answers two yes-or-no questions about a list variable: how its size compares with a number, and
 * whether it holds a given object. Both conditions find the list from the invoker at each Check,
 * so they follow changes to the list and keep no state of their own. The registrars at the end
 * publish their fields and report an unusable list.
 */
#include "storyloom/variables/ListVariableConditions.h"

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/catalogue/ActionsVariables.h"
#include "storyloom/variables/ListVariables.h"

namespace Storyloom::Variables {

bool ConditionListVariableCount::Check(Engine::SceneObject* invoker) {
    ListVariables* list = listVariable.GetListVariables(invoker);
    // A missing list is not treated as an empty one: even Different, or Equals with count 0, is
    // false without a list.
    if (!list) return false;
    // Count initialises the list when needed, so the answer is right even before the list's Start
    // has run.
    const int n = list->Count();
    switch (comparison) {
        case Comparison::Equals:
            // The comparisons below are strict, so "at least 3" is written as GreaterThan with
            // count 2.
            return n == count;
        case Comparison::Different:
            return n != count;
        case Comparison::LessThan:
            return n < count;
        case Comparison::GreaterThan:
            return n > count;
    }
    return false;
}

bool ConditionSceneObjectInList::Check(Engine::SceneObject* invoker) {
    Engine::SceneObject* object = containsObject.GetSceneObject(invoker);
    ListVariables* list = listVariables.GetListVariables(invoker);
    // The type is tested before the loop so that elements are asked for an object only in a list
    // of objects. Refusing a null object keeps it from being matched with an element that holds
    // none.
    if (!object || !list || list->type != Variable::DataType::SceneObject) return false;
    // Stops at the first match, so duplicates make no difference.
    for (const Variable& element : list->Elements())
        if (element.Get<Engine::SceneObject*>() == object) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using C = ConditionListVariableCount::Comparison;

void CheckList(const HelperListVariable& list, const std::string& field, Engine::Problems& out) {
    Core::CheckListField(list, field, "the condition is false", out);
}

const EnumRegistrar<C> kComparison("Storyloom.Variables.ConditionListVariableCount.Comparison",
                                   {{"Equals", C::Equals},
                                    {"Different", C::Different},
                                    {"LessThan", C::LessThan},
                                    {"GreaterThan", C::GreaterThan}});
const TypeRegistrar<ConditionListVariableCount, Core::ICondition> kCount(
    "Storyloom.Variables.ConditionListVariableCount", [](auto& t) {
        t.Summary("Compares the number of elements of a list variable with count.");
        t.Field("listVariable", &ConditionListVariableCount::listVariable);
        t.Field("comparison", &ConditionListVariableCount::comparison);
        t.Field("count", &ConditionListVariableCount::count);
        // count is not checked for range: with -1, GreaterThan is true for any list that is found,
        // even an empty one.
        t.Check([](const ConditionListVariableCount& c, Engine::Problems& out) {
            CheckList(c.listVariable, "listVariable", out);
        });
    });
const TypeRegistrar<ConditionSceneObjectInList, Core::ICondition> kInList(
    "Storyloom.Variables.ConditionSceneObjectInList", [](auto& t) {
        t.Summary("True when a list variable of objects holds the object.");
        t.Field("listVariables", &ConditionSceneObjectInList::listVariables);
        t.Field("containsObject", &ConditionSceneObjectInList::containsObject);
        t.Check([](const ConditionSceneObjectInList& c, Engine::Problems& out) {
            CheckList(c.listVariables, "listVariables", out);
        });
    });
}  // namespace

}  // namespace Storyloom::Variables
