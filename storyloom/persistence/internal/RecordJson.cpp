#include "storyloom/persistence/internal/RecordJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Storyloom::Core::RecordJson {

bool Parse(std::string_view text, Json& out) {
    out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    return !out.is_discarded();
}

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json Number(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest float text read as a double keeps that text when the double is written again.
    double shortest = 0;
    std::from_chars(buffer, result.ptr, shortest);
    if (shortest == std::floor(shortest) && std::fabs(shortest) < 1e15) return static_cast<int64_t>(shortest);
    return shortest;
}

bool ReadNumber(const Json& value, float& out) {
    if (value.is_number()) {
        out = value.get<float>();
        return true;
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "NaN") out = std::nanf("");
        else if (s == "Infinity") out = INFINITY;
        else if (s == "-Infinity") out = -INFINITY;
        else return false;
        return true;
    }
    return false;
}

Json Vector3(const glm::vec3& v) {
    Json j = Json::object();
    j["x"] = Number(v.x);
    j["y"] = Number(v.y);
    j["z"] = Number(v.z);
    return j;
}

Json Quaternion(const glm::quat& q) {
    Json j = Json::object();
    j["x"] = Number(q.x);
    j["y"] = Number(q.y);
    j["z"] = Number(q.z);
    j["w"] = Number(q.w);
    return j;
}

namespace {
bool ReadMember(const Json& object, const char* name, float& out) {
    auto it = object.find(name);
    return it == object.end() || ReadNumber(*it, out);
}
}  // namespace

bool ReadVector3(const Json& value, glm::vec3& out) {
    if (!value.is_object()) return false;
    glm::vec3 v = out;
    if (!ReadMember(value, "x", v.x) || !ReadMember(value, "y", v.y) || !ReadMember(value, "z", v.z)) return false;
    out = v;
    return true;
}

bool ReadQuaternion(const Json& value, glm::quat& out) {
    if (!value.is_object()) return false;
    glm::quat q = out;
    if (!ReadMember(value, "x", q.x) || !ReadMember(value, "y", q.y) || !ReadMember(value, "z", q.z) ||
        !ReadMember(value, "w", q.w))
        return false;
    out = q;
    return true;
}

}  // namespace Storyloom::Core::RecordJson
