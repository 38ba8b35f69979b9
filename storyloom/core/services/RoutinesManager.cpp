/*
 * Starts routines on the shared service, so that they run there and not on the caller, and
 * registers the service as a component.
 */
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

Engine::RoutineHandle RoutinesManager::Run(Engine::Routine routine) {
    RoutinesManager* manager = Instance();
    // Also null without a World; the routine is then dropped unstarted.
    if (!manager) return {};
    return manager->StartRoutine(std::move(routine));
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<RoutinesManager, Component> kRoutinesManager("Storyloom.Core.RoutinesManager",
                                                                 [](auto&) {});

}  // namespace
}  // namespace Storyloom::Core
