/*
 * Forwards every operation to VariablesManager under the stored name, and registers the selector's
 * fields. Nothing is cached here: each call passes the name again, so changing name takes effect
 * at the next read or write.
 */
#include "storyloom/variables/HelperGlobalVariable.h"

#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

Engine::Value HelperGlobalVariable::Get(Engine::SceneObject*) const { return VariablesManager::GetGlobal(name); }

void HelperGlobalVariable::Set(const Engine::Value& value, Engine::SceneObject*) const {
    VariablesManager::SetGlobal(name, value);
}

// Get() falls back on its default null invoker, which is harmless because a global lookup does not
// use one.
std::string HelperGlobalVariable::ToStringValue(Engine::SceneObject*) const { return ValueText(Get()); }

Variable::DataType HelperGlobalVariable::GetDataType(Engine::SceneObject*) const {
    return VariablesManager::GetGlobalType(name, false);
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<HelperGlobalVariable> kHelperGlobal("Storyloom.Variables.HelperGlobalVariable",
                                                        [](auto& t) {
                                                            // The mask is inherited from BaseHelperVariable, but
                                                            // no base is named in this registration, so the
                                                            // field is listed here explicitly.
                                                            t.Field("allowTypesMask",
                                                                    &HelperGlobalVariable::allowTypesMask);
                                                            t.Field("name", &HelperGlobalVariable::name);
                                                        });

}  // namespace
}  // namespace Storyloom::Variables
