#pragma once
/// Save options of a run (the runner's `--save-db FILE`, `--profile N`, `--load N`):
///   saveDb   the SQLite file this World saves into (default: DataProviderDefault::DefaultStorePath)
///   profile  the active profile from the start (saves that name none go there); default 0
///   load     a profile loaded after the scene is loaded and before the first frame
/// Saving at the end of a run is not done: saves happen when the scene asks for them.

#include <optional>
#include <string>

namespace Engine {
class World;
}

namespace Storyloom::Core {

struct RunSaveOptions {
    std::string saveDb;
    std::optional<int> profile;
    std::optional<int> load;
};

/// Installs the store (call before anything saves or loads) and sets the active profile.
/// False with `error` set when an option is bad (a negative profile).
bool ApplySaveStore(Engine::World& world, const RunSaveOptions& options, std::string& error);
/// Starts the `load` of the options, if any (after the scene is loaded, before the first frame).
void StartRunLoad(Engine::World& world, const RunSaveOptions& options);

}  // namespace Storyloom::Core
