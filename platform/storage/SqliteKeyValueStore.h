#pragma once
/// The default persistent key-value store: one SQLite database file.
///
/// File layout: one table `kv(key TEXT PRIMARY KEY, type INTEGER, value)` without row ids. `type` is
/// 0 for a string (value TEXT), 1 for an integer (value INTEGER, 32-bit range), 2 for a float (value
/// REAL; NaN is stored as NULL because SQLite cannot hold a NaN REAL, and reads back as NaN).
///
/// Durability: the file runs in write-ahead-log mode (beside it live `<file>-wal` and `<file>-shm`
/// while it is open). A commit is atomic whatever happens to the process: killed mid-write, the next
/// open rolls back to the last completed commit, and a commit that returned ok is never lost to a
/// process kill. By default `synchronous=NORMAL`: a power cut or an OS crash still leaves the file
/// whole at an earlier commit, but may lose the last few; `syncEveryCommit` makes every commit
/// survive power loss too (one fsync per commit).
///
/// Several stores (in this process or others) may open the same file; a writer waits up to
/// `busyTimeoutMs` for another's write to end. Statements are prepared once at open and reused.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/IKeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

struct SqliteStoreOptions {
    /// true: `synchronous=FULL`, each commit is on disk before it returns (survives power loss).
    /// false: `synchronous=NORMAL`, commits survive a process kill; the last ones may be lost on
    /// power loss, but the file stays whole.
    bool syncEveryCommit = false;
    /// How long a write waits for another connection's write lock before failing, in milliseconds.
    int busyTimeoutMs = 5000;
};

class SqliteKeyValueStore;

/// What `SqliteKeyValueStore::Open` gives: a store, or a message naming the file and the fault.
struct SqliteOpenResult {
    std::unique_ptr<SqliteKeyValueStore> store;
    std::string error;
    explicit operator bool() const { return store != nullptr; }
};

class SqliteKeyValueStore final : public IKeyValueStore {
public:
    /// Opens `path`, creating the file (not its folder) when missing. Fails with a message naming the
    /// file when it cannot be opened or created, or is not a SQLite database.
    static SqliteOpenResult Open(const std::string& path, const SqliteStoreOptions& options = {});

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    bool HasKey(std::string_view key) const override;

    StoreResult SetString(std::string_view key, std::string_view value) override;
    StoreResult SetInt(std::string_view key, int32_t value) override;
    StoreResult SetFloat(std::string_view key, float value) override;
    StoreResult DeleteKey(std::string_view key) override;
    StoreResult DeleteAll() override;
    /// One transaction; on any failure it is rolled back and the file keeps its old values.
    StoreResult Commit(const WriteBatch& batch) override;

    /// Test hook: the next `Commit` really writes its first `writes` entries inside its transaction,
    /// then fails and rolls back (with `writes` >= the batch size it fails just before COMMIT).
    void FailNextCommitAfter(std::size_t writes) { failAfter_ = writes; }

    const std::string& Path() const { return path_; }

private:
    struct Statements;

    SqliteKeyValueStore(std::string path, sqlite3* db, std::unique_ptr<Statements> statements);
    /// Steps the lookup statement for `key`; true when it stands on a row of `type` (the caller
    /// reads the value, then resets the statement). Logs read failures.
    bool Seek(std::string_view key, int type) const;
    /// Turns a write's SQLite result into a StoreResult naming `what` and `key`.
    StoreResult Finish(int rc, const char* what, std::string_view key) const;
    void RollbackIfOpen();
    std::string Describe() const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::optional<std::size_t> failAfter_;
};

}  // namespace Engine
