#pragma once
/// Selects a global variable by name; never uses the invoker.

#include "storyloom/variables/BaseHelperVariable.h"

namespace Storyloom::Variables {

class HelperGlobalVariable : public BaseHelperVariable {
public:
    Engine::Value Get(Engine::SceneObject* invoker = nullptr) const override;
    void Set(const Engine::Value& value, Engine::SceneObject* invoker = nullptr) const override;
    std::string ToStringValue(Engine::SceneObject* invoker = nullptr) const override;
    /// The global's type; the argument is ignored.
    Variable::DataType GetDataType(Engine::SceneObject* target = nullptr) const override;

    std::string name;
};

}  // namespace Storyloom::Variables
