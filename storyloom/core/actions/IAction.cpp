/*
 * Gives actions a default routine and registers their base type for reflection.
 */
#include "storyloom/core/actions/IAction.h"

namespace Storyloom::Core {

// Yielding 0 matters: a routine that ends without a step value would end the list's run.
Engine::Routine IAction::Execute(Engine::SceneObject*, const ActionArray&, int) { co_yield 0; }

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<IAction, Component> kIAction("Storyloom.Core.IAction", [](auto&) {});

}  // namespace
}  // namespace Storyloom::Core
