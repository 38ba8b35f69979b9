/*
 * Turns a configured direction source into a unit vector seen from the invoker, or into an editor
 * label. The player, camera and transform kinds share one helper that adds the offset and
 * normalizes the difference, while point and variable kinds are normalized in place, with variable
 * values converted by PointOf. Nothing is remembered between calls, so each one works from current
 * positions. The constants at the end register the enum and the fields by name during static
 * initialization.
 */
#include "storyloom/core/targets/TargetDirection.h"

#include "platform/math/Vector.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Core {

namespace {

// A missing hook, a hook without an object and an object being destroyed all give null, so Towards
// needs a single null test.
template <class Hook>
Engine::SceneObject* HookObject() {
    Hook* hook = Hook::Instance();
    Engine::SceneObject* o = hook ? hook->GetSceneObject() : nullptr;
    return o && !o->IsDestroying() ? o : nullptr;
}

// With a World offset of (0, 4, 0), a reference at (3, 0, 0) and the origin at zero, the point is
// (3, 4, 0) and the result (0.6, 0.8, 0). Self turns the offset by the reference before adding it.
glm::vec3 Towards(const Engine::SceneObject* reference, const glm::vec3& offset, Engine::Space space,
                  const glm::vec3& origin) {
    if (!reference) return glm::vec3(0.0f);
    const Engine::Transform& t = reference->GetTransform();
    glm::vec3 point = t.Position() + (space == Engine::Space::Self ? t.TransformDirection(offset) : offset);
    return Engine::SafeNormalize(point - origin);
}

}  // namespace

glm::vec3 TargetDirection::GetDirection(Engine::SceneObject* invoker, Engine::Space offsetSpace) const {
    // Only a live invoker supplies the origin and the forward axis; the local and list getters
    // below still receive the pointer as it was passed.
    const Engine::SceneObject* self = invoker && invoker->IsAlive() ? invoker : nullptr;
    const glm::vec3 origin = self ? self->GetTransform().Position() : glm::vec3(0.0f);
    switch (target) {
        case Target::Player: return Towards(HookObject<HookPlayer>(), offset, offsetSpace, origin);
        case Target::Camera: return Towards(HookObject<HookCamera>(), offset, offsetSpace, origin);
        case Target::CurrentDirection:
            return self ? Engine::SafeNormalize(self->GetTransform().Forward()) : glm::vec3(0.0f);
        case Target::Transform: return Towards(targetTransform.Get(), offset, offsetSpace, origin);
        // The offset plays no part for points and variables: the point (0, 0, 5) seen from (0, 0,
        // 2) gives (0, 0, 1).
        case Target::Point: return Engine::SafeNormalize(targetPoint - origin);
        case Target::LocalVariable: return Engine::SafeNormalize(PointOf(local.Get(invoker)) - origin);
        case Target::GlobalVariable: return Engine::SafeNormalize(PointOf(global.Get(nullptr)) - origin);
        case Target::ListVariable: return Engine::SafeNormalize(PointOf(list.Get(invoker)) - origin);
    }
    // Reached only when target holds a number outside the enum, since each enumerator returns
    // above.
    return glm::vec3(0.0f);
}

// Variables are labelled by their name or list position and their values are not read, so no
// invoker is needed.
std::string TargetDirection::ToString() const {
    switch (target) {
        case Target::Player: return "Player";
        case Target::Camera: return "Camera";
        case Target::CurrentDirection: return "Current Direction";
        case Target::Transform: {
            Engine::SceneObject* t = targetTransform.Get();
            return t ? t->name : "(none)";
        }
        case Target::Point: return Variables::ValueText(Engine::Value(targetPoint));
        case Target::LocalVariable: return FillLabel(TargetSceneObject::NAME_LOCAL, local.name);
        case Target::GlobalVariable: return FillLabel(TargetSceneObject::NAME_GLOBAL, global.name);
        case Target::ListVariable: return FillLabel("list[{0}]", Variables::PositionName(list.select));
    }
    return "(unknown)";
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using TD = TargetDirection::Target;
// A kind added to the enum needs a pair here, besides a case in both switches.
const EnumRegistrar<TD> kDirectionTarget("Storyloom.Core.TargetDirection.Target",
                                         {{"Player", TD::Player},
                                          {"Camera", TD::Camera},
                                          {"CurrentDirection", TD::CurrentDirection},
                                          {"Transform", TD::Transform},
                                          {"Point", TD::Point},
                                          {"LocalVariable", TD::LocalVariable},
                                          {"GlobalVariable", TD::GlobalVariable},
                                          {"ListVariable", TD::ListVariable}});
const TypeRegistrar<TargetDirection> kTargetDirection("Storyloom.Core.TargetDirection", [](auto& t) {
    t.Field("target", &TargetDirection::target);
    t.Field("offset", &TargetDirection::offset);
    t.Field("targetTransform", &TargetDirection::targetTransform);
    t.Field("targetPoint", &TargetDirection::targetPoint);
    t.Field("local", &TargetDirection::local);
    t.Field("global", &TargetDirection::global);
    t.Field("list", &TargetDirection::list);
});

}  // namespace
}  // namespace Storyloom::Core
