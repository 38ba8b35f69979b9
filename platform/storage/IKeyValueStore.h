#pragma once
/// Persistent key-value storage: the interface the game's save data goes through.
///
/// Keys are arbitrary UTF-8 text (colons, spaces, quotes and the empty key are all ordinary keys).
/// Every key holds one typed value: a string, a 32-bit integer or a float. A getter returns its
/// default when the key is missing or holds a value of another type (an int key read as a float
/// gives the float default; nothing converts).
///
/// Writes report failure through `Result<void>` and do not log: the caller knows what the write was
/// for and names it in its own message. Reads have no error channel, so a read that fails (a broken
/// file) logs an error and returns the default. Nothing throws.
///
/// A store is used from one thread at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/storage/WriteBatch.h"

namespace Engine {

class IKeyValueStore;

/// Runs inside a commit's transaction, once the store is locked for writing: it may read the store
/// (every commit made before the lock is visible) and add writes to `tail`, which are applied after
/// the batch's own. A failure abandons the whole commit. Used to merge what another process wrote
/// into a value that is then rewritten (the profile index of a save file).
using BatchFinisher = std::function<Result<void>(const IKeyValueStore& store, WriteBatch& tail)>;

class IKeyValueStore {
public:
    virtual ~IKeyValueStore() = default;

    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    /// True when the key holds a value of any type.
    virtual bool HasKey(std::string_view key) const = 0;

    /// Every key that starts with `prefix`, sorted by byte value.
    virtual std::vector<std::string> KeysWithPrefix(std::string_view prefix) const = 0;

    /// Each single write is its own transaction and replaces the key's value and type.
    virtual Result<void> SetString(std::string_view key, std::string_view value) = 0;
    virtual Result<void> SetInt(std::string_view key, int32_t value) = 0;
    virtual Result<void> SetFloat(std::string_view key, float value) = 0;
    /// Deleting a missing key succeeds and changes nothing.
    virtual Result<void> DeleteKey(std::string_view key) = 0;
    virtual Result<void> DeleteAll() = 0;

    /// Applies every write of `batch`, in order, as one transaction: afterwards either all of them
    /// are visible or, on failure, none is and every old value is whole. An empty batch succeeds.
    /// `finish` (if set) runs inside the transaction first; its writes follow the batch's.
    virtual Result<void> Commit(const WriteBatch& batch, const BatchFinisher& finish) = 0;
    Result<void> Commit(const WriteBatch& batch) { return Commit(batch, {}); }
};

}  // namespace Engine
