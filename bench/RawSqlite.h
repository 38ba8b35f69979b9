#pragma once
// Plain SQLite, set up as SqliteKeyValueStore sets up its file: the baseline of the storage and
// save benchmarks.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace Bench {

/// Keys and values side by side, as written or read in one go.
struct Rows {
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

/// Opens (creating) `path` with the store's journal mode, sync level and table; null (the
/// benchmark skipped with SQLite's message) when that fails.
inline sqlite3* OpenRaw(benchmark::State& state, const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                     "value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

/// The store's insert statement.
inline sqlite3_stmt* PrepareInsert(sqlite3* db) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &insert,
                       nullptr);
    return insert;
}

/// Writes every row as text in one transaction.
inline void InsertRaw(sqlite3* db, sqlite3_stmt* insert, const Rows& rows) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < rows.keys.size(); ++i) {
        const std::string& key = rows.keys[i];
        const std::string& value = rows.values[i];
        sqlite3_bind_text64(insert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(insert, 2, 0);
        sqlite3_bind_text64(insert, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace Bench
