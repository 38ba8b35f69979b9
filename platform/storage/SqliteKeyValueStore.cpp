/*
 * Stores typed values in one SQLite table, a row per key with a type tag beside the value. Opening
 * a file first inspects it without writing, then sets up the journal, table and version if it is
 * writable, and last prepares the statements that the store keeps for its lifetime. Reads and
 * writes share those statements, so each use binds, steps and resets before the next. A single
 * write runs as its own transaction, while a commit holds the write lock from before its finisher
 * runs until everything is committed or rolled back.
 */
#include "platform/storage/SqliteKeyValueStore.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/Check.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {

// Stored type tags of the `type` column.
constexpr int kString = 0;
// The tags are saved in the file, so renumbering one would make rows already written read as
// another type.
constexpr int kInt = 1;
constexpr int kFloat = 2;

// The value column has no declared type, so SQLite stores each value in the class it was bound
// with. Seek relies on that when it compares the storage class with the tag.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// Keys in messages are quoted and cut to a readable length (at a character boundary).
std::string Quote(std::string_view key) {
    constexpr std::size_t kMax = 80;
    std::size_t end = key.size();
    if (end > kMax) {
        // The byte at 'end' is the first one dropped, so the cut moves back while that byte
        // continues a character. For a 3-byte character at bytes 79 to 81, byte 80 is a
        // continuation and byte 79 is not, so 79 bytes are kept.
        end = kMax;
        while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
    }
    std::string quoted;
    // Room for two quotes and three dots.
    quoted.reserve(end + 5);
    quoted.push_back('\'');
    quoted.append(key.data(), end);
    if (end < key.size()) quoted.append("...");
    quoted.push_back('\'');
    return quoted;
}

// Resets a statement when leaving scope, so that no read transaction stays open between calls
// (an unreset SELECT would pin an old snapshot and keep the write-ahead log from being checkpointed).
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() { sqlite3_reset(statement_); }
    // A copy would reset the statement a second time, possibly while the other holder is still
    // reading its row.
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the key's bytes must
// stay alive until the statement has been stepped and reset. The length is passed because a
// string_view need not end in a zero.
int BindKey(sqlite3_stmt* statement, std::string_view key) {
    return sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Binds type and value of the insert statement (parameters 2 and 3).
int BindValue(sqlite3_stmt* put, int type, std::string_view text, int32_t integer, float number) {
    int rc = sqlite3_bind_int(put, 2, type);
    if (rc != SQLITE_OK) return rc;
    switch (type) {
        case kString:
            return sqlite3_bind_text64(put, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        case kInt:
            return sqlite3_bind_int(put, 3, integer);
        default:
            // SQLite has no stored form for NaN, so it goes in as NULL with the float tag, and
            // GetFloat turns that NULL back into NaN.
            return std::isnan(number) ? sqlite3_bind_null(put, 3) : sqlite3_bind_double(put, 3, number);
    }
}

}  // namespace

// Owns the prepared statements. They belong to one connection and must be finalised before it
// closes, which is why the destructor of the store and the failure path of Open drop this object
// first.
struct SqliteKeyValueStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* keysFrom = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    // Finalising a null statement does nothing, so this also cleans up after a Prepare that
    // stopped half-way.
    ~Statements() {
        for (sqlite3_stmt* s : {get, has, put, erase, eraseAll, keysFrom, begin, commit, rollback})
            sqlite3_finalize(s);
    }

    // Prepares every statement; returns false (with the connection's message) on the first failure.
    bool Prepare(sqlite3* db) {
        struct Item {
            sqlite3_stmt** slot;
            const char* sql;
        };
        const Item items[] = {
            {&get, "SELECT type, value FROM kv WHERE key = ?1"},
            {&has, "SELECT 1 FROM kv WHERE key = ?1"},
            {&put, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)"},
            {&erase, "DELETE FROM kv WHERE key = ?1"},
            {&eraseAll, "DELETE FROM kv"},
            {&keysFrom, "SELECT key FROM kv WHERE key >= ?1 ORDER BY key"},
            // IMMEDIATE takes the write lock up front, so a busy file fails the batch before any write.
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
        };
        for (const Item& item : items) {
            // The persistent flag tells SQLite that the statement will be kept and reused for a
            // long time. On failure the reason stays on the connection, where Open reads it.
            if (sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr) !=
                SQLITE_OK)
                return false;
        }
        return true;
    }
};

