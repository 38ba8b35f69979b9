#include "platform/assets/SceneFileSource.h"

#include "platform/assets/SceneLoader.h"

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
    return std::make_unique<FileJob>(SceneLoader(resources_).Begin(world, scene, file.string()));
}

}  // namespace Engine
