#include "storyloom/variables/Variable.h"

#include <cmath>
#include <limits>

#include "platform/text/NumberFormat.h"

namespace Storyloom::Variables {

using Engine::Value;
using VT = Engine::Value::Type;

bool VariableAssetRef::Assign(Engine::Object* object) {
    if (!object) {
        value.reset();
        assigned.Reset();
        return true;
    }
    if (!dynamic_cast<Engine::Asset*>(object)) return false;
    if (object == value.get()) {
        assigned.Reset();
        return true;
    }
    value.reset();
    assigned = Engine::Ref<Engine::Object>(object);
    return true;
}

Variable::Variable(std::string name_, DataType type_, const Value& value, bool save_)
    : name(std::move(name_)), type(type_) {
    Update(value);
    save = save_;
}

Variable::DataType Variable::GetDataType() const {
    int t = static_cast<int>(type);
    return t >= 0 && t <= 9 ? type : DataType::Null;
}

Value Variable::Get() const {
    switch (GetDataType()) {
        case DataType::String: return Value(varStr.value);
        case DataType::Number: return Value(varNum.value);
        case DataType::Bool: return Value(varBol.value);
        case DataType::Color: return Value(varCol.value);
        case DataType::Vector2: return Value(varVc2.value);
        case DataType::Vector3: return Value(varVc3.value);
        case DataType::Texture2D:
            if (Engine::Object* o = varTxt.Current()) return Value::Texture(Engine::Ref<Engine::Object>(o));
            return Value();
        case DataType::Sprite:
            if (Engine::Object* o = varSpr.Current()) return Value::Sprite(Engine::Ref<Engine::Object>(o));
            return Value();
        case DataType::SceneObject:
            if (Engine::SceneObject* o = varObj.value.Get())
                return Value::SceneObject(Engine::Ref<Engine::Object>(o));
            return Value();
        case DataType::Null: break;
    }
    return Value();
}

int FloorToInt(float f) {
    if (std::isnan(f)) return 0;
    double d = std::floor(static_cast<double>(f));
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

namespace {

bool ToNumber(const Value& value, float& out) {
    switch (value.GetType()) {
        case VT::Number: out = value.AsNumber(); return true;
        case VT::Bool: out = value.AsBool() ? 1.0f : 0.0f; return true;
        case VT::String: return Engine::TryParseNumber(value.AsString(), Engine::Culture::Current(), out);
        default: return false;
    }
}

}  // namespace

template <>
float Variable::Get<float>() const {
    return GetDataType() == DataType::Number ? varNum.value : 0.0f;
}
template <>
int Variable::Get<int>() const {
    return GetDataType() == DataType::Number ? FloorToInt(varNum.value) : 0;
}
template <>
bool Variable::Get<bool>() const {
    return GetDataType() == DataType::Bool && varBol.value;
}
template <>
std::string Variable::Get<std::string>() const {
    return GetDataType() == DataType::String ? varStr.value : std::string();
}
template <>
Engine::Color Variable::Get<Engine::Color>() const {
    return GetDataType() == DataType::Color ? varCol.value : Engine::Color::Clear();
}
template <>
glm::vec2 Variable::Get<glm::vec2>() const {
    return GetDataType() == DataType::Vector2 ? varVc2.value : glm::vec2(0.0f);
}
template <>
glm::vec3 Variable::Get<glm::vec3>() const {
    return GetDataType() == DataType::Vector3 ? varVc3.value : glm::vec3(0.0f);
}
template <>
Engine::SceneObject* Variable::Get<Engine::SceneObject*>() const {
    return GetDataType() == DataType::SceneObject ? varObj.value.Get() : nullptr;
}
template <>
Engine::Object* Variable::Get<Engine::Object*>() const {
    return Get().AsObject();
}

bool Variable::Set(DataType dataType, const Value& value) {
    type = dataType;
    return Update(value);
}

bool Variable::Update(const Value& value) {
    const VT t = value.GetType();
    switch (GetDataType()) {
        case DataType::String:
            if (t == VT::String) varStr.value = value.AsString();
            else if (t == VT::Null) varStr.value.clear();
            else return false;
            return true;
        case DataType::Number: {
            float f = 0.0f;
            if (!ToNumber(value, f)) return false;
            varNum.value = f;
            return true;
        }
        case DataType::Bool:
            if (t != VT::Bool) return false;
            varBol.value = value.AsBool();
            return true;
        case DataType::Color:
            if (t != VT::Color) return false;
            varCol.value = value.AsColor();
            return true;
        case DataType::Vector2:
            if (t != VT::Vector2) return false;
            varVc2.value = value.AsVector2();
            return true;
        case DataType::Vector3:
            if (t != VT::Vector3) return false;
            varVc3.value = value.AsVector3();
            return true;
        case DataType::Texture2D:
            if (t != VT::Texture && t != VT::Null) return false;
            return varTxt.Assign(value.AsObject());
        case DataType::Sprite:
            if (t != VT::Sprite && t != VT::Null) return false;
            return varSpr.Assign(value.AsObject());
        case DataType::SceneObject: {
            if (t != VT::SceneObject && t != VT::Null) return false;
            Engine::Object* o = value.AsObject();
            auto* object = dynamic_cast<Engine::SceneObject*>(o);
            if (o && !object) return false;
            varObj.value = Engine::Ref<Engine::SceneObject>(object);
            return true;
        }
        case DataType::Null: return false;
    }
    return false;
}

bool Variable::CanSave() const {
    switch (GetDataType()) {
        case DataType::String: return varStr.CanSave();
        case DataType::Number: return varNum.CanSave();
        case DataType::Bool: return varBol.CanSave();
        case DataType::Color: return varCol.CanSave();
        case DataType::Vector2: return varVc2.CanSave();
        case DataType::Vector3: return varVc3.CanSave();
        case DataType::Texture2D: return varTxt.CanSave();
        case DataType::Sprite: return varSpr.CanSave();
        case DataType::SceneObject: return varObj.CanSave();
        case DataType::Null: return false;
    }
    return false;
}

std::string ValueText(const Value& value) {
    if (value.Is(VT::Number)) {
        Engine::FormatResult text = Engine::FormatFloat(value.AsNumber(), {}, Engine::Culture::Invariant());
        if (text) return text.text;
    }
    return value.ToString();
}

const char* DataTypeName(Variable::DataType type) {
    switch (type) {
        case Variable::DataType::Null: return VariableBase::NAME;
        case Variable::DataType::String: return VariableStr::NAME;
        case Variable::DataType::Number: return VariableNum::NAME;
        case Variable::DataType::Bool: return VariableBol::NAME;
        case Variable::DataType::Color: return VariableCol::NAME;
        case Variable::DataType::Vector2: return VariableVc2::NAME;
        case Variable::DataType::Vector3: return VariableVc3::NAME;
        case Variable::DataType::Texture2D: return VariableTxt::NAME;
        case Variable::DataType::Sprite: return VariableSpr::NAME;
        case Variable::DataType::SceneObject: return VariableObj::NAME;
    }
    return VariableBase::NAME;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using DT = Variable::DataType;
const EnumRegistrar<DT> kDataType("Storyloom.Variables.Variable.DataType",
                                  {{"Null", DT::Null},
                                   {"String", DT::String},
                                   {"Number", DT::Number},
                                   {"Bool", DT::Bool},
                                   {"Color", DT::Color},
                                   {"Vector2", DT::Vector2},
                                   {"Vector3", DT::Vector3},
                                   {"Texture2D", DT::Texture2D},
                                   {"Sprite", DT::Sprite},
                                   {"SceneObject", DT::SceneObject}});
const EnumRegistrar<Variable::VarType> kVarType("Storyloom.Variables.Variable.VarType",
                                                {{"GlobalVariable", Variable::VarType::GlobalVariable},
                                                 {"LocalVariable", Variable::VarType::LocalVariable},
                                                 {"ListVariable", Variable::VarType::ListVariable}});
const TypeRegistrar<VariableBase> kVariableBase("Storyloom.Variables.VariableBase", [](auto&) {});
template <class H>
auto HolderFields() {
    return [](auto& t) { t.Field("value", &H::value); };
}
const TypeRegistrar<VariableStr, VariableBase> kStr("Storyloom.Variables.VariableStr",
                                                    HolderFields<VariableStr>());
const TypeRegistrar<VariableNum, VariableBase> kNum("Storyloom.Variables.VariableNum",
                                                    HolderFields<VariableNum>());
const TypeRegistrar<VariableBol, VariableBase> kBol("Storyloom.Variables.VariableBol",
                                                    HolderFields<VariableBol>());
const TypeRegistrar<VariableCol, VariableBase> kCol("Storyloom.Variables.VariableCol",
                                                    HolderFields<VariableCol>());
const TypeRegistrar<VariableVc2, VariableBase> kVc2("Storyloom.Variables.VariableVc2",
                                                    HolderFields<VariableVc2>());
const TypeRegistrar<VariableVc3, VariableBase> kVc3("Storyloom.Variables.VariableVc3",
                                                    HolderFields<VariableVc3>());
const TypeRegistrar<VariableTxt, VariableBase> kTxt("Storyloom.Variables.VariableTxt",
                                                    HolderFields<VariableTxt>());
const TypeRegistrar<VariableSpr, VariableBase> kSpr("Storyloom.Variables.VariableSpr",
                                                    HolderFields<VariableSpr>());
const TypeRegistrar<VariableObj, VariableBase> kObj("Storyloom.Variables.VariableObj",
                                                    HolderFields<VariableObj>());
const TypeRegistrar<Variable> kVariable("Storyloom.Variables.Variable", [](auto& t) {
    t.Field("name", &Variable::name);
    t.Field("save", &Variable::save);
    t.Field("type", &Variable::type);
    t.Field("tags", &Variable::tags);
    t.Field("varStr", &Variable::varStr);
    t.Field("varNum", &Variable::varNum);
    t.Field("varBol", &Variable::varBol);
    t.Field("varCol", &Variable::varCol);
    t.Field("varVc2", &Variable::varVc2);
    t.Field("varVc3", &Variable::varVc3);
    t.Field("varTxt", &Variable::varTxt);
    t.Field("varSpr", &Variable::varSpr);
    t.Field("varObj", &Variable::varObj);
});

}  // namespace
}  // namespace Storyloom::Variables
