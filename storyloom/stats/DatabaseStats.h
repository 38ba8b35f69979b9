#pragma once
/// The project's stats, attributes and status effects, loaded by class name from
/// "Storyloom/Databases/DatabaseStats".

#include <memory>
#include <vector>

#include "storyloom/core/services/IDatabase.h"
#include "storyloom/stats/Attribute.h"
#include "storyloom/stats/StatModifier.h"
#include "storyloom/stats/StatusEffect.h"

namespace Storyloom::Stats {

class DatabaseStats : public Core::IDatabase {
public:
    std::shared_ptr<StatsAsset> statsAsset;
    std::shared_ptr<AttrsAsset> attrsAsset;
    std::shared_ptr<StatusEffectsAsset> statusEffectsAsset;

    static std::shared_ptr<DatabaseStats> Load() { return LoadDatabase<DatabaseStats>(); }

    const std::vector<std::shared_ptr<StatAsset>>& GetStatAssets() const;
    const std::vector<std::shared_ptr<AttrAsset>>& GetAttrAssets() const;
    const std::vector<std::shared_ptr<StatusEffectAsset>>& GetStatusEffectAssets() const;
    /// The first status effect with this identifier, or null.
    std::shared_ptr<StatusEffectAsset> GetStatusEffect(const std::string& uniqueID) const;
};

}  // namespace Storyloom::Stats
