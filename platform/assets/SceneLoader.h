#pragma once
/// Loads scene files (JSON, see docs/scene-format.md) into a scene of a World.
///
/// Loading never throws and never stops at the first problem: every problem is one message
/// "file: object path: field: what is wrong", collected in the result and logged as a warning.
/// What is safe still loads: an unknown field or component type is skipped, a value of the wrong
/// kind keeps the field's default, a dangling reference stays null, an object whose id is already
/// taken is skipped with its children. A file that cannot be read or parsed loads nothing.
///
/// Objects come alive (Awake, OnEnable) only once the whole file is built and its references are
/// resolved, so a component's Awake sees its fields and references set.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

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

struct LoadResult {
    std::string file;
    /// False when the file could not be read or parsed (nothing was loaded).
    bool parsed = false;
    std::vector<std::string> problems;
    /// The root objects created, in file order.
    std::vector<Ref<SceneObject>> roots;
    size_t objectCount = 0;

    /// Parsed and without a single problem.
    bool Ok() const { return parsed && problems.empty(); }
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
    const LoadResult& Result() const { return result_; }

private:
    friend class SceneLoader;
    friend class SceneFileSource;
    SceneLoadJob();
    LoadResult result_;
    std::shared_ptr<const void> document_;  ///< the parsed file, which the builder reads from
    std::unique_ptr<ObjectTreeBuilder> builder_;
    bool activated_ = false;
};

class SceneLoader {
public:
    /// `resources` resolves asset references; without it they are reported.
    explicit SceneLoader(Resources* resources = nullptr) : resources_(resources) {}

    /// Loads `file` into `scene` (a loaded scene of `world`) at once.
    LoadResult Load(World& world, Scene& scene, const std::string& file) const;
    /// Loads scene text; `fileName` names it in messages.
    LoadResult LoadText(World& world, Scene& scene, const std::string& text,
                        const std::string& fileName) const;
    /// Starts a load to be stepped (see SceneLoadJob); never null.
    std::unique_ptr<SceneLoadJob> Begin(World& world, Scene& scene, const std::string& file) const;
    std::unique_ptr<SceneLoadJob> BeginText(World& world, Scene& scene, const std::string& text,
                                            const std::string& fileName) const;

private:
    Resources* resources_;
};

}  // namespace Engine
