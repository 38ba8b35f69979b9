/*
 * Carries out instant actions on scene objects, triggers and events, each returning true whether
 * or not there was anything to act on. Class names go through FindComponentType: a run sees only
 * the type or null, while the load checks also use the reason for a failure, so both follow the
 * same naming rules. The second half registers each action's fields and attaches the checks, which
 * repeat the conditions under which a run does nothing. TagInScene links the tag action to checks
 * elsewhere by counting the tags such actions would give.
 */
#include "storyloom/core/catalogue/ActionsObjects.h"

#include "platform/assets/Instantiate.h"
#include "platform/reflect/Messages.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/services/EventDispatchManager.h"
#include "storyloom/core/triggers/Trigger.h"

namespace Storyloom::Core {

namespace {

using Engine::TypeInfo;
using Engine::TypeKind;
using Engine::TypeRegistry;

// "Engine.Light" gives "Light", and a name without a dot is returned whole. The result is a view
// into the characters of `name`, so it may be used only while they exist.
std::string_view LastPart(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// The component type `name` names, or why there is none (for the load's warnings).
Engine::Result<const TypeInfo*> FindComponentType(std::string_view name) {
    // An exact match decides at once, even when it fails: a type of that full name which is not a
    // component ends the lookup, and no component with the same last part is tried.
    if (const TypeInfo* exact = TypeRegistry::Find(name)) {
        if (exact->Kind() != TypeKind::Component)
            return Engine::Fail("\"" + std::string(name) + "\" is a " + Engine::ToString(exact->Kind()) +
                                " type, not a component class");
        return exact;
    }
    const TypeInfo* found = nullptr;
    int count = 0;
    std::string all;
    // The loop does not stop at the first match, since a second one makes the name ambiguous and
    // the message lists them all: with "A.Light" and "B.Light" registered, "Light" counts 2 and
    // fails. A partly qualified name such as "Core.Actions" matches nothing here, because a last
    // part holds no dot.
    for (const TypeInfo* type : TypeRegistry::AllTypes()) {
        if (type->Kind() != TypeKind::Component || LastPart(type->Name()) != name) continue;
        found = type;
        ++count;
        all += (all.empty() ? "" : ", ") + type->Name();
    }
    if (count == 1) return found;
    if (count > 1)
        return Engine::Fail("\"" + std::string(name) + "\" names several component classes (" + all +
                            "): write the full name");
    return Engine::Fail("no component class is named \"" + std::string(name) + "\"");
}

// The object's first live component of `type` (or of a type derived from it).
Engine::Component* FirstComponentOf(const Engine::SceneObject& object, const TypeInfo& type) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Engine::Component* c = object.ComponentAt(i);
        // A component on its way out does not count, so ActionAddComponent with `unique` can add a
        // replacement in the meantime.
        if (!c || c->IsDestroying()) continue;
        // The registry may have no type for a component; such a component cannot be compared and
        // is passed over.
        const TypeInfo* own = TypeRegistry::TypeOf(*c);
        if (own && TypeRegistry::IsA(*own, type)) return c;
    }
    return nullptr;
}

// Rigid bodies and rectangle transforms have no enabled flag in the engine's model: switching
// one off would stop nothing a designer could see, so they are left alone.
bool HasEnabledFlag(const TypeInfo& type) {
    // IsA also covers classes derived from these two. A name that is not registered simply
    // excludes nothing.
    for (const char* name : {"Engine.Rigidbody", "Engine.RectTransform"}) {
        const TypeInfo* without = TypeRegistry::Find(name);
        if (without && TypeRegistry::IsA(type, *without)) return false;
    }
    return true;
}

}  // namespace

// Drops the reason, so a caller cannot tell an unknown name from an ambiguous one. Anything but an
// exact name walks all registered types, so code that asks repeatedly should keep the result, as
// ComponentClassFilter does.
const Engine::TypeInfo* ComponentTypeNamed(std::string_view name) {
    return FindComponentType(name).ValueOr(nullptr);
}

