#pragma once
/// Conditions on list variables: how many elements a list has, and whether it holds an object.
/// A list that cannot be found makes both false.

#include "storyloom/core/actions/ICondition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/HelperListVariable.h"

namespace Storyloom::Variables {

/// The list's element count compared to `count`: =, ≠, < or >.
class ConditionListVariableCount : public Core::ICondition {
public:
    enum class Comparison { Equals = 0, Different = 1, LessThan = 2, GreaterThan = 3 };

    HelperListVariable listVariable;
    Comparison comparison = Comparison::Equals;
    int count = 0;

    bool Check(Engine::SceneObject* invoker) override;
};

/// True when the object resolves, the list holds scene objects, and one of its elements is that
/// very object.
class ConditionSceneObjectInList : public Core::ICondition {
public:
    HelperListVariable listVariables;
    Core::TargetSceneObject containsObject{Core::TargetSceneObject::Target::SceneObject};

    bool Check(Engine::SceneObject* invoker) override;
};

}  // namespace Storyloom::Variables
