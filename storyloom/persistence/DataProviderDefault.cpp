#include "storyloom/persistence/DataProviderDefault.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

namespace {

/// The store of one World: installed, or opened from `path` on first use.
struct StoreSlot {
    std::shared_ptr<Engine::IKeyValueStore> store;
    std::string path;
    bool triedOpen = false;
};

void Report(const Engine::StoreResult& result) {
    if (!result) Engine::Log::Error("Data provider: " + result.error);
}

}  // namespace

std::string DataProviderDefault::DefaultStorePath() {
    namespace fs = std::filesystem;
    fs::path folder;
    if (const char* dir = std::getenv("STORYLOOM_DATA_DIR"); dir && *dir) {
        folder = dir;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        folder = fs::path(xdg) / "storyloom";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = fs::path(home) / ".local" / "share" / "storyloom";
    } else {
        folder = "storyloom-data";
    }
    return (folder / "saves.sqlite").string();
}

void DataProviderDefault::SetStore(Engine::World& world, std::shared_ptr<Engine::IKeyValueStore> store) {
    StoreSlot& slot = world.Local<StoreSlot>();
    slot.store = std::move(store);
    slot.triedOpen = true;
}

void DataProviderDefault::SetStorePath(Engine::World& world, std::string path) {
    StoreSlot& slot = world.Local<StoreSlot>();
    slot.store.reset();
    slot.path = std::move(path);
    slot.triedOpen = false;
}

Engine::IKeyValueStore* DataProviderDefault::Store() {
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    StoreSlot& slot = world->Local<StoreSlot>();
    if (slot.store || slot.triedOpen) return slot.store.get();
    slot.triedOpen = true;
    std::string path = slot.path.empty() ? DefaultStorePath() : slot.path;
    if (slot.path.empty()) {
        // The default data folder is ours to create; a folder named by the caller is not.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    auto opened = Engine::SqliteKeyValueStore::Open(path);
    if (!opened) {
        Engine::Log::Error("Data provider: cannot open the save store: " + opened.error);
        return nullptr;
    }
    slot.store = std::move(opened.store);
    return slot.store.get();
}

std::string DataProviderDefault::GetString(const std::string& key, const std::string& defaultValue) {
    auto* store = Store();
    return store ? store->GetString(key, defaultValue) : defaultValue;
}

void DataProviderDefault::SetString(const std::string& key, const std::string& value) {
    if (auto* store = Store()) Report(store->SetString(key, value));
}

void DataProviderDefault::DeleteAll() {
    if (auto* store = Store()) Report(store->DeleteAll());
}

void DataProviderDefault::DeleteKey(const std::string& key) {
    if (auto* store = Store()) Report(store->DeleteKey(key));
}

bool DataProviderDefault::HasKey(const std::string& key) {
    auto* store = Store();
    return store && store->HasKey(key);
}

float DataProviderDefault::GetFloat(const std::string& key, float defaultValue) {
    auto* store = Store();
    return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

int DataProviderDefault::GetInt(const std::string& key, int defaultValue) {
    auto* store = Store();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

void DataProviderDefault::SetFloat(const std::string& key, float value) {
    if (auto* store = Store()) Report(store->SetFloat(key, value));
}

void DataProviderDefault::SetInt(const std::string& key, int value) {
    if (auto* store = Store()) Report(store->SetInt(key, value));
}

Engine::StoreResult DataProviderDefault::Commit(const Engine::WriteBatch& batch) {
    auto* store = Store();
    if (!store) return Engine::StoreResult::Fail("no save store is open");
    return store->Commit(batch);
}

namespace {
const Engine::TypeRegistrar<DataProviderDefault, IDataProvider> kDataProviderDefault(
    "Storyloom.Core.DataProviderDefault", [](auto&) {});
}  // namespace

}  // namespace Storyloom::Core
