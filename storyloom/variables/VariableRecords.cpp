#include "storyloom/variables/VariableRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Variables::Records {

using Json = Core::RecordJson::Json;
using DataType = Variable::DataType;

namespace {

using Core::RecordJson::Writer;

// An asset reference as its resource path, or null for none. An asset made at run time has no
// path and cannot be found again by a later run: it is saved as none, and said so.
void WriteAsset(Writer& w, const Variable& v, const Engine::Object* held, DataType holder) {
    const auto* asset = dynamic_cast<const Engine::Asset*>(held);
    if (asset && !asset->ResourcePath().empty()) {
        w.String(asset->ResourcePath());
        return;
    }
    if (asset && v.GetDataType() == holder)
        Engine::Log::Warning("Variable \"" + v.name +
                             "\": the asset it holds has no resource path; saved as none");
    w.Null();
}

void WriteVariable(Writer& w, const Variable& v) {
    w.BeginObject();
    w.Key("name").String(v.name).Key("save").Bool(v.save);
    w.Key("type").Int(static_cast<int>(v.type)).Key("tags").Int(v.tags);
    w.Key("varStr").BeginObject().Key("value").String(v.varStr.value).EndObject();
    w.Key("varNum").BeginObject().Key("value").Number(v.varNum.value).EndObject();
    w.Key("varBol").BeginObject().Key("value").Bool(v.varBol.value).EndObject();
    const Engine::Color& c = v.varCol.value;
    w.Key("varCol").BeginObject().Key("value").BeginObject();
    w.Key("r").Number(c.r).Key("g").Number(c.g).Key("b").Number(c.b).Key("a").Number(c.a);
    w.EndObject().EndObject();
    w.Key("varVc2").BeginObject().Key("value").BeginObject();
    w.Key("x").Number(v.varVc2.value.x).Key("y").Number(v.varVc2.value.y);
    w.EndObject().EndObject();
    w.Key("varVc3").BeginObject().Key("value").Vector3(v.varVc3.value).EndObject();
    w.Key("varTxt").BeginObject().Key("value");
    WriteAsset(w, v, v.varTxt.Current(), DataType::Texture2D);
    w.EndObject();
    w.Key("varSpr").BeginObject().Key("value");
    WriteAsset(w, v, v.varSpr.Current(), DataType::Sprite);
    w.EndObject();
    // A scene object is never restored (its identity ends with the run): nothing of it is kept.
    w.Key("varObj").BeginObject().Key("value").Int(0).EndObject();
    w.EndObject();
}

// A reference as the record holds it, resolved once the whole variable (its name included) is read.
struct StoredReference {
    enum class Kind { Absent, Null, Path, Zero, Number, Other } kind = Kind::Absent;
    std::string text;  // the path, or the number as written
};

// An asset reference: a resource path binds the asset loaded from it; null (or absent, or the 0 of
// older records) is none. A path that names no asset reads as none, with a warning. Any other
// number comes from records that held a run's instance number, which names nothing in this run
// (or worse, something unrelated): it never binds, and the variable keeps its current value.
bool Resolve(const StoredReference& stored, const std::string& variable,
             std::shared_ptr<Engine::Asset>& out) {
    using Kind = StoredReference::Kind;
    out.reset();
    switch (stored.kind) {
        case Kind::Absent:
        case Kind::Null:
        case Kind::Zero:
            return true;
        case Kind::Other:
            return false;
        case Kind::Number:
            Engine::Log::Warning(
                "Variable \"" + variable + "\": the saved reference " + stored.text +
                " is a run's instance number, which names no asset in this run; kept the current "
                "value");
            return false;
        case Kind::Path:
            break;
    }
    Engine::Resources* resources = Engine::Resources::Current();
    if (!resources) {
        Engine::Log::Warning("Variable \"" + variable + "\": no asset at \"" + stored.text +
                             "\" (no resources are loaded); set to none");
        return true;
    }
    Engine::Problems problems;  // the asset's own field problems were reported when it was first loaded
    auto load = resources->LoadWithProblems(stored.text, problems);
    if (!load) {
        Engine::Log::Warning("Variable \"" + variable + "\": no asset at \"" + stored.text + "\" (" +
                             load.Error() + "); set to none");
        return true;
    }
    out = std::move(*load);
    return true;
}

// Only the live holder's reference is looked up: the others are never applied.
void ResolveLive(Loaded& l, const StoredReference& texture, const StoredReference& sprite) {
    Variable& v = l.variable;
    if (v.GetDataType() == DataType::Texture2D)
        l.referenceValid = Resolve(texture, v.name, v.varTxt.value);
    else if (v.GetDataType() == DataType::Sprite)
        l.referenceValid = Resolve(sprite, v.name, v.varSpr.value);
}

// Reads a container straight from the text's events (no document is built): the record of 10,000
// variables is read in one pass. Each element becomes a Loaded variable; members of the wrong kind
// keep their defaults, unknown members (with all they hold) are skipped, and only a text that is
// not JSON, not an object, or whose "variables" is not an array, fails.
class ContainerReader {
public:
    explicit ContainerReader(std::vector<Loaded>& out) : out_(out) {}

