#pragma once
/// A progression table: experience (progress) to level (tier). Tier t begins at progress
/// floor((t² − t) × threshold / 2), so with threshold 50 tiers 1, 2, 3, 4 begin at 0, 50, 150, 300,
/// each step a threshold longer than the one before; tiers stop at `maxTier`.

namespace Storyloom::Stats {

class Table {
public:
    float maxTier = 99;
    float threshold = 50;

    /// The tier reached at `progress` (negative progress counts as 0). A threshold of 0 or less
    /// gives tier 1 and logs an error.
    float Tier(float progress) const { return Tier(progress, maxTier, threshold); }
    /// The fraction of the way from the current tier to the next, 0..1; 1 at the top tier.
    float PercentNextTier(float progress) const;

    static float Tier(float progress, float maxTier, float threshold);
    /// The progress at which `tier` begins.
    static float Progress(float tier, float threshold);
};

}  // namespace Storyloom::Stats