bool ActionSetActive::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    if (Engine::SceneObject* o = target.GetSceneObject(invoker)) o->SetActive(active);
    return true;
}

bool ActionToggleActive::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // Each run flips the flag again, so two runs in a row leave the object as it was.
    if (Engine::SceneObject* o = target.GetSceneObject(invoker)) o->SetActive(!o->ActiveSelf());
    return true;
}

bool ActionDestroy::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // The second test keeps an object that is already being destroyed from being handed to Destroy
    // again, for instance when the action runs twice in one frame.
    if (Engine::SceneObject* o = target.GetSceneObject(invoker); o && !o->IsDestroying())
        GetWorld().Destroy(o);
    return true;
}

bool ActionAddComponent::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::SceneObject* o = target.GetSceneObject(invoker);
    // The name is looked up only when there is an object, so a type that is not null also proves
    // that `o` is set. The dereferences below rely on this.
    const TypeInfo* type = o ? ComponentTypeNamed(componentName) : nullptr;
    if (!type || type->IsAbstract()) return true;
    // FirstComponentOf accepts derived classes too, so a component of a subclass is enough to stop
    // the adding.
    if (unique && FirstComponentOf(*o, *type)) return true;
    o->AddComponent(type->CreateComponent());
    return true;
}

bool ActionEnableComponent::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::SceneObject* o = target.GetSceneObject(invoker);
    // As in ActionAddComponent, a type that is not null implies an object. An empty name skips the
    // lookup altogether.
    const TypeInfo* type = o && !componentName.empty() ? ComponentTypeNamed(componentName) : nullptr;
    if (!type || !HasEnabledFlag(*type)) return true;
    // `enable` is resolved for the invoker only once a component has been found. Later components
    // of the same class keep their state.
    if (Engine::Component* c = FirstComponentOf(*o, *type)) c->SetEnabled(enable.GetValue(invoker));
    return true;
}

bool ActionChangeTag::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    if (Engine::SceneObject* o = target.GetSceneObject(invoker)) o->tag = newTag;
    return true;
}

// Counts tags that ActionChangeTag components would give even if those actions have not run, and
// does not look at which object they target. With no object tagged "Enemy" but one such action
// whose `newTag` is "Enemy", the answer is true, so a check does not warn about a tag that may
// still appear. An object's own tag is tested first, and the first hit ends the walk.
bool TagInScene(const Engine::World& world, const std::string& tag) {
    for (const Engine::SceneObject* object : world.AllObjects()) {
        if (object->CompareTag(tag)) return true;
        for (const ActionChangeTag* change : object->GetComponents<ActionChangeTag>())
            if (change->newTag == tag) return true;
    }
    return false;
}

bool ActionSendMessage::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    if (Engine::SceneObject* o = target.GetSceneObject(invoker)) Engine::SendMessage(*o, method);
    return true;
}

bool ActionInstantiate::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::SceneObject* original = template_.GetSceneObject(invoker);
    // An original that is being destroyed is not copied, and `storeInstance` then keeps its
    // earlier value.
    if (!original || original->IsDestroying()) return true;
    // Position and rotation are resolved before the copy exists, so creating it cannot influence
    // where it goes.
    const glm::vec3 position = initLocation.GetPosition(invoker);
    const glm::quat rotation = initLocation.GetRotation(invoker);
    Engine::SceneObject* copy = Engine::Instantiate(*original);
    if (!copy) return true;
    copy->GetTransform().SetPositionAndRotation(position, rotation);
    // Stored last, so whoever reads the variable finds the copy already in place. A failed copy
    // returned above without writing.
    storeInstance.Set(Engine::ObjectArgument(copy), invoker);
    return true;
}

bool ActionMethods::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    events.Invoke();
    return true;
}

bool ActionTrigger::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // The action reports itself finished as soon as Execute returns; it keeps nothing to follow
    // what the trigger started.
    if (Trigger* t = trigger.Get()) t->Execute(invoker, {});
    return true;
}

