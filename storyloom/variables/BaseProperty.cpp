/*
 * Supplies the display text of each property's constant, the integer reading of a number, and the
 * type registrations. BaseProperty::ToString calls GetValueName only while optionIndex is Value;
 * bound properties show a fixed label instead. The registrars are namespace-scope constants, so
 * they are constructed during static initialisation, and the property classes share one field list
 * through PropertyFields.
 */
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Variables {

// The plain value types box their constant first, so it is formatted by the same ValueText that
// the variable helpers use for variable values.
std::string BoolProperty::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string ColorProperty::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string NumberProperty::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string Vector2Property::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string Vector3Property::GetValueName() const { return ValueText(Engine::Value(value)); }

std::string StringProperty::GetValueName() const {
    // Both conditions are needed: StringProperty() shows "(none)" and StringProperty("") shows "",
    // while a default-made property whose value is later set to "hi" shows "hi".
    return !hasConstant_ && value.empty() ? std::string("(none)") : value;
}

// A null asset pointer is a normal state, the one a default-made property starts in.
std::string SpriteProperty::GetValueName() const { return value ? value->name : "(none)"; }
std::string Texture2DProperty::GetValueName() const { return value ? value->name : "(none)"; }

std::string SceneObjectProperty::GetValueName() const {
    // The reference is resolved once and the pointer tested before use, since it can come back
    // null.
    Engine::SceneObject* o = value.Get();
    return o ? o->name : "(none)";
}

// Goes through GetValue, so a bound variable is resolved against the invoker and rounded down just
// as a constant is.
int NumberProperty::GetInt(Engine::SceneObject* invoker) const { return FloorToInt(GetValue(invoker)); }

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// These strings are the registered names of the options. They are written out by hand, so a new
// enumerator needs its own entry here as well as a case in GetValue and ToString.
const EnumRegistrar<PropertyOption> kOption("Storyloom.Variables.BaseProperty.OPTION",
                                            {{"Value", PropertyOption::Value},
                                             {"UseGlobalVariable", PropertyOption::UseGlobalVariable},
                                             {"UseLocalVariable", PropertyOption::UseLocalVariable},
                                             {"UseListVariable", PropertyOption::UseListVariable}});
// Builds the registration callback for one property class. P is a parameter because value has a
// different type in each instantiation of BaseProperty; the other four fields have the same types
// throughout. A field added to BaseProperty is registered for every property class by adding it
// here once.
template <class P>
auto PropertyFields() {
    return [](auto& t) {
        t.Field("optionIndex", &P::optionIndex);
        t.Field("value", &P::value);
        t.Field("global", &P::global);
        t.Field("local", &P::local);
        t.Field("list", &P::list);
    };
}
const TypeRegistrar<BoolProperty> kBoolProperty("Storyloom.Variables.BoolProperty",
                                                PropertyFields<BoolProperty>());
const TypeRegistrar<ColorProperty> kColorProperty("Storyloom.Variables.ColorProperty",
                                                  PropertyFields<ColorProperty>());
const TypeRegistrar<NumberProperty> kNumberProperty("Storyloom.Variables.NumberProperty",
                                                    PropertyFields<NumberProperty>());
const TypeRegistrar<StringProperty> kStringProperty("Storyloom.Variables.StringProperty",
                                                    PropertyFields<StringProperty>());
const TypeRegistrar<Vector2Property> kVector2Property("Storyloom.Variables.Vector2Property",
                                                      PropertyFields<Vector2Property>());
const TypeRegistrar<Vector3Property> kVector3Property("Storyloom.Variables.Vector3Property",
                                                      PropertyFields<Vector3Property>());
// For sprites and textures the registered value is a shared pointer to the asset, not the asset
// itself.
const TypeRegistrar<SpriteProperty> kSpriteProperty("Storyloom.Variables.SpriteProperty",
                                                    PropertyFields<SpriteProperty>());
const TypeRegistrar<Texture2DProperty> kTexture2DProperty("Storyloom.Variables.Texture2DProperty",
                                                          PropertyFields<Texture2DProperty>());
// Here value is an Engine::Ref, which is resolved through Get() at each read.
const TypeRegistrar<SceneObjectProperty> kSceneObjectProperty("Storyloom.Variables.SceneObjectProperty",
                                                              PropertyFields<SceneObjectProperty>());

}  // namespace
}  // namespace Storyloom::Variables
