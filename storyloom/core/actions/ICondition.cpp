/*
 * Answers a list of conditions as one logical AND, and registers both types, the list with its
 * entries as a field.
 */
#include "storyloom/core/actions/ICondition.h"

namespace Storyloom::Core {

bool IConditionsList::Check(Engine::SceneObject* invoker, const Engine::Parameters& parameters) {
    for (size_t i = 0; i < conditions.size(); ++i) {
        // Resolved only when its turn comes: a condition destroyed by an earlier Check reads as
        // null here and is passed over.
        ICondition* condition = conditions[i].Get();
        if (condition && !condition->Check(invoker, parameters)) return false;
    }
    return true;
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<ICondition, Component> kICondition("Storyloom.Core.ICondition", [](auto&) {});
const TypeRegistrar<IConditionsList, Component> kIConditionsList(
    "Storyloom.Core.IConditionsList", [](auto& t) { t.Field("conditions", &IConditionsList::conditions); });

}  // namespace
}  // namespace Storyloom::Core