namespace {

// What the file holds before anything is written to it.
struct Layout {
    // SQLite reports 0 for a file whose version was never set, which includes a new, empty one.
    int version = 0;
    bool hasTable = false;
    // Set by a table other than 'kv'; indexes, views and triggers are not looked at.
    bool hasOtherObjects = false;
};

// Reads the layout with plain reads only, so a file that is then refused stays byte for byte as
// it was. The first read of the header is where a file that is not a database fails.
bool ReadLayout(sqlite3* db, Layout& layout) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) layout.version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) return false;

    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement,
                           nullptr) != SQLITE_OK)
        return false;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (name && std::string_view(name) == "kv")
            layout.hasTable = true;
        else
            layout.hasOtherObjects = true;
    }
    sqlite3_finalize(statement);
    // Any other code means the list was cut short, so the flags gathered so far cannot be relied
    // on.
    return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Switching to the write-ahead log needs the file to itself for a moment, and SQLite answers
// "database is locked" at once, without waiting, when another process is opening or reading the
// file just then: tried again every few milliseconds for up to the busy timeout.
bool SwitchToWriteAheadLog(sqlite3* db, int busyTimeoutMs) {
    // The steady clock keeps the wait right when the system time is changed. A negative timeout
    // counts as 0, which still allows one attempt.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, busyTimeoutMs));
    for (;;) {
        const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        // Extended result codes are on, so a busy answer may carry detail in its upper bits. For
        // example 261, busy while the log is being recovered, masks to 5, which is SQLITE_BUSY.
        // Other errors will not pass by waiting and end the loop at once.
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Creates the table and stamps the version, as one transaction (two processes opening a new file
// at once both succeed: each statement is idempotent).
bool PrepareFile(sqlite3* db, const SqliteStoreOptions& options, const Layout& layout) {
    // journal_mode answers with the mode in force; a file that cannot run a write-ahead log (an
    // in-memory database) keeps its own, which is just as atomic.
    if (!SwitchToWriteAheadLog(db, options.busyTimeoutMs)) return false;
    // This setting belongs to the connection and not to the file, so it has to come before the
    // early return below. With a write-ahead log, FULL syncs on each commit; NORMAL keeps the file
    // consistent but may lose the latest commits on a power cut.
    if (!Exec(db, options.syncEveryCommit ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL"))
        return false;
    // A file that is already current is opened without taking the write lock.
    if (layout.hasTable && layout.version == SqliteKeyValueStore::SCHEMA_VERSION) return true;
    const std::string stamp = "PRAGMA user_version = " + std::to_string(SqliteKeyValueStore::SCHEMA_VERSION);
    if (!Exec(db, "BEGIN IMMEDIATE")) return false;
    if (!Exec(db, kCreateTable) || !Exec(db, stamp.c_str())) {
        Exec(db, "ROLLBACK");
        return false;
    }
    return Exec(db, "COMMIT");
}

}  // namespace

// Opens or creates the store at 'path'. The checks run from the least to the most intrusive: file
// kind, layout, and only then anything that writes. A file refused for its layout or version has
// therefore not been modified. Each failure after the connection is made goes through 'fail',
// which closes it.
Result<std::unique_ptr<SqliteKeyValueStore>> SqliteKeyValueStore::Open(const std::string& path,
                                                                       const SqliteStoreOptions& options) {
    if (path.empty()) return Fail("cannot open key-value store: the file path is empty");
    const std::string name = "cannot open key-value store '" + path + "': ";

    // A device or a pipe would be opened (and a journal left beside it) before SQLite fails on it.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // If the status cannot be read, the file counts as absent here and SQLite's own open decides
    // what happens.
    const bool exists = !ec && std::filesystem::exists(status);
    if (exists && std::filesystem::is_directory(status)) return Fail(name + "unable to open database file");
    if (exists && !std::filesystem::is_regular_file(status)) return Fail(name + "not a regular file");

    SqliteStoreOptions chosen = options;
    // An existing file without write permission is opened for reading instead of being refused.
    // Its values stay readable, and each write then reports that the file is read-only.
    if (exists && ::access(path.c_str(), W_OK) != 0) chosen.readOnly = true;

    sqlite3* db = nullptr;
    auto fail = [&](std::string message) {
        // The message must be copied before the close, because its text belongs to the connection.
        // SQLite can hand back a connection even when opening fails, so it is closed in that case
        // too; closing a null one does nothing.
        if (message.empty()) message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return Fail(name + message);
    };
    // Without a mutex the connection must not be used by two threads at once. The create flag goes
    // only with writing, so a missing file opened read-only is an error.
    const int flags = (chosen.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail({});
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, chosen.busyTimeoutMs);
    // A longer row fails to be read whole ("string or blob too big") instead of being loaded.
    const std::size_t rowLimit = std::min<std::size_t>(chosen.maxValueBytes + 64 * 1024, 0x7fffffff);
    // The extra 64 KiB leaves room for the key and tag beside a value of the full size: a limit of
    // 1048576 bytes gives a row limit of 1114112. A string that exceeds the value limit but fits
    // in this margin is caught by Seek. The cap keeps the number within an int.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(rowLimit));

    Layout layout;
    if (!ReadLayout(db, layout)) return fail({});
    if (layout.version > SCHEMA_VERSION) {
        return fail("the file has schema version " + std::to_string(layout.version) +
                    ", newer than this build reads (" + std::to_string(SCHEMA_VERSION) +
                    "); it was left unchanged");
    }
    // Tables without 'kv', or a version without it, mean that something else made the file, so
    // nothing is added to it. A file with neither counts as new, and an older one that has 'kv'
    // goes on to be stamped with the current version.
    if (!layout.hasTable && (layout.hasOtherObjects || layout.version > 0))
        return fail("the file holds no 'kv' table (another layout); it was left unchanged");
    if (!layout.hasTable && chosen.readOnly) return fail("the file is read-only and holds no saved data");
    if (!chosen.readOnly && !PrepareFile(db, chosen, layout)) return fail({});

    auto statements = std::make_unique<Statements>();
    // A file with a `kv` table of another shape fails here, naming the missing column.
    if (!statements->Prepare(db)) {
        // Copied first, since the next calls on the connection may replace it. The statements are
        // then finalised so that the connection can close completely.
        std::string message = sqlite3_errmsg(db);
        statements.reset();
        return fail(message);
    }
    std::unique_ptr<SqliteKeyValueStore> store(
        new SqliteKeyValueStore(path, db, std::move(statements), chosen));
    // A writable file has just been stamped with the current version, while a read-only one keeps
    // the version it was found with.
    store->schemaVersion_ = chosen.readOnly ? layout.version : SCHEMA_VERSION;
    return store;
}

// Takes over the connection and its statements. The options are the ones Open settled on, so
// 'readOnly_' is also true for a file that merely lacked write permission.
SqliteKeyValueStore::SqliteKeyValueStore(std::string path, sqlite3* db,
                                         std::unique_ptr<Statements> statements,
                                         const SqliteStoreOptions& options)
    : path_(std::move(path)),
      db_(db),
      statements_(std::move(statements)),
      readOnly_(options.readOnly),
      maxValueBytes_(options.maxValueBytes) {}

// The order matters: the rollback runs a prepared statement, so it comes before the statements are
// finalised, and they go before the connection they belong to.
SqliteKeyValueStore::~SqliteKeyValueStore() {
    RollbackIfOpen();
    statements_.reset();
    sqlite3_close_v2(db_);
}

std::string SqliteKeyValueStore::Describe() const {
    return "key-value store '" + path_ + "'";
}

// Runs the lookup and returns true only if the row holds a usable value of 'type'. The shared
// statement is then left on that row for the caller to read, so the caller must reset it
// afterwards and does so with a ResetOnExit made before the call. A missing key or another type
// gives false without a log line; a failed read is logged.
bool SqliteKeyValueStore::Seek(std::string_view key, int type) const {
    sqlite3_stmt* get = statements_->get;
    int rc = BindKey(get, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(get);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        const std::string reason =
            (rc & 0xff) == SQLITE_TOOBIG
                ? "the value is larger than the limit of " + std::to_string(maxValueBytes_) + " bytes"
                : std::string(sqlite3_errmsg(db_));
        Log::Error(Describe() + ": cannot read " + Quote(key) + ": " + reason);
        return false;
    }
    const int tag = sqlite3_column_int(get, 0);
    // Read before anything can convert the value, because SQLite leaves the reported type
    // undefined after a conversion.
    const int stored = sqlite3_column_type(get, 1);
    SL_CHECK_V(tag >= kString && tag <= kFloat, false,
               Describe() + ": " + Quote(key) + " holds a value of unknown type " + std::to_string(tag) +
                   "; read as missing",
               nullptr);
    SL_CHECK_V(stored != SQLITE_BLOB, false,
               Describe() + ": " + Quote(key) + " holds a BLOB value; read as missing", nullptr);
    if (tag != type) return false;
    // The storage class must agree with the tag too, in case another program edited the file.
    switch (type) {
        case kString:
            if (stored != SQLITE_TEXT) return false;
            if (static_cast<std::size_t>(sqlite3_column_bytes(get, 1)) > maxValueBytes_) {
                Log::Error(Describe() + ": cannot read " + Quote(key) +
                           ": the value is larger than the limit of " + std::to_string(maxValueBytes_) +
                           " bytes");
                return false;
            }
            return true;
        case kInt:
            return stored == SQLITE_INTEGER;
        default:
            // NULL is a stored NaN, and an integer is accepted as a whole number written by
            // another program.
            return stored == SQLITE_FLOAT || stored == SQLITE_NULL || stored == SQLITE_INTEGER;
    }
}

std::string SqliteKeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    // Declared before Seek so that every return path resets the statement. The returned string is
    // built before the reset, which would invalidate the column's text.
    ResetOnExit reset(statements_->get);
    if (!Seek(key, kString)) return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statements_->get, 1));
    // The size comes from SQLite and not from a search for a zero byte, so text with zeros inside
    // comes back whole.
    const int size = sqlite3_column_bytes(statements_->get, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

int32_t SqliteKeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    ResetOnExit reset(statements_->get);
    if (!Seek(key, kInt)) return defaultValue;
    const sqlite3_int64 value = sqlite3_column_int64(statements_->get, 1);
    // SQLite integers have 64 bits. A stored 3000000000 gives the default here, where a plain cast
    // would give -1294967296.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(value);
}

float SqliteKeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    ResetOnExit reset(statements_->get);
    if (!Seek(key, kFloat)) return defaultValue;
    if (sqlite3_column_type(statements_->get, 1) == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    // Every float fits exactly in a double, so a value written by SetFloat is narrowed back
    // without loss.
    return static_cast<float>(sqlite3_column_double(statements_->get, 1));
}

// Looks only for the row and ignores its tag, so a key whose value the getters refuse still counts
// as present.
bool SqliteKeyValueStore::HasKey(std::string_view key) const {
    sqlite3_stmt* has = statements_->has;
    ResetOnExit reset(has);
    int rc = BindKey(has, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(has);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        Log::Error(Describe() + ": cannot read " + Quote(key) + ": " + sqlite3_errmsg(db_));
    return false;
}

std::vector<std::string> SqliteKeyValueStore::KeysWithPrefix(std::string_view prefix) const {
    sqlite3_stmt* keys = statements_->keysFrom;
    ResetOnExit reset(keys);
    std::vector<std::string> out;
    int rc = BindKey(keys, prefix);
    // Keys come in byte order (SQLite's default collation), so the prefixed ones are one run.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(keys);
        if (rc != SQLITE_ROW) break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys, 0));
        std::string_view key(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(keys, 0)));
        // With prefix 'a:' and keys 'a:1', 'a:2', 'b', the scan ends at 'b'. The code is set to
        // DONE there so that stopping early is not reported as an error below.
        if (key.substr(0, prefix.size()) != prefix) {
            rc = SQLITE_DONE;
            break;
        }
        // Copied because the column's text is only valid until the next step.
        out.emplace_back(key);
    }
    // After an error the keys read so far are still returned, so the list may be incomplete.
    if (rc != SQLITE_DONE)
        Log::Error(Describe() + ": cannot list the keys under " + Quote(prefix) + ": " + sqlite3_errmsg(db_));
    return out;
}

