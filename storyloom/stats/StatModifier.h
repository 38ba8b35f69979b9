#pragma once
/// A change to a stat's value: a constant added, or a percentage of the value. A stat's value is
/// (formula value + every constant) × (1 + every percentage / 100).

#include <memory>

namespace Storyloom::Stats {

class StatAsset;

struct StatModifier {
    /// The type names are as scene files have them ("Contant").
    enum class EffectType { Contant = 100, Percent = 200 };

    std::shared_ptr<StatAsset> stat;
    EffectType type = EffectType::Contant;
    float value = 0;
};

}  // namespace Storyloom::Stats
