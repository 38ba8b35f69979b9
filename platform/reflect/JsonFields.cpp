/*
 * Converts registered fields between their C++ values and JSON, driven by the run-time field
 * descriptions. Reading goes from an object's keys to field slots and recurses through records and
 * arrays, carrying a chain of paths so that a problem can name the exact spot; a bad value is
 * reported and skipped while the rest is still read. Writing mirrors this and picks forms the
 * reader accepts, with a few values that have no such form written as null or a bare number.
 * References to objects, components and assets are left to a codec the caller may supply.
 */
#include "platform/reflect/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/math/Rotation.h"

namespace Engine {

// Builds the text from the outermost parent inwards. An element index is appended without a dot
// and a name with one, so the field target in element 2 of onClick gives "onClick[2].target". The
// parents are reached by pointer and must still be alive when this runs.
std::string FieldPath::ToString() const {
    std::string out = parent ? parent->ToString() : std::string();
    // The largest size_t marks a path step that is not an array element; an index wins over a name
    // when both are set.
    if (index != static_cast<size_t>(-1)) {
        out += '[' + std::to_string(index) + ']';
    } else if (!name.empty()) {
        if (!out.empty()) out += '.';
        out += name;
    }
    return out;
}

// Quotes the value itself only for strings and numbers; arrays and objects are just named, which
// keeps a message short however large they are.
std::string DescribeJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "the string " + value.dump();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + value.dump();
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

FieldReader::FieldReader(std::function<std::string()> context, std::vector<std::string>& problems,
                         IReferenceCodec* references)
    : context_(std::move(context)), problems_(problems), references_(references) {}

// Puts the parts together as "context: field: what", leaving out the context or the field, with
// its colon, when it is empty. The context function is called only here, so its text costs nothing
// while a file reads cleanly.
void FieldReader::Problem(const FieldPath& where, std::string_view what) {
    std::string message = context_ ? context_() : std::string();
    std::string field = where.ToString();
    if (!message.empty()) message += ": ";
    if (!field.empty()) message += field + ": ";
    message += what;
    problems_.push_back(std::move(message));
}

// Loops over the keys in the file and not over the type's fields, so a field the file leaves out
// keeps the value it already has in self. Each bad key or value costs only itself; the loop goes
// on with the next one.
void FieldReader::ReadFields(const TypeInfo& type, void* self, const Json& fields, const FieldPath& where) {
    if (!fields.is_object()) {
        Problem(where, "expected an object of fields, got " + DescribeJson(fields));
        return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        FieldPath path{&where, it.key()};
        int index = type.FindField(it.key());
        if (index < 0) {
            // Both cases skip the key; the extra lookup only lets the message tell a run-time
            // field from a misspelt name.
            if (type.FindStateField(it.key()))
                Problem(path, "run-time state of " + type.Name() +
                                  ", set while the game runs; a file cannot set it (skipped)");
            else
                Problem(path, "unknown field of " + type.Name() + " (skipped)");
            continue;
        }
        const FieldInfo& field = type.FieldAt(static_cast<size_t>(index));
        void* slot = type.FieldAddress(static_cast<size_t>(index), self);
        // A range may be put only on int and float fields, because the ranged path treats the slot
        // of anything but an int as a float.
        if (field.hints.HasRange())
            ReadNumberInRange(field, slot, it.value(), path);
        else
            ReadValue(*field.type, slot, it.value(), path);
    }
}

// Lets the normal read store the number, then tests what was stored and puts the old value back if
// the range refuses it. With a range of 0 to 1 and a field at 0.5, a 3 in the file is stored,
// refused and replaced by 0.5 again. A double holds every int and float exactly, so the restored
// value is unchanged.
bool FieldReader::ReadNumberInRange(const FieldInfo& field, void* slot, const Json& value,
                                    const FieldPath& where) {
    const bool isInt = field.type->kind == FieldKind::Int;
    double before = isInt ? *static_cast<int*>(slot) : *static_cast<float*>(slot);
    if (!ReadValue(*field.type, slot, value, where)) return false;
    double read = isInt ? *static_cast<int*>(slot) : *static_cast<float*>(slot);
    if (field.hints.Allows(read)) return true;
    if (isInt)
        *static_cast<int*>(slot) = static_cast<int>(before);
    else
        *static_cast<float*>(slot) = static_cast<float>(before);
    Problem(where, "the value " + value.dump() + " is out of range (" + field.hints.Describe() +
                       "); the field keeps its default");
    return false;
}

namespace {

// A JSON number as a float, or nothing when it does not fit one (1e300 would become infinity).
std::optional<float> AsFloat(const Json& value) {
    // The limit is compared as a double before the cast, since converting a double beyond the
    // float range is undefined. The caller must have made sure that the value is a number.
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(d);
}

std::string TooLargeForFloat(const Json& value) {
    return "the number " + value.dump() + " does not fit a float (the largest is about 3.4e38)";
}

enum class FloatsRead { Done, WrongShape, TooLarge };

// `n` numbers into `out`; on TooLarge, `bad` is the index of the first number that does not fit.
// Nothing is written unless every number fits.
FloatsRead ReadFloats(const Json& value, float* out, size_t n, size_t& bad) {
    // The shape of the whole array is settled before a number is converted, so [1e300, "a"] counts
    // as the wrong shape and not as too large.
    if (!value.is_array() || value.size() != n) return FloatsRead::WrongShape;
    for (size_t i = 0; i < n; ++i)
        if (!value[i].is_number()) return FloatsRead::WrongShape;
    // Holds the numbers until all have passed; its size limits n to 4.
    float read[4];
    for (size_t i = 0; i < n; ++i) {
        std::optional<float> f = AsFloat(value[i]);
        if (!f) {
            bad = i;
            return FloatsRead::TooLarge;
        }
        read[i] = *f;
    }
    std::copy(read, read + n, out);
    return FloatsRead::Done;
}

constexpr std::string_view kConstantShape =
    "null, a boolean, a number, a string, or 2, 3 or 4 numbers (a 2-vector, a 3-vector, a colour)";

std::string Expected(std::string_view what, const Json& got) {
    return "expected " + std::string(what) + ", got " + DescribeJson(got);
}

}  // namespace

// Reports a number that is too large against its own element, such as "position[1]", and a wrong
// shape against the field as a whole. The output is untouched whenever this returns false.
bool FieldReader::ReadFloatsOrReport(float* out, size_t n, const Json& value, const FieldPath& where,
                                     std::string_view shape) {
    size_t bad = 0;
    switch (ReadFloats(value, out, n, bad)) {
        case FloatsRead::Done:
            return true;
        case FloatsRead::TooLarge:
            Problem(FieldPath{&where, {}, bad}, TooLargeForFloat(value[bad]));
            return false;
        case FloatsRead::WrongShape:
            break;
    }
    Problem(where, Expected(shape, value));
    return false;
}

bool FieldReader::ReadVector(float* out, size_t n, const Json& value, const FieldPath& where) {
    return ReadFloatsOrReport(out, n, value, where, "an array of " + std::to_string(n) + " numbers");
}

// The JSON kind alone decides the type of the constant. Integers go through float too, so whole
// numbers above 2^24 can be rounded: 16777217 becomes 16777216.
bool FieldReader::ReadConstant(Value& out, const Json& value, const FieldPath& where) {
    float v[4];
    switch (value.type()) {
        case Json::value_t::null: out = Value(); return true;
        case Json::value_t::boolean: out = Value(value.get<bool>()); return true;
        case Json::value_t::string: out = Value(value.get<std::string>()); return true;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: {
            std::optional<float> f = AsFloat(value);
            if (!f) {
                Problem(where, TooLargeForFloat(value));
                return false;
            }
            out = Value(*f);
            return true;
        }
        case Json::value_t::array: {
            // Two numbers are a 2-vector, three a 3-vector, four a colour [r, g, b, a].
            const size_t n = value.size();
            // Other lengths leave the switch for the general message at the end, which lists the
            // accepted shapes.
            if (n < 2 || n > 4) break;
            if (!ReadFloatsOrReport(v, n, value, where, kConstantShape)) return false;
            out = n == 2   ? Value(glm::vec2(v[0], v[1]))
                  : n == 3 ? Value(glm::vec3(v[0], v[1], v[2]))
                           : Value(Color(v[0], v[1], v[2], v[3]));
            return true;
        }
        default: break;
    }
    Problem(where, Expected(kConstantShape, value));
    return false;
}

// Returns false only after a problem has been reported, and the slot then still holds its old
// value. True for a record or an array means that the container had the right shape; problems may
// still have been reported for parts inside it.
bool FieldReader::ReadValue(const FieldType& type, void* slot, const Json& value, const FieldPath& where) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!value.is_boolean()) break;
            *static_cast<bool*>(slot) = value.get<bool>();
            return true;
        case FieldKind::Int: {
            // Unsigned JSON numbers are read as such: above 2^63 a signed read would wrap to negatives.
            bool fits = false, whole = true;
            // The two flags choose the message when the number is refused. 3000000000 is whole but
            // does not fit, so it is out of range; 2.5 is not whole, so an integer was expected;
            // 2.0 passes and is stored as 2.
            int64_t v = 0;
            if (value.is_number_unsigned()) {
                uint64_t u = value.get<uint64_t>();
                fits = u <= static_cast<uint64_t>(INT32_MAX);
                v = static_cast<int64_t>(fits ? u : 0);
            } else if (value.is_number_integer()) {
                v = value.get<int64_t>();
                fits = v >= INT32_MIN && v <= INT32_MAX;
            } else if (value.is_number_float()) {
                double d = value.get<double>();
                whole = std::floor(d) == d;
                // Tested as a double first, because casting one that lies outside the integer
                // type's range is undefined.
                fits = whole && d >= INT32_MIN && d <= INT32_MAX;
                if (fits) v = static_cast<int64_t>(d);
            } else {
                whole = false;
            }
            if (fits) {
                *static_cast<int*>(slot) = static_cast<int>(v);
                return true;
            }
            if (whole)
                Problem(where, "the number " + value.dump() + " is out of the int range");
            else
                Problem(where, Expected("an integer", value));
            return false;
        }
        case FieldKind::Float: {
            if (!value.is_number()) break;
            std::optional<float> f = AsFloat(value);
            if (!f) {
                Problem(where, TooLargeForFloat(value));
                return false;
            }
            *static_cast<float*>(slot) = *f;
            return true;
        }
        case FieldKind::String:
            if (!value.is_string()) break;
            *static_cast<std::string*>(slot) = value.get_ref<const std::string&>();
            return true;
        case FieldKind::Enum: {
            // Enumerations are read by value name only, so a number is refused even if it matches
            // a value.
            const EnumInfo* info = TypeRegistry::FindEnum(type.target);
            if (!info) {
                Problem(where, "the enumeration type is not registered");
                return false;
            }
            if (!value.is_string()) {
                Problem(where, Expected("a value name of " + info->name, value));
                return false;
            }
            int64_t v = 0;
            if (!info->ValueOf(value.get_ref<const std::string&>(), v)) {
                std::string names;
                for (auto& [n, _] : info->values) names += (names.empty() ? "" : ", ") + n;
                Problem(where, "unknown value " + value.dump() + " of " + info->name + " (one of: " + names + ")");
                return false;
            }
            type.setInt(slot, v);
            return true;
        }
        case FieldKind::Vec2:
            // The vector cases write through the address of x and rely on the components being
            // consecutive floats.
            return ReadVector(&static_cast<glm::vec2*>(slot)->x, 2, value, where);
        case FieldKind::Vec3:
            return ReadVector(&static_cast<glm::vec3*>(slot)->x, 3, value, where);
        case FieldKind::Vec4:
            return ReadVector(&static_cast<glm::vec4*>(slot)->x, 4, value, where);
        case FieldKind::Quat: {
            float v[4];
            // Anything but an array of four is read as three numbers, so a wrong shape fails in
            // that read and gets the message that names both forms. The file puts w last while the
            // quaternion constructor takes it first: [0, 0, 0, 1] becomes quat(1, 0, 0, 0), the
            // identity.
            size_t n = value.is_array() && value.size() == 4 ? 4 : 3;
            const char* shape = "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]";
            if (!ReadFloatsOrReport(v, n, value, where, shape)) return false;
            *static_cast<glm::quat*>(slot) =
                n == 3 ? Euler(v[0], v[1], v[2]) : SafeNormalize(glm::quat(v[3], v[0], v[1], v[2]));
            return true;
        }
        case FieldKind::Color: {
            // With three numbers only the first three places are overwritten, so alpha stays 1.
            float v[4] = {0, 0, 0, 1};
            size_t n = value.is_array() && value.size() == 4 ? 4 : 3;
            if (!ReadFloatsOrReport(v, n, value, where, "a colour [r, g, b] or [r, g, b, a]")) return false;
            *static_cast<Color*>(slot) = Color(v[0], v[1], v[2], v[3]);
            return true;
        }
        case FieldKind::Value: return ReadConstant(*static_cast<Value*>(slot), value, where);
        case FieldKind::Record: {
            const TypeInfo* record = TypeRegistry::Find(type.target);
            if (!record) {
                Problem(where, "the record type is not registered");
                return false;
            }
            if (!value.is_object()) {
                Problem(where, Expected("an object (" + record->Name() + ")", value));
                return false;
            }
            // Reads into the existing record, so members the file does not name keep their values.
            ReadFields(*record, slot, value, where);
            return true;
        }
        case FieldKind::Array: {
            if (!value.is_array()) {
                Problem(where, Expected("an array", value));
                return false;
            }
            // Emptying the array first makes every element a new default one. Without this, an
            // element already in the list would pass on its old members wherever the file's
            // element leaves them out.
            type.resize(slot, 0);
            type.resize(slot, value.size());
            for (size_t i = 0; i < value.size(); ++i) {
                FieldPath element{&where, {}, i};
                // The result is not needed: a bad element has been reported and stays at its
                // default, which keeps the later elements at the same indices as in the file.
                ReadValue(*type.element, type.at(slot, i), value[i], element);
            }
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef:
            // Null clears the reference and needs no codec. Object and component references have
            // only setRef and assets only setAsset, hence the two tests.
            if (value.is_null()) {
                if (type.setRef) type.setRef(slot, nullptr);
                if (type.setAsset) type.setAsset(slot, nullptr);
                return true;
            }
            if (!references_) {
                Problem(where, "references cannot be read here");
                return false;
            }
            // The codec gets this reader along with the slot. Its outcome is not looked at here,
            // so the true below does not mean that the reference was found.
            references_->ReadReference(type, slot, value, where, *this);
            return true;
    }
    // Reached when a bool, float or string field meets another JSON kind; the other cases return
    // from within the switch.
    const char* expected = type.kind == FieldKind::Bool     ? "a boolean"
                           : type.kind == FieldKind::Float  ? "a number"
                           : type.kind == FieldKind::String ? "a string"
                                                            : "another value";
    Problem(where, Expected(expected, value));
    return false;
}

