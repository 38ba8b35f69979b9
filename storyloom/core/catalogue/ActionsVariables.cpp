/*
 * Writes values into variables, negates Bool variables, and looks for problems in variable and
 * list references. An assignment's InstantExecute calls the subclass's ExecuteAssignement: some
 * kinds write their constant directly, the others ask Source, handing it the constant and a small
 * function that derives a value from an object. When Source returns nothing, no write takes place.
 * The checking functions stand apart from execution: they append lines to a Problems list and
 * change neither the variables nor the actions. The registrations at the end tie each type to its
 * fields and its check.
 */
#include "storyloom/core/catalogue/ActionsVariables.h"

#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/variables/LocalVariablesUtilities.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Core {

using Engine::Value;

bool IActionVariablesAssign::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    ExecuteAssignement(target);
    return true;
}

// An empty optional and an empty Value mean different things here: the first tells the caller to
// leave its variable alone, the second is a value to be written. fromObject is a plain function
// pointer, so what is passed cannot capture state.
std::optional<Value> IActionVariablesAssign::Source(Engine::SceneObject* invoker, const Value& constant,
                                                    Value (*fromObject)(const Engine::SceneObject&)) const {
    switch (valueFrom) {
        case ValueFrom::Player: {
            HookPlayer* hook = HookPlayer::Instance();
            // The hook is looked up on each call. No hook, a hook without an object and an object
            // already being destroyed all count as a missing player.
            Engine::SceneObject* player = hook ? hook->GetSceneObject() : nullptr;
            if (!player || player->IsDestroying()) return std::nullopt;
            return fromObject(*player);
        }
        case ValueFrom::Invoker:
            if (!invoker || invoker->IsDestroying()) return std::nullopt;
            return fromObject(*invoker);
        case ValueFrom::Constant:
            return constant;
        case ValueFrom::GlobalVariable:
            // The three variable kinds are read with the invoker as context and passed on with no
            // type test: a 3-vector assignment that reads a text hands that text to variable.Set,
            // and the destination decides.
            return global.Get(invoker);
        case ValueFrom::LocalVariable:
            return local.Get(invoker);
        case ValueFrom::ListVariable:
            return list.Get(invoker);
    }
    // Reached only when valueFrom holds a number outside the six enumerators; it counts as a
    // missing source.
    return std::nullopt;
}

// valueFrom plays no part here or in the next four; ReadsValueFrom returns false for them so that
// the registered check can report a setting with no effect.
void ActionVariablesAssignBool::ExecuteAssignement(Engine::SceneObject* invoker) {
    variable.Set(Value(value), invoker);
}

void ActionVariablesAssignNumber::ExecuteAssignement(Engine::SceneObject* invoker) {
    variable.Set(Value(value), invoker);
}

void ActionVariablesAssignColor::ExecuteAssignement(Engine::SceneObject* invoker) {
    variable.Set(Value(value), invoker);
}

// A null sprite is passed on as an empty Value rather than skipped, so Set is called either way.
void ActionVariablesAssignSprite::ExecuteAssignement(Engine::SceneObject* invoker) {
    variable.Set(value ? Value::Sprite(Engine::Ref<Engine::Object>(value.get())) : Value(), invoker);
}

void ActionVariablesAssignTexture2D::ExecuteAssignement(Engine::SceneObject* invoker) {
    variable.Set(value ? Value::Texture(Engine::Ref<Engine::Object>(value.get())) : Value(), invoker);
}

namespace {

Value NameOf(const Engine::SceneObject& object) {
    return Value(object.name);
}

// The parameter is const to fit Source's fromObject, while the Ref is built from a non-const
// pointer, hence the cast; the object is not changed here.
Value ItselfOf(const Engine::SceneObject& object) {
    return Value::SceneObject(Engine::Ref<Engine::Object>(const_cast<Engine::SceneObject*>(&object)));
}

// Drops the height: (3, 7, -2) gives (3, -2).
Value GroundPositionOf(const Engine::SceneObject& object) {
    const glm::vec3 p = object.GetTransform().Position();
    return Value(glm::vec2(p.x, p.z));
}

Value PositionOf(const Engine::SceneObject& object) {
    return Value(object.GetTransform().Position());
}

}  // namespace

