/*
 * Finds a list component on a scene object and reads or writes one of its elements. Each operation
 * starts with GetListVariables, which turns targetType into an object and the object into its
 * list; select and index then pick the element. The target is worked out again on each call, so a
 * change of player, camera or invoker is followed at once. A target that cannot be resolved gives
 * a null list.
 */
#include "storyloom/variables/HelperListVariable.h"

#include "storyloom/core/hooks/IHook.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

ListVariables* HelperListVariable::GetListVariables(Engine::SceneObject* invoker) const {
    Engine::SceneObject* source = nullptr;
    switch (targetType) {
        case Target::Player:
            // Without a player hook, source stays null and the method ends by returning null; the
            // camera case works the same way.
            if (Core::HookPlayer* hook = Core::HookPlayer::Instance()) source = hook->GetSceneObject();
            break;
        case Target::Camera:
            if (Core::HookCamera* hook = Core::HookCamera::Instance()) source = hook->GetSceneObject();
            break;
        // The invoker is used as passed, so a call made without one finds no list for this target.
        case Target::Invoker: source = invoker; break;
        case Target::SceneObject: source = targetObject.Get(); break;
    }
    // The order matters: null is ruled out first, then an object that is no longer alive, and only
    // then is the component looked up. Callers get null for all of these as well as for an object
    // without a list.
    return source && source->IsAlive() ? source->GetComponent<ListVariables>() : nullptr;
}

Variable::DataType HelperListVariable::GetDataType(Engine::SceneObject* invoker) const {
    ListVariables* list = GetListVariables(invoker);
    // The type belongs to the list as a whole, so select and index play no part. Null stands for
    // having no list.
    return list ? list->type : Variable::DataType::Null;
}

Engine::Value HelperGetListVariable::Get(Engine::SceneObject* invoker) const {
    Variable* element = VariablesManager::GetListItem(GetListVariables(invoker), select, index);
    // No element gives an empty Value, which a property bound to this list then reads as its
    // neutral default.
    return element ? element->Get() : Engine::Value();
}

void HelperGetListVariable::Set(const Engine::Value& value, Engine::SceneObject* invoker) const {
    // With no list the write is dropped silently; the caller gets no sign of it.
    if (ListVariables* list = GetListVariables(invoker)) list->Push(value, select, index);
}

std::string HelperGetListVariable::ToStringValue(Engine::SceneObject* invoker) const {
    return ValueText(Get(invoker));
}

Engine::SceneObject* HelperGetListVariable::GetSceneObject(Engine::SceneObject* invoker) const {
    ListVariables* list = GetListVariables(invoker);
    // Returns the object that carries the list, not an object stored in one of its elements.
    return list ? list->GetSceneObject() : nullptr;
}

const char* PositionName(ListVariables::Position position) {
    switch (position) {
        case ListVariables::Position::Index: return "Index";
        case ListVariables::Position::First: return "First";
        case ListVariables::Position::Last: return "Last";
        case ListVariables::Position::Previous: return "Previous";
        case ListVariables::Position::Current: return "Current";
        case ListVariables::Position::Next: return "Next";
        case ListVariables::Position::Random: return "Random";
    }
    // Reached only by a number outside the enumeration. Keeping the switch free of a default lets
    // compilers warn when a new position has no name.
    return "";
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using ListTarget = HelperListVariable::Target;
// The target is registered by name, so a new Target needs an entry here and a case in
// GetListVariables.
const EnumRegistrar<ListTarget> kListTarget("Storyloom.Variables.HelperListVariable.Target",
                                            {{"Player", ListTarget::Player},
                                             {"Camera", ListTarget::Camera},
                                             {"Invoker", ListTarget::Invoker},
                                             {"SceneObject", ListTarget::SceneObject}});
const TypeRegistrar<HelperListVariable> kHelperList("Storyloom.Variables.HelperListVariable", [](auto& t) {
    t.Field("targetType", &HelperListVariable::targetType);
    t.Field("targetObject", &HelperListVariable::targetObject);
});
// Naming HelperListVariable as the base is why only the two fields this class adds are listed, and
// not targetType and targetObject.
const TypeRegistrar<HelperGetListVariable, HelperListVariable> kHelperGetList(
    "Storyloom.Variables.HelperGetListVariable", [](auto& t) {
        t.Field("select", &HelperGetListVariable::select);
        t.Field("index", &HelperGetListVariable::index);
    });

}  // namespace
}  // namespace Storyloom::Variables
