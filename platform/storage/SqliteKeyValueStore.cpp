#include "platform/storage/SqliteKeyValueStore.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Log.h"

namespace Engine {

namespace {

// Stored type tags of the `type` column.
constexpr int kString = 0;
constexpr int kInt = 1;
constexpr int kFloat = 2;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// Keys in messages are quoted and cut to a readable length (at a character boundary).
std::string Quote(std::string_view key) {
    constexpr std::size_t kMax = 80;
    std::size_t end = key.size();
    if (end > kMax) {
        end = kMax;
        while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
    }
    std::string quoted;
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
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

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
            return std::isnan(number) ? sqlite3_bind_null(put, 3) : sqlite3_bind_double(put, 3, number);
    }
}

}  // namespace

struct SqliteKeyValueStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    ~Statements() {
        for (sqlite3_stmt* s : {get, has, put, erase, eraseAll, begin, commit, rollback}) sqlite3_finalize(s);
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
            // IMMEDIATE takes the write lock up front, so a busy file fails the batch before any write.
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
        };
        for (const Item& item : items) {
            if (sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr) !=
                SQLITE_OK)
                return false;
        }
        return true;
    }
};

SqliteOpenResult SqliteKeyValueStore::Open(const std::string& path, const SqliteStoreOptions& options) {
    SqliteOpenResult result;
    if (path.empty()) {
        result.error = "cannot open key-value store: the file path is empty";
        return result;
    }
    auto fail = [&](sqlite3* db, const char* fallback) {
        result.error = "cannot open key-value store '" + path + "': " + (db ? sqlite3_errmsg(db) : fallback);
        sqlite3_close_v2(db);
        return std::move(result);
    };

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail(db, "out of memory");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);

    // The first statement reads the file header: this is where a file that is not a database fails.
    // journal_mode answers with the mode in force; a file that cannot run a write-ahead log (an
    // in-memory database) keeps its own, which is just as atomic.
    if (sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, nullptr);
    const char* sync = options.syncEveryCommit ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    if (sqlite3_exec(db, sync, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(db, nullptr);
    if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(db, nullptr);

    auto statements = std::make_unique<Statements>();
    // A file with a `kv` table of another shape fails here, naming the missing column.
    if (!statements->Prepare(db)) {
        std::string message = sqlite3_errmsg(db);
        statements.reset();
        result.error = "cannot open key-value store '" + path + "': " + message;
        sqlite3_close_v2(db);
        return result;
    }
    result.store.reset(new SqliteKeyValueStore(path, db, std::move(statements)));
    return result;
}

SqliteKeyValueStore::SqliteKeyValueStore(std::string path, sqlite3* db,
                                         std::unique_ptr<Statements> statements)
    : path_(std::move(path)), db_(db), statements_(std::move(statements)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    RollbackIfOpen();
    statements_.reset();
    sqlite3_close_v2(db_);
}

std::string SqliteKeyValueStore::Describe() const {
    return "key-value store '" + path_ + "'";
}

bool SqliteKeyValueStore::Seek(std::string_view key, int type) const {
    sqlite3_stmt* get = statements_->get;
    int rc = BindKey(get, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(get);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        Log::Error(Describe() + ": cannot read " + Quote(key) + ": " + sqlite3_errmsg(db_));
        return false;
    }
    if (sqlite3_column_int(get, 0) != type) return false;
    // The storage class must agree with the tag too, in case another program edited the file.
    const int stored = sqlite3_column_type(get, 1);
    switch (type) {
        case kString:
            return stored == SQLITE_TEXT;
        case kInt:
            return stored == SQLITE_INTEGER;
        default:
            return stored == SQLITE_FLOAT || stored == SQLITE_NULL || stored == SQLITE_INTEGER;
    }
}

std::string SqliteKeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    ResetOnExit reset(statements_->get);
    if (!Seek(key, kString)) return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statements_->get, 1));
    const int size = sqlite3_column_bytes(statements_->get, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

int32_t SqliteKeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    ResetOnExit reset(statements_->get);
    if (!Seek(key, kInt)) return defaultValue;
    const sqlite3_int64 value = sqlite3_column_int64(statements_->get, 1);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(value);
}

float SqliteKeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    ResetOnExit reset(statements_->get);
    if (!Seek(key, kFloat)) return defaultValue;
    if (sqlite3_column_type(statements_->get, 1) == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(statements_->get, 1));
}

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

