// Registers the variables' types with the type registry, so scene files can declare variables,
// lists and databases and hold properties and variable references, and the runner's catalogue
// lists them. One block per class, one line per field, in declaration order.
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/ListVariables.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/MBVariable.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using DT = Variable::DataType;

// The registrars in this block are not used by name anywhere; constructing them at program start
// is what registers the types. The names are plain strings, not derived from the enumerators, so
// renaming an enumerator leaves its registered name alone, and a new DataType value has no name
// until a row is added here.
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
using Pos = ListVariables::Position;
// Each row pairs a name with its enumerator explicitly, so the order of the rows does not affect
// which value a name stands for. The numbers themselves are fixed in ListVariables::Position, from
// Index = 0 to Random = 6.
const EnumRegistrar<Pos> kPosition("Storyloom.Variables.ListVariables.Position",
                                   {{"Index", Pos::Index},
                                    {"First", Pos::First},
                                    {"Last", Pos::Last},
                                    {"Previous", Pos::Previous},
                                    {"Current", Pos::Current},
                                    {"Next", Pos::Next},
                                    {"Random", Pos::Random}});
// The C++ enum is PropertyOption, but its registered name is written as a member of BaseProperty.
// Searching the code for the registered name will therefore not lead to the enum's declaration.
const EnumRegistrar<PropertyOption> kOption("Storyloom.Variables.BaseProperty.OPTION",
                                            {{"Value", PropertyOption::Value},
                                             {"UseGlobalVariable", PropertyOption::UseGlobalVariable},
                                             {"UseLocalVariable", PropertyOption::UseLocalVariable},
                                             {"UseListVariable", PropertyOption::UseListVariable}});
using LocalTarget = HelperLocalVariable::Target;
// Local and list selectors have separate target enums that share Player, Invoker and SceneObject.
// SceneObjectPath exists just for local variables and Camera just for lists, so one table cannot
// serve both.
const EnumRegistrar<LocalTarget> kLocalTarget("Storyloom.Variables.HelperLocalVariable.Target",
                                              {{"Player", LocalTarget::Player},
                                               {"Invoker", LocalTarget::Invoker},
                                               {"SceneObject", LocalTarget::SceneObject},
                                               {"SceneObjectPath", LocalTarget::SceneObjectPath}});
using ListTarget = HelperListVariable::Target;
const EnumRegistrar<ListTarget> kListTarget("Storyloom.Variables.HelperListVariable.Target",
                                            {{"Player", ListTarget::Player},
                                             {"Camera", ListTarget::Camera},
                                             {"Invoker", ListTarget::Invoker},
                                             {"SceneObject", ListTarget::SceneObject}});
using VarKind = VariableProperty::GetVarType;
// The three names are the same as in kVarType, but GetVarType is a distinct C++ type and needs its
// own registrar. A new kind of variable would have to be added to both tables.
const EnumRegistrar<VarKind> kGetVarType("Storyloom.Variables.VariableProperty.GetVarType",
                                         {{"GlobalVariable", VarKind::GlobalVariable},
                                          {"LocalVariable", VarKind::LocalVariable},
                                          {"ListVariable", VarKind::ListVariable}});

// Value holders.
const TypeRegistrar<VariableBase> kVariableBase("Storyloom.Variables.VariableBase", [](auto&) {});
// Builds the field callback shared by the value holders, whose one field is called "value" in each
// case. H appears in no parameter, so it cannot be deduced and has to be spelled out at each use.
// The returned lambda captures nothing and can safely outlive this call.
template <class H>
auto HolderFields() {
    return [](auto& t) { t.Field("value", &H::value); };
}
// Objects at namespace scope in one source file are initialised from top to bottom, so
// kVariableBase is constructed before the holders that name VariableBase as their parent. Keep a
// parent above its subclasses when adding a type here.
const TypeRegistrar<VariableStr, VariableBase> kStr("Storyloom.Variables.VariableStr", HolderFields<VariableStr>());
const TypeRegistrar<VariableNum, VariableBase> kNum("Storyloom.Variables.VariableNum", HolderFields<VariableNum>());
const TypeRegistrar<VariableBol, VariableBase> kBol("Storyloom.Variables.VariableBol", HolderFields<VariableBol>());
const TypeRegistrar<VariableCol, VariableBase> kCol("Storyloom.Variables.VariableCol", HolderFields<VariableCol>());
const TypeRegistrar<VariableVc2, VariableBase> kVc2("Storyloom.Variables.VariableVc2", HolderFields<VariableVc2>());
const TypeRegistrar<VariableVc3, VariableBase> kVc3("Storyloom.Variables.VariableVc3", HolderFields<VariableVc3>());
const TypeRegistrar<VariableTxt, VariableBase> kTxt("Storyloom.Variables.VariableTxt", HolderFields<VariableTxt>());
const TypeRegistrar<VariableSpr, VariableBase> kSpr("Storyloom.Variables.VariableSpr", HolderFields<VariableSpr>());
const TypeRegistrar<VariableObj, VariableBase> kObj("Storyloom.Variables.VariableObj", HolderFields<VariableObj>());

