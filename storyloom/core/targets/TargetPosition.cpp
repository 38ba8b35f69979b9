/*
 * Resolves a configured source to a world position, a rotation or an editor label. Position and
 * rotation switch on the same kind but fall back differently: a missing reference gives the zero
 * point, yet the invoker's rotation. Variable kinds go through one private getter, whose value is
 * then read as a point by PointOf or as an object by SceneObjectOf. PointOf is also used by
 * TargetDirection, so a change to its conversions alters directions too.
 */
#include "storyloom/core/targets/TargetPosition.h"

#include "platform/core/Value.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/HelperListVariable.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Core {

namespace {

// Treats an object being destroyed like an absent one, so during its last frame the player or
// camera kind already takes its fallback.
template <class Hook>
Engine::SceneObject* HookObject() {
    Hook* hook = Hook::Instance();
    Engine::SceneObject* o = hook ? hook->GetSceneObject() : nullptr;
    return o && !o->IsDestroying() ? o : nullptr;
}

// Reference point plus offset, in world or the reference's own axes; no reference: zero.
glm::vec3 WithOffset(const Engine::SceneObject* reference, const glm::vec3& offset, Engine::Space space) {
    // Tested before the transform is read; the offset is dropped as well, so the result is exactly
    // zero and not the bare offset.
    if (!reference) return glm::vec3(0.0f);
    const Engine::Transform& t = reference->GetTransform();
    // Take a reference at (10, 0, 0) whose own x axis points along world z, and an offset of (2,
    // 0, 0): World gives (12, 0, 0), Self gives (10, 0, 2).
    return t.Position() + (space == Engine::Space::Self ? t.TransformDirection(offset) : offset);
}

}  // namespace

// The type is tested before the value is read as a vector. A number, a text or an object reference
// that no longer resolves ends at the zero point, which a caller cannot tell from a real point at
// the world origin.
glm::vec3 PointOf(const Engine::Value& value) {
    if (value.Is(Engine::Value::Type::Vector3)) return value.AsVector3();
    if (Engine::SceneObject* o = SceneObjectOf(value)) return o->GetTransform().Position();
    return glm::vec3(0.0f);
}

// Keeps the choice of getter in one place for GetPosition and GetRotation. Both call it only for
// the three variable kinds, so the default branch merely completes the switch.
Engine::Value TargetPosition::VariableValue(Engine::SceneObject* invoker) const {
    switch (target) {
        case Target::LocalVariable: return local.Get(invoker);
        case Target::GlobalVariable: return global.Get(nullptr);
        case Target::ListVariable: return list.Get(invoker);
        default: return Engine::Value();
    }
}

// The offset is applied only in the first four cases; a fixed or variable point is returned
// without it.
glm::vec3 TargetPosition::GetPosition(Engine::SceneObject* invoker, Engine::Space offsetSpace) const {
    switch (target) {
        case Target::Player: return WithOffset(HookObject<HookPlayer>(), offset, offsetSpace);
        case Target::Camera: return WithOffset(HookObject<HookCamera>(), offset, offsetSpace);
        case Target::Invoker:
            // The offset is in world axes here, whatever space is asked for.
            return invoker && invoker->IsAlive() ? invoker->GetTransform().Position() + offset : glm::vec3(0.0f);
        case Target::Transform: return WithOffset(targetTransform.Get(), offset, offsetSpace);
        case Target::Position: return targetPosition;
        case Target::LocalVariable:
        case Target::GlobalVariable:
        case Target::ListVariable: return PointOf(VariableValue(invoker));
    }
    return glm::vec3(0.0f);
}

// The fallback is computed first; a case returns early when it finds an object and otherwise
// breaks out to it. A Transform kind whose object is gone therefore yields the invoker's rotation.
glm::quat TargetPosition::GetRotation(Engine::SceneObject* invoker) const {
    // The quaternion constructor takes w first, so (1, 0, 0, 0) is the identity.
    glm::quat rotation = invoker && invoker->IsAlive() ? invoker->GetTransform().Rotation()
                                                       : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    switch (target) {
        case Target::Player:
            if (Engine::SceneObject* p = HookObject<HookPlayer>()) return p->GetTransform().Rotation();
            break;
        case Target::Transform:
            if (Engine::SceneObject* t = targetTransform.Get()) return t->GetTransform().Rotation();
            break;
        case Target::LocalVariable:
        case Target::GlobalVariable:
        case Target::ListVariable:
            // A variable holding a plain vector has a position but no rotation, so SceneObjectOf
            // gives null and the invoker's rotation is used.
            if (Engine::SceneObject* o = SceneObjectOf(VariableValue(invoker))) return o->GetTransform().Rotation();
            break;
        default: break;
    }
    return rotation;
}

std::string TargetPosition::ToString() const {
    switch (target) {
        case Target::Player: return "Player";
        case Target::Invoker: return "Invoker";
        case Target::Transform: {
            // The handle is resolved on each call, so the label follows a renamed object and turns
            // to "(none)" once it no longer resolves.
            Engine::SceneObject* t = targetTransform.Get();
            return t ? t->name : "(none)";
        }
        case Target::Position: return Variables::ValueText(Engine::Value(targetPosition));
        case Target::LocalVariable: return FillLabel(TargetSceneObject::NAME_LOCAL, local.name);
        case Target::GlobalVariable: return FillLabel(TargetSceneObject::NAME_GLOBAL, global.name);
        case Target::ListVariable: return FillLabel("list[{0}]", Variables::PositionName(list.select));
        case Target::Camera: break;
    }
    return "(unknown)";
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using TP = TargetPosition::Target;
// Each pair ties a registered name to an enumerator, so the pairs may be reordered but a name must
// stay with its value.
const EnumRegistrar<TP> kPositionTarget("Storyloom.Core.TargetPosition.Target",
                                        {{"Player", TP::Player},
                                         {"Camera", TP::Camera},
                                         {"Invoker", TP::Invoker},
                                         {"Transform", TP::Transform},
                                         {"Position", TP::Position},
                                         {"LocalVariable", TP::LocalVariable},
                                         {"GlobalVariable", TP::GlobalVariable},
                                         {"ListVariable", TP::ListVariable}});
const TypeRegistrar<TargetPosition> kTargetPosition("Storyloom.Core.TargetPosition", [](auto& t) {
    t.Field("target", &TargetPosition::target);
    t.Field("offset", &TargetPosition::offset);
    t.Field("targetTransform", &TargetPosition::targetTransform);
    t.Field("targetPosition", &TargetPosition::targetPosition);
    t.Field("local", &TargetPosition::local);
    t.Field("global", &TargetPosition::global);
    t.Field("list", &TargetPosition::list);
});

}  // namespace
}  // namespace Storyloom::Core
