#pragma once
// Loading a scene file for the runner: a World with the file's scene, its resources and a scene
// manager that can load further scene files, plus the catalogue of registered types.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/world/World.h"
#include "storyloom/core/triggers/Platform.h"

namespace Runner {

/// A World loaded from a scene file. Members are destroyed in reverse order: the resources go
/// before the World their assets belong to.
struct LoadedScene {
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::Resources> resources;
    /// The objects loaded, or why the file loaded nothing.
    Engine::Result<Engine::LoadedObjects> objects = Engine::Fail("not loaded");
    /// Every problem the load reported (the reason nothing loaded among them).
    Engine::Problems problems;
    /// Warnings logged while the scene came alive (a trigger that falls back to an igniter it was
    /// not given, ...), as "file: object: message"; the loader's own problems are not repeated here.
    std::vector<std::string> warnings;

    /// Loaded without a single problem.
    bool Ok() const { return objects.Ok() && problems.empty(); }
};

/// The resources folder used when none is given: "Resources" beside the scene file if it
/// exists, otherwise the scene file's folder.
std::string DefaultResourcesFor(const std::string& sceneFile);

/// Creates a World, loads `sceneFile` into its active scene (named after the file) and brings it
/// alive. `resourcesDir` empty: the default above.
/// `echoLog` false keeps the World's log off the terminal. `platform` is the World's platform
/// setting, in force before anything in the scene wakes.
LoadedScene LoadSceneFile(const std::string& sceneFile, const std::string& resourcesDir, uint32_t seed = 0,
                          bool echoLog = true,
                          Storyloom::Core::Platforms platform = Storyloom::Core::Platforms::Desktop);

/// Writes a log line to standard error as the logger's own echo does ("warning: [Door] ..."),
/// with control characters escaped.
void EchoToStderr(const Engine::LogEntry& entry);

/// Writes every registered type (kind, base, fields with their types and defaults) and every
/// enumeration, sorted by name.
void WriteCatalogue(std::ostream& out);

}  // namespace Runner
