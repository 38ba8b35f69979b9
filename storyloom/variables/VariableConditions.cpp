/*
 * Decides whether a variable's value matches a property, with one Compare for each value type, and
 * registers those comparisons for reflection. Each Compare reads the variable through ValueOf for
 * the invoker, gives false when the type is wrong, and otherwise reads compareTo for the same
 * invoker and tests the two. Numbers go through CompareNumbers, vectors and colours through a
 * squared-distance threshold, objects and assets through identity. The registrars at the end are
 * static objects, built in the order they are written, so the enum and the base come before the
 * typed comparisons.
 */
#include "storyloom/variables/VariableConditions.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <type_traits>

#include "platform/math/Angles.h"
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/catalogue/ActionsVariables.h"

namespace Storyloom::Variables {

using Engine::Value;
using Type = Engine::Value::Type;

namespace {

/// Squared lengths below this count as no difference.
constexpr float kSameVector = 1e-10f;

/// The variable's value when it is of `type` or holds nothing (then the neutral value of `type`);
/// nothing when it holds another type.
std::optional<Value> ValueOf(const VariableProperty& variable, Engine::SceneObject* invoker, Type type) {
    // Null passes through on purpose: the typed accessors of the callers turn it into the neutral
    // value, so a missing "visits" compared as Less with 1 is true (0 < 1).
    Value value = variable.Get(invoker);
    if (value.IsNull() || value.Is(type)) return value;
    return std::nullopt;
}

/// The object a reference value holds (null for none and for one that is gone).
const Engine::Object* ObjectIn(const Value& value) {
    return value.AsObject();
}

template <class V>
float SquaredDistance(const V& a, const V& b) {
    // The length stays squared, so no root is taken; the 1e-10 threshold matches a distance of
    // 0.00001. A difference of 0.000005 on one axis gives 2.5e-11 and counts as equal, 0.00002
    // gives 4e-10 and does not.
    const V d = a - b;
    return glm::dot(d, d);
}

}  // namespace

bool CompareNumbers(float value, ConditionVariable::Comparison comparison, float other) {
    using C = ConditionVariable::Comparison;
    switch (comparison) {
        case C::Equal:
            return Engine::Approximately(value, other);
        // Both sides are rounded before the test, so 2.6 equals 3.4 (both 3), while 2.5 does not
        // equal 3 (2 against 3).
        case C::EqualInteger:
            // nearbyint rounds halves to even, as the engine rounds (2.5 → 2, 3.5 → 4).
            return std::nearbyint(value) == std::nearbyint(other);
        // The four orderings are exact, without the tolerance of Equal: 2.9999998 is Equal to 3
        // and yet not GreaterOrEqual to it. NaN on either side makes them false.
        case C::Less:
            return value < other;
        case C::LessOrEqual:
            return value <= other;
        case C::Greater:
            return value > other;
        case C::GreaterOrEqual:
            return value >= other;
    }
    // Reached only when `comparison` holds a number outside the enum; the condition is then false.
    return false;
}

bool ConditionVariableNumber::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Number);
    // An empty optional stops the test here, so compareTo is not read when the variable holds
    // another type.
    return value && CompareNumbers(value->AsNumber(), comparison, compareTo.GetValue(invoker));
}

bool ConditionVariableBool::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Bool);
    // The optional is tested for presence first, then its Boolean: a variable that holds false
    // still matches a compareTo of false.
    return value && value->AsBool() == compareTo.GetValue(invoker);
}

bool ConditionVariableString::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::String);
    return value && value->AsString() == compareTo.GetValue(invoker);
}

bool ConditionVariableColor::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Color);
    if (!value) return false;
    const Engine::Color a = value->AsColor(), b = compareTo.GetValue(invoker);
    // Alpha counts like the other channels. A single channel off by 1/255 gives about 0.000015,
    // far above the threshold, so colours one 8-bit step apart are different.
    const glm::vec4 d(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
    return glm::dot(d, d) < kSameVector;
}

bool ConditionVariableVector2::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Vector2);
    return value && SquaredDistance(value->AsVector2(), compareTo.GetValue(invoker)) < kSameVector;
}

bool ConditionVariableVector3::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Vector3);
    return value && SquaredDistance(value->AsVector3(), compareTo.GetValue(invoker)) < kSameVector;
}

bool ConditionVariableSceneObject::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::SceneObject);
    // Compares identity, not content: two objects with the same name differ. A reference to a
    // destroyed object reads as null and so matches a compareTo that resolves to nothing.
    return value && ObjectIn(*value) == compareTo.GetSceneObject(invoker);
}

