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
#include <optional>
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
        std::string name;                          ///< the target's unique name when it registered
        std::weak_ptr<const void> lifetime;        ///< expires when the target is deleted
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
    /// True for the unique names of the manager's own records ("key-references", "scenes-data"):
    /// a saveable that gives one is refused, as it would overwrite them.
    static bool IsReservedName(const std::string& name);

    /// Invoked at the start of every save, with the profile.
    Engine::Event<int> onSave;
    /// Invoked at the end of every load, with the profile.
    Engine::Event<int> onLoad;
    ProfileEvent eventOnChangeProfile;

    /// Registers (or re-registers, matched by unique name) a saveable. Unless `limitOnLoad`, it
    /// then receives its record: from the in-memory image if there is one, otherwise from the
    /// store when a profile has been loaded or saved this run. Null is ignored. A reserved name,
    /// or a name a live saveable of another record type already has, is refused with a warning
    /// naming the object (the records would overwrite each other).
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
    int GetSavesCount() const { return Index().GetSavesCount(); }
    /// The index entry, or null.
    const SavesData::Profile* GetProfileInfo(int profile) const { return Index().GetProfileInfo(profile); }

    /// The profile index, read from the store on first use (so a store chosen after the manager
    /// was created is the one read).
    const SavesData& savesData() const { return Index(); }
    const ScenesData& scenesData() const { return scenesData_; }
    const std::vector<Storage>& storage() const { return storage_; }
    /// The in-memory image of the current profile: records of saved or departed objects.
    const std::map<std::string, std::string>& data() const { return data_; }

    /// Replaces the image's record of a departed saveable; does nothing when the image holds none.
    void ReplaceCachedRecord(const std::string& name, std::string json);

    /// The provider in use: the general database's, or a default provider.
    IDataProvider* Provider();
    /// The store behind the provider changed: what was read from the old one is forgotten (the
    /// index is read again on next use). The in-memory image stays.
    void OnStoreChanged();

    void OnCreate() override;
    void OnDestroy() override;

private:
    struct PendingLoad {
        int profile;
        std::function<void()> callback;
    };

    struct SavePlan;

    SavesData& Index() const;
    Engine::Routine LoadRoutine(int profile, std::function<void()> callback);
    /// Resets every registered saveable and hands it its record of `profile`, lowest priority first.
    void LoadItems(int profile);
    /// Ends a load, whether it completed or failed: the loading state, the callback, `onLoad`,
    /// then the saves and loads that waited for it.
    void EndLoad(int profile, bool loaded, const std::function<void()>& callback);
    void LoadItem(IDataProvider& provider, IGameSave& gameSave, int profile);
    /// Applies `text` to `gameSave`; on a record that does not fit, resets it and logs `key`.
    void ApplyRecord(IGameSave& gameSave, std::string text, const std::string& key);

    // A save, in its steps (SaveNow runs them in order).
    bool SaveNow(int profile);
    /// Asks every live saveable for its record; false (logged) when one cannot be stored.
    bool CollectRecords(SavePlan& plan);
    /// The image and the collected records, in name order, as the batch's record writes.
    void MergeWithImage(SavePlan& plan);
    /// The target's key list; for another profile than the image's, the unvisited records copied
    /// from the image's profile and the target's stale keys deleted.
    void CarryOver(IDataProvider& provider, SavePlan& plan);
    /// Commits records, key list and index (merged with the stored one) as one transaction; on
    /// success the image takes the records.
    bool CommitSave(IDataProvider& provider, SavePlan& plan);

    void PruneStorage();
    void RebuildIndex();

    mutable std::unique_ptr<SavesData> savesData_;
    ScenesData scenesData_;
    std::vector<Storage> storage_;
    std::unordered_map<std::string, size_t> index_;  ///< unique name -> entry of storage_
    std::map<std::string, std::string> data_;
    std::shared_ptr<IDataProvider> provider_;
    /// The profile whose stored state this run's image belongs to (last load or save), if any.
    std::optional<int> imageProfile_;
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
