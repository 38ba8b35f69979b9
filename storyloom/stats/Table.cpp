/*
 * Converts progress to tiers by solving the quadratic that Progress computes, so Tier and Progress
 * must change together.
 */
#include "storyloom/stats/Table.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Stats {

float Table::Tier(float progress, float maxTier, float threshold) {
    // Written as a negation so that a NaN threshold is caught too.
    if (!(threshold > 0)) {
        Engine::Log::Error("progression table: the threshold must be above 0 (it is " +
                           std::to_string(threshold) + "); every progress counts as tier 1");
        return 1;
    }
    progress = std::max(progress, 0.0f);
    // The positive root of t² − t = 2 × progress / threshold, rounded down: progress 150 with
    // threshold 50 gives (sqrt(25) + 1) / 2 = 3.
    const float tier = std::floor((std::sqrt(progress * 8.0f / threshold + 1.0f) + 1.0f) * 0.5f);
    return std::min(tier, maxTier);
}

float Table::Progress(float tier, float threshold) {
    return std::floor((tier * tier - tier) * threshold * 0.5f);
}

float Table::PercentNextTier(float progress) const {
    const float tier = Tier(progress);
    const float next = std::min(tier + 1.0f, maxTier);
    const float from = Progress(tier, threshold), to = Progress(next, threshold);
    // At the top tier there is no next one to go toward: the way is complete.
    if (!(to > from)) return 1;
    // With threshold 50, progress 200 is in tier 3, which runs from 150 to 300: 50 / 150, about a
    // third.
    return (progress - from) / (to - from);
}

namespace {
const Engine::TypeRegistrar<Table> kTable("Storyloom.Stats.Table", [](auto& t) {
    t.Summary("A progression table: progress to tier.");
    t.Field("maxTier", &Table::maxTier).Min(1);
    t.Field("threshold", &Table::threshold);
});
}  // namespace

}  // namespace Storyloom::Stats
