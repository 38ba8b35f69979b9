/*
 * Runs and checks lists of calls that data files bind to methods by name. Running a list resolves
 * each entry afresh through the type registry, from component name to type to message, then sends
 * the message to the target; an entry that fails a step is passed over silently. The check walks
 * the same steps ahead of time and reports the one that fails, so its tests have to stay in line
 * with those of the run.
 */
#include "platform/reflect/CallbackList.h"

#include "platform/reflect/Messages.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

namespace {

// The component type an entry names, or null when the name is unknown or names no component.
const TypeInfo* ComponentType(const CallbackEntry& entry) {
    const TypeInfo* type = TypeRegistry::Find(entry.component);
    return type && type->Kind() == TypeKind::Component ? type : nullptr;
}

// Accepts a component whose type derives from the one asked for, and passes over null slots and
// components the registry has no type for.
bool HasComponentOf(const SceneObject& object, const TypeInfo& type) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component* c = object.ComponentAt(i);
        const TypeInfo* own = c ? TypeRegistry::TypeOf(*c) : nullptr;
        if (own && TypeRegistry::IsA(*own, type)) return true;
    }
    return false;
}

// Walks from the type up through its bases, so inherited methods are listed after the type's own.
std::string MethodsOf(const TypeInfo& type) {
    std::string names;
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (const MessageInfo& m : t->OwnMessages()) names += (names.empty() ? "" : ", ") + m.name;
    return names.empty() ? "it registers none" : "its methods: " + names;
}

}  // namespace

int CallbackList::Invoke(const Value& argument) const {
    int calls = 0;
    // By index, reading the size each time: a callee may add entries (they wait for the next call).
    const size_t n = size();
    // The second bound covers a callee that removes entries: if a list of 5 shrinks to 2 during
    // the first call, the loop ends after index 1.
    for (size_t i = 0; i < n && i < size(); ++i) {
        const CallbackEntry& entry = (*this)[i];
        SceneObject* target = entry.target.Get();
        const TypeInfo* type = target ? ComponentType(entry) : nullptr;
        const MessageInfo* message = type ? type->FindMessage(entry.method) : nullptr;
        if (!message) continue;
        // The registry's copy of the name and a copy of the constant stay valid whatever the call
        // does to this list.
        const Value constant = entry.argument;
        // A callee that adds entries can move the vector's storage, so the entry reference must
        // not be used once the call has begun.
        calls += SendMessage(*target, *type, message->name, constant.IsNull() ? argument : constant);
    }
    return calls;
}

Value ObjectArgument(SceneObject* object) {
    return object ? Value::SceneObject(Ref<Object>(object)) : Value();
}

SceneObject* ObjectOf(const Value& argument) {
    return dynamic_cast<SceneObject*>(argument.AsObject());
}

void CheckCallbacks(const CallbackList& list, std::string_view field, Problems& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        const CallbackEntry& entry = list[i];
        auto problem = [&](const std::string& what) {
            out.push_back(std::string(field) + "[" + std::to_string(i) + "]: " + what +
                          "; the entry does nothing");
        };
        const TypeInfo* named = TypeRegistry::Find(entry.component);
        // The order of the tests matters: the later ones dereference the named type and the
        // target, which the earlier branches have shown to exist. An entry gets at most one line,
        // for the first step that fails.
        if (!entry.target) {
            problem("no target object");
        } else if (entry.component.empty()) {
            problem("no component type");
        } else if (!named) {
            problem("unknown component type \"" + entry.component + "\"");
        } else if (named->Kind() != TypeKind::Component) {
            problem("\"" + entry.component + "\" is a " + ToString(named->Kind()) +
                    " type, not a component type");
        } else if (!named->FindMessage(entry.method)) {
            problem(entry.component + " has no method \"" + entry.method + "\" (" + MethodsOf(*named) + ")");
        } else if (!HasComponentOf(*entry.target.Get(), *named)) {
            problem("the target " + entry.target->Path() + " has no " + entry.component);
        }
    }
}

namespace {

const TypeRegistrar<CallbackEntry> kCallbackEntry("Engine.CallbackEntry", [](auto& t) {
    t.Summary(
        "One call of a callback list: a method of a target object's component, with an optional argument.");
    t.Field("target", &CallbackEntry::target);
    t.Field("component", &CallbackEntry::component);
    t.Field("method", &CallbackEntry::method);
    t.Field("argument", &CallbackEntry::argument);
});

}  // namespace

}  // namespace Engine
