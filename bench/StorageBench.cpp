// Key-value storage: the SQLite store beside raw SQLite doing the same work on the same file layout
// (table, journal mode and synchronous setting as SqliteKeyValueStore uses), so the ratio shows what
// the store's own layer costs.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include "RawSqlite.h"
#include "TempDatabase.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/SqliteKeyValueStore.h"

namespace {

using Records = Bench::Rows;

// Save-like data: profile-scoped keys and JSON records of 60 to 250 bytes.
Records MakeRecords(int count) {
    Records records;
    records.keys.reserve(count);
    records.values.reserve(count);
    char key[64];
    for (int i = 0; i < count; ++i) {
        // Zero padding makes text order match number order (object-00042 comes before
        // object-00100) up to 99999, so the rows are written in ascending key order.
        std::snprintf(key, sizeof key, "gamedata:01:object-%05d", i);
        records.keys.emplace_back(key);
        // The name's length cycles through 0 to 189 letters, so the values differ in size: record
        // 189 has the longest name and record 190 starts again with an empty one.
        records.values.push_back("{\"position\":{\"x\":" + std::to_string(i) +
                                 ",\"y\":0.5,\"z\":-3.25},\"name\":\"" +
                                 std::string(static_cast<std::size_t>(i % 190), 'n') + "\"}");
    }
    return records;
}

// --- through SqliteKeyValueStore -----------------------------------------------------------------

std::unique_ptr<Engine::SqliteKeyValueStore> OpenStore(benchmark::State& state, const std::string& path) {
    auto opened = Engine::SqliteKeyValueStore::Open(path);
    if (!opened) state.SkipWithError(opened.Error().c_str());
    return std::move(*opened);
}

void BM_StoreBatchWrite(benchmark::State& state) {
    const Records records = MakeRecords(static_cast<int>(state.range(0)));
    // Declared before the store, so the store is destroyed first and the database files are
    // removed after it.
    Bench::TempDatabase file("store-write");
    auto store = OpenStore(state, file.Path());
    if (!store) return;
    for (auto _ : state) {
        // The batch is rebuilt in every iteration, so filling it counts as part of the store's
        // cost. The keys repeat, so the first iteration inserts into an empty table and later ones
        // write over existing rows.
        Engine::WriteBatch batch;
        batch.Reserve(records.keys.size());
        for (std::size_t i = 0; i < records.keys.size(); ++i)
            batch.SetString(records.keys[i], records.values[i]);
        const Engine::Result<void> result = store->Commit(batch);
        if (!result) state.SkipWithError(result.Error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StoreRead(benchmark::State& state) {
    const Records records = MakeRecords(static_cast<int>(state.range(0)));
    Bench::TempDatabase file("store-read");
    auto store = OpenStore(state, file.Path());
    if (!store) return;
    // Filled once ahead of the loop, so the timing covers lookups alone.
    Engine::WriteBatch batch;
    for (std::size_t i = 0; i < records.keys.size(); ++i) batch.SetString(records.keys[i], records.values[i]);
    if (!store->Commit(batch)) state.SkipWithError("cannot fill the store");
    for (auto _ : state) {
        std::size_t bytes = 0;
        // One lookup per key; summing the sizes gives each result a use.
        for (const std::string& key : records.keys) bytes += store->GetString(key).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- raw SQLite ----------------------------------------------------------------------------------

void BM_StoreBatchWrite_Baseline(benchmark::State& state) {
    const Records records = MakeRecords(static_cast<int>(state.range(0)));
    Bench::TempDatabase file("raw-write");
    sqlite3* db = Bench::OpenRaw(state, file.Path());
    // OpenRaw has already marked the benchmark as skipped and closed the handle.
    if (!db) return;
    sqlite3_stmt* insert = Bench::PrepareInsert(db);
    for (auto _ : state) Bench::InsertRaw(db, insert, records);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // sqlite3_close_v2 keeps a connection alive while it has unfinalized statements, so the
    // statement goes first. The handle is then closed before the file object removes the database.
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}

void BM_StoreRead_Baseline(benchmark::State& state) {
    const Records records = MakeRecords(static_cast<int>(state.range(0)));
    Bench::TempDatabase file("raw-read");
    sqlite3* db = Bench::OpenRaw(state, file.Path());
    if (!db) return;
    sqlite3_stmt* insert = Bench::PrepareInsert(db);
    sqlite3_stmt* select = nullptr;
    // Compiled once and rebound for each key, so the loop pays for no SQL parsing.
    sqlite3_prepare_v2(db, "SELECT type, value FROM kv WHERE key = ?1", -1, &select, nullptr);
    Bench::InsertRaw(db, insert, records);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& key : records.keys) {
            sqlite3_bind_text64(select, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            // InsertRaw stores type 0 with each row; a missing key or another type adds nothing to
            // the sum.
            if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_int(select, 0) == 0) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                // SQLite's text pointer is valid only until the statement is stepped or reset,
                // hence the copy. The text is fetched before its byte count, so the length belongs
                // to the UTF-8 form.
                std::string value(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
                bytes += value.size();
            }
            // A statement that has returned a row must be reset before it can be bound again;
            // without this the next key's bind would fail.
            sqlite3_reset(select);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}

}  // namespace

// The argument is the record count: a write iteration is one commit of 10,000 rows, a read
// iteration 10,000 separate lookups. Keep it equal within a pair, or the two times can't be
// compared.
BENCHMARK(BM_StoreBatchWrite)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreBatchWrite_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRead)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRead_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);
