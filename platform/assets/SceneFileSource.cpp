#include "platform/assets/SceneFileSource.h"

#include "platform/assets/SceneLoader.h"
#include "platform/core/Log.h"

namespace Engine {

namespace {

class FileJob : public ISceneLoadJob {
public:
    explicit FileJob(std::unique_ptr<SceneLoadJob> job) : job_(std::move(job)) {}
    bool Step(size_t budget) override { return job_->Step(budget); }
    float Progress() const override { return job_->Progress(); }
    // The loader logs its problems when it activates the objects.
    void Activate() override { job_->Activate(); }

private:
    std::unique_ptr<SceneLoadJob> job_;
};

}  // namespace

std::unique_ptr<ISceneLoadJob> SceneFileSource::Begin(World& world, Scene& scene, const std::string& path) {
    std::filesystem::path file(path);
    if (file.is_relative() && !folder_.empty()) file = folder_ / file;
    std::unique_ptr<SceneLoadJob> job = SceneLoader(resources_).Begin(world, scene, file.string());
    // A file that cannot be read or parsed makes no scene: the load does not start, so a single
    // load does not unload the scenes that are there for nothing.
    if (!job->Objects()) {
        Log::Error(job->Objects().Error() + "; the scene is not loaded");
        return nullptr;
    }
    return std::make_unique<FileJob>(std::move(job));
}

}  // namespace Engine
