#pragma once
/// The type registry: every component, data asset and plain data record that files, cloning,
/// by-name messages and the catalogue deal with registers here, next to its class, in one block:
///
///   // Door.cpp
///   namespace {
///   const Engine::TypeRegistrar<Door, Engine::Component> kDoor("Game.Door", [](auto& t) {
///       t.Summary("A door that swings open on a message.");  // one line for the catalogue
///       t.Field("isOpen", &Door::isOpen);
///       t.Field("speed", &Door::speed);        // one line per field, in declaration order
///       t.Message("Open", &Door::Open);        // answers SendMessage(object, "Open")
///       t.Check([](const Door& door, Engine::Problems& out) {  // what a loaded scene is told
///           if (door.delay > door.timeout) out.push_back("delay: longer than timeout; it never opens");
///       });
///   });
///   }
///
/// The kind follows from the class: a Component subclass is a component, another Object subclass
/// is a data asset, anything else a plain data record (held by value in fields). Abstract classes
/// register too (for their fields and as bases) but have no factory. Enumerations register their
/// value names with EnumRegistrar.
///
/// Registration runs from static initialisers before main; the table is static type information,
/// immutable once the program runs (its cross-links are resolved on the first lookup).

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "platform/reflect/FieldType.h"

namespace Engine {

enum class TypeKind : uint8_t { Component, Asset, Record };
const char* ToString(TypeKind kind);

/// A registered enumeration: its qualified name and value names in declaration order.
struct EnumInfo {
    std::string name;
    std::type_index type;
    std::vector<std::pair<std::string, int64_t>> values;

    /// The name of `value`, or null when the value has none.
    const std::string* NameOf(int64_t value) const;
    /// The value named `name`; false when there is none.
    bool ValueOf(std::string_view name, int64_t& value) const;
};

/// What a field is for. Designer data is what files, copies and the catalogue see; run-time state
/// (a list's running index, a hold igniter's press time) is set while the game runs and is
/// registered only so that a file that sets it is told so, by name.
enum class FieldUsage : uint8_t { Designer, State };

/// What a designer may put in a number field: a unit to show and an inclusive range that loading
/// checks. Only int and float fields carry a range.
struct FieldHints {
    std::string unit;  ///< "seconds", "degrees", "world units", ... (empty: none)
    std::optional<double> min, max;

    bool HasRange() const { return min.has_value() || max.has_value(); }
    bool Allows(double value) const { return (!min || value >= *min) && (!max || value <= *max); }
    /// "at least 0 seconds", "from 0 to 180 degrees", "seconds": for messages and the catalogue.
    std::string Describe() const;
};

/// One field as its class declared it.
struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    /// The field inside an instance of the declaring class.
    std::function<void*(void*)> address;
    FieldUsage usage = FieldUsage::Designer;
    FieldHints hints;
};

/// A by-name message a component type answers.
struct MessageInfo {
    std::string name;
    std::function<void(void* self, const Value& argument)> call;
};

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    TypeKind Kind() const { return kind_; }
    std::type_index CppType() const { return cppType_; }
    /// The registered base class, or null.
    const TypeInfo* Base() const;
    bool IsAbstract() const { return !create_; }
    /// One line on what the type is for, as the catalogue shows it (empty: none given).
    const std::string& Summary() const { return summary_; }

    /// Every designer field, the base classes' first, each class's in declaration order. Run-time
    /// state is not among them: files, copies and the catalogue see only these.
    size_t FieldCount() const;
    const FieldInfo& FieldAt(size_t index) const;
    /// The field at `index` inside `self` (a pointer to an instance of this exact type).
    void* FieldAddress(size_t index, void* self) const;
    const void* FieldAddress(size_t index, const void* self) const {
        return FieldAddress(index, const_cast<void*>(self));
    }
    /// Index of the designer field named `name`, or -1.
    int FindField(std::string_view name) const;
    /// The run-time state field named `name` of this type or a base, or null.
    const FieldInfo* FindStateField(std::string_view name) const;

    /// The message named `name` of this type or a base, or null.
    const MessageInfo* FindMessage(std::string_view name) const;
    /// The messages declared by this class itself.
    const std::vector<MessageInfo>& OwnMessages() const { return messages_; }

    /// Runs the checks of this type and of its registered bases (bases first) on `self`, a pointer
    /// to an instance of this exact type; each adds "field: what is wrong" lines to `out`.
    void RunChecks(const void* self, Problems& out) const;

    /// A new default instance of an asset type; null for abstract types, components and records.
    std::shared_ptr<Object> CreateObject() const;
    /// A new default instance of a component type, not attached to any object; null for abstract
    /// types and for types that are not components.
    Keep<Component> CreateComponent() const;
    /// A new default instance of any non-abstract type (records included), as a pointer to it.
    std::shared_ptr<void> CreateValue() const;
    /// The pointer to this type inside `object` (which must be an instance of it); null for records.
    void* Cast(Object* object) const;