bool ConditionVariableSprite::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Sprite);
    return value && ObjectIn(*value) == compareTo.GetValue(invoker);
}

bool ConditionVariableTexture2D::Compare(Engine::SceneObject* invoker) {
    const std::optional<Value> value = ValueOf(variable, invoker, Type::Texture);
    return value && ObjectIn(*value) == compareTo.GetValue(invoker);
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using C = ConditionVariable::Comparison;

// A comparison added to the enum needs an entry here and a case in CompareNumbers, which otherwise
// answers false for it.
const EnumRegistrar<C> kComparison("Storyloom.Variables.ConditionVariable.Comparison",
                                   {{"Equal", C::Equal},
                                    {"EqualInteger", C::EqualInteger},
                                    {"Less", C::Less},
                                    {"LessOrEqual", C::LessOrEqual},
                                    {"Greater", C::Greater},
                                    {"GreaterOrEqual", C::GreaterOrEqual}});

template <class T>
void CheckCompared(const T& condition, Engine::Problems& out) {
    Core::CheckVariableField(condition.variable, "variable", "it compares as no value", out, true);
    // `comparison` sits in the shared base, so a Bool or Color condition can carry Less although
    // its Compare ignores it. The setting is reported for every type but Number, where it has a
    // meaning.
    if constexpr (!std::is_same_v<T, ConditionVariableNumber>) {
        if (condition.comparison != C::Equal)
            out.push_back("comparison: only number comparisons read it; this condition tests equality");
    }
}

/// A typed comparison: its summary, its two fields and the check of its variable.
template <class T>
void Describe(Engine::TypeBuilder<T>& t, const char* summary) {
    t.Summary(summary);
    // Both fields live in the ConditionVariableOf template, which has no registration of its own,
    // so each typed comparison registers them through its own type.
    t.Field("variable", &T::variable);
    t.Field("compareTo", &T::compareTo);
    t.Check(CheckCompared<T>);
}

const TypeRegistrar<ConditionVariable, Core::ICondition> kBase(
    "Storyloom.Variables.ConditionVariable", [](auto& t) {
        t.Summary("Compares a variable with a value.");
        t.Field("comparison", &ConditionVariable::comparison);
    });
const TypeRegistrar<ConditionVariableNumber, ConditionVariable> kNumber(
    "Storyloom.Variables.ConditionVariableNumber", [](auto& t) {
        Describe(t,
                 "Compares a Number variable with a number: approximately equal, equal as integers, <, <=, "
                 ">, >=.");
    });
const TypeRegistrar<ConditionVariableBool, ConditionVariable> kBool(
    "Storyloom.Variables.ConditionVariableBool",
    [](auto& t) { Describe(t, "True when a Bool variable equals the value."); });
const TypeRegistrar<ConditionVariableString, ConditionVariable> kString(
    "Storyloom.Variables.ConditionVariableString", [](auto& t) {
        Describe(t, "True when a String variable holds exactly the text (no text equals empty).");
    });
const TypeRegistrar<ConditionVariableColor, ConditionVariable> kColor(
    "Storyloom.Variables.ConditionVariableColor",
    [](auto& t) { Describe(t, "True when a Color variable equals the colour."); });
const TypeRegistrar<ConditionVariableVector2, ConditionVariable> kVector2(
    "Storyloom.Variables.ConditionVariableVector2",
    [](auto& t) { Describe(t, "True when a Vector2 variable equals the vector."); });
const TypeRegistrar<ConditionVariableVector3, ConditionVariable> kVector3(
    "Storyloom.Variables.ConditionVariableVector3",
    [](auto& t) { Describe(t, "True when a Vector3 variable equals the vector."); });
const TypeRegistrar<ConditionVariableSceneObject, ConditionVariable> kSceneObject(
    "Storyloom.Variables.ConditionVariableSceneObject",
    [](auto& t) { Describe(t, "True when a Scene Object variable holds the object (none equals none)."); });
const TypeRegistrar<ConditionVariableSprite, ConditionVariable> kSprite(
    "Storyloom.Variables.ConditionVariableSprite",
    [](auto& t) { Describe(t, "True when a Sprite variable holds the sprite (none equals none)."); });
const TypeRegistrar<ConditionVariableTexture2D, ConditionVariable> kTexture(
    "Storyloom.Variables.ConditionVariableTexture2D",
    [](auto& t) { Describe(t, "True when a Texture2D variable holds the texture (none equals none)."); });
}  // namespace

}  // namespace Storyloom::Variables