    bool null() { return Scalar(Token::Null); }
    bool boolean(bool value) {
        bool_ = value;
        return Scalar(Token::Bool);
    }
    bool number_integer(int64_t value) {
        int_ = value;
        float_ = static_cast<float>(value);
        return Scalar(Token::Int);
    }
    bool number_unsigned(uint64_t value) {
        int_ = value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
        float_ = static_cast<float>(value);
        return Scalar(Token::Int);
    }
    bool number_float(double value, const std::string& text) {
        float_ = static_cast<float>(value);
        text_ = &text;
        return Scalar(Token::Float);
    }
    bool string(std::string& value) {
        string_ = &value;
        return Scalar(Token::String);
    }
    bool binary(Json::binary_t&) { return Scalar(Token::Other); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& name) {
        if (skip_ > 0) return true;
        switch (at_) {
            case At::Root:
                inVariables_ = name == "variables";
                if (!inVariables_) Unknown(name);
                break;
            case At::Element:
                member_ = MemberOf(name);
                if (member_ == M::Unknown) Unknown("variables[]." + name);
                break;
            case At::Holder:
                holderValue_ = name == "value";
                if (!holderValue_) Unknown("variables[]." + std::string(NameOf(member_)) + "." + name);
                break;
            case At::Parts:
                part_ = PartOf(name);
                if (!part_) Unknown("variables[]." + std::string(NameOf(member_)) + ".value." + name);
                break;
            default:
                break;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    /// Members met that this build does not read (at most ten), in the order first met.
    const std::vector<std::string>& UnknownMembers() const { return unknown_; }

private:
    enum class At { Start, Root, List, Element, Holder, Parts, Done };
    enum class Token { Null, Bool, Int, Float, String, Other };
    enum class M { Unknown, Name, Save, Type, Tags, Str, Num, Bol, Col, Vc2, Vc3, Txt, Spr, Obj };

    static constexpr std::pair<std::string_view, M> kMembers[] = {
        {"name", M::Name},  {"save", M::Save},  {"type", M::Type},  {"tags", M::Tags},  {"varStr", M::Str},
        {"varNum", M::Num}, {"varBol", M::Bol}, {"varCol", M::Col}, {"varVc2", M::Vc2}, {"varVc3", M::Vc3},
        {"varTxt", M::Txt}, {"varSpr", M::Spr}, {"varObj", M::Obj}};

    static M MemberOf(std::string_view name) {
        for (const auto& [text, member] : kMembers)
            if (text == name) return member;
        return M::Unknown;
    }
    static std::string_view NameOf(M member) {
        for (const auto& [text, m] : kMembers)
            if (m == member) return text;
        return "?";
    }
    // A member this build does not read, by its path in the record ("variables[].varNum.unit").
    void Unknown(std::string path) {
        if (unknown_.size() < 10 && std::find(unknown_.begin(), unknown_.end(), path) == unknown_.end())
            unknown_.push_back(std::move(path));
    }

    float* PartOf(std::string_view name) {
        Variable& v = out_.back().variable;
        switch (member_) {
            case M::Col:
                if (name == "r") return &v.varCol.value.r;
                if (name == "g") return &v.varCol.value.g;
                if (name == "b") return &v.varCol.value.b;
                if (name == "a") return &v.varCol.value.a;
                return nullptr;
            case M::Vc2:
                if (name == "x") return &v.varVc2.value.x;
                if (name == "y") return &v.varVc2.value.y;
                return nullptr;
            case M::Vc3:
                if (name == "x") return &v.varVc3.value.x;
                if (name == "y") return &v.varVc3.value.y;
                if (name == "z") return &v.varVc3.value.z;
                return nullptr;
            default:
                return nullptr;
        }
    }

    // A number where a float belongs: any JSON number, or one of the strings of a non-finite one.
    bool ReadFloat(Token token, float& out) const {
        if (token == Token::Int || token == Token::Float) {
            out = float_;
            return true;
        }
        if (token != Token::String) return false;
        if (*string_ == "NaN")
            out = std::nanf("");
        else if (*string_ == "Infinity")
            out = INFINITY;
        else if (*string_ == "-Infinity")
            out = -INFINITY;
        else
            return false;
        return true;
    }
    bool IntInRange() const { return int_ >= INT32_MIN && int_ <= INT32_MAX; }

    bool Scalar(Token token) {
        if (skip_ > 0) return true;
        switch (at_) {
            case At::Start:
                return false;  // the record is not an object
            case At::Root:
                return !inVariables_;
            case At::Element:
                ElementScalar(token);
                return true;
            case At::Holder:
                if (holderValue_) HolderScalar(token);
                return true;
            case At::Parts:
                if (part_) ReadFloat(token, *part_);
                return true;
            default:
                return true;
        }
    }

    void ElementScalar(Token token) {
        Variable& v = out_.back().variable;
        switch (member_) {
            case M::Name:
                if (token == Token::String) v.name = std::move(*string_);
                break;
            case M::Save:
                if (token == Token::Bool) v.save = bool_;
                break;
            case M::Type:
                v.type = static_cast<DataType>(token == Token::Int && IntInRange() ? int_ : 0);
                break;
            case M::Tags:
                if (token == Token::Int && IntInRange()) v.tags = static_cast<int>(int_);
                break;
            default:
                break;
        }
    }

    void HolderScalar(Token token) {
        Variable& v = out_.back().variable;
        switch (member_) {
            case M::Str:
                if (token == Token::String) v.varStr.value = std::move(*string_);
                break;
            case M::Num:
                ReadFloat(token, v.varNum.value);
                break;
            case M::Bol:
                if (token == Token::Bool) v.varBol.value = bool_;
                break;
            case M::Txt:
                Store(token, texture_);
                break;
            case M::Spr:
                Store(token, sprite_);
                break;
            default:
                break;
        }
    }

    void Store(Token token, StoredReference& ref) {
        using Kind = StoredReference::Kind;
        ref.text.clear();
        switch (token) {
            case Token::Null:
                ref.kind = Kind::Null;
                break;
            case Token::String:
                ref.kind = Kind::Path;
                ref.text = std::move(*string_);
                break;
            case Token::Int:
                ref.kind = int_ == 0 ? Kind::Zero : Kind::Number;
                ref.text = std::to_string(int_);
                break;
            case Token::Float:
                ref.kind = Kind::Number;
                ref.text = *text_;
                break;
            default:
                ref.kind = Kind::Other;
                break;
        }
    }

    bool Open(bool object) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        switch (at_) {
            case At::Start:
                if (!object) return false;
                at_ = At::Root;
                return true;
            case At::Root:
                if (!inVariables_) break;
                if (object) return false;  // "variables" must be an array
                out_.clear();              // a repeated "variables": the last one counts
                at_ = At::List;
                return true;
            case At::List:
                if (!object) break;
                out_.emplace_back();
                texture_ = {};
                sprite_ = {};
                member_ = M::Unknown;
                at_ = At::Element;
                return true;
            case At::Element:
                if (!object || member_ < M::Str) break;
                holderValue_ = false;
                at_ = At::Holder;
                return true;
            case At::Holder:
                if (!object || !holderValue_ || (member_ != M::Col && member_ != M::Vc2 && member_ != M::Vc3))
                    break;
                part_ = nullptr;
                at_ = At::Parts;
                return true;
            default:
                break;
        }
        if (at_ == At::Holder && holderValue_ && (member_ == M::Txt || member_ == M::Spr))
            Store(Token::Other, member_ == M::Txt ? texture_ : sprite_);
        skip_ = 1;  // a value nobody reads, with everything in it
        return true;
    }

    bool Close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        switch (at_) {
            case At::Root:
                at_ = At::Done;
                break;
            case At::List:
                at_ = At::Root;
                break;
            case At::Element:
                FinishElement();
                at_ = At::List;
                break;
            case At::Holder:
                at_ = At::Element;
                break;
            case At::Parts:
                at_ = At::Holder;
                break;
            default:
                break;
        }
        return true;
    }