bool ActionDispatchEvent::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // Without a manager instance the event is dropped, not kept for later.
    if (EventDispatchManager* events = EventDispatchManager::Instance()) events->Dispatch(eventName, invoker);
    return true;
}

bool ActionComment::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

using Engine::Problems;
using Engine::TypeRegistrar;

// A class name a file gives that names no component class, or one that cannot be added.
void CheckClassName(const std::string& name, const char* field, Problems& out, bool forAdding) {
    // The order of the branches matters, since `*type` may be read only after the failed case is
    // ruled out. The two uses reject different classes: an abstract class cannot be created but
    // can be named for enabling, because components derived from it match, while a class without
    // an enabled flag can still be added.
    Engine::Result<const TypeInfo*> type = FindComponentType(name);
    if (!type)
        out.push_back(std::string(field) + ": " + type.Error() + "; the action does nothing");
    else if (forAdding && (*type)->IsAbstract())
        out.push_back(std::string(field) + ": " + (*type)->Name() +
                      " is an abstract class and cannot be added; the action does nothing");
    else if (!forAdding && !HasEnabledFlag(**type))
        out.push_back(std::string(field) + ": " + (*type)->Name() +
                      " has no enabled flag; the action does nothing");
}

// Asks the registered types of the object's components and not the components' state, so a
// disabled component counts as an answer.
bool AnyComponentAnswers(const Engine::SceneObject& object, const std::string& method) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        const Engine::Component* c = object.ComponentAt(i);
        const TypeInfo* type = c ? TypeRegistry::TypeOf(*c) : nullptr;
        if (type && type->FindMessage(method)) return true;
    }
    return false;
}

// The weaker test, for when the receiver is not known: it fails only if no registered component
// class has the message.
bool AnyTypeAnswers(const std::string& method) {
    for (const TypeInfo* type : TypeRegistry::AllTypes())
        if (type->Kind() == TypeKind::Component && type->FindMessage(method)) return true;
    return false;
}

// Types and fields are registered under plain strings, separate from the C++ names. Renaming a
// member leaves its field name alone, whereas changing a type's string changes what
// FindComponentType matches.
const TypeRegistrar<ActionSetActive, IAction> kActionSetActive("Storyloom.Core.ActionSetActive", [](auto& t) {
    t.Summary("Sets the object active or inactive.");
    t.Field("target", &ActionSetActive::target);
    t.Field("active", &ActionSetActive::active);
});
const TypeRegistrar<ActionToggleActive, IAction> kActionToggleActive(
    "Storyloom.Core.ActionToggleActive", [](auto& t) {
        t.Summary("Turns the object's own active flag to the opposite of what it is.");
        t.Field("target", &ActionToggleActive::target);
    });
const TypeRegistrar<ActionDestroy, IAction> kActionDestroy("Storyloom.Core.ActionDestroy", [](auto& t) {
    t.Summary("Destroys the object and its children at the end of the frame.");
    t.Field("target", &ActionDestroy::target);
});
const TypeRegistrar<ActionAddComponent, IAction> kActionAddComponent(
    "Storyloom.Core.ActionAddComponent", [](auto& t) {
        t.Summary("Adds a component of a class given by name; with unique, only when the object has none.");
        t.Field("target", &ActionAddComponent::target);
        t.Field("componentName", &ActionAddComponent::componentName);
        t.Field("unique", &ActionAddComponent::unique);
        // The last argument selects the rules for adding: an abstract class is reported, a missing
        // enabled flag is not.
        t.Check([](const ActionAddComponent& a, Problems& out) {
            CheckClassName(a.componentName, "componentName", out, true);
        });
    });
