#pragma once
/// A formula kept as a data asset, so that stats, actions and conditions can share it by name.

#include "platform/assets/Asset.h"
#include "storyloom/stats/Formula.h"

namespace Storyloom::Stats {

class FormulaAsset : public Engine::Asset {
public:
    Formula formula;

    /// `formula.Calculate`, its log lines naming this asset.
    Engine::Result<float> Calculate(float value, IStatsReader* origin = nullptr,
                                    IStatsReader* target = nullptr) const {
        return formula.Calculate(value, origin, target, LogName());
    }
};

}  // namespace Storyloom::Stats