void ActionVariablesAssignString::ExecuteAssignement(Engine::SceneObject* invoker) {
    if (auto v = Source(invoker, Value(value), NameOf)) variable.Set(*v, invoker);
}

void ActionVariablesAssignSceneObject::ExecuteAssignement(Engine::SceneObject* invoker) {
    // A constant that names no object becomes an empty Value and is still passed to Set, while a
    // missing player or invoker leaves the variable untouched.
    Engine::SceneObject* constant = value.Get();
    if (auto v = Source(invoker, constant ? ItselfOf(*constant) : Value(), ItselfOf))
        variable.Set(*v, invoker);
}

void ActionVariablesAssignVector2::ExecuteAssignement(Engine::SceneObject* invoker) {
    if (auto v = Source(invoker, Value(value), GroundPositionOf)) variable.Set(*v, invoker);
}

void ActionVariablesAssignVector3::ExecuteAssignement(Engine::SceneObject* invoker) {
    if (auto v = Source(invoker, Value(value), PositionOf)) variable.Set(*v, invoker);
}

// Both failed checks return true, so a bad reference still ends the action as finished, before
// anything is written.
bool ActionVariablesToggleBool::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    const Variables::Variable::DataType type = variable.GetVariableDataType(target);
    // Existence is tested before type: a missing variable would fail the Bool test too, but with a
    // message about its type.
    SL_CHECK_V(type != Variables::Variable::DataType::Null, true,
               "ActionVariablesToggleBool: no variable \"" + variable.ToString() + "\"; nothing is changed",
               this);
    SL_CHECK_V(type == Variables::Variable::DataType::Bool, true,
               "ActionVariablesToggleBool: variable \"" + variable.ToString() + "\" holds a " +
                   Variables::DataTypeName(type) + ", not a Bool; it is left unchanged",
               this);
    // Read and write use the same object, so both resolve the reference in the same context.
    // AsBool is reached only once the type is known to be Bool.
    variable.Set(Value(!variable.Get(target).AsBool()), target);
    return true;
}

// ---------------------------------------------------------------------------------------------

void CheckVariableField(const Variables::VariableProperty& variable, const std::string& field,
                        const std::string& effect, Engine::Problems& out, bool globalMustExist) {
    using Kind = Variables::VariableProperty::GetVarType;
    // Adds at most one line, and none for kinds other than global and local. With field "variable"
    // and effect "nothing is written", a nameless global gives "variable: names no global
    // variable; nothing is written".
    if (variable.variableType == Kind::GlobalVariable) {
        const std::string& name = variable.global.name;
        // The empty name is tested first, so it is not looked up. An unknown name is a problem
        // only when the caller sets globalMustExist.
        if (name.empty()) {
            out.push_back(field + ": names no global variable; " + effect);
        } else if (globalMustExist && !Variables::VariablesManager::ExistsGlobal(name)) {
            out.push_back(field + ": there is no global variable \"" + name + "\"; " + effect);
        }
    } else if (variable.variableType == Kind::LocalVariable) {
        const Variables::HelperLocalVariable& local = variable.local;
        // Existence is judged only for a fixed holder that is set; otherwise a name that may not
        // exist passes without a line. Names containing SLASH_CHAR are left out of the lookup too.
        const Engine::SceneObject* holder = local.targetObject.Get();
        if (local.name.empty()) {
            out.push_back(field + ": names no local variable; " + effect);
        } else if (local.targetType == Variables::HelperLocalVariable::Target::SceneObject && holder &&
                   local.name.find(Variables::LocalVariablesUtilities::SLASH_CHAR) == std::string::npos &&
                   !Variables::LocalVariablesUtilities::Get(holder, local.name, true)) {
            out.push_back(field + ": " + holder->Path() + " has no local variable \"" + local.name + "\"; " +
                          effect);
        }
    }
}

