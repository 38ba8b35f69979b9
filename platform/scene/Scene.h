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

    const std::vector<SceneObject*>& RootObjects() const { return roots_; }

private:
    friend struct SceneAccess;  // internal/SceneAccess.h: how the engine moves a scene's state
    void RemoveRoot(SceneObject* o);

    int handle_;
    std::string name_;
    bool loaded_ = true;
    bool persistent_ = false;
    bool clearing_ = false;
    std::vector<SceneObject*> roots_;
};

}  // namespace Engine
