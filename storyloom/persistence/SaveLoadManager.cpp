#include "storyloom/persistence/SaveLoadManager.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>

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

bool SaveLoadManager::IsLoading() { return PerWorld().isLoading; }
bool SaveLoadManager::IsProfileLoaded() { return PerWorld().isProfileLoaded; }
int SaveLoadManager::ActiveProfile() { return PerWorld().activeProfile; }
int SaveLoadManager::LoadedProfile() { return PerWorld().loadedProfile; }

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

void SaveLoadManager::OnCreate() {
    savesData_ = std::make_unique<SavesData>(Provider());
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

    Storage entry;
    entry.target = gameSave;
    entry.priority = priority;
    entry.name = key;
    entry.lifetime = gameSave->GameSaveLifetime();
    if (auto* component = dynamic_cast<Engine::Component*>(gameSave)) {
        entry.isComponent = true;
        entry.component = component;
    }
    auto found = index_.find(key);
    if (found != index_.end() && found->second < storage_.size() && storage_[found->second].name == key) {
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
    if (IsProfileLoaded() && imageProfile_ >= 0) {
        if (IDataProvider* provider = Provider()) LoadItem(*provider, *gameSave, imageProfile_);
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

void SaveLoadManager::ApplyRecord(IGameSave& gameSave, const std::string& text, const std::string& key) {
    if (text.empty()) return;
    if (IsNullText(text)) {
        Engine::Log::Warning("The saved record \"" + key + "\" is null; treated as absent");
        return;
    }
    if (gameSave.OnLoad(SaveRecord::FromJson(text))) return;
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

bool SaveLoadManager::SaveNow(int profile) {
    IDataProvider* provider = Provider();
    if (!provider) {
        Engine::Log::Error("Save to profile " + std::to_string(profile) + ": no data provider");
        return false;
    }

    // The index entry is updated first, so onSave listeners see the new date; it is put back if
    // the save writes nothing.
    std::optional<SavesData::Profile> previousEntry;
    if (const SavesData::Profile* p = savesData_->GetProfileInfo(profile)) previousEntry = *p;
    savesData_->OnSave(profile);
    auto restoreEntry = [&] {
        if (previousEntry)
            savesData_->profiles[profile] = *previousEntry;
        else
            savesData_->profiles.erase(profile);
    };

    onSave.Invoke(profile);
    SetCurrentProfile(profile);

    // Records collected now; the image takes them only once they are written.
    std::vector<std::pair<std::string, std::string>> updates;
    updates.reserve(storage_.size() + 1);
    if (SaveScenes()) updates.emplace_back(ScenesData::UNIQUE_NAME, scenesData_.ToJson());
    PruneStorage();
    const std::vector<Storage> snapshot = storage_;
    for (size_t i = snapshot.size(); i-- > 0;) {
        const Storage& entry = snapshot[i];
        if (!entry.Alive()) continue;
        SaveRecord record = entry.target->GetSaveData();
        if (record.IsNotSerializable()) {
            restoreEntry();
            Engine::Log::Error("Save to profile " + std::to_string(profile) + " stopped: the record type " +
                               entry.target->GetSaveDataType() +
                               " cannot be stored; mark it serialisable. Nothing was written");
            return false;
        }
        if (!record.HasJson() || IsNullText(record.Json())) continue;
        updates.emplace_back(entry.target->GetUniqueName(), record.TakeJson());
    }
    // Name order (the image's map order); of equal names the one met first in the walk wins.
    std::stable_sort(updates.begin(), updates.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    updates.erase(std::unique(updates.begin(), updates.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; }),
                  updates.end());

    // Everything goes into one batch: records, the key list and the index.
    Engine::WriteBatch batch;
    batch.Reserve(data_.size() + updates.size() + 2);
    std::vector<std::string> written;
    written.reserve(data_.size() + updates.size());
    auto write = [&](const std::string& name, const std::string& json) {
        std::string key = GetKeyName(profile, name);
        written.push_back(key);
        batch.SetString(std::move(key), json);
    };
    // The image and the updates merged in name order; where each update goes in the image is
    // noted so the image can take it without a second search once the save is written.
    std::vector<std::map<std::string, std::string>::iterator> slots;
    slots.reserve(updates.size());
    auto a = data_.begin();
    auto b = updates.begin();
    while (a != data_.end() || b != updates.end()) {
        if (b == updates.end() || (a != data_.end() && a->first < b->first)) {
            write(a->first, a->second);
            ++a;
        } else {
            if (a != data_.end() && a->first == b->first) {
                slots.push_back(a);
                ++a;
            } else {
                slots.push_back(a);  // insertion hint: the entry goes just before `a`
            }
            write(b->first, b->second);
            ++b;
        }
    }

    // The key list this manager wrote last is known; only another profile's is read.
    KeysData::Data targetKeys = keysCache_.profile == profile && keysCache_.valid
                                    ? std::move(keysCache_.data)
                                    : KeysData::GetCurrentKeys(*provider, profile);
    keysCache_.valid = false;
    KeysData::Data newKeys;
    if (profile == imageProfile_) {
        // The stored records of scenes not visited since the last load stay as they are.
        newKeys = KeysData::Merge(std::move(targetKeys), written);
    } else {
        // Another slot: it takes this run's whole state. Records of the image's profile that this
        // save did not write (scenes not visited since) are carried over; whatever else the target
        // held goes.
        std::unordered_set<std::string> writtenSet(written.begin(), written.end());
        if (imageProfile_ >= 0) {
            const std::string sourcePrefix = GetKeyName(imageProfile_, "");
            for (const auto& sourceKey : KeysData::GetCurrentKeys(*provider, imageProfile_).keys) {
                if (sourceKey.compare(0, sourcePrefix.size(), sourcePrefix) != 0) continue;
                std::string key = GetKeyName(profile, sourceKey.substr(sourcePrefix.size()));
                if (writtenSet.count(key)) continue;
                std::string text = provider->GetString(sourceKey, "");
                if (text.empty()) continue;
                writtenSet.insert(key);
                written.push_back(key);
                batch.SetString(key, std::move(text));
            }
        }
        for (const auto& key : targetKeys.keys) {
            if (!writtenSet.count(key)) batch.DeleteKey(key);
        }
        newKeys.keys = written;
    }
    batch.SetString(KeysData::GetKey(profile), KeysData::ToJson(newKeys));
    batch.SetString(SavesData::STORE_KEYFMT, savesData_->ToJson());

    Engine::StoreResult result = provider->Commit(batch);
    if (!result) {
        restoreEntry();
        Engine::Log::Error("Save to profile " + std::to_string(profile) + " failed: " + result.error +
                           "; the previous save is kept");
        return false;
    }
    for (size_t i = 0; i < updates.size(); ++i) {
        auto slot = slots[i];
        if (slot != data_.end() && slot->first == updates[i].first)
            slot->second = std::move(updates[i].second);
        else
            data_.emplace_hint(slot, std::move(updates[i].first), std::move(updates[i].second));
    }
    keysCache_ = {profile, true, std::move(newKeys)};
    imageProfile_ = profile;
    GetWorld().GetTrace().Emit("save", this, {{"profile", Engine::Value(profile)}});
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
    if (IDataProvider* provider = Provider()) {
        std::string scenesKey = GetKeyName(profile, ScenesData::UNIQUE_NAME);
        std::string text = provider->GetString(scenesKey, "");
        // Without a stored scene record the load goes on with the scenes as they are.
        if (SaveScenes() && !text.empty() && !IsNullText(text)) {
            ScenesData record;
            if (ScenesData::FromJson(text, record)) {
                co_await ScenesData::Restore(std::move(record));
            } else {
                Engine::Log::Error("The saved record \"" + scenesKey +
                                   "\" cannot be read as Storyloom.Core.ScenesData; scenes are left as they are");
            }
        }

        // Lowest priority first, over a snapshot: loading may register or destroy saveables.
        PruneStorage();
        const std::vector<Storage> snapshot = storage_;
        provider = Provider();
        for (size_t i = snapshot.size(); provider && i-- > 0;) {
            const Storage& entry = snapshot[i];
            if (!entry.Alive()) continue;
            entry.target->ResetData();
            if (entry.Alive()) LoadItem(*provider, *entry.target, profile);
        }
    }

    Statics& state = PerWorld();
    state.isLoading = false;
    state.isProfileLoaded = true;
    GetWorld().GetTrace().Emit("load", this, {{"profile", Engine::Value(profile)}});
    if (callback) callback();
    onLoad.Invoke(profile);

    // Work that waited for this load.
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
    int last = savesData_->GetLastSave();
    if (last < 0) return;
    Load(last, std::move(callback));
}

void SaveLoadManager::DeleteProfile(int profile) {
    IDataProvider* provider = Provider();
    savesData_->profiles.erase(profile);
    if (provider) {
        // The keys, the key list and the rewritten index go together, so a deleted profile no
        // longer shows after a restart.
        Engine::WriteBatch batch;
        for (const auto& key : KeysData::GetCurrentKeys(*provider, profile).keys) batch.DeleteKey(key);
        batch.DeleteKey(KeysData::GetKey(profile));
        batch.SetString(SavesData::STORE_KEYFMT, savesData_->ToJson());
        if (auto result = provider->Commit(batch); !result)
            Engine::Log::Error("Deleting profile " + std::to_string(profile) + " failed: " + result.error);
    }
    if (imageProfile_ == profile) imageProfile_ = -1;
    if (keysCache_.profile == profile) keysCache_.valid = false;
    // Registrations stay, so registered objects keep taking part in saves.
    if (profile == ActiveProfile()) data_.clear();
}

namespace {
const Engine::TypeRegistrar<SaveLoadManager, Engine::Component> kSaveLoadManager("Storyloom.Core.SaveLoadManager",
                                                                                  [](auto&) {});
}  // namespace

}  // namespace Storyloom::Core
