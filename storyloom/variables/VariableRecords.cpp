#include "storyloom/variables/VariableRecords.h"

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

// Readers: each leaves `out` unchanged when the JSON does not fit.
void ReadFloat(const Json& j, float& out) {
    Core::RecordJson::ReadNumber(j, out);
}
void ReadInt(const Json& j, int& out) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
    }
}
const Json* Member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}
const Json* HolderValue(const Json& variable, const char* holder) {
    const Json* h = Member(variable, holder);
    return h ? Member(*h, "value") : nullptr;
}

// An asset reference: a resource path binds the asset loaded from it; null (or absent, or the 0 of
// older records) is none. A path that names no asset reads as none, with a warning. Any other
// number comes from records that held a run's instance number, which names nothing in this run
// (or worse, something unrelated): it never binds, and the variable keeps its current value.
bool ReadAsset(const Json* j, const std::string& variable, std::shared_ptr<Engine::Asset>& out) {
    out.reset();
    if (!j || j->is_null()) return true;
    if (j->is_string()) {
        const std::string& path = j->get_ref<const std::string&>();
        Engine::Resources* resources = Engine::Resources::Current();
        Engine::AssetLoad load;
        if (resources)
            load = resources->LoadWithProblems(path);
        else
            load.error = "no resources are loaded";
        if (!load.asset)
            Engine::Log::Warning("Variable \"" + variable + "\": no asset at \"" + path + "\" (" +
                                 load.error + "); set to none");
        out = std::move(load.asset);
        return true;
    }
    if (j->is_number_integer() && j->get<int64_t>() == 0) return true;
    if (j->is_number())
        Engine::Log::Warning(
            "Variable \"" + variable + "\": the saved reference " + j->dump() +
            " is a run's instance number, which names no asset in this run; kept the current value");
    return false;
}

Loaded ReadVariable(const Json& j) {
    Loaded l;
    Variable& v = l.variable;
    if (const Json* m = Member(j, "name"); m && m->is_string()) v.name = m->get<std::string>();
    if (const Json* m = Member(j, "save"); m && m->is_boolean()) v.save = m->get<bool>();
    if (const Json* m = Member(j, "type")) {
        int t = 0;
        ReadInt(*m, t);
        v.type = static_cast<DataType>(t);
    }
    if (const Json* m = Member(j, "tags")) ReadInt(*m, v.tags);
    if (const Json* m = HolderValue(j, "varStr"); m && m->is_string()) v.varStr.value = m->get<std::string>();
    if (const Json* m = HolderValue(j, "varNum")) ReadFloat(*m, v.varNum.value);
    if (const Json* m = HolderValue(j, "varBol"); m && m->is_boolean()) v.varBol.value = m->get<bool>();
    if (const Json* m = HolderValue(j, "varCol")) {
        Engine::Color& c = v.varCol.value;
        if (const Json* x = Member(*m, "r")) ReadFloat(*x, c.r);
        if (const Json* x = Member(*m, "g")) ReadFloat(*x, c.g);
        if (const Json* x = Member(*m, "b")) ReadFloat(*x, c.b);
        if (const Json* x = Member(*m, "a")) ReadFloat(*x, c.a);
    }
    if (const Json* m = HolderValue(j, "varVc2")) {
        if (const Json* x = Member(*m, "x")) ReadFloat(*x, v.varVc2.value.x);
        if (const Json* x = Member(*m, "y")) ReadFloat(*x, v.varVc2.value.y);
    }
    if (const Json* m = HolderValue(j, "varVc3")) {
        if (const Json* x = Member(*m, "x")) ReadFloat(*x, v.varVc3.value.x);
        if (const Json* x = Member(*m, "y")) ReadFloat(*x, v.varVc3.value.y);
        if (const Json* x = Member(*m, "z")) ReadFloat(*x, v.varVc3.value.z);
    }
    // Only the live holder's reference is looked up: the others are never applied.
    if (v.GetDataType() == DataType::Texture2D)
        l.referenceValid = ReadAsset(HolderValue(j, "varTxt"), v.name, v.varTxt.value);
    else if (v.GetDataType() == DataType::Sprite)
        l.referenceValid = ReadAsset(HolderValue(j, "varSpr"), v.name, v.varSpr.value);
    return l;
}

}  // namespace

std::string Write(const std::vector<const Variable*>& variables) {
    Writer& w = Core::RecordJson::SharedWriter();
    w.BeginObject().Key("variables").BeginArray();
    for (const Variable* v : variables)
        if (v) WriteVariable(w, *v);
    w.EndArray().EndObject();
    return w.Text();
}

bool Read(const std::string& text, std::vector<Loaded>& out) {
    out.clear();
    Json j;
    if (!Core::RecordJson::Parse(text, j) || !j.is_object()) return false;
    const Json* list = Member(j, "variables");
    if (!list) return true;
    if (!list->is_array()) return false;
    for (const Json& element : *list)
        if (element.is_object()) out.push_back(ReadVariable(element));
    return true;
}

bool Apply(const Loaded& loaded, Variable& designed) {
    const Variable& from = loaded.variable;
    if (!designed.save || !designed.CanSave()) return false;
    if (from.GetDataType() != designed.GetDataType() || !loaded.referenceValid) return false;
    Engine::Value value = from.Get();
    if (value.IsNull() && designed.Get().IsNull()) return false;
    switch (designed.GetDataType()) {
        case DataType::String:
            designed.varStr.value = from.varStr.value;
            break;
        case DataType::Number:
            designed.varNum.value = from.varNum.value;
            break;
        case DataType::Bool:
            designed.varBol.value = from.varBol.value;
            break;
        case DataType::Color:
            designed.varCol.value = from.varCol.value;
            break;
        case DataType::Vector2:
            designed.varVc2.value = from.varVc2.value;
            break;
        case DataType::Vector3:
            designed.varVc3.value = from.varVc3.value;
            break;
        case DataType::Texture2D:
            designed.varTxt.Hold(from.varTxt.value);
            break;
        case DataType::Sprite:
            designed.varSpr.Hold(from.varSpr.value);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace Storyloom::Variables::Records
