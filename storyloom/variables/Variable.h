#pragma once
/// The value cell of every variable store: a named record holding one value of one of ten data
/// types (`Variable::DataType`, numbered as saved games write them), whether it may be saved, and
/// conversion of values in and out as boxed `Engine::Value`s.
///
/// Every holder exists in every variable; only the one chosen by `type` is live, the others keep
/// what they last held (switching the type back restores it). Copying a variable copies every
/// holder's value; references (textures, sprites, scene objects) are shared, not cloned.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/assets/Asset.h"
#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/scene/SceneObject.h"

namespace Storyloom::Variables {

/// Root of the value holders.
class VariableBase {
public:
    static constexpr const char* NAME = "Null";

    virtual ~VariableBase() = default;
    /// Whether a value of this holder may go into a saved game.
    virtual bool CanSave() const { return true; }
    /// Data types 1..8 (String to Sprite) can be saved; Null and SceneObject cannot.
    static bool CanSaveType(int dataType) { return dataType >= 1 && dataType <= 8; }
};

/// A holder of one value of type T, its default as the table of holders below gives it.
template <class T>
class VariableGeneric : public VariableBase {
public:
    static constexpr const char* NAME = "Generic";

    VariableGeneric() = default;
    explicit VariableGeneric(T v) : value(std::move(v)) {}

    T Get() const { return value; }
    void Set(T v) { value = std::move(v); }

    T value = Default();

private:
    static T Default() {
        if constexpr (std::is_same_v<T, Engine::Color>)
            return Engine::Color::White();
        else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3>)
            return T(0.0f);
        else
            return T{};
    }
};

/// A reference to an asset (the engine has no image classes yet: textures and sprites are data
/// assets). `value` is the designed reference a file names, and keeps that asset alive; an asset
/// stored at run time from a boxed value is held weakly in `assigned`, like any other reference
/// that the variable does not own.
class VariableAssetRef : public VariableGeneric<std::shared_ptr<Engine::Asset>> {
public:
    VariableAssetRef() = default;
    explicit VariableAssetRef(std::shared_ptr<Engine::Asset> v) : VariableGeneric(std::move(v)) {}

    /// The referenced asset, or null (also once it is gone).
    Engine::Object* Current() const {
        return value ? static_cast<Engine::Object*>(value.get()) : assigned.Get();
    }
    /// Stores `object` (an asset or null); false, with nothing changed, for anything else.
    bool Assign(Engine::Object* object);

    Engine::Ref<Engine::Object> assigned;
};

/// A concrete holder: what it holds (`Base`: a `VariableGeneric<T>` or the asset reference), its
/// display name and whether it may be saved. Each holder is one line of the table below.
template <class Base, const char* Name, bool Saves = true>
class VariableHolder : public Base {
public:
    static constexpr const char* NAME = Name;
    VariableHolder() = default;
    using Base::Base;
    bool CanSave() const override { return Saves; }
};

namespace HolderName {
inline constexpr char String[] = "String", Number[] = "Number", Bool[] = "Bool", Color[] = "Color",
                      Vector2[] = "Vector2", Vector3[] = "Vector3", Texture2D[] = "Texture2D",
                      Sprite[] = "Sprite", SceneObject[] = "Scene Object";
}  // namespace HolderName

/// Text; a missing (null) text is kept as empty text, the form saved games write it in.
using VariableStr = VariableHolder<VariableGeneric<std::string>, HolderName::String>;
/// A single-precision number, 0 by default.
using VariableNum = VariableHolder<VariableGeneric<float>, HolderName::Number>;
using VariableBol = VariableHolder<VariableGeneric<bool>, HolderName::Bool>;
/// An RGBA colour, white by default.
using VariableCol = VariableHolder<VariableGeneric<Engine::Color>, HolderName::Color>;
using VariableVc2 = VariableHolder<VariableGeneric<glm::vec2>, HolderName::Vector2>;
using VariableVc3 = VariableHolder<VariableGeneric<glm::vec3>, HolderName::Vector3>;
using VariableTxt = VariableHolder<VariableAssetRef, HolderName::Texture2D>;
using VariableSpr = VariableHolder<VariableAssetRef, HolderName::Sprite>;
/// A scene object; never saved (its identity does not outlive the run).
using VariableObj =
    VariableHolder<VariableGeneric<Engine::Ref<Engine::SceneObject>>, HolderName::SceneObject, false>;