// Shows the stored tag and whether the value is a BLOB without the checks Seek makes, so rows the
// getters refuse can be examined. A missing key and a failed read both give nullopt, and neither
// is logged.
std::optional<SqliteKeyValueStore::RawEntry> SqliteKeyValueStore::Inspect(std::string_view key) const {
    sqlite3_stmt* get = statements_->get;
    ResetOnExit reset(get);
    int rc = BindKey(get, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(get);
    if (rc != SQLITE_ROW) return std::nullopt;
    return RawEntry{sqlite3_column_int(get, 0), sqlite3_column_type(get, 1) == SQLITE_BLOB};
}

Result<void> SqliteKeyValueStore::CheckIntegrity() const {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK)
        return Fail(Describe() + ": cannot check the file: " + sqlite3_errmsg(db_));
    std::string problems;
    int rc;
    // SQLite answers with the single row 'ok' or with a row for each problem, and the problems are
    // joined into one message.
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (line && std::string_view(line) != "ok")
            problems += (problems.empty() ? "" : "; ") + std::string(line);
    }
    // The check itself can fail before it reports a problem; the connection's error then stands in
    // for the list.
    if (rc != SQLITE_DONE && problems.empty()) problems = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    if (!problems.empty()) return Fail(Describe() + ": the file is damaged: " + problems);
    return Success();
}

