#pragma once
/// Scene content from scene files, for the scene manager: build-list paths are scene files
/// (relative ones are taken from `folder`), loaded with the given resources. A file that cannot be
/// read or parsed starts no load (an error names it), so the scenes already loaded stay.

#include <filesystem>

#include "platform/world/SceneManager.h"

namespace Engine {

class Resources;

class SceneFileSource : public ISceneSource {
public:
    /// `resources` may be null (asset references are then reported); it must outlive the loads.
    explicit SceneFileSource(Resources* resources, std::filesystem::path folder = {})
        : resources_(resources), folder_(std::move(folder)) {}

    std::unique_ptr<ISceneLoadJob> Begin(World& world, Scene& scene, const std::string& path) override;

private:
    Resources* resources_;
    std::filesystem::path folder_;
};

}  // namespace Engine
