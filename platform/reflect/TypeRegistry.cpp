/*
 * Keeps the process-wide table of registered types and enumerations and answers questions about
 * it. Add and AddEnum fill the table; the first type lookup runs Link, which joins each type to
 * its base, flattens inherited fields into one list and collects problems as text. Field indices
 * refer to that flattened list, and FieldAddress turns an index and an object into the address of
 * the field by stepping through the bases. Checking, copying, listing defaults and visiting
 * references are built on these indices and on the chain of bases.
 */
#include "platform/reflect/TypeRegistry.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/reflect/JsonFields.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

namespace {

// The process-wide table of static type information. Filled by static initialisers before main,
// cross-linked on the first lookup, read-only after that.
struct Table {
    // Owns the entries. The maps hold plain pointers, which stay valid when the vector grows
    // because each entry has its own allocation.
    std::vector<std::unique_ptr<TypeInfo>> types;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::vector<std::unique_ptr<EnumInfo>> enums;
    std::map<std::string, EnumInfo*, std::less<>> enumsByName;
    std::unordered_map<std::type_index, EnumInfo*> enumsByType;
    std::vector<std::string> problems;
    bool linked = false;
};

// A local static is built on first use, so registrars in other source files may run before this
// file's own statics.
Table& RawTable() {
    static Table table;
    return table;
}

}  // namespace

// The base of every component; registered here because the runtime sits below the registry.
const TypeRegistrar<Component> kComponentType("Engine.Component", [](auto&) {});
// The space a vector or point is given in (`Transform::Translate`, actions' `space` fields).
const EnumRegistrar<Space> kSpace("Engine.Space", {{"World", Space::World}, {"Self", Space::Self}});
// Logs and traces name components by their registered names.
const bool kTypeNames = [] {
    Component::SetTypeNameProvider([](const Component& c) -> std::string {
        const TypeInfo* info = TypeRegistry::TypeOf(c);
        return info ? info->Name() : std::string();
    });
    return true;
}();

const char* ToString(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Enum: return "enum";
        case FieldKind::Vec2: return "vec2";
        case FieldKind::Vec3: return "vec3";
        case FieldKind::Vec4: return "vec4";
        case FieldKind::Quat: return "quat";
        case FieldKind::Color: return "color";
        case FieldKind::Value: return "value";
        case FieldKind::Record: return "record";
        case FieldKind::Array: return "array";
        case FieldKind::ObjectRef: return "object";
        case FieldKind::ComponentRef: return "component";
        case FieldKind::AssetRef: return "asset";
    }
    return "?";
}

const char* ToString(TypeKind kind) {
    switch (kind) {
        case TypeKind::Component: return "component";
        case TypeKind::Asset: return "asset";
        case TypeKind::Record: return "record";
    }
    return "?";
}

