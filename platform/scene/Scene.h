#pragma once
/// A loaded scene: a name, its build index, and its root objects in order. The World owns scenes;
/// the scene manager loads and unloads them. The World's persistent area is a scene too
/// ("DontDestroyOnLoad"): objects kept across scene loads, and services, live there.

#include <string>
#include <vector>

namespace Engine {

class SceneObject;

class Scene {
public:
    Scene(int handle, std::string name) : handle_(handle), name_(std::move(name)) {}

    int Handle() const { return handle_; }
    const std::string& Name() const { return name_; }
    /// Index in the build list, or -1.
    int buildIndex = -1;
    /// The file it was loaded from, if any.
    std::string path;
    /// World height (metres, Y) below which a falling dynamic body or character mover of this
    /// scene is reported once: a scene with no floor under its player otherwise lets it fall for
    /// ever in silence. Scene file: "settings": { "killHeight": -100 }.
    static constexpr float kDefaultKillHeight = -100.0f;
    float killHeight = kDefaultKillHeight;
    bool IsLoaded() const { return loaded_; }
    bool IsPersistent() const { return persistent_; }
    /// True while the scene's objects are being destroyed because the scene is unloading.
    bool IsUnloading() const { return clearing_; }

    /// The root objects in order (creation order, unless moved).
    const std::vector<SceneObject*>& RootObjects() const {
        if (removed_) DropRemoved();
        return roots_;
    }

private:
    friend struct SceneAccess;  // internal/SceneAccess.h: how the engine moves a scene's state
    void RemoveRoot(SceneObject* o);
    /// Takes the entries left empty by RemoveRoot out of the list, keeping the order.
    void DropRemoved() const;

    int handle_;
    std::string name_;
    bool loaded_ = true;
    bool persistent_ = false;
    bool clearing_ = false;
    // A removed root leaves an empty entry, dropped in one pass later (when the list is read, or
    // once half of it is empty): destroying many roots in one frame would otherwise shift the
    // list once for each. `nextRemoval_` is where the last one was, since roots mostly go in
    // the order they came (or the reverse, searched from the back).
    mutable std::vector<SceneObject*> roots_;
    mutable size_t removed_ = 0;
    mutable size_t nextRemoval_ = 0;
};

}  // namespace Engine
