#include "platform/reflect/JsonFields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/math/Rotation.h"

namespace Engine {

std::string FieldPath::ToString() const {
    std::string out = parent ? parent->ToString() : std::string();
    if (index != static_cast<size_t>(-1)) {
        out += '[' + std::to_string(index) + ']';
    } else if (!name.empty()) {
        if (!out.empty()) out += '.';
        out += name;
    }
    return out;
}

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

void FieldReader::Problem(const FieldPath& where, std::string_view what) {
    std::string message = context_ ? context_() : std::string();
    std::string field = where.ToString();
    if (!message.empty()) message += ": ";
    if (!field.empty()) message += field + ": ";
    message += what;
    problems_.push_back(std::move(message));
}

void FieldReader::ReadFields(const TypeInfo& type, void* self, const Json& fields, const FieldPath& where) {
    if (!fields.is_object()) {
        Problem(where, "expected an object of fields, got " + DescribeJson(fields));
        return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        FieldPath path{&where, it.key()};
        int index = type.FindField(it.key());
        if (index < 0) {
            Problem(path, "unknown field of " + type.Name() + " (skipped)");
            continue;
        }
        ReadValue(*type.FieldAt(index).type, type.FieldAddress(static_cast<size_t>(index), self), it.value(), path);
    }
}

namespace {

bool ReadFloats(const Json& value, float* out, size_t n) {
    if (!value.is_array() || value.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!value[i].is_number()) return false;
    for (size_t i = 0; i < n; ++i) out[i] = value[i].get<float>();
    return true;
}

std::string Expected(std::string_view what, const Json& got) {
    return "expected " + std::string(what) + ", got " + DescribeJson(got);
}

}  // namespace

bool FieldReader::ReadValue(const FieldType& type, void* slot, const Json& value, const FieldPath& where) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!value.is_boolean()) break;
            *static_cast<bool*>(slot) = value.get<bool>();
            return true;
        case FieldKind::Int: {
            if (value.is_number_integer()) {
                int64_t v = value.get<int64_t>();
                if (v < INT32_MIN || v > INT32_MAX) {
                    Problem(where, "the number " + value.dump() + " is out of the int range");
                    return false;
                }
                *static_cast<int*>(slot) = static_cast<int>(v);
                return true;
            }
            if (value.is_number_float()) {
                double d = value.get<double>();
                if (std::floor(d) == d && std::fabs(d) <= 2147483647.0) {
                    *static_cast<int*>(slot) = static_cast<int>(d);
                    return true;
                }
            }
            Problem(where, Expected("an integer", value));
            return false;
        }
        case FieldKind::Float:
            if (!value.is_number()) break;
            *static_cast<float*>(slot) = value.get<float>();
            return true;
        case FieldKind::String:
            if (!value.is_string()) break;
            *static_cast<std::string*>(slot) = value.get_ref<const std::string&>();
            return true;
        case FieldKind::Enum: {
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
            if (ReadFloats(value, &static_cast<glm::vec2*>(slot)->x, 2)) return true;
            Problem(where, Expected("an array of 2 numbers", value));
            return false;
        case FieldKind::Vec3:
            if (ReadFloats(value, &static_cast<glm::vec3*>(slot)->x, 3)) return true;
            Problem(where, Expected("an array of 3 numbers", value));
            return false;
        case FieldKind::Vec4:
            if (ReadFloats(value, &static_cast<glm::vec4*>(slot)->x, 4)) return true;
            Problem(where, Expected("an array of 4 numbers", value));
            return false;
        case FieldKind::Quat: {
            float v[4];
            if (ReadFloats(value, v, 3)) {
                *static_cast<glm::quat*>(slot) = Euler(v[0], v[1], v[2]);
                return true;
            }
            if (ReadFloats(value, v, 4)) {
                *static_cast<glm::quat*>(slot) = SafeNormalize(glm::quat(v[3], v[0], v[1], v[2]));
                return true;
            }
            Problem(where, Expected("Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]", value));
            return false;
        }
        case FieldKind::Color: {
            float v[4] = {0, 0, 0, 1};
            if (ReadFloats(value, v, 3) || ReadFloats(value, v, 4)) {
                *static_cast<Color*>(slot) = Color(v[0], v[1], v[2], v[3]);
                return true;
            }
            Problem(where, Expected("a colour [r, g, b] or [r, g, b, a]", value));
            return false;
        }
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
            ReadFields(*record, slot, value, where);
            return true;
        }
        case FieldKind::Array: {
            if (!value.is_array()) {
                Problem(where, Expected("an array", value));
                return false;
            }
            type.resize(slot, 0);
            type.resize(slot, value.size());
            for (size_t i = 0; i < value.size(); ++i) {
                FieldPath element{&where, {}, i};
                ReadValue(*type.element, type.at(slot, i), value[i], element);
            }
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef:
            if (value.is_null()) {
                if (type.setRef) type.setRef(slot, nullptr);
                if (type.setAsset) type.setAsset(slot, nullptr);
                return true;
            }
            if (!references_) {
                Problem(where, "references cannot be read here");
                return false;
            }
            references_->ReadReference(type, slot, value, where, *this);
            return true;
    }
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
    double shortest = std::strtod(buffer, nullptr);
    if (shortest == std::floor(shortest) && std::fabs(shortest) < 1e15)
        out = static_cast<int64_t>(shortest);
    else
        out = shortest;
}

namespace {

void WriteFloats(const float* v, size_t n, Json& out) {
    out = Json::array();
    for (size_t i = 0; i < n; ++i) WriteFloat(v[i], out.emplace_back());
}

}  // namespace

void WriteValue(const FieldType& type, const void* slot, Json& out, IReferenceCodec* references) {
    switch (type.kind) {
        case FieldKind::Bool: out = *static_cast<const bool*>(slot); return;
        case FieldKind::Int: out = *static_cast<const int*>(slot); return;
        case FieldKind::Float: WriteFloat(*static_cast<const float*>(slot), out); return;
        case FieldKind::String: out = *static_cast<const std::string*>(slot); return;
        case FieldKind::Enum: {
            int64_t v = type.getInt(slot);
            const EnumInfo* info = TypeRegistry::FindEnum(type.target);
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
            glm::vec3 e = EulerAngles(*static_cast<const glm::quat*>(slot));
            WriteFloats(&e.x, 3, out);
            return;
        }
        case FieldKind::Color: WriteFloats(&static_cast<const Color*>(slot)->r, 4, out); return;
        case FieldKind::Record: {
            const TypeInfo* record = TypeRegistry::Find(type.target);
            out = Json::object();
            if (record) WriteFields(*record, slot, out, references);
            return;
        }
        case FieldKind::Array: {
            out = Json::array();
            void* array = const_cast<void*>(slot);
            size_t n = type.size(slot);
            for (size_t i = 0; i < n; ++i) WriteValue(*type.element, type.at(array, i), out.emplace_back(), references);
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::AssetRef:
            out = nullptr;
            if (references) references->WriteReference(type, slot, out);
            return;
    }
}

void WriteFields(const TypeInfo& type, const void* self, Json& out, IReferenceCodec* references) {
    if (!out.is_object()) out = Json::object();
    for (size_t i = 0; i < type.FieldCount(); ++i)
        WriteValue(*type.FieldAt(i).type, type.FieldAddress(i, self), out[type.FieldAt(i).name], references);
}

}  // namespace Engine