// Where two names share a value, the first one registered is returned. The pointer refers into
// `values` and lives as long as this entry.
const std::string* EnumInfo::NameOf(int64_t value) const {
    for (auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

// `value` is left untouched when the name is unknown.
bool EnumInfo::ValueOf(std::string_view n, int64_t& value) const {
    for (auto& [name, v] : values)
        if (name == n) {
            value = v;
            return true;
        }
    return false;
}

namespace {

std::string NumberText(double value) {
    // The shortest text that reads back to the same double needs at most 24 characters, so 32
    // always suffice and the error code is not looked at. to_chars writes no terminator, hence the
    // explicit end below.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FieldHints::Describe() const {
    std::string unit = this->unit.empty() ? std::string() : " " + this->unit;
    // These test whether a limit is present, not its value, so a minimum of 0 counts. Limits 0 and
    // 10 with the unit "m" give "from 0 to 10 m"; without limits only the unit is left.
    if (min && max) return "from " + NumberText(*min) + " to " + NumberText(*max) + unit;
    if (min) return "at least " + NumberText(*min) + unit;
    if (max) return "at most " + NumberText(*max) + unit;
    return this->unit;
}

namespace {

void CheckFieldType(Table& t, const TypeInfo& owner, const FieldInfo& field, const FieldType& type) {
    // An array is judged by its innermost element, and a problem is reported against the field
    // that holds the array.
    if (type.kind == FieldKind::Array) return CheckFieldType(t, owner, field, *type.element);
    std::string_view what;
    if (type.kind == FieldKind::Record && !t.byType.count(type.target)) what = "record";
    if (type.kind == FieldKind::Enum && !t.enumsByType.count(type.target)) what = "enumeration";
    if (!what.empty())
        t.problems.push_back(owner.Name() + "." + field.name + ": the " + std::string(what) + " type " +
                             type.target.name() + " is not registered");
}

}  // namespace

// Resolves bases and flattens field lists once, after every static registration has run.
void TypeRegistry::Link() {
    Table& t = RawTable();
    if (t.linked) return;
    t.linked = true;
    for (auto& type : t.types) {
        // Linking can run again after a later Add, so results of an earlier pass are cleared
        // first.
        type->base_ = nullptr;
        // void stands for "no base class" and is not a problem.
        if (type->baseType_ == std::type_index(typeid(void))) continue;
        auto it = t.byType.find(type->baseType_);
        if (it == t.byType.end())
            t.problems.push_back(type->name_ + ": its base class (" + type->baseType_.name() + ") is not registered");
        else
            type->base_ = it->second;
    }
    // Needs a second pass: a chain may run through types that come later in the list, so every
    // base_ must be set before any chain is followed.
    for (auto& type : t.types) {
        type->flat_.clear();
        std::vector<std::pair<const TypeInfo*, int>> chain;
        int depth = 0;
        // The depth is the number of steps from this type up to the one declaring the field. The
        // limit of 64 also ends the walk if the registered bases form a loop.
        for (const TypeInfo* c = type.get(); c && depth < 64; c = c->base_, ++depth) chain.emplace_back(c, depth);
        type->state_.clear();
        // Walks from the root down, so inherited fields come first. For C derived from B derived
        // from A, the list holds A's fields with depth 2, then B's with depth 1, then C's with
        // depth 0.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            for (const FieldInfo& f : it->first->fields_) {
                // State fields stay out of the flattened list, so FindField, CopyFields and
                // DefaultValues don't see them; FindStateField does.
                if (f.usage == FieldUsage::State)
                    type->state_.push_back(&f);
                else
                    type->flat_.push_back({&f, it->second});
            }
        }
        // Looks at the type's own fields only, so a faulty inherited field is reported once and
        // not again for each derived type.
        for (const FieldInfo& f : type->fields_) {
            CheckFieldType(t, *type, f, *f.type);
            if (f.hints.HasRange() && f.type->kind != FieldKind::Int && f.type->kind != FieldKind::Float)
                t.problems.push_back(type->name_ + "." + f.name +
                                     ": a range is given to a field that is not a number");
        }
    }
}

namespace {
const Table& Linked() {
    TypeRegistry::Link();
    return RawTable();
}
}  // namespace

void TypeRegistry::Add(TypeInfo info) {
    Table& t = RawTable();
    // A clash in either the name or the C++ type rejects the whole registration, which keeps both
    // maps pointing at the same set of types.
    if (t.byName.count(info.name_) || t.byType.count(info.cppType_)) {
        t.problems.push_back(info.name_ + ": registered twice (the first registration is kept)");
        return;
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    // The keys are read from `owned`, since `info` has been moved from.
    t.byName.emplace(owned->name_, owned.get());
    t.byType.emplace(owned->cppType_, owned.get());
    t.types.push_back(std::move(owned));
    // The new type has no resolved base or flattened fields yet; this makes the next lookup link
    // again.
    t.linked = false;
}

void TypeRegistry::AddEnum(EnumInfo info) {
    Table& t = RawTable();
    if (t.enumsByName.count(info.name) || t.enumsByType.count(info.type)) {
        t.problems.push_back(info.name + ": enumeration registered twice (the first registration is kept)");
        return;
    }
    auto owned = std::make_unique<EnumInfo>(std::move(info));
    t.enumsByName.emplace(owned->name, owned.get());
    t.enumsByType.emplace(owned->type, owned.get());
    t.enums.push_back(std::move(owned));
}

const TypeInfo* TypeInfo::Base() const {
    Linked();
    return base_;
}

size_t TypeInfo::FieldCount() const {
    Linked();
    return flat_.size();
}

// `index` must be below FieldCount(); it is not checked.
const FieldInfo& TypeInfo::FieldAt(size_t index) const {
    Linked();
    return *flat_[index].info;
}

// Reads the flattened list without linking, so the index should come from a call that links, such
// as FindField or a loop up to FieldCount(). `self` must point to an instance of exactly this
// type's class, as Cast returns it.
void* TypeInfo::FieldAddress(size_t index, void* self) const {
    const FlatField& f = flat_[index];
    const TypeInfo* t = this;
    // A base part can lie at another address than the whole object, so the pointer is converted
    // one level at a time. A field of depth 2 takes two conversions before its own accessor is
    // applied.
    for (int i = 0; i < f.depth; ++i) {
        self = t->toBase_(self);
        t = t->base_;
    }
    return f.info->address(self);
}

// If a base and a derived type both have a field of this name, the base's index is returned,
// because base fields come first.
int TypeInfo::FindField(std::string_view name) const {
    Linked();
    for (size_t i = 0; i < flat_.size(); ++i)
        if (flat_[i].info->name == name) return static_cast<int>(i);
    return -1;
}

const FieldInfo* TypeInfo::FindStateField(std::string_view name) const {
    Linked();
    for (const FieldInfo* f : state_)
        if (f->name == name) return f;
    return nullptr;
}

// Searches from the type itself towards the root, so a message registered on a derived type hides
// one of the same name on its base.
const MessageInfo* TypeInfo::FindMessage(std::string_view name) const {
    Linked();
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const MessageInfo& m : t->messages_)
            if (m.name == name) return &m;
    return nullptr;
}

// Null when the type was registered without a matching factory; the same holds for the two
// functions below.
std::shared_ptr<Object> TypeInfo::CreateObject() const { return createObject_ ? createObject_() : nullptr; }

Keep<Component> TypeInfo::CreateComponent() const { return createComponent_ ? createComponent_() : nullptr; }

std::shared_ptr<void> TypeInfo::CreateValue() const { return create_ ? create_() : nullptr; }

void TypeInfo::RunChecks(const void* self, Problems& out) const {
    Linked();  // bases are resolved when the registry links
    // Bases first, so a component's lines read from the general to the particular.
    const TypeInfo* chain[16];
    const void* selves[16];
    int n = 0;
    for (const TypeInfo* t = this; t && n < 16; t = t->base_) {
        chain[n] = t;
        selves[n++] = self;
        if (t->base_ && t->toBase_) self = t->toBase_(const_cast<void*>(self));
    }
    // The test comes before the decrement, so the body sees n-1 down to 0, that is, from the root
    // to this type.
    while (n-- > 0)
        if (chain[n]->check_) chain[n]->check_(selves[n], out);
}

Problems CheckComponents(const std::vector<SceneObject*>& objects) {
    Problems problems;
    for (SceneObject* object : objects) {
        for (size_t i = 0; i < object->ComponentCount(); ++i) {
            Component* component = object->ComponentAt(i);
            // Components being destroyed and those of unregistered types add no lines. The object
            // pointers themselves must not be null.
            if (!component || component->IsDestroying()) continue;
            const TypeInfo* type = TypeRegistry::TypeOf(*component);
            if (!type) continue;
            Problems lines;
            type->RunChecks(type->Cast(component), lines);
            for (std::string& line : lines) problems.push_back(component->LogName() + ": " + std::move(line));
        }
    }
    return problems;
}

void* TypeInfo::Cast(Object* object) const { return cast_ && object ? cast_(object) : nullptr; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const Table& t = Linked();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    const Table& t = Linked();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

// typeid on a reference gives the object's actual class. An unregistered class yields null even if
// its base is registered.
const TypeInfo* TypeRegistry::TypeOf(const Object& object) { return Find(std::type_index(typeid(object))); }

bool TypeRegistry::IsA(const TypeInfo& derived, const TypeInfo& base) {
    Linked();
    // A type counts as derived from itself. Comparing addresses is enough, because the table holds
    // one entry for each type.
    for (const TypeInfo* t = &derived; t; t = t->base_)
        if (t == &base) return true;
    return false;
}

bool TypeRegistry::IsA(std::string_view derived, std::string_view base) {
    const TypeInfo* d = Find(derived);
    const TypeInfo* b = Find(base);
    // An unknown name gives false, even when both names are the same.
    return d && b && IsA(*d, *b);
}

// Uses the raw table, since linking changes nothing in the enumeration maps.
const EnumInfo* TypeRegistry::FindEnum(std::type_index type) {
    const Table& t = RawTable();
    auto it = t.enumsByType.find(type);
    return it == t.enumsByType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) {
    const Table& t = RawTable();
    auto it = t.enumsByName.find(name);
    return it == t.enumsByName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::AllTypes() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, type] : Linked().byName) out.push_back(type);  // the map keeps them sorted
    return out;
}

