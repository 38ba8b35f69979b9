#pragma once
/// A reference to a variable, without a constant: used wherever something is written into a
/// variable or a variable is observed. `variableType` picks the global, local or list selector.
///
/// Observers subscribe with exactly these pieces: a global by GetVariableID(); a local by
/// GetLocalVariableSceneObject(invoker) and GetVariableID(); a list by
/// GetListVariableSceneObject(invoker).

#include <string>

#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

namespace Storyloom::Variables {

class VariableProperty {
public:
    enum class GetVarType { GlobalVariable = 0, LocalVariable = 1, ListVariable = 2 };

    VariableProperty() = default;
    explicit VariableProperty(GetVarType kind) : variableType(kind) {}

    Engine::Value Get(Engine::SceneObject* invoker) const;
    /// Writes through the selector; a list selector inserts a new element.
    void Set(const Engine::Value& value, Engine::SceneObject* invoker) const;
    std::string ToStringValue(Engine::SceneObject* invoker) const;
    /// The global's or local's name, or the list position's name ("First" ...).
    std::string GetVariableID() const;
    /// Shown in logs: the variable's name, "list[First]", or "(unknown)".
    std::string ToString() const;
    Variable::DataType GetVariableDataType(Engine::SceneObject* invoker) const;
    GetVarType GetVariableType() const { return variableType; }
    Engine::SceneObject* GetLocalVariableSceneObject(Engine::SceneObject* invoker) const {
        return local.GetSceneObject(invoker);
    }
    Engine::SceneObject* GetListVariableSceneObject(Engine::SceneObject* invoker) const {
        return list.GetSceneObject(invoker);
    }
    /// The selectors always exist (they are held by value); kept for callers that expect it.
    void SetupVariables() {}

    GetVarType variableType = GetVarType::GlobalVariable;
    HelperGlobalVariable global;
    HelperLocalVariable local;
    HelperGetListVariable list;
};

}  // namespace Storyloom::Variables
