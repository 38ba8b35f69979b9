#include "storyloom/persistence/internal/RecordJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/world/World.h"

namespace Storyloom::Core::RecordJson {

namespace {

// Lays out the shortest digits of a number (`digits`, no sign, no dot; value = digits × 10^(n −
// count)) the way nlohmann prints doubles, so records written by earlier versions (float → shortest
// text → double → document) and records written here agree byte for byte: "12.5", "0.001",
// "1e+20", "1.5e-07". A whole number below 1e15 is "12.0" in that form, or "12" with `wholeBare`.
void AppendLayout(std::string& out, std::string_view digits, int n, bool wholeBare) {
    const int k = static_cast<int>(digits.size());
    constexpr int kMinExp = -4, kMaxExp = 15;
    if (k <= n && n <= kMaxExp) {
        out.append(digits);
        out.append(static_cast<size_t>(n - k), '0');
        if (!wholeBare) out.append(".0");
    } else if (0 < n && n <= kMaxExp) {
        out.append(digits.substr(0, static_cast<size_t>(n)));
        out.push_back('.');
        out.append(digits.substr(static_cast<size_t>(n)));
    } else if (kMinExp < n && n <= 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-n), '0');
        out.append(digits);
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits.substr(1));
        }
        int e = n - 1;
        out.push_back('e');
        out.push_back(e < 0 ? '-' : '+');
        e = std::abs(e);
        if (e < 10) out.push_back('0');
        char exponent[8];
        auto end = std::to_chars(exponent, exponent + sizeof exponent, e).ptr;
        out.append(exponent, end);
    }
}

// The shortest scientific text of `value` ("d.ddde±x", finite, not zero) split into its digits and
// the position of the decimal point, then laid out.
template <class F>
void AppendShortest(std::string& out, F value, bool wholeBare) {
    char buffer[48];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const char* p = buffer;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char digits[24];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    AppendLayout(out, std::string_view(digits, static_cast<size_t>(count)), exponent + 1, wholeBare);
}

// A finite, non-zero float as earlier versions wrote it: its shortest text read as a double and
// printed by the document writer. Where to_chars prints the number without an exponent (a whole
// number in full, or a fraction) that is already the same text; an exponent form is laid out again.
void AppendFloat(std::string& out, float value) {
    char buffer[48];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    if (std::find(buffer, end, 'e') == end) {
        out.append(buffer, end);
        return;
    }
    AppendShortest(out, value, /*wholeBare=*/true);
}

// Names and text are mostly plain ASCII that needs no escape.
bool Plain(std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

void AppendInt(std::string& out, int64_t value) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr std::pair<unsigned char, std::string_view> kShortForms[] = {
        {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
        {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};
    for (const auto& [ch, form] : kShortForms) {
        if (c == ch) {
            out.append(form);
            return;
        }
    }
    if (c < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
        return;
    }
    out.push_back(static_cast<char>(c));
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Text with its invalid UTF-8 replaced: a byte that cannot start a sequence, or a sequence cut
// short, gives one U+FFFD; the byte that cut it short is read again as a start of its own.
void AppendUtf8(std::string& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Most text is plain ASCII that needs no escape: copy such a run in one go.
        size_t run = i;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++run;
        }
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            AppendEscaped(out, b);
            ++i;
            continue;
        }
        size_t read = 0;
        if (Utf8Sequence(text, i, read))
            out.append(text.substr(i, read));
        else
            out.append(kReplacement);
        i += read;
    }
}

}  // namespace

size_t Utf8Sequence(std::string_view text, size_t at, size_t& read) {
    const auto b = static_cast<unsigned char>(text[at]);
    size_t need = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        need = 1;
    else if (b == 0xE0)
        need = 2, lower = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        need = 2;
    else if (b == 0xED)
        need = 2, upper = 0x9F;
    else if (b == 0xF0)
        need = 3, lower = 0x90;
    else if (b >= 0xF1 && b <= 0xF3)
        need = 3;
    else if (b == 0xF4)
        need = 3, upper = 0x8F;
    size_t j = at + 1;
    for (size_t left = need; left > 0; --left, ++j) {
        if (j >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[j]);
        if (c < lower || c > upper) break;
        lower = 0x80, upper = 0xBF;
    }
    read = j - at;
    return need > 0 && read == need + 1 ? read : 0;
}

Writer& Writer::Clear() {
    out_.clear();
    needComma_ = false;
    return *this;
}