std::vector<const EnumInfo*> TypeRegistry::AllEnums() {
    std::vector<const EnumInfo*> out;
    for (auto& [name, e] : RawTable().enumsByName) out.push_back(e);
    return out;
}

// Linking first makes the list include unresolved bases and field types as well as duplicate
// registrations.
std::vector<std::string> TypeRegistry::LinkProblems() { return Linked().problems; }

// An array of integers reads "array<int>". A target that is not registered shows the C++ library's
// own name for the type.
std::string TypeRegistry::TypeNameOf(const FieldType& type) {
    auto nameOf = [](std::type_index t) {
        const TypeInfo* info = Find(t);
        return info ? info->Name() : std::string(t.name());
    };
    switch (type.kind) {
        case FieldKind::Enum: {
            const EnumInfo* e = FindEnum(type.target);
            return e ? e->name : std::string(type.target.name());
        }
        case FieldKind::Record: return nameOf(type.target);
        case FieldKind::Array: return "array<" + TypeNameOf(*type.element) + ">";
        case FieldKind::ObjectRef: return "Ref<Engine.SceneObject>";
        case FieldKind::ComponentRef: return "Ref<" + nameOf(type.target) + ">";
        case FieldKind::AssetRef: return "Asset<" + nameOf(type.target) + ">";
        default: return ToString(type.kind);
    }
}

