#include "storyloom/variables/VariableRecords.h"

#include <nlohmann/json.hpp>

#include "platform/core/ObjectTable.h"
#include "platform/reflect/JsonFields.h"

namespace Storyloom::Variables::Records {

using Json = nlohmann::ordered_json;
using DataType = Variable::DataType;

namespace {

Json Number(float f) {
    Json j;
    Engine::WriteFloat(f, j);
    return j;
}

Json Holder(Json value) {
    Json h = Json::object();
    h["value"] = std::move(value);
    return h;
}

int InstanceNumber(const Engine::Object* o) { return o ? o->GetInstanceID() : 0; }

Json WriteVariable(const Variable& v) {
    Json j = Json::object();
    j["name"] = v.name;
    j["save"] = v.save;
    j["type"] = static_cast<int>(v.type);
    j["tags"] = v.tags;
    j["varStr"] = Holder(v.varStr.value);
    j["varNum"] = Holder(Number(v.varNum.value));
    j["varBol"] = Holder(v.varBol.value);
    const Engine::Color& c = v.varCol.value;
    j["varCol"] = Holder(Json{{"r", Number(c.r)}, {"g", Number(c.g)}, {"b", Number(c.b)}, {"a", Number(c.a)}});
    j["varVc2"] = Holder(Json{{"x", Number(v.varVc2.value.x)}, {"y", Number(v.varVc2.value.y)}});
    j["varVc3"] = Holder(
        Json{{"x", Number(v.varVc3.value.x)}, {"y", Number(v.varVc3.value.y)}, {"z", Number(v.varVc3.value.z)}});
    j["varTxt"] = Holder(InstanceNumber(v.varTxt.Current()));
    j["varSpr"] = Holder(InstanceNumber(v.varSpr.Current()));
    j["varObj"] = Holder(InstanceNumber(v.varObj.value.Get()));
    return j;
}

// Readers: each leaves `out` unchanged when the JSON does not fit.
void ReadFloat(const Json& j, float& out) {
    if (j.is_number()) out = j.get<float>();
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

// A reference: 0 is none; another number must name a live object of the holder's kind.
template <class Kind>
bool ReadReference(const Json* j, Engine::Object*& out) {
    out = nullptr;
    if (!j || !j->is_number_integer()) return true;  // absent: none
    int64_t id = j->get<int64_t>();
    if (id == 0) return true;
    if (id < INT32_MIN || id > INT32_MAX) return false;
    Engine::Object* found = Engine::ObjectTable::Current().FindByInstanceID(static_cast<int>(id));
    if (!found || !found->IsAlive() || !dynamic_cast<Kind*>(found)) return false;
    out = found;
    return true;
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
    Engine::Object* txt = nullptr;
    Engine::Object* spr = nullptr;
    Engine::Object* obj = nullptr;
    bool txtOk = ReadReference<Engine::Asset>(HolderValue(j, "varTxt"), txt);
    bool sprOk = ReadReference<Engine::Asset>(HolderValue(j, "varSpr"), spr);
    bool objOk = ReadReference<Engine::SceneObject>(HolderValue(j, "varObj"), obj);
    v.varTxt.Assign(txt);
    v.varSpr.Assign(spr);
    v.varObj.value = Engine::Ref<Engine::SceneObject>(static_cast<Engine::SceneObject*>(obj));
    switch (v.GetDataType()) {
        case DataType::Texture2D: l.referenceValid = txtOk; break;
        case DataType::Sprite: l.referenceValid = sprOk; break;
        case DataType::SceneObject: l.referenceValid = objOk; break;
        default: break;
    }
    return l;
}

}  // namespace

std::string Write(const std::vector<const Variable*>& variables) {
    Json list = Json::array();
    for (const Variable* v : variables)
        if (v) list.push_back(WriteVariable(*v));
    Json container = Json::object();
    container["variables"] = std::move(list);
    return container.dump();
}

bool Read(const std::string& text, std::vector<Loaded>& out) {
    out.clear();
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return false;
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
        case DataType::String: designed.varStr.value = from.varStr.value; break;
        case DataType::Number: designed.varNum.value = from.varNum.value; break;
        case DataType::Bool: designed.varBol.value = from.varBol.value; break;
        case DataType::Color: designed.varCol.value = from.varCol.value; break;
        case DataType::Vector2: designed.varVc2.value = from.varVc2.value; break;
        case DataType::Vector3: designed.varVc3.value = from.varVc3.value; break;
        case DataType::Texture2D: designed.varTxt.Assign(from.varTxt.Current()); break;
        case DataType::Sprite: designed.varSpr.Assign(from.varSpr.Current()); break;
        default: return false;
    }
    return true;
}

}  // namespace Storyloom::Variables::Records
