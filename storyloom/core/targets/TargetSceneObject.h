#pragma once
/// Names the scene object an action or condition acts on: the player, the camera, the invoker,
/// a fixed object, or an object held by a variable. Evaluated afresh on every call; a missing
/// hook, object or value resolves to null.
///
///   TargetSceneObject target(TargetSceneObject::Target::Player);
///   if (Engine::SceneObject* o = target.GetSceneObject(invoker)) ...

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/variables/HelperGlobalVariable.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/HelperLocalVariable.h"

namespace Storyloom::Core {

class TargetSceneObject {
public:
    enum class Target {
        Player = 0,
        Camera = 1,
        Invoker = 2,
        SceneObject = 3,
        LocalVariable = 4,
        ListVariable = 5,
        GlobalVariable = 6
    };
    /// A parameterless callback list; the resolver never invokes it.
    using ChangeEvent = Engine::Event<>;

    static constexpr const char* NAME_LOCAL = "local[{0}]";
    static constexpr const char* NAME_GLOBAL = "global[{0}]";

    TargetSceneObject() = default;
    explicit TargetSceneObject(Target kind) : target(kind) {}

    /// The resolved object, or null.
    Engine::SceneObject* GetSceneObject(Engine::SceneObject* invoker) const;
    /// The resolved object's transform, or null.
    Engine::Transform* GetTransform(Engine::SceneObject* invoker) const;
    template <class T>
    T* GetComponent(Engine::SceneObject* invoker) const {
        Engine::SceneObject* o = GetSceneObject(invoker);
        return o ? o->GetComponent<T>() : nullptr;
    }
    /// Empty when there is no object.
    template <class T>
    std::vector<T*> GetComponentsInChildren(Engine::SceneObject* invoker) const {
        Engine::SceneObject* o = GetSceneObject(invoker);
        return o ? o->GetComponentsInChildren<T>() : std::vector<T*>{};
    }
    /// The editor label: "Player", "Camera", "Invoker", the object's name or "(null)",
    /// "local[name]", "global[name]", "(unknown)".
    std::string ToString() const;

    Target target = Target::SceneObject;
    Engine::Ref<Engine::SceneObject> sceneObject;
    Variables::HelperGlobalVariable global;
    Variables::HelperLocalVariable local;
    Variables::HelperGetListVariable list;
    ChangeEvent eventChangeVariable;
};

/// The scene object a boxed value holds, if its type is exactly a scene object; else null.
Engine::SceneObject* SceneObjectOf(const Engine::Value& value);

/// `pattern` with "{0}" replaced by `name` (plain replacement, as for every designer text).
std::string FillLabel(const char* pattern, const std::string& name);

}  // namespace Storyloom::Core
