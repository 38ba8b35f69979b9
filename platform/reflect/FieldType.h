#pragma once
/// What a registered field holds, as run-time data: its kind and the few type-erased operations
/// that file loading, writing and copying need. `FieldTypeOf<T>()` builds the description of a
/// supported C++ type at compile time; an unsupported type stops the build with a static_assert.
///
/// Supported: bool, int, float, std::string, enumerations, glm::vec2/vec3/vec4, glm::quat,
/// Engine::Color, Engine::Value (a constant of any plain kind: none, bool, number, text, vector,
/// colour), registered records (plain structs held by value), Ref<SceneObject>, Ref<T> for a
/// component type T (abstract bases included), std::shared_ptr<T> for a data asset type T, and
/// std::vector of any of these (but not std::vector<bool>, nor vectors of vectors). A class that
/// derives from std::vector (a list with methods of its own, such as CallbackList) is an array.

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

enum class FieldKind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Value,         ///< Engine::Value holding none, bool, number, string, vector2, vector3 or colour
    Record,        ///< a registered struct held by value
    Array,         ///< std::vector of `element`
    ObjectRef,     ///< Ref<SceneObject>
    ComponentRef,  ///< Ref<T>, T a component type (`target`)
    AssetRef,      ///< std::shared_ptr<T>, T a data asset type (`target`)
};

/// "bool", "int", "float", "string", "enum", "vec2", ... as the catalogue prints them.
const char* ToString(FieldKind kind);

struct FieldType {
    FieldKind kind;
    std::type_index cppType;  ///< the field's own C++ type
    /// Enum: the enumeration; Record: the struct; ComponentRef / AssetRef: the referenced class;
    /// otherwise the field's own type.
    std::type_index target;
    const FieldType* element = nullptr;  ///< Array: the element type
    /// Object or component references somewhere inside (Instantiate remaps those).
    bool holdsReferences = false;

    // Operations on a pointer to a value of `cppType`.
    void (*copy)(void* dst, const void* src) = nullptr;
    int64_t (*getInt)(const void* value) = nullptr;  ///< Enum
    void (*setInt)(void* value, int64_t v) = nullptr;
    size_t (*size)(const void* array) = nullptr;  ///< Array
    void (*resize)(void* array, size_t n) = nullptr;
    void* (*at)(void* array, size_t index) = nullptr;
    /// ObjectRef / ComponentRef: the referenced object (null when unset or gone).
    Object* (*getRef)(const void* ref) = nullptr;
    /// ObjectRef / ComponentRef: false (and nothing changes) when `object` is not of the target type.
    bool (*setRef)(void* ref, Object* object) = nullptr;
    /// AssetRef.
    std::shared_ptr<Object> (*getAsset)(const void* ptr) = nullptr;
    bool (*setAsset)(void* ptr, const std::shared_ptr<Object>& asset) = nullptr;
};

namespace FieldTypes {

/// std::vector itself or a class derived from it.
template <class T>
concept VectorLike = requires {
    typename T::value_type;
    typename T::allocator_type;
} && std::is_base_of_v<std::vector<typename T::value_type, typename T::allocator_type>, T>;
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <class>
inline constexpr bool kUnsupported = false;

/// A record is any other plain struct: default-constructible, copyable, not an engine object.
/// Whether it is registered is checked when the registry links its types.
template <class T>
inline constexpr bool kRecordLike = std::is_class_v<T> && !std::is_base_of_v<Object, T> &&
                                    std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>;

template <class T>
FieldType Describe(FieldKind kind, std::type_index target) {
    FieldType t{kind, std::type_index(typeid(T)), target};
    t.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    return t;
}

template <class T>
FieldType Build();

}  // namespace FieldTypes

/// The description of field type T; one immutable instance per type.
template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = FieldTypes::Build<T>();
    return type;
}