void Writer::Separate() {
    if (needComma_) out_.push_back(',');
    needComma_ = true;
}

Writer& Writer::BeginObject() {
    Separate();
    out_.push_back('{');
    needComma_ = false;
    return *this;
}

Writer& Writer::EndObject() {
    out_.push_back('}');
    needComma_ = true;
    return *this;
}

Writer& Writer::BeginArray() {
    Separate();
    out_.push_back('[');
    needComma_ = false;
    return *this;
}

Writer& Writer::EndArray() {
    out_.push_back(']');
    needComma_ = true;
    return *this;
}

Writer& Writer::Key(std::string_view name) {
    if (name.size() <= 60 && Plain(name)) {  // the usual member name: one append
        char piece[64];
        size_t n = 0;
        if (needComma_) piece[n++] = ',';
        piece[n++] = '"';
        std::memcpy(piece + n, name.data(), name.size());
        n += name.size();
        piece[n++] = '"';
        piece[n++] = ':';
        out_.append(piece, n);
        needComma_ = false;
        return *this;
    }
    Separate();
    out_.push_back('"');
    AppendUtf8(out_, name);
    out_.append("\":");
    needComma_ = false;
    return *this;
}

Writer& Writer::String(std::string_view text) {
    Separate();
    out_.push_back('"');
    AppendUtf8(out_, text);
    out_.push_back('"');
    return *this;
}

Writer& Writer::Number(float value) {
    Separate();
    if (std::isnan(value))
        out_.append("\"NaN\"");
    else if (std::isinf(value))
        out_.append(value > 0 ? "\"Infinity\"" : "\"-Infinity\"");
    else if (value == 0)
        out_.push_back('0');  // -0 too: records never kept the sign of zero
    else
        AppendFloat(out_, value);
    return *this;
}

Writer& Writer::Int(int64_t value) {
    Separate();
    AppendInt(out_, value);
    return *this;
}

Writer& Writer::Bool(bool value) {
    Separate();
    out_.append(value ? "true" : "false");
    return *this;
}

Writer& Writer::Null() {
    Separate();
    out_.append("null");
    return *this;
}

Writer& Writer::Vector3(const glm::vec3& v) {
    return BeginObject().Key("x").Number(v.x).Key("y").Number(v.y).Key("z").Number(v.z).EndObject();
}

Writer& Writer::Quaternion(const glm::quat& q) {
    BeginObject().Key("x").Number(q.x).Key("y").Number(q.y).Key("z").Number(q.z);
    return Key("w").Number(q.w).EndObject();
}

Writer& Writer::Value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            BeginObject();
            for (const auto& [name, member] : value.items()) Key(name).Value(member);
            return EndObject();
        case Json::value_t::array:
            BeginArray();
            for (const Json& element : value) Value(element);
            return EndArray();
        case Json::value_t::string:
            return String(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            return Bool(value.get<bool>());
        case Json::value_t::number_integer:
            return Int(value.get<int64_t>());
        case Json::value_t::number_unsigned: {
            Separate();
            char buffer[24];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, value.get<uint64_t>()).ptr;
            out_.append(buffer, end);
            return *this;
        }
        case Json::value_t::number_float: {
            const double d = value.get<double>();
            Separate();
            if (!std::isfinite(d))
                out_.append("null");  // a document cannot hold them; records use Number
            else if (d == 0)
                out_.append(std::signbit(d) ? "-0.0" : "0.0");
            else
                AppendShortest(out_, d, /*wholeBare=*/false);
            return *this;
        }
        default:
            return Null();
    }
}

Writer& SharedWriter() {
    Engine::World* world = Engine::World::Current();
    if (!world) {
        static thread_local Writer detached;  // no World: nothing to keep it in
        return detached.Clear();
    }
    return world->Local<Writer>().Clear();
}

bool Parse(std::string_view text, Json& out) {
    out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    return !out.is_discarded();
}

std::string Dump(const Json& value) {
    Writer writer;
    return writer.Value(value).Text();
}

bool ReadNumber(const Json& value, float& out) {
    if (value.is_number()) {
        out = value.get<float>();
        return true;
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "NaN")
            out = std::nanf("");
        else if (s == "Infinity")
            out = INFINITY;
        else if (s == "-Infinity")
            out = -INFINITY;
        else
            return false;
        return true;
    }
    return false;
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
    if (!ReadMember(value, "x", v.x) || !ReadMember(value, "y", v.y) || !ReadMember(value, "z", v.z))
        return false;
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