void WriteFloat(float value, Json& out) {
    if (!std::isfinite(value)) {  // JSON has no infinities; null reads back as a problem, not a crash
        out = nullptr;
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    // to_chars gives the shortest digits that identify the float but no terminator, which strtod
    // needs. Going through this text keeps 0.1f as 0.1; widening the float directly would write
    // 0.10000000149011612.
    double shortest = std::strtod(buffer, nullptr);
    // Whole numbers are written without a fraction, so 2.0f becomes 2. The limit keeps the cast
    // well inside int64_t; larger values stay doubles.
    if (shortest == std::floor(shortest) && std::fabs(shortest) < 1e15)
        out = static_cast<int64_t>(shortest);
    else
        out = shortest;
}

namespace {

// Replaces whatever out held with a new array. The floats must lie next to each other in memory,
// as the callers pass the address of a first component.
void WriteFloats(const float* v, size_t n, Json& out) {
    out = Json::array();
    for (size_t i = 0; i < n; ++i) WriteFloat(v[i], out.emplace_back());
}

// The file form ReadConstant reads. Textures, sprites and scene objects are run-time values with no
// constant form: they are written as null.
void WriteConstant(const Value& value, Json& out) {
    switch (value.GetType()) {
        case Value::Type::String: out = value.AsString(); return;
        case Value::Type::Number: WriteFloat(value.AsNumber(), out); return;
        case Value::Type::Bool: out = value.AsBool(); return;
        case Value::Type::Vector2: {
            const glm::vec2 v = value.AsVector2();
            WriteFloats(&v.x, 2, out);
            return;
        }
        case Value::Type::Vector3: {
            const glm::vec3 v = value.AsVector3();
            WriteFloats(&v.x, 3, out);
            return;
        }
        case Value::Type::Color: {
            const Color c = value.AsColor();
            WriteFloats(&c.r, 4, out);
            return;
        }
        default: out = nullptr; return;
    }
}

}  // namespace

// The counterpart of ReadValue. The slot is only read, and out is overwritten whatever it held
// before.
void WriteValue(const FieldType& type, const void* slot, Json& out, IReferenceCodec* references) {
    switch (type.kind) {
        case FieldKind::Bool: out = *static_cast<const bool*>(slot); return;
        case FieldKind::Int: out = *static_cast<const int*>(slot); return;
        case FieldKind::Float: WriteFloat(*static_cast<const float*>(slot), out); return;
        case FieldKind::String: out = *static_cast<const std::string*>(slot); return;
        case FieldKind::Enum: {
            int64_t v = type.getInt(slot);
            const EnumInfo* info = TypeRegistry::FindEnum(type.target);
            // The name is null both for an unregistered enumeration and for a value that has no
            // name; either way the number is written.
            const std::string* name = info ? info->NameOf(v) : nullptr;
            if (name)
                out = *name;
            else
                out = v;  // a value without a name reads back as a problem, which is what it is
            return;
        }
        case FieldKind::Vec2: WriteFloats(&static_cast<const glm::vec2*>(slot)->x, 2, out); return;
        case FieldKind::Vec3: WriteFloats(&static_cast<const glm::vec3*>(slot)->x, 3, out); return;
        case FieldKind::Vec4: WriteFloats(&static_cast<const glm::vec4*>(slot)->x, 4, out); return;
        case FieldKind::Quat: {
            // Rotations are written in the three-angle form, also when the file they came from
            // used four numbers.
            glm::vec3 e = EulerAngles(*static_cast<const glm::quat*>(slot));
            WriteFloats(&e.x, 3, out);
            return;
        }
        case FieldKind::Color: WriteFloats(&static_cast<const Color*>(slot)->r, 4, out); return;
        case FieldKind::Value: WriteConstant(*static_cast<const Value*>(slot), out); return;
        case FieldKind::Record: {
            const TypeInfo* record = TypeRegistry::Find(type.target);
            // A record type that is not registered leaves an empty object.
            out = Json::object();
            if (record) WriteFields(*record, slot, out, references);
            return;
        }
        case FieldKind::Array: {
            out = Json::array();
            // The at operation takes a non-const pointer because the reader shares it; the
            // elements are not changed here.
            void* array = const_cast<void*>(slot);
            size_t n = type.size(slot);
            for (size_t i = 0; i < n; ++i) WriteValue(*type.element, type.at(array, i), out.emplace_back(), references);
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef:
            // Null is set first so that it remains when there is no codec; it reads back as a
            // cleared reference.
            out = nullptr;
            if (references) references->WriteReference(type, slot, out);
            return;
    }
}

void WriteFields(const TypeInfo& type, const void* self, Json& out, IReferenceCodec* references) {
    // An object passed in keeps its other members, so a caller can add keys of its own before the
    // fields are written; a key that equals a field name is overwritten.
    if (!out.is_object()) out = Json::object();
    for (size_t i = 0; i < type.FieldCount(); ++i)
        WriteValue(*type.FieldAt(i).type, type.FieldAddress(i, self), out[type.FieldAt(i).name], references);
}

}  // namespace Engine