private:
    friend class TypeRegistry;
    template <class T, class B>
    friend class TypeRegistrar;
    template <class T>
    friend class TypeBuilder;
    struct FlatField {
        const FieldInfo* info;
        int depth;  ///< how many base casts lead to the declaring class
    };

    std::string name_;
    std::string summary_;
    TypeKind kind_ = TypeKind::Record;
    std::type_index cppType_ = std::type_index(typeid(void));
    std::type_index baseType_ = std::type_index(typeid(void));
    std::vector<FieldInfo> fields_;
    std::vector<MessageInfo> messages_;
    std::function<void(const void* self, Problems& out)> check_;
    std::shared_ptr<void> (*create_)() = nullptr;
    std::shared_ptr<Object> (*createObject_)() = nullptr;
    Keep<Component> (*createComponent_)() = nullptr;
    void* (*cast_)(Object*) = nullptr;
    void* (*toBase_)(void*) = nullptr;
    // Resolved when the registry links.
    const TypeInfo* base_ = nullptr;
    std::vector<FlatField> flat_;          ///< designer fields
    std::vector<const FieldInfo*> state_;  ///< run-time state fields
};

/// Chained after TypeBuilder::Field to give the field a unit and a range:
///   t.Field("waitTime", &ActionWait::waitTime).Unit("seconds").Min(0);
class FieldOptions {
public:
    FieldOptions(std::vector<FieldInfo>& fields, size_t index) : fields_(fields), index_(index) {}
    FieldOptions& Unit(std::string unit) {
        fields_[index_].hints.unit = std::move(unit);
        return *this;
    }
    /// Inclusive bounds; loading refuses a value outside them with a message naming the unit.
    FieldOptions& Min(double value) {
        fields_[index_].hints.min = value;
        return *this;
    }
    FieldOptions& Max(double value) {
        fields_[index_].hints.max = value;
        return *this;
    }
    FieldOptions& Range(double min, double max) { return Min(min).Max(max); }

private:
    std::vector<FieldInfo>& fields_;
    size_t index_;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    /// The registered type of `object`'s dynamic class, or null.
    static const TypeInfo* TypeOf(const Object& object);
    /// True when `derived` is `base` or inherits from it (through registered bases).
    static bool IsA(const TypeInfo& derived, const TypeInfo& base);
    static bool IsA(std::string_view derived, std::string_view base);

    static const EnumInfo* FindEnum(std::type_index type);
    static const EnumInfo* FindEnum(std::string_view name);

    /// Every registered type, sorted by name.
    static std::vector<const TypeInfo*> AllTypes();
    /// Every registered enumeration, sorted by name.
    static std::vector<const EnumInfo*> AllEnums();

    /// The readable name of a field's type: "float", "vec3", "Game.DoorState", "Ref<Game.Door>",
    /// "Asset<Storyloom.Core.IDatabase>", "array<...>".
    static std::string TypeNameOf(const FieldType& type);
    /// The defaults of a non-abstract type's fields as JSON text, one per field (as files write
    /// them; references are null). Empty for abstract types.
    static std::vector<std::string> DefaultValues(const TypeInfo& type);

    /// Problems found while linking (an unregistered base or record type); empty when all is well.
    static std::vector<std::string> LinkProblems();

    // Used by the registrars and the registry itself.
    static void Add(TypeInfo info);
    /// Resolves bases and field lists (done on the first lookup, again after a late registration).
    static void Link();
    static void AddEnum(EnumInfo info);
};

