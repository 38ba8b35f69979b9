#pragma once
/// The save manager's own record of which scenes are loaded, saved under "scenes-data":
///   {"mainScene":"Level1","additiveScenes":["Shop","Shop"]}
/// Scene names are build-list names; loading a profile restores them before any object loads.

#include <string>
#include <vector>

#include "platform/routines/Routine.h"
#include "storyloom/persistence/IGameSave.h"

namespace Engine {
enum class LoadSceneMode;
}

namespace Storyloom::Core {

class ScenesData : public IGameSave {
public:
    static constexpr const char* UNIQUE_NAME = "scenes-data";

    std::string mainScene;
    std::vector<std::string> additiveScenes;

    ScenesData() = default;
    explicit ScenesData(std::string mainScene) : mainScene(std::move(mainScene)) {}

    /// Single mode: becomes the main scene and clears the additive list; additive: appended.
    void Add(const std::string& name, Engine::LoadSceneMode mode);
    /// Removes the first occurrence from the additive list; unloading the main scene makes the
    /// first remaining additive scene the main scene.
    void Remove(const std::string& name);

    std::string GetUniqueName() const override { return UNIQUE_NAME; }
    std::string GetSaveDataType() const override { return "Storyloom.Core.ScenesData"; }
    SaveRecord GetSaveData() override;
    void ResetData() override {}
    /// Reads a record into this object (does not load scenes; see Restore).
    bool OnLoad(const SaveRecord& data) override;

    /// Loads `record.mainScene` in single mode and waits a frame, then each additive scene in
    /// order, one per frame. The record is checked first (see Checked); unknown or empty names
    /// are skipped with a logged line.
    static Engine::Routine Restore(ScenesData record);
    /// `record` with every scene at most once (the main scene not again as an additive one), so a
    /// restore never loads more scenes than the build list has; repeats are dropped with a warning.
    static ScenesData Checked(ScenesData record);

    std::string ToJson() const;
    /// `key` (when given) names the record in the warning about members this build does not read.
    static bool FromJson(const std::string& json, ScenesData& out, const std::string& key = {});
};

}  // namespace Storyloom::Core
