#pragma once
/// Selects a local variable by name (or "holder/name" path) on an object chosen by `targetType`;
/// the lookup includes the object's active descendants.

#include "platform/core/Ref.h"
#include "storyloom/variables/BaseHelperVariable.h"

namespace Storyloom::Variables {

class HelperLocalVariable : public BaseHelperVariable {
public:
    enum class Target { Player = 0, Invoker = 1, SceneObject = 2, SceneObjectPath = 3 };

    Engine::Value Get(Engine::SceneObject* invoker) const override;
    void Set(const Engine::Value& value, Engine::SceneObject* invoker) const override;
    std::string ToStringValue(Engine::SceneObject* invoker) const override;
    /// The type of the variable on `target`, the already resolved owner object.
    Variable::DataType GetDataType(Engine::SceneObject* target) const override;

    /// The object that owns the variables: the player hook's object, the invoker, or
    /// `targetObject`; null when there is none.
    Engine::SceneObject* GetSceneObject(Engine::SceneObject* invoker) const;

    std::string name;
    Target targetType = Target::SceneObject;
    Engine::Ref<Engine::SceneObject> targetObject;
};

}  // namespace Storyloom::Variables
