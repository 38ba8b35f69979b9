#pragma once
/// A yes-or-no question about the game; `target` is the invoker (may be null).

#include "platform/core/Value.h"
#include "platform/scene/Component.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Core {

class ICondition : public Engine::Component {
public:
    virtual bool Check() { return true; }
    virtual bool Check(Engine::SceneObject* target) { return Check(); }
    /// The form lists call.
    virtual bool Check(Engine::SceneObject* target, const Engine::Parameters& parameters) { return Check(target); }
};

/// True when every condition holds (checked in order, stopping at the first that fails); null
/// entries count as true, an empty list is true.
class IConditionsList : public Engine::Component {
public:
    std::vector<Engine::Ref<ICondition>> conditions;

    bool Check(Engine::SceneObject* invoker, const Engine::Parameters& parameters);
};

}  // namespace Storyloom::Core