StoreResult SqliteKeyValueStore::Finish(int rc, const char* what, std::string_view key) const {
    if (rc == SQLITE_DONE || rc == SQLITE_OK) return StoreResult::Ok();
    return StoreResult::Fail(Describe() + ": cannot " + what + " " + Quote(key) + ": " + sqlite3_errmsg(db_));
}

namespace {
// Runs one bound write statement to its end.
int Run(sqlite3_stmt* statement, int bindResult) {
    ResetOnExit reset(statement);
    return bindResult == SQLITE_OK ? sqlite3_step(statement) : bindResult;
}

int RunPut(sqlite3_stmt* put, std::string_view key, int type, std::string_view text, int32_t integer,
           float number) {
    int rc = BindKey(put, key);
    if (rc == SQLITE_OK) rc = BindValue(put, type, text, integer, number);
    return Run(put, rc);
}
}  // namespace

StoreResult SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    return Finish(RunPut(statements_->put, key, kString, value, 0, 0.0f), "write", key);
}

StoreResult SqliteKeyValueStore::SetInt(std::string_view key, int32_t value) {
    return Finish(RunPut(statements_->put, key, kInt, {}, value, 0.0f), "write", key);
}

StoreResult SqliteKeyValueStore::SetFloat(std::string_view key, float value) {
    return Finish(RunPut(statements_->put, key, kFloat, {}, 0, value), "write", key);
}

StoreResult SqliteKeyValueStore::DeleteKey(std::string_view key) {
    return Finish(Run(statements_->erase, BindKey(statements_->erase, key)), "delete", key);
}

StoreResult SqliteKeyValueStore::DeleteAll() {
    const int rc = Run(statements_->eraseAll, SQLITE_OK);
    if (rc == SQLITE_DONE) return StoreResult::Ok();
    return StoreResult::Fail(Describe() + ": cannot delete all keys: " + sqlite3_errmsg(db_));
}

void SqliteKeyValueStore::RollbackIfOpen() {
    // SQLite rolls back by itself after some errors (a full disk, an interrupted write); only an
    // open transaction needs an explicit ROLLBACK.
    if (!sqlite3_get_autocommit(db_)) Run(statements_->rollback, SQLITE_OK);
}

StoreResult SqliteKeyValueStore::Commit(const WriteBatch& batch) {
    const std::optional<std::size_t> failAfter = std::exchange(failAfter_, std::nullopt);
    const auto& entries = batch.Entries();
    if (entries.empty() && !failAfter) return StoreResult::Ok();
    const std::string count = std::to_string(entries.size());

    auto abandon = [&](std::string message) {
        RollbackIfOpen();
        return StoreResult::Fail(Describe() + ": batch of " + count +
                                 " writes failed: " + std::move(message) + "; nothing was written");
    };

    if (Run(statements_->begin, SQLITE_OK) != SQLITE_DONE)
        return abandon(std::string("cannot start a transaction: ") + sqlite3_errmsg(db_));

    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (failAfter && i == *failAfter)
            return abandon("injected failure after " + std::to_string(i) + " writes");
        const WriteBatch::Entry& entry = entries[i];
        int rc;
        if (!entry.value) {
            rc = Run(statements_->erase, BindKey(statements_->erase, entry.key));
        } else if (const auto* text = std::get_if<std::string>(&*entry.value)) {
            rc = RunPut(statements_->put, entry.key, kString, *text, 0, 0.0f);
        } else if (const auto* integer = std::get_if<int32_t>(&*entry.value)) {
            rc = RunPut(statements_->put, entry.key, kInt, {}, *integer, 0.0f);
        } else {
            rc = RunPut(statements_->put, entry.key, kFloat, {}, 0, std::get<float>(*entry.value));
        }
        if (rc != SQLITE_DONE) {
            return abandon("write " + std::to_string(i + 1) + " (" + Quote(entry.key) +
                           "): " + sqlite3_errmsg(db_));
        }
    }
    if (failAfter) return abandon("injected failure after " + count + " writes");

    if (Run(statements_->commit, SQLITE_OK) != SQLITE_DONE)
        return abandon(std::string("cannot commit: ") + sqlite3_errmsg(db_));
    return StoreResult::Ok();
}

}  // namespace Engine
