#pragma once
/// How the engine moves a scene's state, which nothing else may: its root list as objects are
/// created, re-parented and kept across loads, and its loaded / unloading / persistent marks set
/// by the World and the scene manager. One friend of Scene instead of one per caller.

#include <vector>

#include "platform/scene/Scene.h"

namespace Engine {

struct SceneAccess {
    static void AddRoot(Scene& scene, SceneObject* object) { scene.roots_.push_back(object); }
    /// Does nothing while the scene is unloading: it drops all its roots at once afterwards.
    static void RemoveRoot(Scene& scene, SceneObject* object) { scene.RemoveRoot(object); }
    static std::vector<SceneObject*>& Roots(Scene& scene) {
        scene.RootObjects();  // no empty entries left from removals
        return scene.roots_;
    }
    static void SetLoaded(Scene& scene, bool loaded) { scene.loaded_ = loaded; }
    static void SetUnloading(Scene& scene, bool unloading) { scene.clearing_ = unloading; }
    static void MakePersistent(Scene& scene) { scene.persistent_ = true; }
};

}  // namespace Engine
