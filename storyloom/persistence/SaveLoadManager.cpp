#include "storyloom/persistence/SaveLoadManager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <unordered_set>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/storage/WriteBatch.h"
#include "platform/world/SceneManager.h"
#include "storyloom/core/services/DatabaseGeneral.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/IDataProvider.h"

namespace Storyloom::Core {

namespace {

/// The manager's "static" fields, per World.
struct Statics {
    bool isLoading = false;
    bool isProfileLoaded = false;
    int activeProfile = 0;
    int loadedProfile = 0;
};

Statics& PerWorld() {
    static Statics none;  // without a World: reads give the defaults
    Engine::World* world = Engine::World::Current();
    if (!world) {
        none = Statics{};
        return none;
    }
    return world->Local<Statics>();
}

bool IsNullText(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    size_t e = text.find_last_not_of(" \t\r\n");
    return b != std::string::npos && text.compare(b, e - b + 1, "null") == 0;
}

bool SaveScenes() {
    auto database = DatabaseGeneral::Load();
    return !database || database->saveScenes;
}

}  // namespace

bool SaveLoadManager::Storage::Alive() const {
    if (!target || lifetime.expired()) return false;
    if (!isComponent) return true;
    Engine::Component* c = component.Get();
    return c && !c->IsDestroying();
}

bool SaveLoadManager::IsLoading() {
    return PerWorld().isLoading;
}
bool SaveLoadManager::IsProfileLoaded() {
    return PerWorld().isProfileLoaded;
}
int SaveLoadManager::ActiveProfile() {
    return PerWorld().activeProfile;
}
int SaveLoadManager::LoadedProfile() {
    return PerWorld().loadedProfile;
}

std::string SaveLoadManager::GetKeyName(int profile, const std::string& key) {
    // "gamedata:{0:D2}:{1}" written directly: this runs once per record of every save and load.
    char digits[16];
    unsigned magnitude = profile < 0 ? 0u - static_cast<unsigned>(profile) : static_cast<unsigned>(profile);
    auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    std::string out;
    out.reserve(16 + key.size());
    out += "gamedata:";
    if (profile < 0) out += '-';
    if (end - digits < 2) out += '0';
    out.append(digits, end);
    out += ':';
    out += key;
    return out;
}

bool SaveLoadManager::IsReservedName(const std::string& name) {
    return name == "key-references" || name == ScenesData::UNIQUE_NAME;
}

IDataProvider* SaveLoadManager::Provider() {
    auto database = DatabaseGeneral::Load();
    std::shared_ptr<IDataProvider> provider = database ? database->GetDataProvider() : nullptr;
    if (!provider) {
        if (!provider_) provider_ = std::make_shared<DataProviderDefault>();
        provider = provider_;
    }
    provider_ = provider;  // keeps it alive while in use
    return provider_.get();
}

SavesData& SaveLoadManager::Index() const {
    // Read on first use, not at creation: the manager wakes up while a scene loads, before the
    // runner has chosen the store.
    if (!savesData_) savesData_ = std::make_unique<SavesData>(const_cast<SaveLoadManager*>(this)->Provider());
    return *savesData_;
}

void SaveLoadManager::OnStoreChanged() {
    savesData_.reset();
    keysCache_.valid = false;
}

void SaveLoadManager::OnCreate() {
    Engine::World& world = GetWorld();
    scenesData_ = ScenesData(world.ActiveScene() ? world.ActiveScene()->Name() : std::string());
    if (!subscribed_) {
        Engine::SceneManager& scenes = world.GetSceneManager();
        loadedToken_ = scenes.sceneLoaded.Subscribe([this](Engine::Scene& scene, Engine::LoadSceneMode mode) {
            if (!scene.IsPersistent()) scenesData_.Add(scene.Name(), mode);
        });
        unloadedToken_ = scenes.sceneUnloaded.Subscribe([this](Engine::Scene& scene) {
            if (scene.IsPersistent()) return;
            scenesData_.Remove(scene.Name());
        });
        subscribed_ = true;
    }
}

void SaveLoadManager::OnDestroy() {
    if (subscribed_) {
        Engine::SceneManager& scenes = GetWorld().GetSceneManager();
        scenes.sceneLoaded.Unsubscribe(loadedToken_);
        scenes.sceneUnloaded.Unsubscribe(unloadedToken_);
        subscribed_ = false;
    }
    // A load cut short by the manager's end must not leave the run marked as loading.
    if (Existing() == this || !Existing()) PerWorld().isLoading = false;
    Singleton<SaveLoadManager>::OnDestroy();
}

void SaveLoadManager::PruneStorage() {
    if (std::erase_if(storage_, [](const Storage& s) { return !s.Alive(); }) > 0) RebuildIndex();
}

void SaveLoadManager::Initialize(IGameSave* gameSave, int priority, bool limitOnLoad) {
    if (!gameSave) return;
    std::string key = gameSave->GetUniqueName();
    auto* component = dynamic_cast<Engine::Component*>(gameSave);
    const Engine::SceneObject* owner = component ? component->GetSceneObject() : nullptr;
    SL_CHECK(
        !IsReservedName(key),
        "Save: the unique name \"" + key + "\" is the save manager's own record; this object is not saved",
        owner);

    Storage entry;
    entry.target = gameSave;
    entry.priority = priority;
    entry.name = key;
    entry.lifetime = gameSave->GameSaveLifetime();
    if (component) {
        entry.isComponent = true;
        entry.component = component;
    }
    auto found = index_.find(key);
    if (found != index_.end() && found->second < storage_.size() && storage_[found->second].name == key) {
        // A live saveable of another record type under the same name (a remembered object whose
        // gid is "variables:global"): both records would go to one key and overwrite each other.
        const Storage& held = storage_[found->second];
        SL_CHECK(!held.Alive() || held.target == gameSave ||
                     held.target->GetSaveDataType() == gameSave->GetSaveDataType(),
                 "Save: the unique name \"" + key + "\" is already used by a saveable of type " +
                     held.target->GetSaveDataType() + "; this object is not saved",
                 owner);
        storage_[found->second] = std::move(entry);
    } else {
        index_[key] = storage_.size();
        storage_.push_back(std::move(entry));
    }

    if (limitOnLoad) return;
    if (auto it = data_.find(key); it != data_.end()) {
        ApplyRecord(*gameSave, it->second, key);
        return;
    }
    // A late registration gets its record from the profile the image belongs to (the last load or
    // save of this run), not from a profile merely selected since.
    if (IsProfileLoaded() && imageProfile_) {
        if (IDataProvider* provider = Provider()) LoadItem(*provider, *gameSave, *imageProfile_);
    }
}

void SaveLoadManager::OnDestroyIGameSave(IGameSave* gameSave) {
    if (!gameSave || IsExiting() || IsDestroying()) return;
    // During a load departing objects cache nothing: the image is being rebuilt from the store.
    if (IsLoading()) return;
    SaveRecord record = gameSave->GetSaveData();
    if (!record.HasJson() || IsNullText(record.Json())) return;
    data_[gameSave->GetUniqueName()] = record.Json();
}

void SaveLoadManager::ReplaceCachedRecord(const std::string& name, std::string json) {
    if (auto it = data_.find(name); it != data_.end()) it->second = std::move(json);
}

void SaveLoadManager::ApplyRecord(IGameSave& gameSave, std::string text, const std::string& key) {
    if (text.empty()) return;
    SL_CHECK(!IsNullText(text), "The saved record \"" + key + "\" is null; treated as absent", nullptr);
    if (gameSave.OnLoad(SaveRecord::FromJson(std::move(text)))) return;
    gameSave.ResetData();
    Engine::Log::Error("The saved record \"" + key + "\" cannot be read as " + gameSave.GetSaveDataType() +
                       "; that object was reset to its initial state");
}

void SaveLoadManager::LoadItem(IDataProvider& provider, IGameSave& gameSave, int profile) {
    std::string key = GetKeyName(profile, gameSave.GetUniqueName());
    ApplyRecord(gameSave, provider.GetString(key, ""), key);
}

void SaveLoadManager::SetCurrentProfile(int profile) {
    Statics& state = PerWorld();
    int previous = state.activeProfile;
    state.activeProfile = profile;
    if (previous != profile) eventOnChangeProfile.Invoke(previous, profile);
}

bool SaveLoadManager::Save(int profile) {
    if (IsLoading()) {
        // Saving mid-load would write a half-restored state: it runs when the load ends.
        pendingSaves_.push_back(profile);
        return true;
    }
    return SaveNow(profile);
}

/// One save on its way: what the steps of SaveNow hand on to each other.
struct SaveLoadManager::SavePlan {
    int profile = 0;
    /// Records collected from the saveables, by unique name in name order.
    std::vector<std::pair<std::string, std::string>> updates;
    /// Where each update goes in the image (its entry, or the insertion hint just after it).
    std::vector<std::map<std::string, std::string>::iterator> slots;
    Engine::WriteBatch batch;
    /// Every record key this save writes.
    std::vector<std::string> written;
    KeysData::Data keys;
    /// A save to the profile this run last saved or loaded keeps the keys other writers listed
    /// meanwhile: the stored key list is read again inside the save's transaction and merged.
    bool mergeStoredKeys = false;
};

bool SaveLoadManager::SaveNow(int profile) {
    IDataProvider* provider = Provider();
    if (!provider) {
        Engine::Log::Error("Save to profile " + std::to_string(profile) + ": no data provider");
        return false;
    }

    // The index entry is updated first, so onSave listeners see the new date; it is put back if
    // the save writes nothing.
    SavesData& index = Index();
    std::optional<SavesData::Profile> previousEntry;
    if (const SavesData::Profile* p = index.GetProfileInfo(profile)) previousEntry = *p;
    index.OnSave(profile);
    onSave.Invoke(profile);
    SetCurrentProfile(profile);

    SavePlan plan;
    plan.profile = profile;
    bool saved = CollectRecords(plan);
    if (saved) {
        MergeWithImage(plan);
        CarryOver(*provider, plan);
        saved = CommitSave(*provider, plan);
    }
    if (!saved) {
        if (previousEntry)
            Index().profiles[profile] = *previousEntry;
        else
            Index().profiles.erase(profile);
        return false;
    }
    GetWorld().GetTrace().Emit("save", this, {{"profile", Engine::Value(profile)}});
    return true;
}

bool SaveLoadManager::CollectRecords(SavePlan& plan) {
    auto& updates = plan.updates;
    updates.reserve(storage_.size() + 1);
    if (SaveScenes()) updates.emplace_back(ScenesData::UNIQUE_NAME, scenesData_.ToJson());
    PruneStorage();
    // A snapshot: a saveable's GetSaveData may register or destroy others.
    const std::vector<Storage> snapshot = storage_;
    for (size_t i = snapshot.size(); i-- > 0;) {
        const Storage& entry = snapshot[i];
        if (!entry.Alive()) continue;
        SaveRecord record = entry.target->GetSaveData();
        if (record.IsNotSerializable()) {
            Engine::Log::Error("Save to profile " + std::to_string(plan.profile) +
                               " stopped: the record type " + entry.target->GetSaveDataType() +
                               " cannot be stored; mark it serialisable. Nothing was written");
            return false;
        }
        if (!record.HasJson() || IsNullText(record.Json())) continue;
        updates.emplace_back(entry.target->GetUniqueName(), record.TakeJson());
    }
    // Name order (the image's map order); of equal names the one met first in the walk wins.
    std::stable_sort(updates.begin(), updates.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    updates.erase(std::unique(updates.begin(), updates.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; }),
                  updates.end());
    return true;
}

void SaveLoadManager::MergeWithImage(SavePlan& plan) {
    plan.batch.Reserve(data_.size() + plan.updates.size() + 2);
    plan.written.reserve(data_.size() + plan.updates.size());
    plan.slots.reserve(plan.updates.size());
    auto write = [&](const std::string& name, const std::string& json) {
        std::string key = GetKeyName(plan.profile, name);
        plan.written.push_back(key);
        plan.batch.SetString(std::move(key), json);
    };
    // Both are in name order: one pass writes the image's records with the updates in their place,
    // and notes where each update goes in the image, so the image takes it without a second search.
    auto a = data_.begin();
    auto b = plan.updates.begin();
    while (a != data_.end() || b != plan.updates.end()) {
        if (b == plan.updates.end() || (a != data_.end() && a->first < b->first)) {
            write(a->first, a->second);
            ++a;
            continue;
        }
        plan.slots.push_back(a);  // the entry itself, or the one the new entry goes before
        if (a != data_.end() && a->first == b->first) ++a;
        write(b->first, b->second);
        ++b;
    }
}

void SaveLoadManager::CarryOver(IDataProvider& provider, SavePlan& plan) {
    const int profile = plan.profile;
    // The key list this manager wrote last is known; only another profile's is read.
    KeysData::Data targetKeys = keysCache_.profile == profile && keysCache_.valid
                                    ? std::move(keysCache_.data)
                                    : KeysData::GetCurrentKeys(provider, profile);
    keysCache_.valid = false;
    if (imageProfile_ == profile) {
        // The stored records of scenes not visited since the last load stay as they are.
        plan.keys = KeysData::Merge(std::move(targetKeys), plan.written);
        plan.mergeStoredKeys = true;
        return;
    }
    // Another slot: it takes this run's whole state. Records of the image's profile that this save
    // did not write (scenes not visited since) are carried over; whatever else the target held
    // goes, but only keys under the target's own prefix (a key list naming another profile's
    // records must not delete them).
    std::unordered_set<std::string> writtenSet(plan.written.begin(), plan.written.end());
    if (imageProfile_) {
        const std::string sourcePrefix = GetKeyName(*imageProfile_, "");
        for (const auto& sourceKey : KeysData::GetCurrentKeys(provider, *imageProfile_).keys) {
            if (!sourceKey.starts_with(sourcePrefix)) continue;
            std::string key = GetKeyName(profile, sourceKey.substr(sourcePrefix.size()));
            if (writtenSet.count(key)) continue;
            std::string text = provider.GetString(sourceKey, "");
            if (text.empty()) continue;
            writtenSet.insert(key);
            plan.written.push_back(key);
            plan.batch.SetString(key, std::move(text));
        }
    }
    const std::string targetPrefix = GetKeyName(profile, "");
    for (const auto& key : targetKeys.keys) {
        if (key.starts_with(targetPrefix) && !writtenSet.count(key)) plan.batch.DeleteKey(key);
    }
    plan.keys.keys = plan.written;
}

namespace {

/// Inside the save's transaction: the stored index (as another process may have left it) with
/// `profile`'s entry set to `entry`, or removed when `entry` is empty, written back. `merged`
/// receives the result for the in-memory index. Another process's profiles are kept.
CommitFinisher MergeStoredIndex(int profile, std::optional<SavesData::Profile> entry,
                                const SavesData& current, std::map<int, SavesData::Profile>& merged) {
    return [profile, entry = std::move(entry), &current, &merged](IDataProvider& provider,
                                                                  Engine::WriteBatch& tail) {
        SavesData stored;
        const std::string text = provider.GetString(SavesData::STORE_KEYFMT, "");
        // An unreadable stored index (logged when it was first read) gives way to this run's.
        if (text.empty() || !stored.FromJson(text)) stored.profiles = current.profiles;
        if (entry)
            stored.profiles[profile] = *entry;
        else
            stored.profiles.erase(profile);
        tail.SetString(SavesData::STORE_KEYFMT, stored.ToJson());
        merged = std::move(stored.profiles);
        return Engine::Success();
    };
}

}  // namespace

bool SaveLoadManager::CommitSave(IDataProvider& provider, SavePlan& plan) {
    SavesData& index = Index();
    std::map<int, SavesData::Profile> merged;
    CommitFinisher mergeIndex = MergeStoredIndex(plan.profile, index.profiles[plan.profile], index, merged);
    // The key list is written last, inside the transaction, where another writer's keys of the
    // same profile can be read back in.
    auto finish = [&plan, &mergeIndex](IDataProvider& store, Engine::WriteBatch& tail) {
        if (plan.mergeStoredKeys)
            plan.keys = KeysData::Merge(KeysData::GetCurrentKeys(store, plan.profile), plan.keys.keys);
        tail.SetString(KeysData::GetKey(plan.profile), KeysData::ToJson(plan.keys));
        return mergeIndex(store, tail);
    };
    Engine::Result<void> result = provider.Commit(plan.batch, finish);
    if (!result) {
        Engine::Log::Error("Save to profile " + std::to_string(plan.profile) + " failed: " + result.Error() +
                           "; the previous save is kept");
        return false;
    }
    index.profiles = std::move(merged);
    for (size_t i = 0; i < plan.updates.size(); ++i) {
        auto slot = plan.slots[i];
        if (slot != data_.end() && slot->first == plan.updates[i].first)
            slot->second = std::move(plan.updates[i].second);
        else
            data_.emplace_hint(slot, std::move(plan.updates[i].first), std::move(plan.updates[i].second));
    }
    keysCache_ = {plan.profile, true, std::move(plan.keys)};
    imageProfile_ = plan.profile;
    return true;
}

void SaveLoadManager::RebuildIndex() {
    index_.clear();
    for (size_t i = 0; i < storage_.size(); ++i) index_[storage_[i].name] = i;
}

void SaveLoadManager::Load(int profile, std::function<void()> callback) {
    if (IsLoading()) {
        pendingLoads_.push_back({profile, std::move(callback)});
        return;
    }
    SetCurrentProfile(profile);
    Statics& state = PerWorld();
    state.isLoading = true;
    state.loadedProfile = profile;

    data_.clear();
    imageProfile_ = profile;
    PruneStorage();
    std::stable_sort(storage_.begin(), storage_.end(),
                     [](const Storage& x, const Storage& y) { return x.priority > y.priority; });
    RebuildIndex();

    Engine::RoutineHandle handle = StartRoutine(LoadRoutine(profile, std::move(callback)));
    if (!handle.IsValid()) {
        state.isLoading = false;
        Engine::Log::Error("Load of profile " + std::to_string(profile) + " could not start", this);
    }
}

Engine::Routine SaveLoadManager::LoadRoutine(int profile, std::function<void()> callback) {
    // Whatever stops this routine before its end (the manager destroyed, a failure below) still
    // ends the loading state, so later saves are not queued for ever.
    struct EndGuard {
        bool armed = true;
        int profile;
        ~EndGuard() {
            if (!armed) return;
            PerWorld().isLoading = false;
            // A run that ends mid-load says nothing: only a load cut short while the game goes on.
            Engine::World* world = Engine::World::Current();
            if (world && !world->IsQuitting())
                Engine::Log::Error("Load of profile " + std::to_string(profile) +
                                   " did not finish; nothing more is loaded");
        }
    } guard{true, profile};

    IDataProvider* provider = Provider();
    if (dynamic_cast<DataProviderDefault*>(provider) && !DataProviderDefault::OpenStore()) provider = nullptr;
    if (!provider) {
        Engine::Log::Error("Load of profile " + std::to_string(profile) +
                               ": the save store cannot be opened; nothing was loaded",
                           this);
        guard.armed = false;
        EndLoad(profile, false, callback);
        co_return;
    }

    std::string scenesKey = GetKeyName(profile, ScenesData::UNIQUE_NAME);
    std::string text = provider->GetString(scenesKey, "");
    // Without a stored scene record the load goes on with the scenes as they are.
    if (SaveScenes() && !text.empty() && !IsNullText(text)) {
        ScenesData record;
        if (ScenesData::FromJson(text, record, scenesKey)) {
            co_await ScenesData::Restore(std::move(record));
        } else {
            Engine::Log::Error("The saved record \"" + scenesKey +
                               "\" cannot be read as Storyloom.Core.ScenesData; scenes are left as they are");
        }
    }

    bool loaded = true;
    try {
        LoadItems(profile);
    } catch (const std::exception& e) {
        // Nothing may throw across the frame loop; a saveable that does ends this load.
        Engine::Log::Error("Load of profile " + std::to_string(profile) + " failed: " + e.what(), this);
        loaded = false;
    }
    guard.armed = false;
    EndLoad(profile, loaded, callback);
}

void SaveLoadManager::LoadItems(int profile) {
    // Lowest priority first, over a snapshot: loading may register or destroy saveables.
    PruneStorage();
    const std::vector<Storage> snapshot = storage_;
    IDataProvider* provider = Provider();
    for (size_t i = snapshot.size(); provider && i-- > 0;) {
        const Storage& entry = snapshot[i];
        if (!entry.Alive()) continue;
        entry.target->ResetData();
        if (entry.Alive()) LoadItem(*provider, *entry.target, profile);
    }
}

void SaveLoadManager::EndLoad(int profile, bool loaded, const std::function<void()>& callback) {
    Statics& state = PerWorld();
    state.isLoading = false;
    state.isProfileLoaded = true;
    if (loaded) GetWorld().GetTrace().Emit("load", this, {{"profile", Engine::Value(profile)}});
    if (callback) callback();
    onLoad.Invoke(profile);

    // The callback or a listener may have started another load: the saves that waited then wait
    // for that one too, so they never run while it restores.
    if (IsLoading()) return;
    std::vector<int> saves = std::move(pendingSaves_);
    pendingSaves_.clear();
    for (int p : saves) SaveNow(p);
    if (!pendingLoads_.empty() && !IsLoading()) {
        PendingLoad next = std::move(pendingLoads_.front());
        pendingLoads_.erase(pendingLoads_.begin());
        Load(next.profile, std::move(next.callback));
    }
}

void SaveLoadManager::LoadLast(std::function<void()> callback) {
    std::optional<int> last = Index().GetLastSave();
    if (!last) return;
    Load(*last, std::move(callback));
}

void SaveLoadManager::DeleteProfile(int profile) {
    IDataProvider* provider = Provider();
    SavesData& index = Index();
    index.profiles.erase(profile);
    if (provider) {
        // The keys, the key list and the index (merged with the stored one) go together, so a
        // deleted profile no longer shows after a restart.
        Engine::WriteBatch batch;
        KeysData::AddDeletes(*provider, profile, batch);
        std::map<int, SavesData::Profile> merged;
        if (auto result = provider->Commit(batch, MergeStoredIndex(profile, std::nullopt, index, merged));
            !result)
            Engine::Log::Error("Deleting profile " + std::to_string(profile) + " failed: " + result.Error());
        else
            index.profiles = std::move(merged);
    }
    if (imageProfile_ == profile) imageProfile_.reset();
    if (keysCache_.profile == profile) keysCache_.valid = false;
    // Registrations stay, so registered objects keep taking part in saves.
    if (profile == ActiveProfile()) data_.clear();
}

namespace {
const Engine::TypeRegistrar<SaveLoadManager, Engine::Component> kSaveLoadManager(
    "Storyloom.Core.SaveLoadManager", [](auto&) {});
}  // namespace

}  // namespace Storyloom::Core
