#pragma once
/// Status effects are buffs and afflictions. Each active instance runs an action list when it
/// starts, repeats another while it lasts and runs a third when it ends; instances stack up to
/// `maxStack` and, with a duration, expire after it (game time).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "storyloom/stats/Stat.h"

namespace Engine {
class Template;
}
namespace Storyloom::Core {
class Actions;
}

namespace Storyloom::Stats {

struct StatusEffect : StatDisplay {
    enum class Type { Positive = 0, Negative = 1, Other = 2 };

    Type type = Type::Positive;
    bool hasDuration = false;
    float duration = 60;  ///< seconds
    int maxStack = 1;
    /// Templates whose first object carries an `Actions`: each instance runs a copy of each.
    std::shared_ptr<Engine::Template> actionsOnStart, actionsWhileActive, actionsOnEnd;

    /// One active instance: when it started (game time) and its copies of the three lists.
    struct Runtime {
        float time = 0;
        Engine::Ref<Core::Actions> onStart, whileActive, onEnd;
    };
};

class StatusEffectAsset : public Engine::Asset {
public:
    std::string uniqueID;
    StatusEffect statusEffect;
};

class StatusEffectsAsset : public Engine::Asset {
public:
    std::vector<std::shared_ptr<StatusEffectAsset>> statusEffects;
};

}  // namespace Storyloom::Stats