class Variable {
public:
    /// Numbered as saved games and `Engine::Value::Type` number them.
    enum class DataType : int {
        Null = 0,
        String = 1,
        Number = 2,
        Bool = 3,
        Color = 4,
        Vector2 = 5,
        Vector3 = 6,
        Texture2D = 7,
        Sprite = 8,
        SceneObject = 9,
    };
    /// Which store a variable lives in.
    enum class VarType : int { GlobalVariable = 0, LocalVariable = 1, ListVariable = 2 };

    static constexpr bool SAVE_BY_DEFAULT = true;

    Variable() = default;
    /// Sets name and type, stores `value` through Update (kept at the holder's default when the
    /// type refuses it), then the save flag.
    Variable(std::string name, DataType type, const Engine::Value& value, bool save = SAVE_BY_DEFAULT);

    /// `type` as a data type; a number outside 0..9 counts as Null.
    DataType GetDataType() const;

    /// The live value boxed by type; null for Null (and for a reference that is gone).
    Engine::Value Get() const;
    /// The live value as T: float, int (floor, saturating; NaN gives 0), bool, std::string,
    /// Engine::Color, glm::vec2, glm::vec3, Engine::SceneObject* or Engine::Object*. A null value or
    /// one of another type gives T's neutral default (0, false, "", zero, null).
    template <class T>
    T Get() const;

    /// Sets `type`, then Update(value). False when the value was refused (the type still changes).
    bool Set(DataType dataType, const Engine::Value& value);
    /// Stores `value` in the live holder. False, with the variable unchanged, when the type does
    /// not accept it: Number takes numbers, booleans (1, 0) and numeric text; String takes text
    /// or null; Bool, Color, Vector2, Vector3 take exactly their type; Texture2D, Sprite and
    /// SceneObject take a reference of their kind or null; Null takes nothing.
    bool Update(const Engine::Value& value);

    /// The live holder can be saved (false for Null and SceneObject).
    bool CanSave() const;
    /// Copies the live holder's value of `from`, a variable of the same data type, into this one
    /// (references are shared; nothing for Null). Name, save flag and tags stay.
    void CopyValue(const Variable& from);

    std::string name;
    bool save = SAVE_BY_DEFAULT;
    DataType type = DataType::Null;
    /// Bit i set: tag i of the global tags. Carried and copied, not interpreted at run time.
    int tags = 0;
    VariableStr varStr;
    VariableNum varNum;
    VariableBol varBol;
    VariableCol varCol;
    VariableVc2 varVc2;
    VariableVc3 varVc3;
    VariableTxt varTxt;
    VariableSpr varSpr;
    VariableObj varObj;
};

// The forms of Get<T>() that exist (defined in Variable.cpp).
template <>
float Variable::Get<float>() const;
template <>
int Variable::Get<int>() const;
template <>
bool Variable::Get<bool>() const;
template <>
std::string Variable::Get<std::string>() const;
template <>
Engine::Color Variable::Get<Engine::Color>() const;
template <>
glm::vec2 Variable::Get<glm::vec2>() const;
template <>
glm::vec3 Variable::Get<glm::vec3>() const;
template <>
Engine::SceneObject* Variable::Get<Engine::SceneObject*>() const;
template <>
Engine::Object* Variable::Get<Engine::Object*>() const;

/// `value` rounded down (floor), saturated to the int range; NaN gives 0.
int FloorToInt(float value);

/// The standard text of a value: numbers as the shortest text that reads back (0.1, 3), text as
/// itself, booleans "true"/"false", vectors "(1, 2, 3)", references by object name, null "null".
std::string ValueText(const Engine::Value& value);

/// Display name of a data type: "Null", "String", "Number", ... "Scene Object".
const char* DataTypeName(Variable::DataType type);

}  // namespace Storyloom::Variables