// The field list belongs to the class and not to an instance, so all nine holders are registered
// whatever `type` says. They match the nine data types other than Null. Another data type would
// take a row in kDataType, a registrar for its holder and a field here.
const TypeRegistrar<Variable> kVariable("Storyloom.Variables.Variable", [](auto& t) {
    // LocalVariables looks variables up by this name, also when it loads a save. After an entry is
    // renamed, a value saved under the old name no longer finds it and is skipped.
    t.Field("name", &Variable::name);
    // Saving needs more than this flag: LocalVariables::GetSaveData also asks CanSave, so a
    // variable with the flag set can still be left out of the record.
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

// Tags.
const TypeRegistrar<Tag> kTag("Storyloom.Variables.Tag", [](auto& t) {
    t.Field("name", &Tag::name);
    t.Field("color", &Tag::color);
});
// The three members are registered as independent fields; nothing in this registration derives one
// from another.
const TypeRegistrar<HexColor> kHexColor("Storyloom.Variables.HexColor", [](auto& t) {
    t.Field("hex", &HexColor::hex);
    t.Field("init", &HexColor::init);
    t.Field("color", &HexColor::color);
});
const TypeRegistrar<GlobalTags, Engine::Asset> kGlobalTags("Storyloom.Variables.GlobalTags",
                                                           [](auto& t) { t.Field("tags", &GlobalTags::tags); });

// Design-time containers and the database.
const TypeRegistrar<SOVariable, Engine::Asset> kSOVariable("Storyloom.Variables.SOVariable",
                                                           [](auto& t) { t.Field("variable", &SOVariable::variable); });
const TypeRegistrar<GlobalVariables, Engine::Asset> kGlobalVariables(
    "Storyloom.Variables.GlobalVariables", [](auto& t) { t.Field("references", &GlobalVariables::references); });
const TypeRegistrar<DatabaseVariables, Core::IDatabase> kDatabaseVariables("Storyloom.Variables.DatabaseVariables",
                                                                           [](auto& t) {
                                                                               t.Field("tags", &DatabaseVariables::tags);
                                                                               t.Field("variables",
                                                                                       &DatabaseVariables::variables);
                                                                           });
// This is the same string that LocalVariables::GetSaveDataType returns, and ListVariables inherits
// that method. Change the two together, or the stores will report a data type that is not
// registered under that name.
const TypeRegistrar<DatabaseVariables::Container> kContainer(
    "Storyloom.Variables.DatabaseVariables.Container",
    [](auto& t) { t.Field("variables", &DatabaseVariables::Container::variables); });

// Stores.
const TypeRegistrar<MBVariable, Engine::Component> kMBVariable("Storyloom.Variables.MBVariable",
                                                               [](auto& t) { t.Field("variable", &MBVariable::variable); });
const TypeRegistrar<LocalVariables, Core::GlobalID> kLocalVariables(
    "Storyloom.Variables.LocalVariables", [](auto& t) { t.Field("references", &LocalVariables::references); });
// LocalVariables is given as the parent, so `references` is not listed again. The public
// `variables` vector is left out on purpose of the design: its elements are run-time copies of the
// designed entries.
const TypeRegistrar<ListVariables, LocalVariables> kListVariables("Storyloom.Variables.ListVariables", [](auto& t) {
    // This flag covers the list as a whole and is separate from the `save` field that each
    // Variable carries.
    t.Field("save", &ListVariables::save);
    t.Field("type", &ListVariables::type);
    // The cursor's starting place is design data, with 0 as the member's default.
    t.Field("iterator", &ListVariables::iterator);
});
// The class has no fields to set, so the callback is empty, but the registrar is still what makes
// the component known under its name.
const TypeRegistrar<GlobalVariablesManager, Engine::Component> kGlobalVariablesManager(
    "Storyloom.Variables.GlobalVariablesManager", [](auto&) {});

// Selectors. The abstract selector base has no factory, so each selector lists its mask itself.
const TypeRegistrar<HelperGlobalVariable> kHelperGlobal("Storyloom.Variables.HelperGlobalVariable", [](auto& t) {
    // A global variable belongs to no scene object, so this selector has a name but no target
    // fields, unlike the local and list selectors below.
    t.Field("allowTypesMask", &HelperGlobalVariable::allowTypesMask);
    t.Field("name", &HelperGlobalVariable::name);
});
const TypeRegistrar<HelperLocalVariable> kHelperLocal("Storyloom.Variables.HelperLocalVariable", [](auto& t) {
    t.Field("allowTypesMask", &HelperLocalVariable::allowTypesMask);
    t.Field("name", &HelperLocalVariable::name);
    t.Field("targetType", &HelperLocalVariable::targetType);
    t.Field("targetObject", &HelperLocalVariable::targetObject);
});
// There is neither a name nor a mask here: the target leads to the list, and elements are reached
// by position, since those added by Push have random names.
const TypeRegistrar<HelperListVariable> kHelperList("Storyloom.Variables.HelperListVariable", [](auto& t) {
    t.Field("targetType", &HelperListVariable::targetType);
    t.Field("targetObject", &HelperListVariable::targetObject);
});
// HelperListVariable is named as the parent, so the two target fields are not repeated and just
// the choice of element is added.
const TypeRegistrar<HelperGetListVariable, HelperListVariable> kHelperGetList(
    "Storyloom.Variables.HelperGetListVariable", [](auto& t) {
        t.Field("select", &HelperGetListVariable::select);
        t.Field("index", &HelperGetListVariable::index);
    });

// Properties.
template <class P>
auto PropertyFields() {
    // Each P must have members with exactly these five names, or the registrar that uses it does
    // not compile. The four after optionIndex run parallel to the rows of kOption: a plain value,
    // then a global, local or list variable. All four are registered whichever option is chosen,
    // so a property can hold settings for sources it is not using.
    return [](auto& t) {
        t.Field("optionIndex", &P::optionIndex);
        t.Field("value", &P::value);
        t.Field("global", &P::global);
        t.Field("local", &P::local);
        t.Field("list", &P::list);
    };
}
// From here there is one property class for each data type except Null, nine in all. A new one
// needs just a line of this form, provided it has the members PropertyFields names.
const TypeRegistrar<BoolProperty> kBoolProperty("Storyloom.Variables.BoolProperty", PropertyFields<BoolProperty>());
const TypeRegistrar<ColorProperty> kColorProperty("Storyloom.Variables.ColorProperty",
                                                  PropertyFields<ColorProperty>());
const TypeRegistrar<NumberProperty> kNumberProperty("Storyloom.Variables.NumberProperty",
                                                    PropertyFields<NumberProperty>());
const TypeRegistrar<StringProperty> kStringProperty("Storyloom.Variables.StringProperty",
                                                    PropertyFields<StringProperty>());
const TypeRegistrar<Vector2Property> kVector2Property("Storyloom.Variables.Vector2Property",
                                                      PropertyFields<Vector2Property>());
const TypeRegistrar<Vector3Property> kVector3Property("Storyloom.Variables.Vector3Property",
                                                      PropertyFields<Vector3Property>());
const TypeRegistrar<SpriteProperty> kSpriteProperty("Storyloom.Variables.SpriteProperty",
                                                    PropertyFields<SpriteProperty>());
const TypeRegistrar<Texture2DProperty> kTexture2DProperty("Storyloom.Variables.Texture2DProperty",
                                                          PropertyFields<Texture2DProperty>());
const TypeRegistrar<SceneObjectProperty> kSceneObjectProperty("Storyloom.Variables.SceneObjectProperty",
                                                              PropertyFields<SceneObjectProperty>());

// This class refers to a variable and has no plain value of its own, so PropertyFields does not
// fit. Its variableType takes the place of optionIndex and chooses among three sources, not four.
const TypeRegistrar<VariableProperty> kVariableProperty("Storyloom.Variables.VariableProperty", [](auto& t) {
    t.Field("variableType", &VariableProperty::variableType);
    t.Field("global", &VariableProperty::global);
    t.Field("local", &VariableProperty::local);
    t.Field("list", &VariableProperty::list);
});

}  // namespace
}  // namespace Storyloom::Variables
