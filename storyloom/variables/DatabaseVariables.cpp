// Registers DatabaseVariables with the type registry.
#include "storyloom/variables/DatabaseVariables.h"

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<SOVariable, Engine::Asset> kSOVariable("Storyloom.Variables.SOVariable", [](auto& t) {
    t.Field("variable", &SOVariable::variable);
});
const TypeRegistrar<GlobalVariables, Engine::Asset> kGlobalVariables(
    "Storyloom.Variables.GlobalVariables",
    [](auto& t) { t.Field("references", &GlobalVariables::references); });
// Both fields are shared pointers to separate objects, and either may be null: the global store
// checks variables before it walks the references.
const TypeRegistrar<DatabaseVariables, Core::IDatabase> kDatabaseVariables(
    "Storyloom.Variables.DatabaseVariables", [](auto& t) {
        t.Field("tags", &DatabaseVariables::tags);
        t.Field("variables", &DatabaseVariables::variables);
    });
// GlobalVariablesManager::GetSaveDataType returns this same string as the type of its save record,
// so the two have to be changed together. Container is a plain struct and names no base.
const TypeRegistrar<DatabaseVariables::Container> kContainer(
    "Storyloom.Variables.DatabaseVariables.Container",
    [](auto& t) { t.Field("variables", &DatabaseVariables::Container::variables); });

}  // namespace
}  // namespace Storyloom::Variables
