#pragma once
/// Stats are derived numbers such as strength or maximum health: a base value, through a formula
/// when the stat has one, adjusted by modifiers. These are their definitions, shared by every
/// `Stats` component through the stats database.

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/core/Color.h"
#include "storyloom/presentation/localization/LocString.h"
#include "storyloom/stats/FormulaAsset.h"

namespace Engine {
class Sprite;
}

namespace Storyloom::Stats {

/// What every stat, attribute and status effect shows of itself.
struct StatDisplay {
    std::string uniqueName;  ///< how formulas, actions and displays name it
    std::string shortName;
    Localization::LocString title, description;
    std::shared_ptr<Engine::Sprite> icon;
    Engine::Color color{0.5f, 0.5f, 0.5f, 1.0f};
};

struct Stat : StatDisplay {
    float baseValue = 0;
    /// None: the stat's value is its base value.
    std::shared_ptr<FormulaAsset> formula;
};

class StatAsset : public Engine::Asset {
public:
    /// The key of the stat's run-time data and of its saved data.
    std::string uniqueID;
    Stat stat;
    bool isHidden = false;  ///< for editors; not read while the game runs
};

class StatsAsset : public Engine::Asset {
public:
    std::vector<std::shared_ptr<StatAsset>> stats;
};

}  // namespace Storyloom::Stats
