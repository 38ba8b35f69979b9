/*
 * Applies a run's save options in two steps. ApplySaveStore rejects negative numbers before it
 * changes anything, then installs the store and the active profile; StartRunLoad later starts the
 * load. The second step does not check the number again, so it relies on the first having
 * succeeded.
 */
#include "storyloom/persistence/RunSaveOptions.h"

#include "platform/core/Log.h"
#include "platform/world/World.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

Engine::Result<void> ApplySaveStore(Engine::World& world, const RunSaveOptions& options) {
    if (options.profile && *options.profile < 0)
        return Engine::Fail("--profile must be 0 or more, not " + std::to_string(*options.profile));
    if (options.load && *options.load < 0)
        return Engine::Fail("--load must be 0 or more, not " + std::to_string(*options.load));
    if (options.saveDb) {
        // Must come before OpenStore, which takes no path.
        if (auto chosen = DataProviderDefault::SetStorePath(world, *options.saveDb); !chosen)
            return Engine::Fail("--save-db: " + chosen.Error());
        // Opened now (the run's World is the current one), so a bad file stops the run before its
        // first frame.
        if (Engine::World::Current() == &world) {
            // For a World that is not the current one only the path is set, and success here does
            // not mean that the file opens.
            if (auto opened = DataProviderDefault::OpenStore(); !opened)
                return Engine::Fail("--save-db: " + opened.Error());
        }
    }
    if (options.profile) {
        if (auto* manager = SaveLoadManager::Instance()) manager->SetCurrentProfile(*options.profile);
    }
    return Engine::Success();
}

void StartRunLoad(Engine::World& world, const RunSaveOptions& options) {
    if (!options.load || world.IsQuitting()) return;
    auto* manager = SaveLoadManager::Instance();
    if (!manager) return;
    // The warning needs a store that opens; otherwise a missing profile does not show that it was
    // never saved.
    if (!manager->GetProfileInfo(*options.load) && DataProviderDefault::OpenStore())
        Engine::Log::Warning("--load " + std::to_string(*options.load) +
                             ": that profile was never saved; every saved object keeps its initial state");
    manager->Load(*options.load);
}

}  // namespace Storyloom::Core