std::vector<std::string> TypeRegistry::DefaultValues(const TypeInfo& type) {
    std::vector<std::string> out;
    std::shared_ptr<void> instance = type.CreateValue();
    // A type without a value factory gives an empty list; otherwise entry i belongs to field i.
    if (!instance) return out;
    for (size_t i = 0; i < type.FieldCount(); ++i) {
        Json value;
        // No codec is passed, so references come out as null.
        WriteValue(*type.FieldAt(i).type, type.FieldAddress(i, instance.get()), value, nullptr);
        out.push_back(value.dump());
    }
    return out;
}

}  // namespace Engine

namespace Engine {

namespace {

// Calls itself for array elements and goes back through ForEachReference for records, so nested
// references are reached at any depth. Unset references are visited too.
void VisitValue(const FieldType& type, void* slot, const std::function<void(const FieldType&, void*)>& visit) {
    switch (type.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: visit(type, slot); return;
        case FieldKind::Record:
            if (const TypeInfo* record = TypeRegistry::Find(type.target)) ForEachReference(*record, slot, visit);
            return;
        case FieldKind::Array:
            if (!type.holdsReferences) return;
            // The size is read once, so `visit` may change the references it is given but must not
            // resize the array around them.
            for (size_t i = 0, n = type.size(slot); i < n; ++i) VisitValue(*type.element, type.at(slot, i), visit);
            return;
        default: return;
    }
}

}  // namespace

void ForEachReference(const TypeInfo& type, void* self, const std::function<void(const FieldType&, void*)>& visit) {
    // The flag on the field's type lets fields without references be passed over before their
    // address is worked out.
    for (size_t i = 0; i < type.FieldCount(); ++i)
        if (type.FieldAt(i).type->holdsReferences) VisitValue(*type.FieldAt(i).type, type.FieldAddress(i, self), visit);
}

// Both pointers must be instances of exactly `type`. Run-time state is not copied, as the
// flattened list leaves it out.
void CopyFields(const TypeInfo& type, void* dst, const void* src) {
    for (size_t i = 0; i < type.FieldCount(); ++i)
        type.FieldAt(i).type->copy(type.FieldAddress(i, dst), type.FieldAddress(i, src));
}

}  // namespace Engine
