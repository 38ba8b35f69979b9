// Registers the target resolvers as records, so actions' fields of these types load from scene
// files and show in the catalogue. The resolvers' callback list (`eventChangeVariable`) is not a
// field: it is wired in code, never by files.
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/targets/TargetDirection.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"

namespace Storyloom::Core {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

using SO = TargetSceneObject::Target;
// Each pair binds a registered name to its enumerator explicitly, so the order of the pairs does
// not decide which value a name stands for. Renaming an enumerator in C++ leaves the registered
// string as it was, and a new enumerator has no name here until a pair is added.
const EnumRegistrar<SO> kSceneObjectTarget("Storyloom.Core.TargetSceneObject.Target",
                                           {{"Player", SO::Player},
                                            {"Camera", SO::Camera},
                                            {"Invoker", SO::Invoker},
                                            {"SceneObject", SO::SceneObject},
                                            {"LocalVariable", SO::LocalVariable},
                                            {"ListVariable", SO::ListVariable},
                                            {"GlobalVariable", SO::GlobalVariable}});
using TP = TargetPosition::Target;
// Differs from the scene-object choices: Transform and Position are offered, SceneObject is not.
const EnumRegistrar<TP> kPositionTarget("Storyloom.Core.TargetPosition.Target",
                                        {{"Player", TP::Player},
                                         {"Camera", TP::Camera},
                                         {"Invoker", TP::Invoker},
                                         {"Transform", TP::Transform},
                                         {"Position", TP::Position},
                                         {"LocalVariable", TP::LocalVariable},
                                         {"GlobalVariable", TP::GlobalVariable},
                                         {"ListVariable", TP::ListVariable}});
using TD = TargetDirection::Target;
// This set has no Invoker; it has CurrentDirection and Point, which the other two sets lack.
const EnumRegistrar<TD> kDirectionTarget("Storyloom.Core.TargetDirection.Target",
                                         {{"Player", TD::Player},
                                          {"Camera", TD::Camera},
                                          {"CurrentDirection", TD::CurrentDirection},
                                          {"Transform", TD::Transform},
                                          {"Point", TD::Point},
                                          {"LocalVariable", TD::LocalVariable},
                                          {"GlobalVariable", TD::GlobalVariable},
                                          {"ListVariable", TD::ListVariable}});

// Registration is a side effect of constructing these constants. They have internal linkage, so no
// other source can refer to them, and the object file has to be linked in for the types to be
// known. With a single template argument the record names no base type, unlike the services, which
// name Component.
const TypeRegistrar<TargetSceneObject> kTargetSceneObject("Storyloom.Core.TargetSceneObject", [](auto& t) {
    t.Field("target", &TargetSceneObject::target);
    // The possible sources are registered side by side whatever target holds, so the record
    // describes them all and not just the selected one.
    t.Field("sceneObject", &TargetSceneObject::sceneObject);
    t.Field("global", &TargetSceneObject::global);
    t.Field("local", &TargetSceneObject::local);
    t.Field("list", &TargetSceneObject::list);
});
const TypeRegistrar<TargetPosition> kTargetPosition("Storyloom.Core.TargetPosition", [](auto& t) {
    t.Field("target", &TargetPosition::target);
    // A field of its own beside the sources, registered independently of the selected target.
    t.Field("offset", &TargetPosition::offset);
    t.Field("targetTransform", &TargetPosition::targetTransform);
    t.Field("targetPosition", &TargetPosition::targetPosition);
    t.Field("local", &TargetPosition::local);
    t.Field("global", &TargetPosition::global);
    t.Field("list", &TargetPosition::list);
});
const TypeRegistrar<TargetDirection> kTargetDirection("Storyloom.Core.TargetDirection", [](auto& t) {
    t.Field("target", &TargetDirection::target);
    t.Field("offset", &TargetDirection::offset);
    t.Field("targetTransform", &TargetDirection::targetTransform);
    // Registered as targetPoint, where TargetPosition has targetPosition; the two records do not
    // share this field name.
    t.Field("targetPoint", &TargetDirection::targetPoint);
    t.Field("local", &TargetDirection::local);
    t.Field("global", &TargetDirection::global);
    t.Field("list", &TargetDirection::list);
});

}  // namespace
}  // namespace Storyloom::Core