/// A type's registration block; see the top of this file.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// One line for the catalogue: what the type does, in the designer's words.
    TypeBuilder& Summary(std::string text) {
        info_.summary_ = std::move(text);
        return *this;
    }
    /// A designer field: its code name and member pointer (a member of T or of one of its bases).
    template <class M, class C>
    FieldOptions Field(std::string name, M C::*member) {
        return Add(std::move(name), member, FieldUsage::Designer);
    }
    /// Run-time state: listed nowhere and never read from or written to files, nor copied.
    template <class M, class C>
    void State(std::string name, M C::*member) {
        Add(std::move(name), member, FieldUsage::State);
    }
    /// A by-name message answered by calling `method` (without or with the message's argument).
    template <class C>
    TypeBuilder& Message(std::string name, void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>);
        info_.messages_.push_back(
            {std::move(name), [method](void* self, const Value&) { (static_cast<T*>(self)->*method)(); }});
        return *this;
    }
    template <class C>
    TypeBuilder& Message(std::string name, void (C::*method)(const Value&)) {
        static_assert(std::is_base_of_v<C, T>);
        info_.messages_.push_back({std::move(name), [method](void* self, const Value& argument) {
                                       (static_cast<T*>(self)->*method)(argument);
                                   }});
        return *this;
    }

    /// A check of a loaded instance's designer data, for what loading alone cannot see (a name that
    /// matches no registered type, a value that contradicts another). It reads, never changes, and
    /// adds one "field: what is wrong" line per fault. `storyloom validate` and the runner's load run
    /// every check over the loaded scene and show each line as a warning naming the component.
    TypeBuilder& Check(void (*check)(const T& self, Problems& out)) {
        info_.check_ = [check](const void* self, Problems& out) { check(*static_cast<const T*>(self), out); };
        return *this;
    }

private:
    template <class M, class C>
    FieldOptions Add(std::string name, M C::*member, FieldUsage usage) {
        static_assert(!std::is_function_v<M>, "Field takes a data member; use Message for methods");
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered class");
        FieldInfo field;
        field.name = std::move(name);
        field.type = &FieldTypeOf<M>();
        field.address = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        field.usage = usage;
        info_.fields_.push_back(std::move(field));
        return FieldOptions(info_.fields_, info_.fields_.size() - 1);
    }
    TypeInfo& info_;
};

class SceneObject;
/// Every check registered for the live components of `objects` (`World::AllObjects()`), one line
/// each: "object path (type): field: what is wrong".
Problems CheckComponents(const std::vector<SceneObject*>& objects);

/// Registers T (with registered base B, or void) from a static initialiser.
template <class T, class B = void>
class TypeRegistrar {
public:
    template <class Describe>
    TypeRegistrar(std::string name, Describe&& describe) {
        static_assert(std::is_void_v<B> || std::is_base_of_v<B, T>, "B must be a base class of T");
        static_assert(!std::is_base_of_v<Object, T> || std::is_base_of_v<Object, B> || std::is_void_v<B>);
        TypeInfo info;
        info.name_ = std::move(name);
        info.cppType_ = std::type_index(typeid(T));
        info.baseType_ = std::type_index(typeid(B));
        if constexpr (std::is_base_of_v<Component, T>) {
            info.kind_ = TypeKind::Component;
        } else if constexpr (std::is_base_of_v<Object, T>) {
            info.kind_ = TypeKind::Asset;
        } else {
            static_assert(FieldTypes::kRecordLike<T>, "a record must be default-constructible and copyable");
            info.kind_ = TypeKind::Record;
        }
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create_ = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
        if constexpr (std::is_base_of_v<Object, T>) {
            info.cast_ = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                if constexpr (std::is_base_of_v<Component, T>) {
                    info.createComponent_ = []() -> Keep<Component> { return MakeComponent<T>(); };
                } else {
                    info.createObject_ = []() -> std::shared_ptr<Object> { return std::make_shared<T>(); };
                }
            }
        }
        if constexpr (!std::is_void_v<B>)
            info.toBase_ = [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); };
        TypeBuilder<T> builder(info);
        describe(builder);
        TypeRegistry::Add(std::move(info));
    }
};

/// Registers enumeration E with its value names:
///   const Engine::EnumRegistrar<DoorState> kDoorState("Game.DoorState",
///       {{"Closed", DoorState::Closed}, {"Open", DoorState::Open}});
template <class E>
class EnumRegistrar {
public:
    EnumRegistrar(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
        static_assert(std::is_enum_v<E>);
        EnumInfo info{std::move(name), std::type_index(typeid(E)), {}};
        for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
        TypeRegistry::AddEnum(std::move(info));
    }
};

}  // namespace Engine

namespace Engine {

/// Calls `visit(type, slot)` for every object and component reference inside `self` (an instance
/// of `type`), through records and arrays.
void ForEachReference(const TypeInfo& type, void* self, const std::function<void(const FieldType&, void*)>& visit);
/// Copies every registered field of `src` into `dst` (both instances of `type`); references are
/// copied as they are and asset pointers are shared.
void CopyFields(const TypeInfo& type, void* dst, const void* src);

}  // namespace Engine
