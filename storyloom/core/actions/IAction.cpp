#include "storyloom/core/actions/IAction.h"

namespace Storyloom::Core {

Engine::Routine IAction::Execute(Engine::SceneObject*, const ActionArray&, int) { co_yield 0; }

}  // namespace Storyloom::Core
