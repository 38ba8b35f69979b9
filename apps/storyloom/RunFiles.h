#pragma once
// Checks of the files named on the command line, made before anything is opened: a scene file
// that is missing or a folder gets its own message, and an output file may not be one of the
// run's inputs or its save file (writing the trace there would destroy it).

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace Runner {

/// Success when `path` is a regular file; otherwise "PATH: no such scene file", "PATH: a folder,
/// not a scene file" or "PATH: not a regular file".
Engine::Result<void> CheckSceneFile(const std::string& path);

/// A file the run reads or keeps, with what it is for ("the scene file", "the save file (--save-db)").
struct NamedFile {
    std::string role;
    std::string path;
};

/// Success unless `output` (given to `option`) names the same file as one of `inputs`, compared by
/// resolved path (and by identity when both exist, so links are seen through). Empty paths and
/// "-" (standard output) never clash.
Engine::Result<void> CheckOutputFile(const std::string& option, const std::string& output,
                                     const std::vector<NamedFile>& inputs);

}  // namespace Runner
