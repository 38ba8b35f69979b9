/*
 * Reads and writes one named local variable on an object that is worked out afresh at each call,
 * so a changed target or hook takes effect at once. Get and Set turn the invoker into the owner
 * object through GetSceneObject and leave the search for the name to VariablesManager. GetDataType
 * skips that step and expects the owner itself. The registrars at the end give the type and its
 * fields their names for reflection.
 */
#include "storyloom/variables/HelperLocalVariable.h"

#include "storyloom/core/hooks/IHook.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

Engine::SceneObject* HelperLocalVariable::GetSceneObject(Engine::SceneObject* invoker) const {
    switch (targetType) {
        case Target::Player: {
            Core::HookPlayer* hook = Core::HookPlayer::Instance();
            // Without a player hook the result is null, and that null goes on to VariablesManager
            // as the owner.
            return hook ? hook->GetSceneObject() : nullptr;
        }
        case Target::Invoker: return invoker;
        case Target::SceneObject:
        // Both targets take the stored reference and ignore the invoker.
        case Target::SceneObjectPath: return targetObject.Get();
    }
    return nullptr;
}

Engine::Value HelperLocalVariable::Get(Engine::SceneObject* invoker) const {
    return VariablesManager::GetLocal(GetSceneObject(invoker), name, true);
}

void HelperLocalVariable::Set(const Engine::Value& value, Engine::SceneObject* invoker) const {
    VariablesManager::SetLocal(GetSceneObject(invoker), name, value, true);
}

std::string HelperLocalVariable::ToStringValue(Engine::SceneObject* invoker) const { return ValueText(Get(invoker)); }

Variable::DataType HelperLocalVariable::GetDataType(Engine::SceneObject* target) const {
    // A caller that holds only an invoker has to pass it through GetSceneObject first; with target
    // Player, the invoker itself would be searched instead of the player.
    return VariablesManager::GetLocalType(target, name, true);
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using LocalTarget = HelperLocalVariable::Target;
const EnumRegistrar<LocalTarget> kLocalTarget("Storyloom.Variables.HelperLocalVariable.Target",
                                              {{"Player", LocalTarget::Player},
                                               {"Invoker", LocalTarget::Invoker},
                                               {"SceneObject", LocalTarget::SceneObject},
                                               {"SceneObjectPath", LocalTarget::SceneObjectPath}});
const TypeRegistrar<HelperLocalVariable> kHelperLocal("Storyloom.Variables.HelperLocalVariable", [](auto& t) {
    t.Field("allowTypesMask", &HelperLocalVariable::allowTypesMask);
    t.Field("name", &HelperLocalVariable::name);
    t.Field("targetType", &HelperLocalVariable::targetType);
    t.Field("targetObject", &HelperLocalVariable::targetObject);
});

}  // namespace
}  // namespace Storyloom::Variables