    void FinishElement() { ResolveLive(out_.back(), texture_, sprite_); }

    std::vector<Loaded>& out_;
    std::vector<std::string> unknown_;
    At at_ = At::Start;
    int skip_ = 0;
    bool inVariables_ = false, holderValue_ = false;
    M member_ = M::Unknown;
    float* part_ = nullptr;
    StoredReference texture_, sprite_;
    // The scalar being delivered.
    bool bool_ = false;
    int64_t int_ = 0;
    float float_ = 0;
    std::string* string_ = nullptr;
    const std::string* text_ = nullptr;
};

// Reads a container in the one form Write gives it: members in their order, no spaces, numbers
// and escapes as the writer writes them. This is what nearly every stored record holds, and it is
// read here without the general parser's per-character work. Anything else (another member order,
// spaces, an unknown member, a form of number or escape the writer never writes, a reference held
// as a run's instance number) stops it with nothing kept, and the general reader reads the text
// from the start; so does text that is not valid JSON, for which the general reader gives the
// verdict. References are looked up only once the whole text has been read, so a text handed on
// to the general reader has said nothing.
class WrittenFormReader {
public:
    WrittenFormReader(std::string_view text, std::vector<Loaded>& out)
        : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

    bool Read() {
        out_.clear();
        if (!Literal(R"({"variables":[)")) return false;
        if (Literal("]")) return Literal("}") && p_ == end_;
        // The member names alone make every element longer than this: room for all at once.
        constexpr size_t kShortestElement = 200;
        out_.reserve(static_cast<size_t>(end_ - p_) / kShortestElement + 1);
        do {
            if (!Element()) return false;
        } while (Literal(","));
        if (!Literal("]}") || p_ != end_) return false;
        for (auto& [index, texture, sprite] : references_) ResolveLive(out_[index], texture, sprite);
        return true;
    }

private:
    bool Element() {
        Variable& v = out_.emplace_back().variable;
        int64_t type = 0, tags = 0, object = 0;
        StoredReference texture, sprite;
        Engine::Color& c = v.varCol.value;
        const bool read = Literal(R"({"name":)") && String(v.name) && Literal(R"(,"save":)") &&
                          Bool(v.save) && Literal(R"(,"type":)") && Integer(type) && Literal(R"(,"tags":)") &&
                          Integer(tags) && Literal(R"(,"varStr":{"value":)") && String(v.varStr.value) &&
                          Literal(R"(},"varNum":{"value":)") && Number(v.varNum.value) &&
                          Literal(R"(},"varBol":{"value":)") && Bool(v.varBol.value) &&
                          Literal(R"(},"varCol":{"value":{"r":)") && Number(c.r) && Literal(R"(,"g":)") &&
                          Number(c.g) && Literal(R"(,"b":)") && Number(c.b) && Literal(R"(,"a":)") &&
                          Number(c.a) && Literal(R"(}},"varVc2":{"value":{"x":)") &&
                          Number(v.varVc2.value.x) && Literal(R"(,"y":)") && Number(v.varVc2.value.y) &&
                          Literal(R"(}},"varVc3":{"value":{"x":)") && Number(v.varVc3.value.x) &&
                          Literal(R"(,"y":)") && Number(v.varVc3.value.y) && Literal(R"(,"z":)") &&
                          Number(v.varVc3.value.z) && Literal(R"(}},"varTxt":{"value":)") &&
                          Reference(texture) && Literal(R"(},"varSpr":{"value":)") && Reference(sprite) &&
                          Literal(R"(},"varObj":{"value":)") && Integer(object) && Literal("}}");
        if (!read || type < INT32_MIN || type > INT32_MAX || tags < INT32_MIN || tags > INT32_MAX)
            return false;
        v.type = static_cast<DataType>(type);
        v.tags = static_cast<int>(tags);
        const DataType live = v.GetDataType();
        if (live == DataType::Texture2D || live == DataType::Sprite)
            references_.push_back({out_.size() - 1, std::move(texture), std::move(sprite)});
        return true;
    }

