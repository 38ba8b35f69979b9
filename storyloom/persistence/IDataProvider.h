#pragma once
/// Where saved games go: a replaceable data asset in front of a key-value store. Numbers default
/// to decimal text through the string operations; providers may store them natively.
///
/// A save writes many keys at once through `Commit`. A provider with an atomic multi-key write
/// (the default provider: one store transaction) applies all of the batch or none of it and says
/// so through `HasAtomicBatch`; the base version writes key by key, as a provider without a batch
/// would, and stops at the first write it is told failed.

#include <functional>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/storage/IKeyValueStore.h"

namespace Storyloom::Core {

class IDataProvider;

/// Runs inside a commit, before the batch's writes: reads `provider` (on an atomic provider, with
/// the store locked, so it sees every save committed before) and adds writes to `tail`.
using CommitFinisher = std::function<Engine::Result<void>(IDataProvider& provider, Engine::WriteBatch& tail)>;

class IDataProvider : public Engine::Asset {
public:
    std::string title;
    std::string description;

    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteAll() = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) = 0;

    virtual float GetFloat(const std::string& key, float defaultValue);
    virtual int GetInt(const std::string& key, int defaultValue);
    virtual void SetFloat(const std::string& key, float value);
    virtual void SetInt(const std::string& key, int value);

    /// Applies the batch's writes in order (sets of strings, ints and floats; deletes), then those
    /// `finish` adds. Atomic providers apply all or none; the base version runs `finish`, then writes
    /// key by key and reports success (the single-key operations have no error channel).
    virtual Engine::Result<void> Commit(const Engine::WriteBatch& batch, const CommitFinisher& finish);
    Engine::Result<void> Commit(const Engine::WriteBatch& batch) { return Commit(batch, {}); }
    /// True when `Commit` applies all of a batch or none of it.
    virtual bool HasAtomicBatch() const { return false; }
};

}  // namespace Storyloom::Core
