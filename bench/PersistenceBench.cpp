// Saving and loading through the save manager, beside raw SQLite writing (one transaction) and
// reading the very same keys and bytes on the same file layout: a profile of 10,000 ready-made
// records (what the manager, the provider and the store add), and the variable stores of a game
// (global variables and objects with local ones) whose records the stores build at every save.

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
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/MBVariable.h"

namespace {

using namespace Storyloom::Core;
using namespace Storyloom::Variables;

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

/// A World with `globals` designed global variables (numbers, text, switches and positions in
/// turn) and `globals / 10` objects, each with a local store of three variables; every store is
/// registered with the World's save manager, saving into `path`. Its records are built by the
/// stores' own record writer at every save.
struct VariablesWorld {
    Engine::World world;

    VariablesWorld(const std::string& path, int globals) {
        world.GetLogger().echoToStderr = false;
        if (!DataProviderDefault::SetStorePath(world, path)) std::abort();
        auto database = DatabaseVariables::Load();
        database->variables = std::make_shared<GlobalVariables>();
        for (int i = 0; i < globals; ++i) {
            auto asset = std::make_shared<SOVariable>();
            asset->variable = Designed("global-" + std::to_string(i), i);
            database->variables->references.push_back(std::move(asset));
        }
        GlobalVariablesManager::Instance();  // builds the store, which registers itself
        for (int i = 0; i < globals / 10; ++i) {
            Engine::SceneObject* object = world.CreateObject("object-" + std::to_string(i));
            auto* store = object->AddComponent<LocalVariables>();
            store->gid = "object-" + std::to_string(i);
            for (int k = 0; k < 3; ++k) {
                auto* entry = object->AddComponent<MBVariable>();
                entry->variable = Designed("local-" + std::to_string(k), i + k);
                store->references.push_back(Engine::Ref<MBVariable>(entry));
            }
        }
        world.Step(0.02f);  // local stores register with the save manager on their first frame
    }

    static Variable Designed(const std::string& name, int i) {
        using DT = Variable::DataType;
        switch (i % 4) {
            case 0:
                return Variable(name, DT::Number, Engine::Value(static_cast<float>(i) * 0.37f));
            case 1:
                return Variable(name, DT::String, Engine::Value("text of " + name));
            case 2:
                return Variable(name, DT::Bool, Engine::Value(i % 3 == 0));
            default: {
                float f = static_cast<float>(i);
                return Variable(name, DT::Vector3, Engine::Value(glm::vec3(f, 0.5f, -0.25f * f)));
            }
        }
    }
};

/// What one save wrote: every key and value of `profile`, read back from the file.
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

template <class Saving>
void SaveThroughManager(benchmark::State& state, const char* name) {
    Bench::TempDatabase file(name);
    Saving saving(file.Path(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!SaveLoadManager::Instance()->Save(1)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Raw SQLite writing, in one transaction, the rows one save through the manager wrote.
template <class Saving>
void SaveRaw(benchmark::State& state, const char* name) {
    Bench::TempDatabase source("raw-source");
    Bench::Rows rows;
    {
        Saving saving(source.Path(), static_cast<int>(state.range(0)));
        SaveLoadManager::Instance()->Save(1);
        rows = WrittenBy(source.Path());
    }
    Bench::TempDatabase file(name);
    sqlite3* db = Bench::OpenRaw(state, file.Path());
    if (!db) return;
    sqlite3_stmt* insert = Bench::PrepareInsert(db);
    for (auto _ : state) Bench::InsertRaw(db, insert, rows);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Saving>
void LoadThroughManager(benchmark::State& state, const char* name) {
    Bench::TempDatabase file(name);
    Saving saving(file.Path(), static_cast<int>(state.range(0)));
    SaveLoadManager::Instance()->Save(1);
    for (auto _ : state) {
        SaveLoadManager::Instance()->Load(1);  // no scene file to restore: it ends within the call
        if (SaveLoadManager::IsLoading()) state.SkipWithError("load did not end");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Raw SQLite reading, key by key, every row of the profile one save wrote.
template <class Saving>
void LoadRaw(benchmark::State& state, const char* name) {
    Bench::TempDatabase file(name);
    std::vector<std::string> keys;
    {
        Saving saving(file.Path(), static_cast<int>(state.range(0)));
        SaveLoadManager::Instance()->Save(1);
        for (std::string& key : WrittenBy(file.Path()).keys)
            if (key.rfind("gamedata:01:", 0) == 0) keys.push_back(std::move(key));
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

void BM_SaveRecords(benchmark::State& state) {
    SaveThroughManager<SavingWorld>(state, "save-records");
}
void BM_SaveRecords_Baseline(benchmark::State& state) {
    SaveRaw<SavingWorld>(state, "save-baseline");
}
void BM_LoadRecords(benchmark::State& state) {
    LoadThroughManager<SavingWorld>(state, "load-records");
}
void BM_LoadRecords_Baseline(benchmark::State& state) {
    LoadRaw<SavingWorld>(state, "load-baseline");
}

void BM_SaveVariables(benchmark::State& state) {
    SaveThroughManager<VariablesWorld>(state, "save-variables");
}
void BM_SaveVariables_Baseline(benchmark::State& state) {
    SaveRaw<VariablesWorld>(state, "save-variables-raw");
}
void BM_LoadVariables(benchmark::State& state) {
    LoadThroughManager<VariablesWorld>(state, "load-variables");
}
void BM_LoadVariables_Baseline(benchmark::State& state) {
    LoadRaw<VariablesWorld>(state, "load-variables-raw");
}

}  // namespace

BENCHMARK(BM_SaveRecords)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRecords_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecords)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecords_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);
// Globals; a tenth as many objects with three local variables each.
BENCHMARK(BM_SaveVariables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveVariables_Baseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVariables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVariables_Baseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
