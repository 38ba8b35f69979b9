#pragma once
/// One step of an action list. An action either does its whole work at once (`InstantExecute`
/// returns true) or returns false and is run as a routine (`Execute`), whose last step value
/// tells the list where to continue: 0 the next action, n > 0 skips n, -1 runs it again, a value
/// below the start restarts the list, one at or past the end finishes it.
///
/// `target` is the invoker (may be null); `actions` is the whole list and `index` this action's
/// place in it. Override the forms you need: the list always calls the forms with parameters.

#include <memory>
#include <vector>

#include "platform/core/Value.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Core {

class IAction;
using ActionArray = std::vector<Engine::Ref<IAction>>;

class IAction : public Engine::Component {
public:
    virtual bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) {
        return false;
    }
    virtual bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index,
                                const Engine::Parameters& parameters) {
        return InstantExecute(target, actions, index);
    }
    /// Default: suspends once with the integer 0 and ends.
    virtual Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& actions, int index);
    virtual Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& actions, int index,
                                    const Engine::Parameters& parameters) {
        return Execute(target, actions, index);
    }
    /// Asks a running routine to end early.
    virtual void Stop() {}
};

}  // namespace Storyloom::Core