// Turns the result code of a finished write into a Result. It must be called before the connection
// is used for anything else, since the reason is the connection's latest error.
Result<void> SqliteKeyValueStore::Finish(int rc, const char* what, std::string_view key) const {
    if (rc == SQLITE_DONE || rc == SQLITE_OK) return Success();
    return Fail(Describe() + ": cannot " + what + " " + Quote(key) + ": " + sqlite3_errmsg(db_));
}

// Refuses a write before any statement runs. The limit covers the value and not the key, and a
// value of exactly the limit passes. Numbers and deletes pass 0 bytes, so for them only the
// read-only test can fail.
Result<void> SqliteKeyValueStore::CheckWrite(std::string_view key, std::size_t valueBytes) const {
    if (readOnly_) return Fail(Describe() + ": cannot write " + Quote(key) + ": the file is open read-only");
    if (valueBytes > maxValueBytes_) {
        return Fail(Describe() + ": cannot write " + Quote(key) + ": the value of " +
                    std::to_string(valueBytes) + " bytes is larger than the limit of " +
                    std::to_string(maxValueBytes_) + " bytes");
    }
    return Success();
}

namespace {
// Runs one bound write statement to its end.
int Run(sqlite3_stmt* statement, int bindResult) {
    ResetOnExit reset(statement);
    // A failed bind is passed on without stepping, since the statement would otherwise run with a
    // parameter left from an earlier use.
    return bindResult == SQLITE_OK ? sqlite3_step(statement) : bindResult;
}

// The caller fills in the argument that matches 'type'; BindValue ignores the other two.
int RunPut(sqlite3_stmt* put, std::string_view key, int type, std::string_view text, int32_t integer,
           float number) {
    int rc = BindKey(put, key);
    if (rc == SQLITE_OK) rc = BindValue(put, type, text, integer, number);
    return Run(put, rc);
}
}  // namespace

