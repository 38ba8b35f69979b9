/*
 * Resolves a configured source to a scene object, from which the transform and component getters
 * in the header take their result, so null handling is decided in one place. Objects from hooks,
 * the invoker, the fixed handle and variables each pass their own validity test before they are
 * returned. SceneObjectOf and FillLabel are shared with the position and direction resolvers,
 * which makes their results part of those classes' behaviour as well.
 */
#include "storyloom/core/targets/TargetSceneObject.h"

#include "storyloom/core/hooks/IHook.h"

namespace Storyloom::Core {

// The type test comes first so that AsObject is asked only of a value marked as a scene object.
// The cast gives null for a null pointer or for an object of another class.
Engine::SceneObject* SceneObjectOf(const Engine::Value& value) {
    if (!value.Is(Engine::Value::Type::SceneObject)) return nullptr;
    return dynamic_cast<Engine::SceneObject*>(value.AsObject());
}

namespace {
// Filters the hook objects: one that is being destroyed still exists but must not be handed out as
// a target.
Engine::SceneObject* Live(Engine::SceneObject* o) { return o && !o->IsDestroying() ? o : nullptr; }
}  // namespace

Engine::SceneObject* TargetSceneObject::GetSceneObject(Engine::SceneObject* invoker) const {
    switch (target) {
        case Target::Player: {
            HookPlayer* hook = HookPlayer::Instance();
            return hook ? Live(hook->GetSceneObject()) : nullptr;
        }
        case Target::Camera: {
            HookCamera* hook = HookCamera::Instance();
            return hook ? Live(hook->GetSceneObject()) : nullptr;
        }
        // The caller's pointer is returned only while the object is alive; no other object is
        // substituted.
        case Target::Invoker: return invoker && invoker->IsAlive() ? invoker : nullptr;
        case Target::SceneObject: return sceneObject.Get();
        case Target::LocalVariable: return SceneObjectOf(local.Get(invoker));
        case Target::ListVariable: return SceneObjectOf(list.Get(invoker));
        case Target::GlobalVariable: return SceneObjectOf(global.Get(nullptr));
    }
    return nullptr;
}

// Returns the address of the object's own transform, not a copy, so it should be fetched again
// rather than kept beyond the object's life.
Engine::Transform* TargetSceneObject::GetTransform(Engine::SceneObject* invoker) const {
    Engine::SceneObject* o = GetSceneObject(invoker);
    return o ? &o->GetTransform() : nullptr;
}

// In "local[{0}]" the hole is found at index 6 and its 3 characters are replaced, so the name hp
// gives "local[hp]". Only the first hole is filled, and a pattern without one comes back
// unchanged.
std::string FillLabel(const char* pattern, const std::string& name) {
    std::string text = pattern;
    size_t hole = text.find("{0}");
    if (hole != std::string::npos) text.replace(hole, 3, name);  // plain replacement: names are not formats
    return text;
}

std::string TargetSceneObject::ToString() const {
    switch (target) {
        case Target::Player: return "Player";
        case Target::Camera: return "Camera";
        case Target::Invoker: return "Invoker";
        case Target::SceneObject: {
            Engine::SceneObject* o = sceneObject.Get();
            // A missing object reads "(null)" here, while the position and direction labels use
            // "(none)".
            return o ? o->name : "(null)";
        }
        case Target::LocalVariable: return FillLabel(NAME_LOCAL, local.name);
        case Target::GlobalVariable: return FillLabel(NAME_GLOBAL, global.name);
        case Target::ListVariable: break;
    }
    return "(unknown)";
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using SO = TargetSceneObject::Target;
// Lists the same kinds as the enum; a new one needs a pair here and a case in GetSceneObject.
const EnumRegistrar<SO> kSceneObjectTarget("Storyloom.Core.TargetSceneObject.Target",
                                           {{"Player", SO::Player},
                                            {"Camera", SO::Camera},
                                            {"Invoker", SO::Invoker},
                                            {"SceneObject", SO::SceneObject},
                                            {"LocalVariable", SO::LocalVariable},
                                            {"ListVariable", SO::ListVariable},
                                            {"GlobalVariable", SO::GlobalVariable}});
const TypeRegistrar<TargetSceneObject> kTargetSceneObject("Storyloom.Core.TargetSceneObject", [](auto& t) {
    t.Field("target", &TargetSceneObject::target);
    t.Field("sceneObject", &TargetSceneObject::sceneObject);
    t.Field("global", &TargetSceneObject::global);
    t.Field("local", &TargetSceneObject::local);
    t.Field("list", &TargetSceneObject::list);
});

}  // namespace
}  // namespace Storyloom::Core
