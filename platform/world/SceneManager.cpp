/*
 * Turns a scene name into a loaded scene and keeps the order in which listeners hear of it. Begin
 * makes the scene and asks the source for a job that fills it, the job is stepped in one go or
 * frame by frame, and Complete swaps scenes and brings the content alive, so both kinds of load
 * end alike. Unloading leaves the teardown to the World and then raises the events. Background
 * work runs as a routine of the World and shares a SceneOperation with the caller.
 */
#include "platform/world/SceneManager.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/scene/internal/SceneAccess.h"
#include "platform/world/internal/WorldAccess.h"

namespace Engine {

int SceneManager::AddToBuildList(std::string name, std::string path) {
    int existing = BuildIndexOf(name);
    SL_CHECK_V(existing < 0, existing,
               "AddToBuildList: the scene '" + name + "' is listed already; the first entry is kept",
               nullptr);
    buildList_.push_back({std::move(name), std::move(path)});
    return static_cast<int>(buildList_.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer reaches into buildList_, whose storage may move when an entry is added, so it is for
// immediate use only.
const SceneManager::BuildEntry* SceneManager::Entry(std::string_view name) const {
    int index = BuildIndexOf(name);
    return index < 0 ? nullptr : &buildList_[static_cast<size_t>(index)];
}

std::unique_ptr<ISceneLoadJob> SceneManager::Begin(const BuildEntry& entry, Scene*& scene) {
    scene = nullptr;
    if (!source_) {
        Log::Error("LoadScene: no scene source is set, so '" + entry.name + "' cannot be loaded");
        return nullptr;
    }
    Scene& created = world_.CreateScene(entry.name);
    created.buildIndex = BuildIndexOf(entry.name);
    created.path = entry.path;
    SceneAccess::SetLoaded(created, false);  // not loaded until its content is alive
    auto job = source_->Begin(world_, created, entry.path);
    if (!job) {
        WorldAccess::RemoveScene(world_, created);
        return nullptr;
    }
    scene = &created;
    return job;
}

void SceneManager::Complete(Scene& scene, ISceneLoadJob& job, LoadSceneMode mode) {
    for (const std::string& problem : job.Problems()) Log::Error(problem);
    Scene* previous = world_.ActiveScene();
    // Comes before the unloading: the World would otherwise choose a successor among the loaded
    // scenes, and the new one is not marked loaded yet.
    if (mode == LoadSceneMode::Single || !previous) WorldAccess::MakeActive(world_, scene);
    if (mode == LoadSceneMode::Single) {
        // A copy, so unloading may shrink the World's own list; the new scene, still marked not
        // loaded, is not in it.
        for (Scene* old : world_.LoadedScenes()) {
            world_.UnloadScene(*old);
            sceneUnloaded.Invoke(*old);
        }
    }
    SceneAccess::SetLoaded(scene, true);
    job.Activate();
    // `previous` may be unloaded by now, but the World keeps the scene object until
    // ReleaseDeadObjects, so listeners can still read it.
    if (world_.ActiveScene() != previous) activeSceneChanged.Invoke(previous, world_.ActiveScene());
    sceneLoaded.Invoke(scene, mode);
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode,
                               const std::function<void(Scene&)>& started) {
    const BuildEntry* entry = Entry(name);
    SL_CHECK_V(entry, nullptr, "LoadScene: no scene named '" + std::string(name) + "' in the build list",
               nullptr);
    Scene* scene = nullptr;
    auto job = Begin(*entry, scene);
    if (!job) return nullptr;
    if (started) started(*scene);
    while (!job->Step(static_cast<size_t>(-1))) {
    }
    Complete(*scene, *job, mode);
    return scene;
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    SL_CHECK_V(buildIndex >= 0 && static_cast<size_t>(buildIndex) < buildList_.size(), nullptr,
               "LoadScene: build index " + std::to_string(buildIndex) + " is outside the build list",
               nullptr);
    return LoadScene(buildList_[static_cast<size_t>(buildIndex)].name, mode);
}

Routine SceneManager::RunAsync(std::shared_ptr<SceneOperation> op, std::unique_ptr<ISceneLoadJob> job,
                               LoadSceneMode mode, size_t perFrame) {
    for (;;) {
        // Yielding before each step spreads the work: 130 objects at 64 per frame take three steps
        // of 64, 64 and 2.
        co_yield nullptr;
        bool finished = job->Step(perFrame);
        op->progress_ = std::clamp(job->Progress(), 0.0f, 1.0f);
        if (finished) break;
    }
    // Progress reads 1 even while activation is held back; only IsDone tells that the scene is
    // alive.
    op->progress_ = 1.0f;
    while (!op->allowSceneActivation) co_yield nullptr;
    Complete(*op->scene_, *job, mode);
    op->done_ = true;
    op->completed.Invoke(*op);
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode,
                                                             size_t objectsPerFrame) {
    auto op = std::make_shared<SceneOperation>();
    const BuildEntry* entry = Entry(name);
    // A load that cannot start is done at once with a null scene, and `completed` is not raised
    // for it.
    if (!entry) {
        Log::Warning("LoadSceneAsync: no scene named '" + std::string(name) + "' in the build list");
        op->done_ = true;
        return op;
    }
    Scene* scene = nullptr;
    auto job = Begin(*entry, scene);
    if (!job) {
        op->done_ = true;
        return op;
    }
    op->scene_ = scene;
    world_.Routines().Start(RunAsync(op, std::move(job), mode, std::max<size_t>(1, objectsPerFrame)));
    return op;
}

void SceneManager::UnloadScene(Scene& scene) {
    SL_CHECK(!scene.IsPersistent() && scene.IsLoaded(),
             "UnloadScene: '" + scene.Name() + "' is not a loaded scene", nullptr);
    Scene* previous = world_.ActiveScene();
    world_.UnloadScene(scene);  // the scene object lives until the end of the frame
    if (previous == &scene) activeSceneChanged.Invoke(previous, world_.ActiveScene());
    sceneUnloaded.Invoke(scene);
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
    auto op = std::make_shared<SceneOperation>();
    if (scene.IsPersistent() || !scene.IsLoaded()) {
        Log::Warning("UnloadSceneAsync: '" + scene.Name() + "' is not a loaded scene");
        op->progress_ = 1.0f;
        op->done_ = true;
        return op;
    }
    op->scene_ = &scene;
    // State goes in as parameters, which the coroutine keeps across its yields; captures would be
    // gone with the lambda once this method returns.
    auto run = [](SceneManager* self, std::shared_ptr<SceneOperation> o, int handle) -> Routine {
        co_yield nullptr;
        // Looked up again by handle, since the scene may have been unloaded and freed during the
        // wait; the operation completes either way.
        for (Scene* s : self->world_.LoadedScenes()) {
            if (s->Handle() == handle) {
                self->UnloadScene(*s);
                break;
            }
        }
        // The scene is freed at the end of this frame: the operation forgets it.
        o->scene_ = nullptr;
        o->progress_ = 1.0f;
        o->done_ = true;
        o->completed.Invoke(*o);
    };
    world_.Routines().Start(run(this, op, scene.Handle()));
    return op;
}

}  // namespace Engine
