#pragma once
/// The save manager: a service that saves every registered `IGameSave` into a numbered profile of
/// the key-value store behind the general database's data provider, and loads it back.
///
///   // a saveable, on its first frame:
///   if (auto* m = SaveLoadManager::Instance()) m->Initialize(this);          // priority 50
///   // when it goes away during play (not while quitting):
///   if (auto* m = SaveLoadManager::Instance()) m->OnDestroyIGameSave(this);
///   // actions:
///   SaveLoadManager::Instance()->Save(1);
///   SaveLoadManager::Instance()->Load(1, [] { ... });
///
/// Stored keys: "gamedata:profiles" (the index, SavesData), "gamedata:{0:D2}:key-references"
/// (KeysData), "gamedata:{0:D2}:{1}" with {1} a unique name or "scenes-data" (ScenesData).
/// A save is written as one transaction through the provider's batch: records, key list and
/// index together, so a failure or a kill part-way leaves the previous save whole.
///
/// The "static" state (IsLoading, IsProfileLoaded, ActiveProfile, LoadedProfile) belongs to the
/// current World. Main thread only. Nothing throws out of this class.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "storyloom/core/services/Singleton.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/persistence/KeysData.h"
#include "storyloom/persistence/SavesData.h"
#include "storyloom/persistence/ScenesData.h"

namespace Engine {
class Scene;
}

namespace Storyloom::Core {

class IDataProvider;

/// Called with (previous profile, new profile) when the active profile changes.
using ProfileEvent = Engine::Event<int, int>;

class SaveLoadManager : public Singleton<SaveLoadManager> {
public:
    static constexpr const char* SERVICE_NAME = "SaveLoadManager";
    static constexpr const char* STORE_KEYFMT = "gamedata:{0:D2}:{1}";
    static constexpr int DEFAULT_PRIORITY = 50;

    /// A registered saveable.
    struct Storage {
        IGameSave* target = nullptr;
        int priority = 0;
        std::string name;  ///< the target's unique name when it registered
        std::weak_ptr<const void> lifetime;   ///< expires when the target is deleted
        Engine::Ref<Engine::Component> component;  ///< set when the target is a component
        bool isComponent = false;
        /// True while the target exists (a component being destroyed counts as gone).
        bool Alive() const;
    };

    // Read access to the per-World "static" state.
    static bool IsLoading();
    static bool IsProfileLoaded();
    static int ActiveProfile();
    static int LoadedProfile();

    /// "gamedata:01:variables:global" for (1, "variables:global").
    static std::string GetKeyName(int profile, const std::string& key);

    /// Invoked at the start of every save, with the profile.
    Engine::Event<int> onSave;
    /// Invoked at the end of every load, with the profile.
    Engine::Event<int> onLoad;
    ProfileEvent eventOnChangeProfile;

    /// Registers (or re-registers, matched by unique name) a saveable. Unless `limitOnLoad`, it
    /// then receives its record: from the in-memory image if there is one, otherwise from the
    /// store when a profile has been loaded or saved this run. Null is ignored.
    void Initialize(IGameSave* gameSave, int priority = DEFAULT_PRIORITY, bool limitOnLoad = false);
    /// A saveable is going away: its current record is kept in the image for the next save and
    /// for its return.
    void OnDestroyIGameSave(IGameSave* gameSave);

    /// Saves everything to `profile` as one transaction. False (logged) when nothing was written.
    /// A save requested while a load runs is carried out when that load ends (and returns true).
    bool Save(int profile);
    /// Loads `profile` over the next frames (scenes first, then the saveables, lowest priority
    /// first); `callback` runs when done. A load requested while another runs waits for it.
    void Load(int profile, std::function<void()> callback = nullptr);
    /// Loads the most recently saved profile; nothing (no callback) when there is none.
    void LoadLast(std::function<void()> callback = nullptr);
    /// Deletes the profile's stored data and its index entry (the stored index is rewritten at
    /// once). Deleting the active profile empties the image; registrations stay.
    void DeleteProfile(int profile);

    void SetCurrentProfile(int profile);
    int GetCurrentProfile() const { return ActiveProfile(); }
    int GetSavesCount() const { return savesData_->GetSavesCount(); }
    /// The index entry, or null.
    const SavesData::Profile* GetProfileInfo(int profile) const { return savesData_->GetProfileInfo(profile); }

    const SavesData& savesData() const { return *savesData_; }
    const ScenesData& scenesData() const { return scenesData_; }
    const std::vector<Storage>& storage() const { return storage_; }
    /// The in-memory image of the current profile: records of saved or departed objects.
    const std::map<std::string, std::string>& data() const { return data_; }

    /// Replaces the image's record of a departed saveable; does nothing when the image holds none.
    void ReplaceCachedRecord(const std::string& name, std::string json);

    /// The provider in use: the general database's, or a default provider.
    IDataProvider* Provider();

    void OnCreate() override;
    void OnDestroy() override;

private:
    struct PendingLoad {
        int profile;
        std::function<void()> callback;
    };

    Engine::Routine LoadRoutine(int profile, std::function<void()> callback);
    void LoadItem(IDataProvider& provider, IGameSave& gameSave, int profile);
    /// Applies `text` to `gameSave`; on a record that does not fit, resets it and logs `key`.
    void ApplyRecord(IGameSave& gameSave, const std::string& text, const std::string& key);
    bool SaveNow(int profile);
    void PruneStorage();
    void RebuildIndex();

    std::unique_ptr<SavesData> savesData_ = std::make_unique<SavesData>();
    ScenesData scenesData_;
    std::vector<Storage> storage_;
    std::unordered_map<std::string, size_t> index_;  ///< unique name -> entry of storage_
    std::map<std::string, std::string> data_;
    std::shared_ptr<IDataProvider> provider_;
    /// The profile whose stored state this run's image belongs to (last load or save), or -1.
    int imageProfile_ = -1;
    /// The key list of the last save, as written (saves in a row skip reading it back).
    struct KeysCache {
        int profile = 0;
        bool valid = false;
        KeysData::Data data;
    } keysCache_;
    std::vector<int> pendingSaves_;
    std::vector<PendingLoad> pendingLoads_;
    uint64_t loadedToken_ = 0;
    uint64_t unloadedToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace Storyloom::Core
