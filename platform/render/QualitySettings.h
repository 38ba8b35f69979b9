#pragma once
/// Quality levels: named levels a game offers (from fastest to finest) and the one in force.
///
/// The names come from the settings file "QualitySettings" under the resources root, a data
/// asset of type "Engine.QualitySettings":
///
///   // <resources>/QualitySettings.json
///   {"type": "Engine.QualitySettings", "fields": {"names": ["Low", "Medium", "High"], "defaultLevel": 1}}
///
/// Without that file a game has the levels "Low", "Medium" and "High", at "High". The level in
/// force belongs to the World (`QualityLevel::Of(world)`, read from the file on first use); each
/// change of it is traced as "quality.changed" with the level, its name and whether expensive
/// changes were applied.

#include <string>
#include <vector>

#include "platform/assets/Asset.h"

namespace Engine {

class World;

class QualitySettings : public Asset {
public:
    /// The level names, fastest first (at least one).
    std::vector<std::string> names = DefaultNames();
    /// The level a run starts at (an index into names).
    int defaultLevel = 2;

    static std::vector<std::string> DefaultNames() { return {"Low", "Medium", "High"}; }
};

class QualityLevel {
public:
    /// The World's quality level, its names read from the current resources' settings file on
    /// first use.
    static QualityLevel& Of(World& world);

    /// The level names, fastest first.
    const std::vector<std::string>& Names() const { return names_; }
    /// The level in force (an index into Names()).
    int Get() const { return level_; }
    const std::string& Name() const { return names_[static_cast<size_t>(level_)]; }
    /// Selects level `index`; false, with a warning and nothing changed, for an index that names
    /// no level. `applyExpensiveChanges` is traced with the change (a headless engine has nothing
    /// expensive to apply).
    bool Set(int index, bool applyExpensiveChanges = true);
    /// Takes these level names (none: the defaults) at `level` (one outside them: the last).
    void Use(std::vector<std::string> names, int level);

private:
    World* world_ = nullptr;
    std::vector<std::string> names_;
    int level_ = 0;
};

}  // namespace Engine
