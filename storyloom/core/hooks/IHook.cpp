// Registers IHook with the type registry.
#include "storyloom/core/hooks/IHook.h"

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {

namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<HookPlayer, Component> kHookPlayer("Storyloom.Core.HookPlayer", [](auto&) {});
const TypeRegistrar<HookCamera, Component> kHookCamera("Storyloom.Core.HookCamera", [](auto&) {});

}  // namespace
}  // namespace Storyloom::Core
