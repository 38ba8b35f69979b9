/*
 * Keeps one quality level per World and changes it on request. The first call of Of fills the
 * World's slot from the optional settings file or from the default names; later calls return that
 * slot untouched. Use installs names and a starting level without a trace, while Set changes the
 * level afterwards and emits the trace event. Both keep the level a valid index into a list that
 * is not empty, which Name relies on.
 */
#include "platform/render/QualitySettings.h"

#include <filesystem>

#include "platform/assets/Resources.h"
#include "platform/core/Check.h"
#include "platform/world/World.h"

namespace Engine {
namespace {

constexpr const char* kSettingsPath = "QualitySettings";

struct QualitySlot {
    bool ready = false;
    QualityLevel level;
};

}  // namespace

QualityLevel& QualityLevel::Of(World& world) {
    QualitySlot& slot = world.Local<QualitySlot>();
    if (slot.ready) return slot.level;
    // Set before loading, so the settings are looked for once per World; a missing or unusable
    // file is not tried again.
    slot.ready = true;
    slot.level.world_ = &world;
    std::shared_ptr<QualitySettings> settings;
    if (Resources* resources = Resources::Current()) {
        std::string error;
        std::filesystem::path file = resources->Resolve(kSettingsPath, error);
        // The file is optional: only one that is there is read (and its problems logged).
        if (error.empty() && std::filesystem::exists(file)) {
            settings = resources->Load<QualitySettings>(kSettingsPath);
            if (!settings)
                Log::Warning(std::string("QualitySettings: ") + kSettingsPath +
                             " is not an Engine.QualitySettings; the default levels are used");
        }
    }
    // The names are copied out of the asset, so the slot does not depend on it afterwards. Without
    // settings the index of the last default name is passed: three names give level 2, "High".
    if (settings)
        slot.level.Use(settings->names, settings->defaultLevel);
    else
        slot.level.Use({}, static_cast<int>(QualitySettings::DefaultNames().size()) - 1);
    return slot.level;
}

void QualityLevel::Use(std::vector<std::string> names, int level) {
    names_ = names.empty() ? QualitySettings::DefaultNames() : std::move(names);
    const int last = static_cast<int>(names_.size()) - 1;
    // A level outside the list becomes the last one, not the nearest: with three names, both -1
    // and 7 give 2.
    level_ = level >= 0 && level <= last ? level : last;
}

bool QualityLevel::Set(int index, bool applyExpensiveChanges) {
    const int count = static_cast<int>(names_.size());
    SL_CHECK_V(index >= 0 && index < count, false,
               "SetQualityLevel: level " + std::to_string(index) + " is not one of the " +
                   std::to_string(count) + " quality levels (0 to " + std::to_string(count - 1) +
                   "); the level stays " + Name(),
               nullptr);
    // Choosing the level already in force succeeds but emits nothing, so the trace holds real
    // changes only.
    if (index == level_) return true;
    level_ = index;
    // A QualityLevel that did not come from Of has no World and changes without a trace.
    if (world_)
        world_->GetTrace().Emit("quality.changed", nullptr,
                                {{"level", Value(static_cast<float>(index))},
                                 {"name", Value(Name())},
                                 {"applyExpensiveChanges", Value(applyExpensiveChanges)}});
    return true;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<QualitySettings, Asset> kQualitySettings("Engine.QualitySettings", [](auto& t) {
    t.Summary("The quality levels a game offers, fastest first, and the one a run starts at.");
    t.Field("names", &QualitySettings::names);
    t.Field("defaultLevel", &QualitySettings::defaultLevel).Min(0);
});

}  // namespace
}  // namespace Engine
