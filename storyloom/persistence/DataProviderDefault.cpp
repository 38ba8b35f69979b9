/*
 * Gives each World one key-value store and forwards the provider's operations to it. The store
 * sits in the World's StoreSlot, not in the provider, so several providers in one World share it.
 * Operations reach it through OpenStore, which returns the installed store or tries once to open a
 * SQLite file. SetStore and SetStorePath replace what the slot holds and make the save manager
 * drop what it had read.
 */
#include "storyloom/persistence/DataProviderDefault.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

namespace {

/// The store of one World: installed, or opened from `path` on first use.
struct StoreSlot {
    std::shared_ptr<Engine::IKeyValueStore> store;
    std::string path;
    // Set once opening was attempted or a store was installed; while it is set and `store` is
    // null, OpenStore fails without touching the disk.
    bool triedOpen = false;
    std::string openError;  ///< why the store could not be opened
};

void Report(const Engine::Result<void>& result) {
    if (!result) Engine::Log::Error("Data provider: " + result.Error());
}

// What the World's save manager read from the store it used before is no longer true.
void ForgetStoreReads(Engine::World& world) {
    // Existing() takes no World, so a change to a World that is not the current one is not passed
    // on.
    if (Engine::World::Current() != &world) return;
    if (auto* manager = SaveLoadManager::Existing()) manager->OnStoreChanged();
}

}  // namespace

std::string DataProviderDefault::DefaultStorePath() {
    namespace fs = std::filesystem;
    fs::path folder;
    // A variable that is set but empty counts as unset. With only XDG_DATA_HOME=/data set, the
    // result is /data/storyloom/saves.sqlite.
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
    // Counts as an attempt so that installing a null store leaves the World without one; OpenStore
    // then fails instead of opening the default file.
    slot.triedOpen = true;
    slot.openError.clear();
    ForgetStoreReads(world);
}

Engine::Result<void> DataProviderDefault::SetStorePath(Engine::World& world, std::string path) {
    // An empty path in the slot stands for the default file, so it cannot be a choice. The refusal
    // comes before the slot is touched, and the current store stays in use.
    if (path.empty()) return Engine::Fail("cannot open key-value store: the file path is empty");
    StoreSlot& slot = world.Local<StoreSlot>();
    slot.store.reset();
    slot.path = std::move(path);
    // Allows a new attempt, even after an earlier path failed to open.
    slot.triedOpen = false;
    slot.openError.clear();
    ForgetStoreReads(world);
    return Engine::Success();
}

Engine::Result<Engine::IKeyValueStore*> DataProviderDefault::OpenStore() {
    Engine::World* world = Engine::World::Current();
    if (!world) return Engine::Fail("no World is running");
    StoreSlot& slot = world->Local<StoreSlot>();
    // The slot keeps ownership. SetStore or SetStorePath may release the store, so the methods
    // below fetch the pointer for each operation and do not keep it.
    if (slot.store) return slot.store.get();
    if (slot.triedOpen)
        return Engine::Fail(slot.openError.empty() ? "no save store is open" : slot.openError);
    // Set before opening, so a failure is not retried: later calls return the kept error and log
    // nothing more.
    slot.triedOpen = true;
    std::string path = slot.path.empty() ? DefaultStorePath() : slot.path;
    if (slot.path.empty()) {
        // The default data folder is ours to create; a folder named by the caller is not.
        std::error_code ec;
        // Passing `ec` keeps a file system error from throwing. It is not examined; the Open below
        // decides whether the path can be used.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    auto opened = Engine::SqliteKeyValueStore::Open(path);
    if (!opened) {
        slot.openError = opened.Error();
        Engine::Log::Error("Data provider: cannot open the save store: " + slot.openError);
        return Engine::Fail(slot.openError);
    }
    slot.store = std::move(*opened);
    return slot.store.get();
}

Engine::IKeyValueStore* DataProviderDefault::Store() {
    // Drops the reason for a failure: callers only see null, and the getters then return their
    // default.
    return OpenStore().ValueOr(nullptr);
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

Engine::Result<void> DataProviderDefault::Commit(const Engine::WriteBatch& batch,
                                                 const CommitFinisher& finish) {
    // Uses OpenStore, not Store, so that the reason reaches the caller in the returned error.
    auto store = OpenStore();
    if (!store) return Engine::Fail("no save store is open: " + store.Error());
    if (!finish) return (*store)->Commit(batch);
    // The finisher reads through this provider, which reads the same connection: inside the
    // store's transaction it sees the state it locked.
    return (*store)->Commit(
        batch, [&](const Engine::IKeyValueStore&, Engine::WriteBatch& tail) { return finish(*this, tail); });
}

namespace {
const Engine::TypeRegistrar<DataProviderDefault, IDataProvider> kDataProviderDefault(
    "Storyloom.Core.DataProviderDefault", [](auto&) {});
}  // namespace

}  // namespace Storyloom::Core
