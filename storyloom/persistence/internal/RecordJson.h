#pragma once
// The record writer and readers, for the .cpp files of saveables only (nlohmann stays out of
// public headers). Every record of a save is written by `RecordJson::Writer`: compact JSON text
// streamed into a buffer that is reused from record to record, with members in the order they
// are written, numbers in one form, non-finite numbers as the strings "Infinity", "-Infinity" and
// "NaN", and invalid UTF-8 in strings replaced by U+FFFD rather than thrown on. Records are read
// back with nlohmann (`Parse`, `ReadNumber` and kin).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace Storyloom::Core::RecordJson {

using Json = nlohmann::ordered_json;

/// Streams one record as compact JSON text. Calls follow the shape of the record:
///   writer.Clear().BeginObject().Key("state").Int(2).EndObject();  // {"state":2}
/// Commas and colons are placed by the writer; the caller keeps objects and arrays balanced.
class Writer {
public:
    /// Starts a new record; the buffer keeps its capacity for the next one.
    Writer& Clear();

    Writer& BeginObject();
    Writer& EndObject();
    Writer& BeginArray();
    Writer& EndArray();
    /// The name of the next member of the open object.
    Writer& Key(std::string_view name);

    /// Text; invalid UTF-8 becomes U+FFFD (one per maximal invalid sequence), control characters
    /// are escaped.
    Writer& String(std::string_view text);
    /// A float as the shortest text that reads back to the same float: whole numbers below 1e15
    /// without a fraction ("3"), others in the document form ("0.1", "1.5e-07"); NaN and the
    /// infinities as the strings "NaN", "Infinity", "-Infinity".
    Writer& Number(float value);
    Writer& Int(int64_t value);
    Writer& Bool(bool value);
    Writer& Null();
    /// {"x":..,"y":..,"z":..}
    Writer& Vector3(const glm::vec3& v);
    /// {"x":..,"y":..,"z":..,"w":..}
    Writer& Quaternion(const glm::quat& q);
    /// A whole document (members in their order; doubles as the shortest text that reads back).
    Writer& Value(const Json& value);

    /// The text written since the last Clear.
    const std::string& Text() const { return out_; }

private:
    void Separate();
    std::string out_;
    bool needComma_ = false;
};

/// The writer the World lends to record writers (one per World, so its buffer is reused across
/// records and saves); a fresh one without a World. Cleared before it is handed out; use it for
/// one record at a time and copy the text out.
Writer& SharedWriter();

/// At `text[at]`, a byte of 0x80 or more: the length of the well-formed UTF-8 sequence that
/// starts there, or 0 when none does. `read` receives the bytes that belong to it: the sequence,
/// or the longest part of one before it breaks off (at least the byte itself), which is what one
/// U+FFFD replaces.
size_t Utf8Sequence(std::string_view text, size_t at, size_t& read);

/// Parses `text` without throwing; false (and `out` discarded) when it is not JSON.
bool Parse(std::string_view text, Json& out);
/// Compact text of `value`, as the Writer writes it (invalid UTF-8 replaced, never thrown on).
std::string Dump(const Json& value);

/// Reads what Writer::Number writes (and any JSON number). False, `out` unchanged, otherwise.
bool ReadNumber(const Json& value, float& out);
/// Missing members keep the value already in `out`; false when a member is not a number.
bool ReadVector3(const Json& value, glm::vec3& out);
bool ReadQuaternion(const Json& value, glm::quat& out);

}  // namespace Storyloom::Core::RecordJson
