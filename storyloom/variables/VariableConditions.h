#pragma once
/// Conditions that compare a variable's value, read for the invoker, with a property of the same
/// type (a constant or another variable). Each typed comparison holds `variable` (a global by
/// default) and `compareTo`.
///
/// A missing variable, or a list position that holds nothing, compares as its type's neutral
/// value (0, false, none, zero vector, clear colour). A variable that holds a value of another type
/// (a text in a Number comparison, a number in a Bool one) makes the comparison false.
///
///   ConditionVariableNumber visited;            // visits >= 3
///   visited.variable.global.name = "visits";
///   visited.comparison = ConditionVariable::Comparison::GreaterOrEqual;
///   visited.compareTo.value = 3;

#include "storyloom/core/actions/ICondition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Variables {

/// The base of the typed comparisons: Check is the subclass's Compare. Only the Number comparison
/// reads `comparison`; the others test equality.
class ConditionVariable : public Core::ICondition {
public:
    enum class Comparison {
        Equal = 0,
        EqualInteger = 1,
        Less = 2,
        LessOrEqual = 3,
        Greater = 4,
        GreaterOrEqual = 5
    };

    Comparison comparison = Comparison::Equal;

    bool Check(Engine::SceneObject* invoker) override { return Compare(invoker); }
    virtual bool Compare(Engine::SceneObject* invoker) = 0;
};

/// A typed comparison's two fields: the variable, and the property of type P it is compared to.
template <class P>
class ConditionVariableOf : public ConditionVariable {
public:
    VariableProperty variable;
    P compareTo;
};

/// `Equal`: approximately equal (the difference below the larger of 0.000001 × the larger
/// magnitude and 8 float epsilons); `EqualInteger`: both rounded to the nearest integer (halves
/// to even) are equal; then <, ≤, >, ≥ of variable against compareTo.
class ConditionVariableNumber : public ConditionVariableOf<NumberProperty> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// `comparison` applied to two numbers, as ConditionVariableNumber applies it.
bool CompareNumbers(float value, ConditionVariable::Comparison comparison, float other);

class ConditionVariableBool : public ConditionVariableOf<BoolProperty> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// Ordinal text equality; no text and an empty text are equal.
class ConditionVariableString : public ConditionVariableOf<StringProperty> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// Equal when the squared length of the four-component difference is below 1e-10.
class ConditionVariableColor : public ConditionVariableOf<ColorProperty> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// Equal when the squared length of the difference is below 1e-10.
class ConditionVariableVector2 : public ConditionVariableOf<Vector2Property> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// Equal when the squared length of the difference is below 1e-10.
class ConditionVariableVector3 : public ConditionVariableOf<Vector3Property> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// The same object (compareTo names a fixed object by default); a destroyed object counts as
/// none, and none equals none.
class ConditionVariableSceneObject : public ConditionVariableOf<Core::TargetSceneObject> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// The same sprite asset; none equals none.
class ConditionVariableSprite : public ConditionVariableOf<SpriteProperty> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

/// The same texture asset; none equals none.
class ConditionVariableTexture2D : public ConditionVariableOf<Texture2DProperty> {
public:
    bool Compare(Engine::SceneObject* invoker) override;
};

}  // namespace Storyloom::Variables
