#pragma once
/// The host of every framework routine (action lists, conditions, transitions): a hidden service
/// that is never disabled, so a running list goes on when the object that started it is disabled.

#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

class RoutinesManager : public Singleton<RoutinesManager> {
public:
    static constexpr const char* SERVICE_NAME = "RoutinesManager";

    /// Starts `routine` on the service, or gives an empty handle while quitting.
    static Engine::RoutineHandle Run(Engine::Routine routine);
};

}  // namespace Storyloom::Core
