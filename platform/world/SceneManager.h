#pragma once
/// Loads and unloads scenes by name or build index, at once or in the background over several
/// frames, and tells listeners in a fixed order. Owned by the World (`World::Scenes()`).
///
/// Where scene content comes from is the source's business (scene files, see platform/assets):
/// the manager asks an ISceneSource for a load job and steps it.
///
/// Order of notifications:
///   single load:   sceneUnloaded for every loaded scene (in load order), the new content comes
///                  alive (Awake, OnEnable), activeSceneChanged(old, new), sceneLoaded(new, Single)
///   additive load: the new content comes alive, sceneLoaded(new, Additive)
///   unload:        the scene's objects are destroyed, activeSceneChanged if it was active,
///                  sceneUnloaded(scene)

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/routines/Routine.h"

namespace Engine {

class Scene;
class World;

enum class LoadSceneMode { Single, Additive };

/// Creates the content of one scene, possibly a few objects at a time.
class ISceneLoadJob {
public:
    virtual ~ISceneLoadJob() = default;
    /// Creates up to `budget` more objects (inactive until Activate); true when all are created.
    virtual bool Step(size_t budget) = 0;
    /// 0..1, the share of the content created so far.
    virtual float Progress() const = 0;
    /// Brings the created objects alive with their designed active state.
    virtual void Activate() = 0;
    /// Empty when the load went well; otherwise what went wrong (the scene stays, possibly partial).
    virtual std::vector<std::string> Problems() const { return {}; }
};

class ISceneSource {
public:
    virtual ~ISceneSource() = default;
    /// A job that fills `scene` from `path`, or null (with a logged reason) when it cannot start.
    virtual std::unique_ptr<ISceneLoadJob> Begin(World& world, Scene& scene, const std::string& path) = 0;
};

/// Progress of a background load or unload.
class SceneOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    /// The scene concerned (null when the load could not start).
    Scene* GetScene() const { return scene_; }
    /// False holds a finished background load before activation, until set back to true.
    bool allowSceneActivation = true;
    Event<SceneOperation&> completed;

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    Scene* scene_ = nullptr;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}

    void SetSource(std::shared_ptr<ISceneSource> source) { source_ = std::move(source); }
    ISceneSource* Source() const { return source_.get(); }

    /// The build list: scenes the game can load by name or index.
    int AddToBuildList(std::string name, std::string path);
    int BuildIndexOf(std::string_view name) const;
    size_t BuildListSize() const { return buildList_.size(); }
    const std::string& BuildNameAt(size_t index) const { return buildList_.at(index).name; }

    /// Loads at once; the new scene, or null (logged) for an unknown name or a source failure.
    /// `started` runs once the content is being made, before any of it comes alive (and not at
    /// all when the load cannot start): what the new scene's objects should find as they wake.
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single,
                     const std::function<void(Scene&)>& started = nullptr);
    Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads over frames, creating `objectsPerFrame` objects each frame (at least 1).
    std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single,
                                                   size_t objectsPerFrame = 64);
    void UnloadScene(Scene& scene);
    /// Unloads at the next frame; the operation completes then (its scene reads null from then
    /// on, as the scene is gone). A scene that is not loaded (or the persistent area) is refused
    /// with a warning: the operation is done at once.
    std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene& scene);

    /// For content loaded outside the manager (a runner loading a file straight into a scene):
    /// tells the listeners as a load of the manager would.
    void NotifyLoaded(Scene& scene, LoadSceneMode mode) { sceneLoaded.Invoke(scene, mode); }

    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<Scene&> sceneUnloaded;
    Event<Scene*, Scene*> activeSceneChanged;

private:
    struct BuildEntry {
        std::string name;
        std::string path;
    };
    const BuildEntry* Entry(std::string_view name) const;
    std::unique_ptr<ISceneLoadJob> Begin(const BuildEntry& entry, Scene*& scene);
    void Complete(Scene& scene, ISceneLoadJob& job, LoadSceneMode mode);
    Routine RunAsync(std::shared_ptr<SceneOperation> op, std::unique_ptr<ISceneLoadJob> job,
                     LoadSceneMode mode, size_t perFrame);

    World& world_;
    std::shared_ptr<ISceneSource> source_;
    std::vector<BuildEntry> buildList_;
};

}  // namespace Engine