const TypeRegistrar<ActionEnableComponent, IAction> kActionEnableComponent(
    "Storyloom.Core.ActionEnableComponent", [](auto& t) {
        t.Summary("Enables or disables the object's component of a class given by name.");
        t.Field("target", &ActionEnableComponent::target);
        t.Field("componentName", &ActionEnableComponent::componentName);
        t.Field("enable", &ActionEnableComponent::enable);
        t.Check([](const ActionEnableComponent& a, Problems& out) {
            // An empty name is the field's default and makes the run do nothing on purpose, so it
            // is not reported as a mistake.
            if (!a.componentName.empty()) CheckClassName(a.componentName, "componentName", out, false);
        });
    });
const TypeRegistrar<ActionChangeTag, IAction> kActionChangeTag("Storyloom.Core.ActionChangeTag", [](auto& t) {
    t.Summary("Sets the object's tag.");
    t.Field("target", &ActionChangeTag::target);
    t.Field("newTag", &ActionChangeTag::newTag);
});
const TypeRegistrar<ActionSendMessage, IAction> kActionSendMessage(
    "Storyloom.Core.ActionSendMessage", [](auto& t) {
        t.Summary(
            "Calls a method by name, without argument, on every component of the object that answers it.");
        t.Field("target", &ActionSendMessage::target);
        t.Field("method", &ActionSendMessage::method);
        t.Check([](const ActionSendMessage& a, Problems& out) {
            // Only a target set to a particular scene object is known at load time. For any other
            // kind, or when that reference is empty, `fixed` is null and the check falls back to
            // asking whether any class could answer.
            const Engine::SceneObject* fixed = a.target.target == TargetSceneObject::Target::SceneObject
                                                   ? a.target.sceneObject.Get()
                                                   : nullptr;
            if (fixed && !AnyComponentAnswers(*fixed, a.method))
                out.push_back("method: no component of " + fixed->Path() + " answers \"" + a.method +
                              "\"; the action does nothing");
            else if (!fixed && !AnyTypeAnswers(a.method))
                out.push_back("method: no component class answers \"" + a.method +
                              "\"; the action does nothing");
        });
    });
const TypeRegistrar<ActionInstantiate, IAction> kActionInstantiate(
    "Storyloom.Core.ActionInstantiate", [](auto& t) {
        t.Summary("Copies an object with its children at a position and rotation, and stores the copy.");
        // The member ends in an underscore because `template` is a C++ keyword; the registered
        // field name has no such limit.
        t.Field("template", &ActionInstantiate::template_);
        t.Field("initLocation", &ActionInstantiate::initLocation);
        t.Field("storeInstance", &ActionInstantiate::storeInstance);
    });
const TypeRegistrar<ActionMethods, IAction> kActionMethods("Storyloom.Core.ActionMethods", [](auto& t) {
    t.Summary("Calls the methods of its callback list.");
    t.Field("events", &ActionMethods::events);
    // The callback list brings its own check, which gets the field name as well as the problem
    // list.
    t.Check([](const ActionMethods& a, Problems& out) { Engine::CheckCallbacks(a.events, "events", out); });
});
const TypeRegistrar<ActionTrigger, IAction> kActionTrigger("Storyloom.Core.ActionTrigger", [](auto& t) {
    t.Summary("Runs a trigger's actions and conditions with the invoker.");
    t.Field("trigger", &ActionTrigger::trigger);
    t.Check([](const ActionTrigger& a, Problems& out) {
        if (!a.trigger) out.push_back("trigger: none is set; the action does nothing");
    });
});
const TypeRegistrar<ActionDispatchEvent, IAction> kActionDispatchEvent(
    "Storyloom.Core.ActionDispatchEvent", [](auto& t) {
        t.Summary("Dispatches a named event with the invoker to everything that listens for it.");
        t.Field("eventName", &ActionDispatchEvent::eventName);
    });
// The run never reads the text. It is registered as a field so that it belongs to the action's
// described data like any other value.
const TypeRegistrar<ActionComment, IAction> kActionComment("Storyloom.Core.ActionComment", [](auto& t) {
    t.Summary("Does nothing: a note for the designer.");
    t.Field("comment", &ActionComment::comment);
});

}  // namespace

}  // namespace Storyloom::Core
