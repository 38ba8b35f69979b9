#pragma once
/// A key-value store held in memory, for tests and tools: the same behaviour as the SQLite store,
/// nothing written to disk. It also counts commits and single writes and can be told to fail the
/// next commit part-way, so that a caller's all-or-nothing handling can be tested.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/IKeyValueStore.h"

namespace Engine {

class MemoryKeyValueStore final : public IKeyValueStore {
public:
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool HasKey(std::string_view key) const override;
    std::vector<std::string> KeysWithPrefix(std::string_view prefix) const override;

    Result<void> SetString(std::string_view key, std::string_view value) override;
    Result<void> SetInt(std::string_view key, int32_t value) override;
    Result<void> SetFloat(std::string_view key, float value) override;
    Result<void> DeleteKey(std::string_view key) override;
    Result<void> DeleteAll() override;
    Result<void> Commit(const WriteBatch& batch, const BatchFinisher& finish) override;
    using IKeyValueStore::Commit;

    /// Test hook: the next `Commit` applies its first `writes` entries, then fails and rolls them
    /// back (with `writes` >= the batch size it fails just before completing). One commit only.
    void FailNextCommitAfter(std::size_t writes) { failAfter_ = writes; }

    /// Every key, sorted by byte value.
    std::vector<std::string> Keys() const;
    std::size_t Size() const { return values_.size(); }
    /// Commits attempted (failed ones included) and single writes (sets, deletes, delete-all) made.
    std::size_t CommitCount() const { return commits_; }
    std::size_t SingleWriteCount() const { return singleWrites_; }

private:
    const StoreValue* Find(std::string_view key) const;
    void Apply(const WriteBatch::Entry& entry);

    std::map<std::string, StoreValue, std::less<>> values_;
    std::optional<std::size_t> failAfter_;
    std::size_t commits_ = 0;
    std::size_t singleWrites_ = 0;
};

}  // namespace Engine