Result<void> SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (auto allowed = CheckWrite(key, value.size()); !allowed) return allowed;
    return Finish(RunPut(statements_->put, key, kString, value, 0, 0.0f), "write", key);
}

Result<void> SqliteKeyValueStore::SetInt(std::string_view key, int32_t value) {
    if (auto allowed = CheckWrite(key, 0); !allowed) return allowed;
    return Finish(RunPut(statements_->put, key, kInt, {}, value, 0.0f), "write", key);
}

Result<void> SqliteKeyValueStore::SetFloat(std::string_view key, float value) {
    if (auto allowed = CheckWrite(key, 0); !allowed) return allowed;
    return Finish(RunPut(statements_->put, key, kFloat, {}, 0, value), "write", key);
}

Result<void> SqliteKeyValueStore::DeleteKey(std::string_view key) {
    if (auto allowed = CheckWrite(key, 0); !allowed) return allowed;
    // Deleting a missing key matches no row but still ends in DONE, so it counts as success.
    return Finish(Run(statements_->erase, BindKey(statements_->erase, key)), "delete", key);
}

Result<void> SqliteKeyValueStore::DeleteAll() {
    if (readOnly_) return Fail(Describe() + ": cannot delete all keys: the file is open read-only");
    const int rc = Run(statements_->eraseAll, SQLITE_OK);
    if (rc == SQLITE_DONE) return Success();
    return Fail(Describe() + ": cannot delete all keys: " + sqlite3_errmsg(db_));
}

