/*
 * Forwards each read, write, text or type query to one of three selectors held by value, global,
 * local or list, as `variableType` picks at the time of the call. The selectors not picked are
 * left untouched, so switching the kind back finds their settings as they were. The invoker is
 * passed through for the selector to resolve its variable. Static registrars at the end describe
 * the class and its enum to the reflection registry under text names.
 */
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Variables {

Engine::Value VariableProperty::Get(Engine::SceneObject* invoker) const {
    switch (variableType) {
        case GetVarType::GlobalVariable: return global.Get(invoker);
        case GetVarType::LocalVariable: return local.Get(invoker);
        case GetVarType::ListVariable: return list.Get(invoker);
    }
    // Reached only when `variableType` holds a number outside the enum, such as a cast 3; the
    // result is then a default-constructed value.
    return Engine::Value();
}

// Const because the write goes through the selector and leaves this reference itself unchanged.
// With a kind outside the enum nothing is written and nothing is reported.
void VariableProperty::Set(const Engine::Value& value, Engine::SceneObject* invoker) const {
    switch (variableType) {
        case GetVarType::GlobalVariable: global.Set(value, invoker); break;
        case GetVarType::LocalVariable: local.Set(value, invoker); break;
        case GetVarType::ListVariable: list.Set(value, invoker); break;
    }
}

std::string VariableProperty::ToStringValue(Engine::SceneObject* invoker) const {
    switch (variableType) {
        case GetVarType::GlobalVariable: return global.ToStringValue(invoker);
        case GetVarType::LocalVariable: return local.ToStringValue(invoker);
        case GetVarType::ListVariable: return list.ToStringValue(invoker);
    }
    return "unknown";
}

std::string VariableProperty::GetVariableID() const {
    switch (variableType) {
        case GetVarType::GlobalVariable: return global.name;
        case GetVarType::LocalVariable: return local.name;
        // A list has no name here, so two different lists read at the same position give the same
        // ID.
        case GetVarType::ListVariable: return PositionName(list.select);
    }
    return "";
}

std::string VariableProperty::ToString() const {
    std::string text;
    switch (variableType) {
        case GetVarType::GlobalVariable: text = global.name; break;
        case GetVarType::LocalVariable: text = local.name; break;
        case GetVarType::ListVariable: text = std::string("list[") + PositionName(list.select) + "]"; break;
    }
    // The list form always has its brackets, so the fallback covers an empty global or local name,
    // or a kind outside the enum.
    return text.empty() ? "(unknown)" : text;
}

Variable::DataType VariableProperty::GetVariableDataType(Engine::SceneObject* invoker) const {
    switch (variableType) {
        case GetVarType::GlobalVariable: return global.GetDataType(invoker);
        // Unlike the other two, the local selector takes the resolved scene object here, not the
        // invoker.
        case GetVarType::LocalVariable: return local.GetDataType(local.GetSceneObject(invoker));
        case GetVarType::ListVariable: return list.GetDataType(invoker);
    }
    return Variable::DataType::Null;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using VarKind = VariableProperty::GetVarType;
const EnumRegistrar<VarKind> kGetVarType("Storyloom.Variables.VariableProperty.GetVarType",
                                         {{"GlobalVariable", VarKind::GlobalVariable},
                                          {"LocalVariable", VarKind::LocalVariable},
                                          {"ListVariable", VarKind::ListVariable}});
const TypeRegistrar<VariableProperty> kVariableProperty("Storyloom.Variables.VariableProperty", [](auto& t) {
    t.Field("variableType", &VariableProperty::variableType);
    t.Field("global", &VariableProperty::global);
    t.Field("local", &VariableProperty::local);
    t.Field("list", &VariableProperty::list);
});

}  // namespace
}  // namespace Storyloom::Variables
