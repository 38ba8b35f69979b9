#pragma once
/// The boxed value stored where the framework keeps "any object": variables, event payloads,
/// message arguments and parameter arrays. Numbers are single precision, like every engine number.
/// Reading a value as another type gives that type's neutral default (0, false, empty, none).

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Ref.h"

namespace Engine {

class Value {
public:
    enum class Type : unsigned char {
        Null,
        String,
        Number,
        Bool,
        Color,
        Vector2,
        Vector3,
        Texture,
        Sprite,
        SceneObject
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    Value(int i) : v_(static_cast<float>(i)) {}
    Value(bool b) : v_(b) {}
    Value(Engine::Color c) : v_(c) {}
    Value(glm::vec2 v) : v_(v) {}
    Value(glm::vec3 v) : v_(v) {}
    /// A pointer would silently become a bool: objects are boxed with SceneObject(), Texture()
    /// or Sprite().
    template <class T>
    Value(T*) = delete;

    static Value Texture(Ref<Object> texture) { return Value(TextureRef{texture}); }
    static Value Sprite(Ref<Object> sprite) { return Value(SpriteRef{sprite}); }
    static Value SceneObject(Ref<Object> object) { return Value(ObjectRef{object}); }

    Type GetType() const { return static_cast<Type>(v_.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool Is(Type t) const { return GetType() == t; }

    // Typed reads: the stored value, or the neutral default when the value holds another type.
    const std::string& AsString() const;
    float AsNumber() const { return Read<float>(0.0f); }
    bool AsBool() const { return Read<bool>(false); }
    Engine::Color AsColor() const { return Read<Engine::Color>(Engine::Color::Clear()); }
    glm::vec2 AsVector2() const { return Read<glm::vec2>(glm::vec2(0.0f)); }
    glm::vec3 AsVector3() const { return Read<glm::vec3>(glm::vec3(0.0f)); }
    /// The referenced object for Texture, Sprite and SceneObject values (null when gone).
    Object* AsObject() const;
    Ref<Object> AsObjectRef() const;

    /// Short readable text for logs and traces: "null", "text", "1.5", "true", "(1, 2, 3)" ...
    std::string ToString() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    struct TextureRef {
        Ref<Object> ref;
        friend bool operator==(const TextureRef&, const TextureRef&) = default;
    };
    struct SpriteRef {
        Ref<Object> ref;
        friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
    };
    struct ObjectRef {
        Ref<Object> ref;
        friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
    };
    explicit Value(TextureRef r) : v_(r) {}
    explicit Value(SpriteRef r) : v_(r) {}
    explicit Value(ObjectRef r) : v_(r) {}

    template <class T>
    T Read(T fallback) const {
        if (auto* p = std::get_if<T>(&v_)) return *p;
        return fallback;
    }

    std::variant<std::monostate, std::string, float, bool, Engine::Color, glm::vec2, glm::vec3, TextureRef,
                 SpriteRef, ObjectRef>
        v_;
};

const char* ToString(Value::Type type);

/// The ordered array of arbitrary values that travels with an invoker (igniter parameters).
using Parameters = std::vector<Value>;

}  // namespace Engine
