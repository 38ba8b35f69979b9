#include "storyloom/variables/VariableRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

    // Only the live holder's reference is looked up: the others are never applied.
    void FinishElement() {
        Loaded& l = out_.back();
        Variable& v = l.variable;
        if (v.GetDataType() == DataType::Texture2D)
            l.referenceValid = Resolve(texture_, v.name, v.varTxt.value);
        else if (v.GetDataType() == DataType::Sprite)
            l.referenceValid = Resolve(sprite_, v.name, v.varSpr.value);
    }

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

}  // namespace

std::string Write(const std::vector<const Variable*>& variables) {
    Writer& w = Core::RecordJson::SharedWriter();
    w.BeginObject().Key("variables").BeginArray();
    for (const Variable* v : variables)
        if (v) WriteVariable(w, *v);
    w.EndArray().EndObject();
    return w.Text();
}

bool Read(const std::string& text, std::vector<Loaded>& out, const std::string& record) {
    out.clear();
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
