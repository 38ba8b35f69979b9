#pragma once
/// Actions that write one value into a variable: a constant, the player or the invoker (their
/// name, themselves or their position), or the value of another variable, chosen by `valueFrom`;
/// and `ActionVariablesToggleBool`, which negates a Bool.
///
/// The value goes through `variable.Set(value, invoker)`: a value of the wrong type is refused by
/// the variable, which keeps what it held. Bool, Number, Color, Sprite and Texture2D assignments
/// always write their constant.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Result.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/variables/VariableProperty.h"

namespace Storyloom::Core {

class IActionVariablesAssign : public IAction {
public:
    enum class ValueFrom {
        Player = 0,
        Invoker = 1,
        Constant = 2,
        GlobalVariable = 3,
        LocalVariable = 4,
        ListVariable = 5
    };

    ValueFrom valueFrom = ValueFrom::Constant;
    Variables::HelperGlobalVariable global;
    Variables::HelperLocalVariable local;
    Variables::HelperGetListVariable list;

    /// Calls ExecuteAssignement and finishes.
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
    virtual void ExecuteAssignement(Engine::SceneObject* invoker) = 0;
    /// False for the assignments that always write their constant (valueFrom is not read).
    virtual bool ReadsValueFrom() const { return true; }

protected:
    /// The value `valueFrom` picks: `constant`, the chosen variable's value read for the invoker,
    /// or `fromObject` of the player or the invoker. Nothing when that object is missing.
    std::optional<Engine::Value> Source(Engine::SceneObject* invoker, const Engine::Value& constant,
                                        Engine::Value (*fromObject)(const Engine::SceneObject&)) const;
};

/// A typed assignment that always writes its constant.
class ActionVariablesAssignBool : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    bool value = true;

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
    bool ReadsValueFrom() const override { return false; }
};

class ActionVariablesAssignNumber : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    float value = 1.0f;

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
    bool ReadsValueFrom() const override { return false; }
};

class ActionVariablesAssignColor : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    Engine::Color value = Engine::Color::White();

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
    bool ReadsValueFrom() const override { return false; }
};

class ActionVariablesAssignSprite : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    std::shared_ptr<Engine::Sprite> value;

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
    bool ReadsValueFrom() const override { return false; }
};

class ActionVariablesAssignTexture2D : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    std::shared_ptr<Engine::Texture2D> value;

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
    bool ReadsValueFrom() const override { return false; }
};

/// Player / Invoker: that object's name.
class ActionVariablesAssignString : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    std::string value;

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
};

/// Player / Invoker: that object itself.
class ActionVariablesAssignSceneObject : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    Engine::Ref<Engine::SceneObject> value;

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
};

/// Player / Invoker: that object's world position on the ground plane, (x, z).
class ActionVariablesAssignVector2 : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    glm::vec2 value{0.0f};

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
};

/// Player / Invoker: that object's world position.
class ActionVariablesAssignVector3 : public IActionVariablesAssign {
public:
    Variables::VariableProperty variable;
    glm::vec3 value{0.0f};

    void ExecuteAssignement(Engine::SceneObject* invoker) override;
};

/// What a loaded scene can tell about the variable reference in `field`: a global or local without
/// a name, a local on an object of the file that has no variable of that name, and with
/// `globalMustExist` a global the game's variables do not have. Each line ends with `effect`
/// (what happens at run time, "nothing is written").
void CheckVariableField(const Variables::VariableProperty& variable, const std::string& field,
                        const std::string& effect, Engine::Problems& out, bool globalMustExist = false);

/// The same for a list selector that names a fixed holder: no holder, or one without a list.
void CheckListField(const Variables::HelperListVariable& list, const std::string& field, const std::string& effect,
                    Engine::Problems& out);

/// Reads the variable for the invoker and writes back its negation. A missing variable, or one
/// that does not hold a Bool, is left unchanged with a warning naming it.
class ActionVariablesToggleBool : public IAction {
public:
    Variables::VariableProperty variable;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