// Has no effect outside a transaction, so the destructor and the failure paths of Commit can call
// it without knowing whether BEGIN succeeded.
void SqliteKeyValueStore::RollbackIfOpen() {
    // SQLite rolls back by itself after some errors (a full disk, an interrupted write); only an
    // open transaction needs an explicit ROLLBACK.
    if (!sqlite3_get_autocommit(db_)) Run(statements_->rollback, SQLITE_OK);
}

// Writes one batch entry, or deletes its key if it has no value, and returns SQLite's code with
// DONE for success. It checks neither the read-only state nor the size limit; Commit does both
// before calling it.
int SqliteKeyValueStore::Apply(const WriteBatch::Entry& entry) {
    if (!entry.value) return Run(statements_->erase, BindKey(statements_->erase, entry.key));
    if (const auto* text = std::get_if<std::string>(&*entry.value))
        return RunPut(statements_->put, entry.key, kString, *text, 0, 0.0f);
    if (const auto* integer = std::get_if<int32_t>(&*entry.value))
        return RunPut(statements_->put, entry.key, kInt, {}, *integer, 0.0f);
    return RunPut(statements_->put, entry.key, kFloat, {}, 0, std::get<float>(*entry.value));
}

Result<void> SqliteKeyValueStore::Commit(const WriteBatch& batch, const BatchFinisher& finish) {
    // Cleared on entry, so the armed failure is spent even if this commit fails for another
    // reason.
    const std::optional<std::size_t> failAfter = std::exchange(failAfter_, std::nullopt);
    // With nothing to do, the write lock is not taken, and the call succeeds even on a read-only
    // store.
    if (batch.Empty() && !failAfter && !finish) return Success();

    WriteBatch tail;
    std::size_t total = batch.Size();
    // Callers build the message before this runs, so the rollback cannot replace the SQLite error
    // it quotes.
    auto abandon = [&](std::string message) {
        RollbackIfOpen();
        return Fail(Describe() + ": batch of " + std::to_string(total) +
                    " writes failed: " + std::move(message) + "; nothing was written");
    };
    if (readOnly_) return abandon("the file is open read-only");

    // The lock comes before the finisher, so no other process can change what it reads until this
    // commit ends.
    if (Run(statements_->begin, SQLITE_OK) != SQLITE_DONE)
        return abandon(std::string("cannot start a transaction: ") + sqlite3_errmsg(db_));
    if (finish) {
        if (auto finished = finish(*this, tail); !finished) return abandon(finished.Error());
        total += tail.Size();
    }

    // Counts across both parts. With 3 writes in the batch and 2 in the tail, a failure in the
    // first tail write is reported as write 4 in a batch of 5.
    std::size_t index = 0;
    for (const WriteBatch* part : {&batch, &std::as_const(tail)}) {
        for (const WriteBatch::Entry& entry : part->Entries()) {
            if (failAfter && index == *failAfter)
                return abandon("injected failure after " + std::to_string(index) + " writes");
            const auto* text = entry.value ? std::get_if<std::string>(&*entry.value) : nullptr;
            // Apply does not go through CheckWrite, so the limit is enforced here. The writes made
            // before an oversized one are rolled back with it.
            if (text && text->size() > maxValueBytes_) {
                return abandon("write " + std::to_string(index + 1) + " (" + Quote(entry.key) +
                               "): the value of " + std::to_string(text->size()) +
                               " bytes is larger than the limit of " + std::to_string(maxValueBytes_) +
                               " bytes");
            }
            if (Apply(entry) != SQLITE_DONE) {
                return abandon("write " + std::to_string(index + 1) + " (" + Quote(entry.key) +
                               "): " + sqlite3_errmsg(db_));
            }
            ++index;
        }
    }
    // Reached when the armed count is at least the number of writes: all of them have run, and the
    // commit is abandoned just before COMMIT.
    if (failAfter) return abandon("injected failure after " + std::to_string(total) + " writes");

    // A COMMIT that fails can leave the transaction open, and 'abandon' then rolls it back.
    if (Run(statements_->commit, SQLITE_OK) != SQLITE_DONE)
        return abandon(std::string("cannot commit: ") + sqlite3_errmsg(db_));
    return Success();
}

}  // namespace Engine