    // The fixed text `piece` (a literal: its length is known where it is compared).
    template <size_t N>
    bool Literal(const char (&piece)[N]) {
        constexpr size_t size = N - 1;
        if (static_cast<size_t>(end_ - p_) < size || std::memcmp(p_, piece, size) != 0) return false;
        p_ += size;
        return true;
    }

    bool Bool(bool& out) {
        if (Literal("true"))
            out = true;
        else if (Literal("false"))
            out = false;
        else
            return false;
        return true;
    }

    // A string the writer wrote: valid UTF-8, the writer's escapes (\u only below U+0080).
    bool String(std::string& out) {
        if (!Literal("\"")) return false;
        out.clear();
        while (p_ < end_) {
            const char* run = p_;
            while (run < end_) {
                const auto c = static_cast<unsigned char>(*run);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                ++run;
            }
            out.append(p_, run);
            p_ = run;
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (c >= 0x80) {
                size_t read = 0;
                const std::string_view rest(p_, static_cast<size_t>(end_ - p_));
                if (Core::RecordJson::Utf8Sequence(rest, 0, read) == 0) return false;
                out.append(p_, read);
                p_ += read;
            } else {
                return false;  // a control character the writer would have escaped
            }
        }
        return false;
    }

    bool Escape(std::string& out) {
        if (end_ - p_ < 2) return false;
        static constexpr std::pair<char, char> kShortForms[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},
                                                                {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                                                {'r', '\r'}, {'t', '\t'}};
        for (const auto& [form, ch] : kShortForms) {
            if (p_[1] == form) {
                out.push_back(ch);
                p_ += 2;
                return true;
            }
        }
        unsigned code = 0;
        if (p_[1] != 'u' || end_ - p_ < 6) return false;
        auto [next, error] = std::from_chars(p_ + 2, p_ + 6, code, 16);
        if (error != std::errc() || next != p_ + 6 || code >= 0x80) return false;
        out.push_back(static_cast<char>(code));
        p_ += 6;
        return true;
    }

