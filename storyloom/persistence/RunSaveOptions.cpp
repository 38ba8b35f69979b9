#include "storyloom/persistence/RunSaveOptions.h"

#include "platform/world/World.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

bool ApplySaveStore(Engine::World& world, const RunSaveOptions& options, std::string& error) {
    if (options.profile && *options.profile < 0) {
        error = "--profile must be 0 or more, not " + std::to_string(*options.profile);
        return false;
    }
    if (options.load && *options.load < 0) {
        error = "--load must be 0 or more, not " + std::to_string(*options.load);
        return false;
    }
    if (!options.saveDb.empty()) DataProviderDefault::SetStorePath(world, options.saveDb);
    if (options.profile) {
        if (auto* manager = SaveLoadManager::Instance()) manager->SetCurrentProfile(*options.profile);
    }
    return true;
}

void StartRunLoad(Engine::World& world, const RunSaveOptions& options) {
    if (!options.load || world.IsQuitting()) return;
    if (auto* manager = SaveLoadManager::Instance()) manager->Load(*options.load);
}

}  // namespace Storyloom::Core
