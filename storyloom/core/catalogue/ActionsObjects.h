#pragma once
/// Actions on scene objects and their components: activate, toggle, destroy, add or enable a
/// component by class name, change the tag, send a by-name message, copy an object, call a
/// callback list, run a trigger, dispatch a named event, and a comment for the designer. Each is
/// instant; a target that resolves to nothing, a class name or method that matches nothing makes
/// it do nothing, and it finishes as usual.

#include <string>
#include <string_view>

#include "platform/reflect/CallbackList.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Engine {
class TypeInfo;
class World;
}  // namespace Engine

namespace Storyloom::Core {

class Trigger;

/// The component type a designer names by class name: the registered type of exactly that name
/// (the game's own classes and the framework's qualified names, "Storyloom.Core.Actions"), else
/// the one component type whose last name part is that name ("Light" for "Engine.Light"); null
/// when none is, or several are, or the name names no component type.
const Engine::TypeInfo* ComponentTypeNamed(std::string_view name);

/// Sets the object's own active flag to `active`.
class ActionSetActive : public IAction {
public:
    TargetSceneObject target;
    bool active = true;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Sets the object's own active flag to the opposite of what it is.
class ActionToggleActive : public IAction {
public:
    TargetSceneObject target;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Destroys the object (at the end of the frame, with its children).
class ActionDestroy : public IAction {
public:
    TargetSceneObject target;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Adds a component of the class `componentName` names (see ComponentTypeNamed); with `unique`,
/// nothing when the object already has one of that class.
class ActionAddComponent : public IAction {
public:
    TargetSceneObject target;
    std::string componentName = "Engine.Light";
    bool unique = false;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Enables or disables the object's first component of the class `componentName` names. A rigid
/// body and a rectangle transform have no enabled flag and are left alone, as is everything when
/// the name is empty.
class ActionEnableComponent : public IAction {
public:
    TargetSceneObject target;
    std::string componentName;
    Variables::BoolProperty enable{true};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Sets the object's tag.
class ActionChangeTag : public IAction {
public:
    TargetSceneObject target;
    std::string newTag;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// True when an object of `world` carries `tag`, or an ActionChangeTag in it gives that tag: what a
/// loaded scene can show of the tags it uses (checks of actions and conditions that name a tag).
bool TagInScene(const Engine::World& world, const std::string& tag);

/// Sends the by-name message `method`, without argument, to every component of the object that
/// answers it.
class ActionSendMessage : public IAction {
public:
    TargetSceneObject target;
    std::string method = "MyMethod";

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Copies `template_` (the field `template`) with its children at `initLocation`'s position and
/// rotation, both resolved for the invoker, and writes the copy into `storeInstance`.
class ActionInstantiate : public IAction {
public:
    TargetSceneObject template_;
    TargetPosition initLocation;
    Variables::VariableProperty storeInstance;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Calls the callback list `events`, without argument.
class ActionMethods : public IAction {
public:
    Engine::CallbackList events;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Runs `trigger` (its distance rule, events and items) with the invoker and no parameters.
class ActionTrigger : public IAction {
public:
    Engine::Ref<Trigger> trigger;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Dispatches the named event (EventDispatchManager) with the invoker.
class ActionDispatchEvent : public IAction {
public:
    std::string eventName = "my-event";

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Does nothing: a note for the designer between the steps of a list.
class ActionComment : public IAction {
public:
    std::string comment;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
