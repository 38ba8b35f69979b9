// Saving and loading a profile of 10,000 small records through the save manager, beside raw
// SQLite writing (one transaction) and reading the very same keys and bytes on the same file
// layout, so the ratio shows what the manager, the provider and the store add.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include "RawSqlite.h"
#include "TempDatabase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/world/World.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace {

using namespace Storyloom::Core;

/// A saveable with a fixed record; loading keeps the text (what a raw read gives too).
struct Record : IGameSave {
    std::string name, json, loaded;
    std::string GetUniqueName() const override { return name; }
    std::string GetSaveDataType() const override { return "Bench.Record"; }
    SaveRecord GetSaveData() override { return SaveRecord::FromJson(json); }
    void ResetData() override { loaded.clear(); }
    bool OnLoad(const SaveRecord& data) override {
        loaded = data.Json();
        return true;
    }
};

/// A World whose manager has `count` saveables registered, saving into `path`.
struct SavingWorld {
    Engine::World world;
    std::vector<std::unique_ptr<Record>> records;

    SavingWorld(const std::string& path, int count) {
        world.GetLogger().echoToStderr = false;
        if (!DataProviderDefault::SetStorePath(world, path)) std::abort();
        for (int i = 0; i < count; ++i) {
            auto r = std::make_unique<Record>();
            r->name = "object-" + std::to_string(i);
            r->json = R"({"position":{"x":)" + std::to_string(i) +
                      R"(,"y":0.5,"z":-3.25},"rotation":{"x":0,"y":0,"z":0,"w":1}})";
            SaveLoadManager::Instance()->Initialize(r.get());
            records.push_back(std::move(r));
        }
    }
};

/// What one save wrote: every key and value, read back from the file.
Bench::Rows WrittenBy(const std::string& path) {
    Bench::Rows out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &all, nullptr);
    while (sqlite3_step(all) == SQLITE_ROW) {
        out.keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
        out.values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)));
    }
    sqlite3_finalize(all);
    sqlite3_close_v2(db);
    return out;
}

void BM_SaveRecords(benchmark::State& state) {
    Bench::TempDatabase file("save-records");
    SavingWorld saving(file.Path(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!SaveLoadManager::Instance()->Save(1)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveRecords_Baseline(benchmark::State& state) {
    Bench::TempDatabase source("save-source");
    Bench::Rows rows;
    {
        SavingWorld saving(source.Path(), static_cast<int>(state.range(0)));
        SaveLoadManager::Instance()->Save(1);
        rows = WrittenBy(source.Path());
    }
    Bench::TempDatabase file("save-baseline");
    sqlite3* db = Bench::OpenRaw(state, file.Path());
    if (!db) return;
    sqlite3_stmt* insert = Bench::PrepareInsert(db);
    for (auto _ : state) Bench::InsertRaw(db, insert, rows);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadRecords(benchmark::State& state) {
    Bench::TempDatabase file("load-records");
    SavingWorld saving(file.Path(), static_cast<int>(state.range(0)));
    SaveLoadManager::Instance()->Save(1);
    for (auto _ : state) {
        SaveLoadManager::Instance()->Load(1);  // no scene to restore: it ends within the call
        if (SaveLoadManager::IsLoading()) state.SkipWithError("load did not end");
    }
    benchmark::DoNotOptimize(saving.records.back()->loaded);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadRecords_Baseline(benchmark::State& state) {
    Bench::TempDatabase file("load-baseline");
    std::vector<std::string> keys;
    {
        SavingWorld saving(file.Path(), static_cast<int>(state.range(0)));
        SaveLoadManager::Instance()->Save(1);
        for (auto& r : saving.records) keys.push_back(SaveLoadManager::GetKeyName(1, r->name));
        keys.push_back(SaveLoadManager::GetKeyName(1, "scenes-data"));
    }
    sqlite3* db = Bench::OpenRaw(state, file.Path());
    if (!db) return;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, value FROM kv WHERE key = ?1", -1, &select, nullptr);
    std::vector<std::string> loaded(keys.size());
    for (auto _ : state) {
        for (size_t i = 0; i < keys.size(); ++i) {
            sqlite3_bind_text64(select, 1, keys[i].data(), keys[i].size(), SQLITE_STATIC, SQLITE_UTF8);
            if (sqlite3_step(select) == SQLITE_ROW && sqlite3_column_int(select, 0) == 0) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                loaded[i].assign(text, static_cast<size_t>(sqlite3_column_bytes(select, 1)));
            }
            sqlite3_reset(select);
        }
    }
    benchmark::DoNotOptimize(loaded.back());
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SaveRecords)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRecords_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecords)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecords_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);
