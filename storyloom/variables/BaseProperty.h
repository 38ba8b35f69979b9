#pragma once
/// Properties: the configurable values of actions, conditions and bindings. A designer either
/// types a constant (`value`) or points at a variable (a global, a local variable on some object,
/// or a list element); the property is resolved every time it is read, against the invoker.
///
///   NumberProperty duration(1.0f);                 // a constant unless the designer binds it
///   float seconds = duration.GetValue(invoker);    // read at the moment of use, never cached
///
/// A variable that holds no value, or a value of another type, reads as the type's neutral
/// default (0, false, "", a zero vector or colour, none).

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

namespace Storyloom::Variables {

/// Where a property takes its value from (`BaseProperty<T>::OPTION`).
enum class PropertyOption { Value = 0, UseGlobalVariable = 1, UseLocalVariable = 2, UseListVariable = 3 };

/// How a property of constant type T reads a boxed variable value.
template <class T>
struct PropertyTraits {
    using Result = T;
};
template <>
struct PropertyTraits<bool> {
    using Result = bool;
    static bool From(const Engine::Value& v) { return v.AsBool(); }
    static bool Constant(bool c) { return c; }
};
template <>
struct PropertyTraits<float> {
    using Result = float;
    static float From(const Engine::Value& v) { return v.AsNumber(); }
    static float Constant(float c) { return c; }
};
template <>
struct PropertyTraits<std::string> {
    using Result = std::string;
    static std::string From(const Engine::Value& v) { return v.AsString(); }
    static std::string Constant(const std::string& c) { return c; }
};
template <>
struct PropertyTraits<Engine::Color> {
    using Result = Engine::Color;
    static Engine::Color From(const Engine::Value& v) { return v.AsColor(); }
    static Engine::Color Constant(Engine::Color c) { return c; }
};
template <>
struct PropertyTraits<glm::vec2> {
    using Result = glm::vec2;
    static glm::vec2 From(const Engine::Value& v) { return v.AsVector2(); }
    static glm::vec2 Constant(glm::vec2 c) { return c; }
};
template <>
struct PropertyTraits<glm::vec3> {
    using Result = glm::vec3;
    static glm::vec3 From(const Engine::Value& v) { return v.AsVector3(); }
    static glm::vec3 Constant(glm::vec3 c) { return c; }
};
template <>
struct PropertyTraits<Engine::Ref<Engine::SceneObject>> {
    using Result = Engine::SceneObject*;
    static Engine::SceneObject* From(const Engine::Value& v) {
        return v.Is(Engine::Value::Type::SceneObject) ? dynamic_cast<Engine::SceneObject*>(v.AsObject())
                                                      : nullptr;
    }
    static Engine::SceneObject* Constant(const Engine::Ref<Engine::SceneObject>& c) { return c.Get(); }
};
/// Textures and sprites are the engine's image assets. A variable value of the right kind that
/// holds some other asset reads as none.
template <class A, Engine::Value::Type Kind>
struct AssetPropertyTraits {
    using Result = A*;
    static A* From(const Engine::Value& v) { return v.Is(Kind) ? dynamic_cast<A*>(v.AsObject()) : nullptr; }
    static A* Constant(const std::shared_ptr<A>& c) { return c.get(); }
};

template <class T, class Traits = PropertyTraits<T>>
class BaseProperty {
public:
    using OPTION = PropertyOption;
    using Result = typename Traits::Result;

    BaseProperty() = default;
    explicit BaseProperty(T constant) : value(std::move(constant)) {}
    virtual ~BaseProperty() = default;

    /// The constant, or the bound variable's value read now.
    Result GetValue(Engine::SceneObject* invoker = nullptr) const {
        switch (optionIndex) {
            case OPTION::Value:
                return Traits::Constant(value);
            case OPTION::UseGlobalVariable:
                return Traits::From(global.Get(nullptr));
            case OPTION::UseLocalVariable:
                return Traits::From(local.Get(invoker));
            case OPTION::UseListVariable:
                return Traits::From(list.Get(invoker));
        }
        return Result{};
    }

    /// The constant's text.
    virtual std::string GetValueName() const = 0;
    /// What inspectors and action summaries show: the constant's text, "(Global Variable)",
    /// "(Local Variable)", "(List Variable)", or "unknown" for another option number.
    std::string ToString() const {
        switch (optionIndex) {
            case OPTION::Value:
                return GetValueName();
            case OPTION::UseGlobalVariable:
                return "(Global Variable)";
            case OPTION::UseLocalVariable:
                return "(Local Variable)";
            case OPTION::UseListVariable:
                return "(List Variable)";
        }
        return "unknown";
    }

    OPTION optionIndex = OPTION::Value;
    T value{};
    HelperGlobalVariable global;
    HelperLocalVariable local;
    HelperGetListVariable list;
};

class BoolProperty : public BaseProperty<bool> {
public:
    BoolProperty() : BaseProperty(false) {}
    explicit BoolProperty(bool v) : BaseProperty(v) {}
    std::string GetValueName() const override;
};

class ColorProperty : public BaseProperty<Engine::Color> {
public:
    ColorProperty() : BaseProperty(Engine::Color::Clear()) {}
    explicit ColorProperty(Engine::Color v) : BaseProperty(v) {}
    std::string GetValueName() const override;
};

class NumberProperty : public BaseProperty<float> {
public:
    NumberProperty() : BaseProperty(0.0f) {}
    explicit NumberProperty(float v) : BaseProperty(v) {}
    std::string GetValueName() const override;
    /// GetValue rounded down (2.7 → 2, −0.5 → −1), saturated to int; NaN gives 0.
    int GetInt(Engine::SceneObject* invoker = nullptr) const;
};

/// Text. Made without a constant it has none and shows "(none)"; an empty constant shows "".
class StringProperty : public BaseProperty<std::string> {
public:
    StringProperty() = default;
    explicit StringProperty(std::string v) : BaseProperty(std::move(v)), hasConstant_(true) {}
    std::string GetValueName() const override;

private:
    bool hasConstant_ = false;
};

class Vector2Property : public BaseProperty<glm::vec2> {
public:
    Vector2Property() : BaseProperty(glm::vec2(0.0f)) {}
    explicit Vector2Property(glm::vec2 v) : BaseProperty(v) {}
    std::string GetValueName() const override;
};

class Vector3Property : public BaseProperty<glm::vec3> {
public:
    Vector3Property() : BaseProperty(glm::vec3(0.0f)) {}
    explicit Vector3Property(glm::vec3 v) : BaseProperty(v) {}
    std::string GetValueName() const override;
};

class SpriteProperty : public BaseProperty<std::shared_ptr<Engine::Sprite>,
                                           AssetPropertyTraits<Engine::Sprite, Engine::Value::Type::Sprite>> {
public:
    std::string GetValueName() const override;
};

class Texture2DProperty
    : public BaseProperty<std::shared_ptr<Engine::Texture2D>,
                          AssetPropertyTraits<Engine::Texture2D, Engine::Value::Type::Texture>> {
public:
    std::string GetValueName() const override;
};

class SceneObjectProperty : public BaseProperty<Engine::Ref<Engine::SceneObject>> {
public:
    std::string GetValueName() const override;
};

}  // namespace Storyloom::Variables