    // A JSON number at p_: its text, and whether it is whole (no fraction, no exponent).
    bool NumberText(std::string_view& text, bool& whole) {
        const char* q = p_;
        if (q < end_ && *q == '-') ++q;
        auto digits = [&] {
            const char* from = q;
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
            return q > from;
        };
        const char* first = q;
        if (!digits() || (*first == '0' && q - first > 1)) return false;
        whole = true;
        if (q < end_ && *q == '.') {
            ++q;
            if (!digits()) return false;
            whole = false;
        }
        if (q < end_ && (*q == 'e' || *q == 'E')) {
            ++q;
            if (q < end_ && (*q == '+' || *q == '-')) ++q;
            if (!digits()) return false;
            whole = false;
        }
        text = std::string_view(p_, static_cast<size_t>(q - p_));
        p_ = q;
        return true;
    }

    // The value of a whole number's text; false when it is beyond int64.
    static bool WholeValue(std::string_view text, int64_t& out) {
        if (text.size() == 1) {  // most whole numbers of a record: 0, 1, a type
            out = text[0] - '0';
            return true;
        }
        return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
    }

    bool Integer(int64_t& out) {
        std::string_view text;
        bool whole = false;
        return NumberText(text, whole) && whole && WholeValue(text, out);
    }

    // A float as the general reader takes it: a whole number through int64, any other through
    // double (the same rounding), or one of the strings of a non-finite number.
    bool Number(float& out) {
        if (p_ < end_ && *p_ == '"') {
            if (Literal(R"("NaN")"))
                out = std::nanf("");
            else if (Literal(R"("Infinity")"))
                out = INFINITY;
            else if (Literal(R"("-Infinity")"))
                out = -INFINITY;
            else
                return false;
            return true;
        }
        std::string_view text;
        bool whole = false;
        if (!NumberText(text, whole)) return false;
        if (whole) {
            int64_t value = 0;
            if (!WholeValue(text, value)) return false;
            out = static_cast<float>(value);
            return true;
        }
        double value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return false;
        out = static_cast<float>(value);
        return true;
    }

