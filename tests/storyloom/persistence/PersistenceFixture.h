#pragma once
// A World saving into an in-memory store, and a small saveable whose record is {"value":N}.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/MemoryKeyValueStore.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "support/world/TestWorld.h"

namespace PersistenceTest {

using namespace Storyloom::Core;

/// Appends "reset:<name>" and "load:<name>" to a shared log, so tests can read the order.
struct Counter : IGameSave {
    Counter(std::string n, int designed, std::vector<std::string>* calls = nullptr)
        : name(std::move(n)), value(designed), initial(designed), log(calls) {}

    std::string GetUniqueName() const override { return name; }
    std::string GetSaveDataType() const override { return "Test.Counter"; }
    SaveRecord GetSaveData() override {
        if (unserialisable) return SaveRecord::NotSerializable();
        if (nullRecord) return {};
        return SaveRecord::FromJson(R"({"value":)" + std::to_string(value) + "}");
    }
    void ResetData() override {
        value = initial;
        if (log) log->push_back("reset:" + name);
    }
    bool OnLoad(const SaveRecord& data) override {
        if (log) log->push_back("load:" + name);
        if (auto hook = std::move(onLoadHook)) {
            onLoadHook = nullptr;
            hook();
        }
        auto j = nlohmann::json::parse(data.Json(), nullptr, false);
        if (!j.is_object() || !j.contains("value") || !j["value"].is_number_integer()) return false;
        value = j["value"].get<int>();
        return true;
    }

    std::string name;
    int value;
    int initial;
    std::vector<std::string>* log;
    bool unserialisable = false;
    bool nullRecord = false;
    std::function<void()> onLoadHook;  ///< runs once, inside the next OnLoad
};

class Persistence : public Testing::TestWorld {
protected:
    Persistence() : store(std::make_shared<Engine::MemoryKeyValueStore>()) {
        DataProviderDefault::SetStore(*world, store);
    }
    SaveLoadManager& Manager() { return *SaveLoadManager::Instance(); }
    /// Loads and runs frames until the load has ended.
    void LoadNow(int profile) {
        Manager().Load(profile);
        for (int i = 0; i < 20 && SaveLoadManager::IsLoading(); ++i) RunFrames(1);
        ASSERT_FALSE(SaveLoadManager::IsLoading());
    }
    /// A fresh World over the same store, as after a restart.
    void Restart() {
        logCapture.reset();
        world.reset();
        world = std::make_unique<Engine::World>();
        logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
        DataProviderDefault::SetStore(*world, store);
    }
    std::string Stored(const std::string& key) { return store->GetString(key, "<missing>"); }

    std::shared_ptr<Engine::MemoryKeyValueStore> store;
};

}  // namespace PersistenceTest
