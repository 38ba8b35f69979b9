#pragma once
/// The general conditions a designer puts in a condition list: a fixed answer, whether an object
/// exists, is active or carries a tag, whether a component is enabled, how a rigid body is, what a
/// key or mouse button did this frame, and a repeating pattern of answers.
///
/// Every condition resolves its target afresh, against the invoker, each time it is checked, and
/// has no side effect except `ConditionPattern`, which moves along its pattern.

#include <string>
#include <vector>

#include "platform/input/KeyCode.h"
#include "storyloom/core/actions/ICondition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Core {

/// True when `satisfied` is set.
class ConditionSimple : public ICondition {
public:
    bool satisfied = true;

    bool Check(Engine::SceneObject* target) override;
};

/// True when the target resolves to an object that exists.
class ConditionExistsObject : public ICondition {
public:
    TargetSceneObject target{TargetSceneObject::Target::SceneObject};

    bool Check(Engine::SceneObject* invoker) override;
};

/// True when the object exists and its active-in-hierarchy state equals `isActive` (so an active
/// object under an inactive parent counts as inactive); a missing object gives false.
class ConditionActiveObject : public ICondition {
public:
    TargetSceneObject target{TargetSceneObject::Target::SceneObject};
    Variables::BoolProperty isActive{true};

    bool Check(Engine::SceneObject* invoker) override;
};

/// True when the object exists and has the tag `conditionTag`.
class ConditionTag : public ICondition {
public:
    TargetSceneObject targetSceneObject{TargetSceneObject::Target::SceneObject};
    std::string conditionTag;

    bool Check(Engine::SceneObject* invoker) override;
};

/// `IsEnabled`: the component exists, is enabled and its object is active. `IsDisabled`: it exists
/// and is not both. No component gives false either way.
class ConditionEnabledComponent : public ICondition {
public:
    enum class CheckStatus { IsEnabled = 0, IsDisabled = 1 };

    Engine::Ref<Engine::Component> component;
    CheckStatus state = CheckStatus::IsEnabled;

    bool Check(Engine::SceneObject* invoker) override;
};

/// Asks the target's rigid body whether it is kinematic or asleep. An object without a rigid body
/// gives false; a target that resolves to no object gives true.
class ConditionRigidbody : public ICondition {
public:
    enum class Condition { IsKinematic = 0, IsSleeping = 1 };

    TargetSceneObject target{TargetSceneObject::Target::SceneObject};
    Condition condition = Condition::IsKinematic;

    bool Check(Engine::SceneObject* invoker) override;
};

/// What a key did this frame: held, went down, or came up.
class ConditionInputKey : public ICondition {
public:
    enum class STATE { BeingPressed = 0, JustPressed = 1, JustReleased = 2 };

    Engine::KeyCode key = Engine::KeyCode::Space;
    STATE state = STATE::JustReleased;

    bool Check(Engine::SceneObject* invoker) override;
};

/// What a mouse button did this frame: held, went down, or came up.
class ConditionInputMouse : public ICondition {
public:
    enum class MOUSE_BUTTON { LeftButton = 0, RightButton = 1, MiddleButton = 2 };
    using STATE = ConditionInputKey::STATE;

    MOUSE_BUTTON button = MOUSE_BUTTON::LeftButton;
    STATE state = STATE::BeingPressed;

    bool Check(Engine::SceneObject* invoker) override;
};

/// Answers from a repeating pattern: each check reads the entry at `patternIndex`, moves on by one
/// (back to the first after the last) and is true when the entry read is `True`. The position is
/// kept for the life of the condition, across runs of its list. An empty pattern gives false.
class ConditionPattern : public ICondition {
public:
    enum class Value { True = 0, False = 1 };

    std::vector<Value> pattern{Value::True, Value::False};
    int patternIndex = 0;  ///< run-time

    bool Check(Engine::SceneObject* invoker) override;
};

}  // namespace Storyloom::Core