    // null, a resource path, or the 0 of older records; anything else is the general reader's.
    bool Reference(StoredReference& out) {
        using Kind = StoredReference::Kind;
        if (Literal("null")) {
            out.kind = Kind::Null;
            return true;
        }
        if (p_ < end_ && *p_ == '"') {
            out.kind = Kind::Path;
            return String(out.text);
        }
        if (end_ - p_ >= 2 && p_[0] == '0' && (p_[1] == '}' || p_[1] == ',')) {
            ++p_;
            out.kind = Kind::Zero;
            return true;
        }
        return false;
    }

    struct PendingReferences {
        size_t index;
        StoredReference texture, sprite;
    };

    const char* p_;
    const char* end_;
    std::vector<Loaded>& out_;
    std::vector<PendingReferences> references_;
};

}  // namespace

std::string Write(const std::vector<const Variable*>& variables) {
    Writer& w = Core::RecordJson::SharedWriter();
    w.BeginObject().Key("variables").BeginArray();
    for (const Variable* v : variables)
        if (v) WriteVariable(w, *v);
    w.EndArray().EndObject();
    return w.Text();
}

bool ReadWrittenForm(std::string_view text, std::vector<Loaded>& out) {
    if (WrittenFormReader(text, out).Read()) return true;
    out.clear();
    return false;
}

bool Read(const std::string& text, std::vector<Loaded>& out, const std::string& record) {
    if (ReadWrittenForm(text, out)) return true;
    ContainerReader reader(out);
    if (!Json::sax_parse(text.begin(), text.end(), &reader)) {
        out.clear();
        return false;
    }
    if (!record.empty() && !reader.UnknownMembers().empty()) {
        std::string names;
        for (const std::string& name : reader.UnknownMembers())
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
        Engine::Log::Warning("The saved record of \"" + record +
                             "\" has members this build does not read: " + names + "; they are ignored");
    }
    return true;
}

void Build(std::vector<Variable>& variables, std::unordered_map<std::string, size_t>& index,
           const std::vector<const Variable*>& designs) {
    auto sameNames = [&] {
        if (designs.size() != variables.size() || index.size() != variables.size()) return false;
        for (size_t i = 0; i < designs.size(); ++i)
            if (!designs[i] || designs[i]->name != variables[i].name) return false;
        return true;
    };
    if (sameNames()) {
        for (size_t i = 0; i < designs.size(); ++i) variables[i] = *designs[i];
        return;
    }
    variables.clear();
    index.clear();
    for (const Variable* design : designs) {
        if (!design || index.count(design->name)) continue;
        index.emplace(design->name, variables.size());
        variables.push_back(*design);  // a copy: the designed variable never changes
    }
}

Variable* Find(std::vector<Variable>& variables, const std::unordered_map<std::string, size_t>& index,
               const std::string& name, size_t& cursor) {
    size_t at = cursor;
    if (at >= variables.size() || variables[at].name != name) {
        auto it = index.find(name);
        if (it == index.end() || it->second >= variables.size()) return nullptr;
        at = it->second;
    }
    cursor = at + 1;
    return &variables[at];
}

bool Apply(const Loaded& loaded, Variable& designed) {
    const Variable& from = loaded.variable;
    if (!designed.save || !designed.CanSave()) return false;
    const DataType type = designed.GetDataType();
    if (from.GetDataType() != type || !loaded.referenceValid) return false;
    // Only references can be null on both sides (the other types always hold a value).
    const bool reference = type == DataType::Texture2D || type == DataType::Sprite;
    if (reference && from.Get().IsNull() && designed.Get().IsNull()) return false;
    designed.CopyValue(from);
    return true;
}

}  // namespace Storyloom::Variables::Records
