#pragma once
/// Selects a list variable (the `ListVariables` of an object chosen by `targetType`), and with
/// `HelperGetListVariable` one element of it. Writing through an element selector inserts a new
/// element at the selected position; it never overwrites one. A missing list reads as no value
/// and takes no writes.

#include "platform/core/Ref.h"
#include "storyloom/variables/BaseHelperVariable.h"
#include "storyloom/variables/ListVariables.h"

namespace Storyloom::Variables {

class HelperListVariable {
public:
    enum class Target { Player = 0, Camera = 1, Invoker = 2, SceneObject = 3 };

    virtual ~HelperListVariable() = default;
    /// The list on the chosen object, or null.
    ListVariables* GetListVariables(Engine::SceneObject* invoker) const;
    /// The list's element type, Null without a list.
    Variable::DataType GetDataType(Engine::SceneObject* invoker) const;

    Target targetType = Target::SceneObject;
    Engine::Ref<Engine::SceneObject> targetObject;
};

class HelperGetListVariable : public HelperListVariable {
public:
    /// The selected element's value; null when the position holds none.
    Engine::Value Get(Engine::SceneObject* invoker) const;
    /// Pushes `value` at the selected position.
    void Set(const Engine::Value& value, Engine::SceneObject* invoker) const;
    std::string ToStringValue(Engine::SceneObject* invoker) const;
    /// The object that carries the list, or null.
    Engine::SceneObject* GetSceneObject(Engine::SceneObject* invoker) const;

    ListVariables::Position select = ListVariables::Position::First;
    /// Used when `select` is Index.
    int index = 0;
};

/// "Index", "First", "Last", "Previous", "Current", "Next", "Random".
const char* PositionName(ListVariables::Position position);

}  // namespace Storyloom::Variables