void CheckListField(const Variables::HelperListVariable& list, const std::string& field, const std::string& effect,
                    Engine::Problems& out) {
    if (list.targetType != Variables::HelperListVariable::Target::SceneObject) return;
    const Engine::SceneObject* holder = list.targetObject.Get();
    // Unlike a local variable with no holder, which CheckVariableField passes over, an unset list
    // holder is itself reported.
    if (!holder) {
        out.push_back(field + ": names no object; " + effect);
    } else if (!holder->GetComponent<Variables::ListVariables>()) {
        out.push_back(field + ": " + holder->Path() + " has no list variable; " + effect);
    }
}

namespace {

// Leaves globalMustExist at false, so an assignment to an unknown global is not reported by this
// check.
void CheckVariable(const Variables::VariableProperty& variable, Engine::Problems& out) {
    CheckVariableField(variable, "variable", "nothing is written", out);
}

// Works for any action with a variable member; ActionVariablesToggleBool uses it although it is
// not an assignment class.
template <class A>
void CheckAssignment(const A& action, Engine::Problems& out) {
    CheckVariable(action.variable, out);
}

}  // namespace

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using From = IActionVariablesAssign::ValueFrom;

const EnumRegistrar<From> kValueFrom("Storyloom.Core.IActionVariablesAssign.ValueFrom",
                                     {{"Player", From::Player},
                                      {"Invoker", From::Invoker},
                                      {"Constant", From::Constant},
                                      {"GlobalVariable", From::GlobalVariable},
                                      {"LocalVariable", From::LocalVariable},
                                      {"ListVariable", From::ListVariable}});

const TypeRegistrar<IActionVariablesAssign, IAction> kAssign(
    "Storyloom.Core.IActionVariablesAssign", [](auto& t) {
        t.Summary("Writes one value into a variable, taken from where valueFrom says.");
        t.Field("valueFrom", &IActionVariablesAssign::valueFrom);
        t.Field("global", &IActionVariablesAssign::global);
        t.Field("local", &IActionVariablesAssign::local);
        t.Field("list", &IActionVariablesAssign::list);
        // Registered once on the base and answered per kind through the virtual ReadsValueFrom: a
        // Bool assignment with valueFrom set to Player gets the line, a text assignment with the
        // same setting does not.
        t.Check([](const IActionVariablesAssign& a, Engine::Problems& out) {
            if (!a.ReadsValueFrom() && a.valueFrom != From::Constant)
                out.push_back("valueFrom: not read by this assignment, which always writes its value");
        });
    });

const TypeRegistrar<ActionVariablesAssignBool, IActionVariablesAssign> kAssignBool(
    "Storyloom.Core.ActionVariablesAssignBool", [](auto& t) {
        t.Summary("Writes a Bool constant into a variable.");
        t.Field("variable", &ActionVariablesAssignBool::variable);
        t.Field("value", &ActionVariablesAssignBool::value);
        t.Check(CheckAssignment<ActionVariablesAssignBool>);
    });
const TypeRegistrar<ActionVariablesAssignNumber, IActionVariablesAssign> kAssignNumber(
    "Storyloom.Core.ActionVariablesAssignNumber", [](auto& t) {
        t.Summary("Writes a number constant into a variable.");
        t.Field("variable", &ActionVariablesAssignNumber::variable);
        t.Field("value", &ActionVariablesAssignNumber::value);
        t.Check(CheckAssignment<ActionVariablesAssignNumber>);
    });
const TypeRegistrar<ActionVariablesAssignColor, IActionVariablesAssign> kAssignColor(
    "Storyloom.Core.ActionVariablesAssignColor", [](auto& t) {
        t.Summary("Writes a colour constant into a variable.");
        t.Field("variable", &ActionVariablesAssignColor::variable);
        t.Field("value", &ActionVariablesAssignColor::value);
        t.Check(CheckAssignment<ActionVariablesAssignColor>);
    });
