#pragma once
/// The provider used unless the general database names another: every operation maps one to one
/// onto the World's key-value store, and `Commit` is one store transaction.
///
/// Which store a World uses (per World, so each test starts clean):
///   - `DataProviderDefault::SetStore(world, store)` installs one (tests: a MemoryKeyValueStore);
///   - otherwise the SQLite file `DataProviderDefault::SetStorePath(world, path)` names is opened
///     on first use (the runner's `--save-db FILE` sets it);
///   - otherwise the SQLite file DefaultStorePath() names: "saves.sqlite" in the game's data
///     folder, which is $STORYLOOM_DATA_DIR, else $XDG_DATA_HOME/storyloom, else
///     $HOME/.local/share/storyloom, else ./storyloom-data (created when missing).
/// Nothing is opened (or created) before the first read or write, so a store chosen after the
/// World's services woke up is the only one touched. A store that cannot be opened is logged once
/// and reads as empty; writes to it fail.

#include <memory>
#include <string>

#include "storyloom/persistence/IDataProvider.h"

namespace Engine {
class World;
class IKeyValueStore;
}  // namespace Engine

namespace Storyloom::Core {

class DataProviderDefault : public IDataProvider {
public:
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteAll() override;
    void DeleteKey(const std::string& key) override;
    bool HasKey(const std::string& key) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    int GetInt(const std::string& key, int defaultValue) override;
    void SetFloat(const std::string& key, float value) override;
    void SetInt(const std::string& key, int value) override;
    Engine::Result<void> Commit(const Engine::WriteBatch& batch, const CommitFinisher& finish) override;
    using IDataProvider::Commit;
    bool HasAtomicBatch() const override { return true; }

    /// Installs the store `world` saves into (replacing any opened one).
    static void SetStore(Engine::World& world, std::shared_ptr<Engine::IKeyValueStore> store);
    /// Chooses the SQLite file `world` opens on first use (closes any store opened before). The
    /// save manager forgets what it read from the previous store. An empty path is refused.
    static Engine::Result<void> SetStorePath(Engine::World& world, std::string path);
    /// The store of the current World, opened on first use; null when it cannot be opened.
    static Engine::IKeyValueStore* Store();
    /// The store of the current World, or why it cannot be opened.
    static Engine::Result<Engine::IKeyValueStore*> OpenStore();
    /// The default SQLite file (see above).
    static std::string DefaultStorePath();
};

}  // namespace Storyloom::Core