namespace FieldTypes {

template <class T>
FieldType Build() {
    using namespace std;
    const type_index self(typeid(T));
    if constexpr (is_same_v<T, bool>) {
        return Describe<T>(FieldKind::Bool, self);
    } else if constexpr (is_same_v<T, int>) {
        return Describe<T>(FieldKind::Int, self);
    } else if constexpr (is_same_v<T, float>) {
        return Describe<T>(FieldKind::Float, self);
    } else if constexpr (is_same_v<T, string>) {
        return Describe<T>(FieldKind::String, self);
    } else if constexpr (is_enum_v<T>) {
        FieldType t = Describe<T>(FieldKind::Enum, self);
        t.getInt = [](const void* v) { return static_cast<int64_t>(*static_cast<const T*>(v)); };
        t.setInt = [](void* v, int64_t i) { *static_cast<T*>(v) = static_cast<T>(i); };
        return t;
    } else if constexpr (is_same_v<T, glm::vec2>) {
        return Describe<T>(FieldKind::Vec2, self);
    } else if constexpr (is_same_v<T, glm::vec3>) {
        return Describe<T>(FieldKind::Vec3, self);
    } else if constexpr (is_same_v<T, glm::vec4>) {
        return Describe<T>(FieldKind::Vec4, self);
    } else if constexpr (is_same_v<T, glm::quat>) {
        return Describe<T>(FieldKind::Quat, self);
    } else if constexpr (is_same_v<T, Color>) {
        return Describe<T>(FieldKind::Color, self);
    } else if constexpr (is_same_v<T, Value>) {
        return Describe<T>(FieldKind::Value, self);
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        static_assert(is_same_v<Target, SceneObject> || is_base_of_v<Component, Target>,
                      "Ref fields must refer to Engine::SceneObject or to a component type");
        FieldType t = Describe<T>(is_same_v<Target, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef,
                                  type_index(typeid(Target)));
        t.holdsReferences = true;
        t.getRef = [](const void* r) -> Object* { return static_cast<const T*>(r)->Get(); };
        t.setRef = [](void* r, Object* o) {
            Target* typed = dynamic_cast<Target*>(o);
            if (o && !typed) return false;
            *static_cast<T*>(r) = T(typed);
            return true;
        };
        return t;
    } else if constexpr (IsShared<T>::value) {
        using Target = typename IsShared<T>::Target;
        static_assert(is_base_of_v<Object, Target> && !is_base_of_v<Component, Target> &&
                          !is_base_of_v<SceneObject, Target>,
                      "shared_ptr fields must hold a data asset type (use Ref<T> for components and objects)");
        FieldType t = Describe<T>(FieldKind::AssetRef, type_index(typeid(Target)));
        t.getAsset = [](const void* p) -> shared_ptr<Object> { return *static_cast<const T*>(p); };
        t.setAsset = [](void* p, const shared_ptr<Object>& a) {
            auto typed = dynamic_pointer_cast<Target>(a);
            if (a && !typed) return false;
            *static_cast<T*>(p) = std::move(typed);
            return true;
        };
        return t;
    } else if constexpr (VectorLike<T>) {
        using E = typename T::value_type;
        static_assert(!is_same_v<E, bool>, "std::vector<bool> fields are not supported (use std::vector<int>)");
        static_assert(!VectorLike<E>, "vectors of vectors are not supported (wrap the inner one in a record)");
        const FieldType& element = FieldTypeOf<E>();
        FieldType t = Describe<T>(FieldKind::Array, element.cppType);
        t.element = &element;
        t.holdsReferences = element.holdsReferences || element.kind == FieldKind::Record;
        t.size = [](const void* a) { return static_cast<const T*>(a)->size(); };
        t.resize = [](void* a, size_t n) { static_cast<T*>(a)->resize(n); };
        t.at = [](void* a, size_t i) -> void* { return &(*static_cast<T*>(a))[i]; };
        return t;
    } else if constexpr (is_pointer_v<T> || is_reference_v<T>) {
        static_assert(kUnsupported<T>, "raw pointer fields are not supported: use Ref<T> or std::shared_ptr<T>");
        return Describe<int>(FieldKind::Int, self);
    } else if constexpr (is_arithmetic_v<T>) {
        static_assert(kUnsupported<T>, "numeric fields are bool, int or float");
        return Describe<int>(FieldKind::Int, self);
    } else if constexpr (kRecordLike<T>) {
        FieldType t = Describe<T>(FieldKind::Record, self);
        t.holdsReferences = true;  // not known until the record is linked; remapping checks its fields
        return t;
    } else {
        static_assert(kUnsupported<T>, "unsupported field type for the type registry");
        return Describe<int>(FieldKind::Int, self);
    }
}

}  // namespace FieldTypes
}  // namespace Engine