const TypeRegistrar<ActionVariablesAssignSprite, IActionVariablesAssign> kAssignSprite(
    "Storyloom.Core.ActionVariablesAssignSprite", [](auto& t) {
        t.Summary("Writes a sprite (or none) into a variable.");
        t.Field("variable", &ActionVariablesAssignSprite::variable);
        t.Field("value", &ActionVariablesAssignSprite::value);
        t.Check(CheckAssignment<ActionVariablesAssignSprite>);
    });
const TypeRegistrar<ActionVariablesAssignTexture2D, IActionVariablesAssign> kAssignTexture(
    "Storyloom.Core.ActionVariablesAssignTexture2D", [](auto& t) {
        t.Summary("Writes a texture (or none) into a variable.");
        t.Field("variable", &ActionVariablesAssignTexture2D::variable);
        t.Field("value", &ActionVariablesAssignTexture2D::value);
        t.Check(CheckAssignment<ActionVariablesAssignTexture2D>);
    });
const TypeRegistrar<ActionVariablesAssignString, IActionVariablesAssign> kAssignString(
    "Storyloom.Core.ActionVariablesAssignString", [](auto& t) {
        t.Summary(
            "Writes a text into a variable: a constant, the player's or invoker's name, or another "
            "variable.");
        t.Field("variable", &ActionVariablesAssignString::variable);
        t.Field("value", &ActionVariablesAssignString::value);
        // Covers the destination only; the global, local and list sources are not examined by this
        // or by the base check.
        t.Check(CheckAssignment<ActionVariablesAssignString>);
    });
const TypeRegistrar<ActionVariablesAssignSceneObject, IActionVariablesAssign> kAssignSceneObject(
    "Storyloom.Core.ActionVariablesAssignSceneObject", [](auto& t) {
        t.Summary(
            "Writes an object into a variable: a constant, the player, the invoker, or another variable.");
        t.Field("variable", &ActionVariablesAssignSceneObject::variable);
        t.Field("value", &ActionVariablesAssignSceneObject::value);
        t.Check(CheckAssignment<ActionVariablesAssignSceneObject>);
    });
const TypeRegistrar<ActionVariablesAssignVector2, IActionVariablesAssign> kAssignVector2(
    "Storyloom.Core.ActionVariablesAssignVector2", [](auto& t) {
        t.Summary(
            "Writes a 2-vector into a variable: a constant, the player's or invoker's (x, z), or another "
            "variable.");
        t.Field("variable", &ActionVariablesAssignVector2::variable);
        t.Field("value", &ActionVariablesAssignVector2::value);
        t.Check(CheckAssignment<ActionVariablesAssignVector2>);
    });
const TypeRegistrar<ActionVariablesAssignVector3, IActionVariablesAssign> kAssignVector3(
    "Storyloom.Core.ActionVariablesAssignVector3", [](auto& t) {
        t.Summary(
            "Writes a 3-vector into a variable: a constant, the player's or invoker's position, or another "
            "variable.");
        t.Field("variable", &ActionVariablesAssignVector3::variable);
        t.Field("value", &ActionVariablesAssignVector3::value);
        t.Check(CheckAssignment<ActionVariablesAssignVector3>);
    });
// IAction is the base here, so the valueFrom fields are not part of this type. Whether the
// variable holds a Bool is tested at run time, not by this check.
const TypeRegistrar<ActionVariablesToggleBool, IAction> kToggleBool(
    "Storyloom.Core.ActionVariablesToggleBool", [](auto& t) {
        t.Summary("Negates a Bool variable.");
        t.Field("variable", &ActionVariablesToggleBool::variable);
        t.Check(CheckAssignment<ActionVariablesToggleBool>);
    });
}  // namespace

}  // namespace Storyloom::Core
