#pragma once
/// Save options of a run (the runner's `--save-db FILE`, `--profile N`, `--load N`):
///   saveDb   the SQLite file this World saves into (default: DataProviderDefault::DefaultStorePath);
///            given, it is opened at once and the default store is never opened or created
///   profile  the active profile from the start (saves that name none go there); default 0
///   load     a profile loaded after the scene is loaded and before the first frame
/// Saving at the end of a run is not done: saves happen when the scene asks for them.

#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace Engine {
class World;
}

namespace Storyloom::Core {

struct RunSaveOptions {
    std::optional<std::string> saveDb;
    std::optional<int> profile;
    std::optional<int> load;
};

/// Installs the store (call before anything saves or loads) and sets the active profile. Fails,
/// with the message to print, when an option is bad (a negative profile, an empty path) or the
/// given file cannot be opened.
Engine::Result<void> ApplySaveStore(Engine::World& world, const RunSaveOptions& options);
/// Starts the `load` of the options, if any (after the scene is loaded, before the first frame).
/// A profile the store has never saved is loaded all the same (every saveable is reset), with a
/// warning.
void StartRunLoad(Engine::World& world, const RunSaveOptions& options);

}  // namespace Storyloom::Core
