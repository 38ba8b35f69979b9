/*
 * Keeps a JSON list of keys for each profile, because IDataProvider has no way to enumerate what
 * it stores. Update reads the stored list, merges new keys into it and writes it back; AddDeletes
 * reads the same list and turns it into deletes, which Delete commits as one batch. A missing and
 * an unreadable list both read as empty, so the next Update then starts a new list from its own
 * keys.
 */
#include "storyloom/persistence/KeysData.h"

#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/storage/WriteBatch.h"
#include "storyloom/persistence/IDataProvider.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/internal/KnownMembers.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

std::string KeysData::GetKey(int profile) {
    return SaveLoadManager::GetKeyName(profile, "key-references");
}

KeysData::Data KeysData::GetCurrentKeys(IDataProvider& provider, int profile) {
    Data data;
    std::string key = GetKey(profile);
    std::string text = provider.GetString(key, "");
    if (!text.empty() && !FromJson(text, data, key)) {
        Engine::Log::Error("The key list \"" + key + "\" cannot be read; treating it as empty");
        data.keys.clear();
    }
    return data;
}

KeysData::Data KeysData::Merge(Data current, const std::vector<std::string>& keys) {
    // Equal means the same keys in the same order; a different order takes the slower path below
    // and still adds nothing.
    if (current.keys == keys) return current;  // saves in a row write the same keys
    std::unordered_set<std::string> present(current.keys.begin(), current.keys.end());
    for (const auto& key : keys) {
        // `second` is true only for a key not seen before, so repeats inside `keys` are dropped
        // too: [a, b] merged with [b, c, c] gives [a, b, c].
        if (present.insert(key).second) current.keys.push_back(key);
    }
    return current;
}

std::string KeysData::ToJson(const Data& data) {
    Json root = Json::object();
    root["keys"] = data.keys;
    return RecordJson::Dump(root);
}

bool KeysData::FromJson(const std::string& json, Data& out, const std::string& key) {
    Json root;
    if (!RecordJson::Parse(json, root) || !root.is_object()) return false;
    if (!key.empty()) RecordJson::ReportUnknownMembers(root, {"keys"}, key);
    // Filled aside and moved to `out` at the end, so a list that fails half way leaves the
    // caller's data as it was.
    Data read;
    auto keys = root.find("keys");
    // A missing or null member is an empty list, not a failure: {} returns true with no keys.
    if (keys != root.end() && !keys->is_null()) {
        if (!keys->is_array()) return false;
        for (const auto& key : *keys) {
            if (!key.is_string()) return false;
            read.keys.push_back(key.get<std::string>());
        }
    }
    out = std::move(read);
    return true;
}

void KeysData::Update(IDataProvider& provider, int profile, const std::vector<std::string>& keys) {
    Data merged = Merge(GetCurrentKeys(provider, profile), keys);
    provider.SetString(GetKey(profile), ToJson(merged));
}

void KeysData::AddDeletes(IDataProvider& provider, int profile, Engine::WriteBatch& batch) {
    // Only the profile's own keys: a tampered list naming another profile's records must not
    // delete them.
    const std::string prefix = SaveLoadManager::GetKeyName(profile, "");
    for (const auto& key : GetCurrentKeys(provider, profile).keys)
        if (key.starts_with(prefix)) batch.DeleteKey(key);
    // Added even when the list is empty, so an unreadable list is removed as well. It comes last:
    // on a provider that writes key by key, a delete cut short still leaves the list naming the
    // remaining records.
    batch.DeleteKey(GetKey(profile));
}

void KeysData::Delete(IDataProvider& provider, int profile) {
    Engine::WriteBatch batch;
    AddDeletes(provider, profile, batch);
    // A failure is only logged; callers that must know the outcome can use AddDeletes and commit
    // the batch themselves.
    if (auto result = provider.Commit(batch); !result)
        Engine::Log::Error("Deleting the keys of profile " + std::to_string(profile) +
                           " failed: " + result.Error());
}

}  // namespace Storyloom::Core
