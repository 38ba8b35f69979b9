/*
 * Stores, converts and copies a variable's value according to its data type. Get, Update, CanSave
 * and CopyValue each look up one row of a constant table by the variable's type and call the
 * function found there, so a type's behaviour is defined in its row. The typed getters mostly
 * bypass the table and read the holder directly. A write goes through Update, which leaves the
 * holder untouched when it refuses a value. The registrations at the end describe the enums, the
 * holders and the variable to the reflection registry.
 */
#include "storyloom/variables/Variable.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "platform/text/NumberFormat.h"

namespace Storyloom::Variables {

using Engine::Value;
using VT = Engine::Value::Type;

// Keeps at most one of the two references in use. Null clears both, and an object that is not an
// asset is refused before either is touched.
bool VariableAssetRef::Assign(Engine::Object* object) {
    if (!object) {
        value.reset();
        assigned.Reset();
        return true;
    }
    if (!dynamic_cast<Engine::Asset*>(object)) return false;
    // The designed asset is being assigned again: keeping the owning pointer keeps the asset
    // alive, so just the weak reference is dropped.
    if (object == value.get()) {
        assigned.Reset();
        return true;
    }
    // Current prefers value over assigned, so a remaining designed asset would hide the new one.
    value.reset();
    assigned = Engine::Ref<Engine::Object>(object);
    return true;
}

Variable::Variable(std::string name_, DataType type_, const Value& value, bool save_)
    : name(std::move(name_)), type(type_) {
    // Update picks its row by type, which the initialiser list has already set. A refusal is not
    // reported here.
    Update(value);
    save = save_;
}

// Guards against numbers outside the enum, which a cast or loaded data can produce: 12 reads as
// Null.
Variable::DataType Variable::GetDataType() const {
    int t = static_cast<int>(type);
    return t >= 0 && t <= 9 ? type : DataType::Null;
}

// Rounds towards minus infinity, so -1.5 gives -2, and 3e9 gives the largest int. The limits are
// compared as doubles because a float cannot hold 2147483647 exactly; converting an out-of-range
// value to int would be undefined behaviour.
int FloorToInt(float f) {
    if (std::isnan(f)) return 0;
    double d = std::floor(static_cast<double>(f));
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

namespace {

// Reads a boxed value as a number: true gives 1, false gives 0, and text is parsed by the rules of
// the current culture. Null, colours, vectors and references return false.
bool ToNumber(const Value& value, float& out) {
    switch (value.GetType()) {
        case VT::Number:
            out = value.AsNumber();
            return true;
        case VT::Bool:
            out = value.AsBool() ? 1.0f : 0.0f;
            return true;
        case VT::String:
            return Engine::TryParseNumber(value.AsString(), Engine::Culture::Current(), out);
        default:
            return false;
    }
}

}  // namespace

// The typed getters check the data type first and do not convert between types: a Number holding 1
// read as bool gives false, and a String holding "5" read as float gives 0. The one exception is
// Number read as int, which is floored.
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
// Goes through the boxed value, so one form serves textures, sprites and scene objects alike.
template <>
Engine::Object* Variable::Get<Engine::Object*>() const {
    return Get().AsObject();
}

// The type has to change first, because Update chooses the holder by it. When the value is
// refused, the variable shows whatever the newly chosen holder last held.
bool Variable::Set(DataType dataType, const Value& value) {
    type = dataType;
    return Update(value);
}

std::string ValueText(const Value& value) {
    if (value.Is(VT::Number)) {
        // The invariant culture keeps the text the same whatever language the player uses. If
        // formatting fails, the general conversion below is used.
        Engine::Result<std::string> text = Engine::FormatFloat(value.AsNumber(), {}, Engine::Culture::Invariant());
        if (text) return *text;
    }
    return value.ToString();
}

// ---- The data types, one row each ----------------------------------------------------------
// What differs between the types: the holder's name, how its live value is boxed, which boxed
// values it accepts, whether it saves, and how a loaded value is copied in. Every operation of a
// variable over its type reads its row.

namespace {

// The operations of one data type as plain function pointers. The templates below generate them
// from a pointer to the holder member, so most types need no code of their own.
struct TypeRow {
    const char* name;
    Value (*get)(const Variable&);
    bool (*update)(Variable&, const Value&);
    bool (*canSave)(const Variable&);
    void (*copy)(Variable& to, const Variable& from);
};

// Serves holders whose value can be boxed directly; Holder is a pointer to a member of Variable.
template <auto Holder>
Value Boxed(const Variable& v) {
    return Value((v.*Holder).value);
}

// A reference is boxed as the kind of its holder, and reads as null once it is gone.
template <auto Holder, Value (*Box)(Engine::Ref<Engine::Object>)>
Value BoxedReference(const Variable& v) {
    if (Engine::Object* o = (v.*Holder).Current()) return Box(Engine::Ref<Engine::Object>(o));
    return Value();
}

// This holder keeps a weak Ref rather than a VariableAssetRef, so it has no Current to call and
// needs its own function.
Value BoxedObject(const Variable& v) {
    if (Engine::SceneObject* o = v.varObj.value.Get())
        return Value::SceneObject(Engine::Ref<Engine::Object>(o));
    return Value();
}

Value Nothing(const Variable&) {
    return Value();
}

// Null is stored as empty text; a number or boolean is refused, not turned into text.
bool UpdateString(Variable& v, const Value& value) {
    if (value.Is(VT::String))
        v.varStr.value = value.AsString();
    else if (value.IsNull())
        v.varStr.value.clear();
    else
        return false;
    return true;
}

bool UpdateNumber(Variable& v, const Value& value) {
    // Parsing goes into a local, so text that is not a number leaves the stored value as it was.
    float f = 0.0f;
    if (!ToNumber(value, f)) return false;
    v.varNum.value = f;
    return true;
}

// Bool, Color and the vectors take exactly their own type.
template <auto Holder, VT Kind, auto Read>
bool UpdateExactly(Variable& v, const Value& value) {
    // No conversion takes place: the number 1 is refused by a Bool.
    if (!value.Is(Kind)) return false;
    (v.*Holder).value = (value.*Read)();
    return true;
}

// Textures and sprites take a reference of their kind (an asset) or null.
template <auto Holder, VT Kind>
bool UpdateReference(Variable& v, const Value& value) {
    // The kind has to be checked here, because Assign accepts any asset and could not tell a
    // texture from a sprite.
    if (!value.Is(Kind) && !value.IsNull()) return false;
    return (v.*Holder).Assign(value.AsObject());
}

// Null empties the reference. An object that is boxed as a scene object but fails the cast is
// refused, so it cannot be mistaken for null and clear the holder.
bool UpdateObject(Variable& v, const Value& value) {
    if (!value.Is(VT::SceneObject) && !value.IsNull()) return false;
    Engine::Object* o = value.AsObject();
    auto* object = dynamic_cast<Engine::SceneObject*>(o);
    if (o && !object) return false;
    v.varObj.value = Engine::Ref<Engine::SceneObject>(object);
    return true;
}

// The Null row's update: with no holder to write to, even a null value is refused.
bool Refuse(Variable&, const Value&) {
    return false;
}

// Asks the holder itself, whose answer is the Saves argument of its VariableHolder alias.
template <auto Holder>
bool Saves(const Variable& v) {
    return (v.*Holder).CanSave();
}
bool Never(const Variable&) {
    return false;
}

// Copies the whole holder, so for textures and sprites both the owning pointer and the weak
// reference come across.
template <auto Holder>
void Copy(Variable& to, const Variable& from) {
    to.*Holder = from.*Holder;
}
void CopyNothing(Variable&, const Variable&) {}

using V = Variable;
// Indexed by the DataType number: a row's position is its type, so String, numbered 1, must stay
// in the second row. A new type needs its row at the matching position.
constexpr TypeRow kTypes[] = {
    {VariableBase::NAME, Nothing, Refuse, Never, CopyNothing},
    {VariableStr::NAME, Boxed<&V::varStr>, UpdateString, Saves<&V::varStr>, Copy<&V::varStr>},
    {VariableNum::NAME, Boxed<&V::varNum>, UpdateNumber, Saves<&V::varNum>, Copy<&V::varNum>},
    {VariableBol::NAME, Boxed<&V::varBol>, UpdateExactly<&V::varBol, VT::Bool, &Value::AsBool>,
     Saves<&V::varBol>, Copy<&V::varBol>},
    {VariableCol::NAME, Boxed<&V::varCol>, UpdateExactly<&V::varCol, VT::Color, &Value::AsColor>,
     Saves<&V::varCol>, Copy<&V::varCol>},
    {VariableVc2::NAME, Boxed<&V::varVc2>, UpdateExactly<&V::varVc2, VT::Vector2, &Value::AsVector2>,
     Saves<&V::varVc2>, Copy<&V::varVc2>},
    {VariableVc3::NAME, Boxed<&V::varVc3>, UpdateExactly<&V::varVc3, VT::Vector3, &Value::AsVector3>,
     Saves<&V::varVc3>, Copy<&V::varVc3>},
    {VariableTxt::NAME, BoxedReference<&V::varTxt, &Value::Texture>, UpdateReference<&V::varTxt, VT::Texture>,
     Saves<&V::varTxt>, Copy<&V::varTxt>},
    {VariableSpr::NAME, BoxedReference<&V::varSpr, &Value::Sprite>, UpdateReference<&V::varSpr, VT::Sprite>,
     Saves<&V::varSpr>, Copy<&V::varSpr>},
    {VariableObj::NAME, BoxedObject, UpdateObject, Saves<&V::varObj>, Copy<&V::varObj>},
};
// Catches a missing or extra row when SceneObject is the last type, but not two rows in the wrong
// order.
static_assert(std::size(kTypes) == static_cast<size_t>(Variable::DataType::SceneObject) + 1);

// A number outside the table falls back to the Null row instead of reading past the end, in
// agreement with GetDataType.
const TypeRow& RowOf(Variable::DataType type) {
    const int t = static_cast<int>(type);
    return kTypes[t >= 0 && t < static_cast<int>(std::size(kTypes)) ? t : 0];
}

}  // namespace

Value Variable::Get() const {
    return RowOf(type).get(*this);
}

bool Variable::Update(const Value& value) {
    return RowOf(type).update(*this, value);
}

bool Variable::CanSave() const {
    return RowOf(type).canSave(*this);
}

// The row comes from this variable's type; the type of from is not compared. If they differ, the
// holder read from there is not its live one.
void Variable::CopyValue(const Variable& from) {
    RowOf(type).copy(*this, from);
}

const char* DataTypeName(Variable::DataType type) {
    return RowOf(type).name;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using DT = Variable::DataType;
// These are the names in the registry, distinct from the display names: SceneObject is one word
// here, while DataTypeName gives "Scene Object".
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
// Builds the registration for one holder type. It registers value alone, so the weak reference
// that Assign keeps for textures and sprites is not among the fields.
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
// Every holder is registered, not just the live one, so values kept for other types are described
// as well.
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
