#pragma once
/// The default persistent key-value store: one SQLite database file.
///
/// File layout: one table `kv(key TEXT PRIMARY KEY, type INTEGER, value)` without row ids. `type` is
/// 0 for a string (value TEXT), 1 for an integer (value INTEGER, 32-bit range), 2 for a float (value
/// REAL; NaN is stored as NULL because SQLite cannot hold a NaN REAL, and reads back as NaN).
/// The file's `user_version` holds the layout's schema version (SCHEMA_VERSION); a file of a newer
/// version, or one holding tables but no `kv` table, is refused at open and left untouched. A value
/// of an unknown type tag or a BLOB reads as missing with a warning naming the key.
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
#include <vector>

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
    /// Open without writing anything to the file (no journal change, no table, no version stamp);
    /// every write fails. Chosen by itself for a file this process may not write.
    bool readOnly = false;
    /// The largest value written or read, in bytes: a longer one fails to write, and reads as
    /// missing with an error, without being read whole.
    std::size_t maxValueBytes = 64u << 20;
};

class SqliteKeyValueStore final : public IKeyValueStore {
public:
    /// The layout version this build writes and reads (stored in the file's `user_version`).
    static constexpr int SCHEMA_VERSION = 1;

    /// Opens `path`, creating the file (not its folder) when missing. Fails with a message naming the
    /// file when it cannot be opened or created, is not a regular file, is not a SQLite database,
    /// has a newer schema version, or holds tables but not ours. A refused file is left as it was.
    static Result<std::unique_ptr<SqliteKeyValueStore>> Open(const std::string& path,
                                                             const SqliteStoreOptions& options = {});

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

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
    /// One immediate transaction (the write lock is taken first, so `finish` reads the latest
    /// committed state); on any failure it is rolled back and the file keeps its old values.
    Result<void> Commit(const WriteBatch& batch, const BatchFinisher& finish) override;
    using IKeyValueStore::Commit;

    /// SQLite's own check of the file (pages, indexes): success, or the problems it found.
    Result<void> CheckIntegrity() const;
    /// The stored type tag of `key` (0 string, 1 int, 2 float, others unknown) and whether its
    /// value is a BLOB; empty when the key is missing. For tools that inspect a file.
    struct RawEntry {
        int type = 0;
        bool blob = false;
    };
    std::optional<RawEntry> Inspect(std::string_view key) const;
    bool ReadOnly() const { return readOnly_; }
    /// The file's schema version: SCHEMA_VERSION once opened for writing; as found when read-only
    /// (0 for a file from before versions).
    int SchemaVersion() const { return schemaVersion_; }

    /// Test hook: the next `Commit` really writes its first `writes` entries inside its transaction,
    /// then fails and rolls back (with `writes` >= the batch size it fails just before COMMIT).
    void FailNextCommitAfter(std::size_t writes) { failAfter_ = writes; }

    const std::string& Path() const { return path_; }

private:
    struct Statements;

    SqliteKeyValueStore(std::string path, sqlite3* db, std::unique_ptr<Statements> statements,
                        const SqliteStoreOptions& options);
    /// Steps the lookup statement for `key`; true when it stands on a row of `type` (the caller
    /// reads the value, then resets the statement). Logs read failures, unknown tags and BLOBs.
    bool Seek(std::string_view key, int type) const;
    /// Turns a write's SQLite result into a Result naming `what` and `key`.
    Result<void> Finish(int rc, const char* what, std::string_view key) const;
    /// Fails a write that cannot happen: a read-only store, or a value over the size limit.
    Result<void> CheckWrite(std::string_view key, std::size_t valueBytes) const;
    /// Writes one batch entry inside the open transaction; SQLite's result code.
    int Apply(const WriteBatch::Entry& entry);
    void RollbackIfOpen();
    std::string Describe() const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::optional<std::size_t> failAfter_;
    bool readOnly_ = false;
    std::size_t maxValueBytes_ = 0;
    int schemaVersion_ = 0;
};

}  // namespace Engine
