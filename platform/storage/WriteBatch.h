#pragma once
/// A list of key-value writes collected first and then handed to `IKeyValueStore::Commit`, which
/// applies them all or none. Building a batch touches no store; one batch may be committed to
/// several stores or more than once.
///
///   WriteBatch batch;
///   batch.SetString("gamedata:01:variables:global", json).SetInt("gamedata:01:count", 3);
///   batch.DeleteKey("gamedata:01:old");
///   Result<void> result = store.Commit(batch);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

/// One stored value: text, a 32-bit integer or a float.
using StoreValue = std::variant<std::string, int32_t, float>;

class WriteBatch {
public:
    /// One write: `value` set means "set the key to it", empty means "delete the key".
    struct Entry {
        std::string key;
        std::optional<StoreValue> value;
    };

    WriteBatch& SetString(std::string key, std::string value);
    WriteBatch& SetInt(std::string key, int32_t value);
    WriteBatch& SetFloat(std::string key, float value);
    WriteBatch& DeleteKey(std::string key);

    /// The writes in the order they were added; a later write to the same key wins.
    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    void Reserve(std::size_t count) { entries_.reserve(count); }

private:
    std::vector<Entry> entries_;
};

}  // namespace Engine
