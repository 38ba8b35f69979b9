#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

Engine::RoutineHandle RoutinesManager::Run(Engine::Routine routine) {
    RoutinesManager* manager = Instance();
    if (!manager) return {};
    return manager->StartRoutine(std::move(routine));
}

}  // namespace Storyloom::Core
