#pragma once
/// Registered fields to and from JSON, for the engine modules that keep files (scenes, templates,
/// data assets, the catalogue). Include it from .cpp files only: it sees just the forward
/// declarations of nlohmann-json, and its users include <nlohmann/json.hpp> themselves.
///
/// Values are written as docs/scene-format.md describes: numbers, strings, booleans, enumerations
/// by value name, vectors and colours as number arrays, rotations as Euler angles in degrees
/// [x, y, z] (a four-number array [x, y, z, w] is read as a quaternion), records as objects,
/// arrays as arrays, constants (Engine::Value) as null, a boolean, a number, a string or 2, 3 or 4
/// numbers (a 2-vector, a 3-vector, a colour). References go through an IReferenceCodec supplied by the file module.

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/TypeRegistry.h"

namespace Engine {

using Json = nlohmann::ordered_json;

/// Where a value sits, as a chain of names and indices built on the stack while reading; turned
/// into text ("Game.Door.points[2].x") only when there is a problem to report.
struct FieldPath {
    const FieldPath* parent = nullptr;
    std::string_view name;
    size_t index = static_cast<size_t>(-1);  ///< set for an array element
    std::string ToString() const;
};

class FieldReader;

/// Reads and writes the references in fields; supplied by the module that knows the file.
class IReferenceCodec {
public:
    virtual ~IReferenceCodec() = default;
    /// Stores (now or later) the reference named by `value` (never null) into `slot`, a value of
    /// `type` (ObjectRef, ComponentRef or AssetRef). Problems go through `reader`.
    virtual void ReadReference(const FieldType& type, void* slot, const Json& value, const FieldPath& where,
                               FieldReader& reader) = 0;
    /// The JSON naming the reference in `slot`; null when it is unset.
    virtual void WriteReference(const FieldType& type, const void* slot, Json& out) = 0;
};

/// Reads JSON into registered fields, collecting every problem as
/// "<context>: <field path>: <what is wrong>". A number is refused (the field keeps its value) when
/// it does not fit the field's type (an int beyond 32 bits, a float beyond about 3.4e38) or lies
/// outside the field's range; a file that sets run-time state is told so and the value skipped.
class FieldReader {
public:
    /// `context` gives the message prefix (e.g. "scene.json: Root/Door") and is called only when
    /// there is a problem. `references` may be null: reference values are then reported.
    FieldReader(std::function<std::string()> context, std::vector<std::string>& problems,
                IReferenceCodec* references);

    /// Reads the members of the JSON object `fields` into `self`, an instance of `type`; an
    /// unknown member is skipped with a problem, a missing one keeps its default.
    void ReadFields(const TypeInfo& type, void* self, const Json& fields, const FieldPath& where);
    /// One value into `slot` (a value of `type`); false, with a problem and `slot` unchanged,
    /// when the JSON does not fit (array elements that fit are still read).
    bool ReadValue(const FieldType& type, void* slot, const Json& value, const FieldPath& where);
    void Problem(const FieldPath& where, std::string_view what);

    std::vector<std::string>& Problems() { return problems_; }

private:
    /// A number field with a range: a value outside it is refused and the field keeps its value.
    bool ReadNumberInRange(const FieldInfo& field, void* slot, const Json& value, const FieldPath& where);
    /// `n` numbers that fit a float into `out`, or a problem (`shape` names what was expected).
    bool ReadFloatsOrReport(float* out, size_t n, const Json& value, const FieldPath& where,
                            std::string_view shape);
    bool ReadVector(float* out, size_t n, const Json& value, const FieldPath& where);
    /// A constant (Engine::Value): null, a boolean, a number, a string or 2 to 4 numbers.
    bool ReadConstant(Value& out, const Json& value, const FieldPath& where);

    std::function<std::string()> context_;
    std::vector<std::string>& problems_;
    IReferenceCodec* references_;
};

/// Writes every field of `self` (an instance of `type`) into the JSON object `out`, in order.
void WriteFields(const TypeInfo& type, const void* self, Json& out, IReferenceCodec* references);
/// Writes one value; references are written as null without a codec.
void WriteValue(const FieldType& type, const void* slot, Json& out, IReferenceCodec* references);
/// A float as the shortest JSON number that reads back to the same float (0.1f as 0.1).
void WriteFloat(float value, Json& out);

/// "a string", "a number", "an array", ... for messages about a value of the wrong kind.
std::string DescribeJson(const Json& value);

}  // namespace Engine
