/*
 * Implements the reads of a boxed value that need more than a plain lookup: strings, object
 * references, text and equality. The three object kinds share one path, in which AsObjectRef
 * unwraps the stored Ref and AsObject resolves it, so a destroyed target reads as null and prints
 * as "none".
 */
#include "platform/core/Value.h"

#include <cstdio>

namespace Engine {

namespace {
std::string Num(float f) {
    char buf[32];
    // Nine significant digits tell any two floats apart: 1.5 prints as 1.5, but 0.1f as
    // 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}
}  // namespace

const std::string& Value::AsString() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    if (auto* p = std::get_if<std::string>(&v_)) return *p;
    return empty;
}

Object* Value::AsObject() const { return AsObjectRef().Get(); }

Ref<Object> Value::AsObjectRef() const {
    if (auto* t = std::get_if<TextureRef>(&v_)) return t->ref;
    if (auto* s = std::get_if<SpriteRef>(&v_)) return s->ref;
    if (auto* o = std::get_if<ObjectRef>(&v_)) return o->ref;
    return {};
}

std::string Value::ToString() const {
    // GetType casts the variant's index, so the Type enumerators and the variant's alternatives
    // must stay in the same order.
    switch (GetType()) {
        case Type::Null: return "null";
        case Type::String: return AsString();
        case Type::Number: return Num(AsNumber());
        case Type::Bool: return AsBool() ? "true" : "false";
        case Type::Color: {
            Color c = AsColor();
            return "RGBA(" + Num(c.r) + ", " + Num(c.g) + ", " + Num(c.b) + ", " + Num(c.a) + ")";
        }
        case Type::Vector2: {
            glm::vec2 v = AsVector2();
            return "(" + Num(v.x) + ", " + Num(v.y) + ")";
        }
        case Type::Vector3: {
            glm::vec3 v = AsVector3();
            return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")";
        }
        case Type::Texture:
        case Type::Sprite:
        case Type::SceneObject: {
            Object* o = AsObject();
            return o ? o->Name() : "none";
        }
    }
    return "null";
}

// Compares the held type first, then the content, so a Texture and a Sprite of one object differ.
// References compare by handle, without resolving their targets.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

const char* ToString(Value::Type type) {
    switch (type) {
        case Value::Type::Null: return "Null";
        case Value::Type::String: return "String";
        case Value::Type::Number: return "Number";
        case Value::Type::Bool: return "Bool";
        case Value::Type::Color: return "Color";
        case Value::Type::Vector2: return "Vector2";
        case Value::Type::Vector3: return "Vector3";
        // This text differs from the enumerator's name, so the two cannot be used interchangeably.
        case Value::Type::Texture: return "Texture2D";
        case Value::Type::Sprite: return "Sprite";
        case Value::Type::SceneObject: return "SceneObject";
    }
    return "Null";
}

}  // namespace Engine
