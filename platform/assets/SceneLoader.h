#pragma once
/// Loads scene files (JSON, see docs/scene-format.md) into a scene of a World.
///
/// Loading never throws and never stops at the first problem: every problem is one message
/// "file: object path: field: what is wrong", collected beside the result and logged as a
/// warning (problems of one kind are capped, see docs/errors.md).
/// What is safe still loads: an unknown field or component type is skipped, a value of the wrong
/// kind keeps the field's default, a dangling reference stays null, an object whose id is already
/// taken is skipped with its children. A file that cannot be read or parsed loads nothing.
///
/// Objects come alive (Awake, OnEnable) only once the whole file is built and its references are
/// resolved, so a component's Awake sees its fields and references set.

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Result.h"

namespace Engine {

class World;
class Scene;
class SceneObject;
class Transform;
class Resources;
class ObjectTreeBuilder;

/// The scene file format this build reads and writes ("format": 1); a file of a newer format is
/// refused rather than read with a guess.
inline constexpr int kSceneFormat = 1;
/// How deep objects may nest through "children" in a scene or template file; deeper ones are
/// skipped with a problem (and the writer refuses such a tree), so no walk over a loaded tree
/// can exhaust the call stack.
inline constexpr size_t kMaxObjectDepth = 500;

/// Scene-wide settings kept by another engine module: "settings": { "<name>": { fields } }. The
/// loader reads the members into a new instance of `record` (a registered record type; problems
/// read "file: settings: <name>: field: what is wrong") and, once the file's objects are alive,
/// hands it to `apply`, whose problems are logged with the load's. Registered from a static
/// initialiser of the module (navigation: "navigation").
using SceneSettingsApply = void (*)(World& world, Scene& scene, const void* record,
                                    const std::string& fileName, Problems& problems);
void RegisterSceneSettings(std::string name, std::type_index record, SceneSettingsApply apply);
/// One such section as read from a file, waiting for the objects to come alive.
struct SceneSettingsSection {
    SceneSettingsApply apply = nullptr;
    std::shared_ptr<void> values;
};

/// What a scene load made: the root objects created, in file order, and how many objects.
struct LoadedObjects {
    std::vector<Ref<SceneObject>> roots;
    size_t objectCount = 0;
};

/// A load spread over calls: each Step creates up to `budget` objects, so a scene manager can
/// spread a background load over frames and report its progress.
class SceneLoadJob {
public:
    ~SceneLoadJob();
    SceneLoadJob(const SceneLoadJob&) = delete;
    SceneLoadJob& operator=(const SceneLoadJob&) = delete;

    /// Creates up to `budget` more objects (at least one); once all exist, resolves references.
    /// True when everything is created (also at once for a file that failed to parse).
    bool Step(size_t budget);
    /// 0..1: the share of the file's objects created so far (1 once done).
    float Progress() const;
    bool IsDone() const;
    /// Brings the created objects alive with their designed active state (once; finishes the
    /// remaining steps first) and logs the problems.
    void Activate();
    /// The objects made, or (when the file could not be read or parsed, and nothing loads) the
    /// message that says why; that message is also the last of the problems.
    const Result<LoadedObjects>& Objects() const { return objects_; }
    /// Every problem met, one message each.
    const Problems& ProblemsFound() const { return problems_; }

private:
    friend class SceneLoader;
    friend class SceneFileSource;
    SceneLoadJob();
    void Refuse(std::string message);
    std::string file_;
    Result<LoadedObjects> objects_{LoadedObjects{}};
    Problems problems_;
    std::shared_ptr<const void> document_;  ///< the parsed file, which the builder reads from
    /// Settings sections of other modules, applied once the objects are alive.
    std::vector<SceneSettingsSection> sections_;
    World* world_ = nullptr;
    Scene* scene_ = nullptr;
    std::unique_ptr<ObjectTreeBuilder> builder_;
    bool activated_ = false;
};

class SceneLoader {
public:
    /// `resources` resolves asset references; without it they are reported.
    explicit SceneLoader(Resources* resources = nullptr) : resources_(resources) {}

    /// Loads `file` into `scene` (a loaded scene of `world`) at once; every problem is added to
    /// `problems` (and logged).
    Result<LoadedObjects> Load(World& world, Scene& scene, const std::string& file, Problems& problems) const;
    /// Loads scene text; `fileName` names it in messages.
    Result<LoadedObjects> LoadText(World& world, Scene& scene, const std::string& text,
                                   const std::string& fileName, Problems& problems) const;
    /// Starts a load to be stepped (see SceneLoadJob); never null.
    std::unique_ptr<SceneLoadJob> Begin(World& world, Scene& scene, const std::string& file) const;
    std::unique_ptr<SceneLoadJob> BeginText(World& world, Scene& scene, const std::string& text,
                                            const std::string& fileName) const;

private:
    Resources* resources_;
};

}  // namespace Engine
