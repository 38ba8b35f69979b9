#pragma once
// Helpers for save records, for the persistence .cpp files only (nlohmann stays out of public
// headers). Records are ordered_json so members keep declaration order.

#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace Storyloom::Core::RecordJson {

using Json = nlohmann::ordered_json;

/// Parses `text` without throwing; false (and `out` discarded) when it is not JSON.
bool Parse(std::string_view text, Json& out);
/// Compact text of `value`; invalid UTF-8 in strings is replaced rather than thrown on.
std::string Dump(const Json& value);

/// A float as the shortest number that reads back to the same float; non-finite values as the
/// strings "Infinity", "-Infinity" and "NaN".
Json Number(float value);
/// Reads what Number writes (and any JSON number). False, `out` unchanged, otherwise.
bool ReadNumber(const Json& value, float& out);

Json Vector3(const glm::vec3& v);
Json Quaternion(const glm::quat& q);
/// Missing members keep the value already in `out`; false when a member is not a number.
bool ReadVector3(const Json& value, glm::vec3& out);
bool ReadQuaternion(const Json& value, glm::quat& out);

}  // namespace Storyloom::Core::RecordJson
