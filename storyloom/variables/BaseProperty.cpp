#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Variables {

std::string BoolProperty::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string ColorProperty::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string NumberProperty::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string Vector2Property::GetValueName() const { return ValueText(Engine::Value(value)); }
std::string Vector3Property::GetValueName() const { return ValueText(Engine::Value(value)); }

std::string StringProperty::GetValueName() const {
    return !hasConstant_ && value.empty() ? std::string("(none)") : value;
}

std::string SpriteProperty::GetValueName() const { return value ? value->name : "(none)"; }
std::string Texture2DProperty::GetValueName() const { return value ? value->name : "(none)"; }

std::string SceneObjectProperty::GetValueName() const {
    Engine::SceneObject* o = value.Get();
    return o ? o->name : "(none)";
}

int NumberProperty::GetInt(Engine::SceneObject* invoker) const { return FloorToInt(GetValue(invoker)); }

}  // namespace Storyloom::Variables
