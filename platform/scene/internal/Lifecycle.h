#pragma once
/// What the World's frame loop and teardown change in components, scene objects and transforms,
/// and nothing else may: one access class per concern, each the one friend of its class that
/// the World goes through. Everything here is a one-line forward, free in an optimised build.

#include <cstdint>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace Engine {

/// A component's lifecycle marks, as the World's start, frame and destroy passes read and set them.
struct ComponentLifecycle {
    /// Queues its Start once: false when it is queued or started already.
    static bool MarkStartQueued(Component& c) {
        if (c.startQueued_ || c.started_) return false;
        c.startQueued_ = true;
        return true;
    }
    /// Takes it off the start queue; true when it starts now (not started, active and enabled).
    static bool BeginStart(Component& c) {
        c.startQueued_ = false;
        if (c.started_ || !c.IsActiveAndEnabled()) return false;
        c.started_ = true;
        return true;
    }
    /// Whether a frame pass calls the callback `bit` now (active, enabled, and it overrides it).
    static bool RunsCallback(const Component& c, uint8_t bit) { return c.RunsCallback(bit); }
    /// Whether it overrides the callback `bit` at all (a pass drops those that do not).
    static bool UsesCallback(const Component& c, uint8_t bit) { return (c.callbacks_ & bit) != 0; }
    static bool Awoken(const Component& c) { return c.awoken_; }
    /// Destroy was called: it reads as destroying, and the passes skip it from now on.
    static void MarkDestroying(Component& c) {
        c.destroying_ = true;
        c.RefreshRunnable();
    }
    /// Its object is going: the passes skip it from now on.
    static void MarkOwnerGone(Component& c) {
        c.ownerLive_ = false;
        c.RefreshRunnable();
    }
    /// True, once, when OnDisable is owed (OnEnable ran without a matching OnDisable).
    static bool TakeDisableCall(Component& c) {
        if (!c.enabledCalled_) return false;
        c.enabledCalled_ = false;
        return true;
    }
    /// Every Ref to it reads null from now on, and it belongs to no object.
    static void Release(Component& c) {
        c.ReleaseHandle();
        c.owner_ = nullptr;
    }
};

/// A scene object's place and marks, as the World creates, moves and destroys objects.
struct ObjectLifecycle {
    /// Where a new object lives; moving an existing one goes through MoveToScene.
    static void PlaceIn(SceneObject& o, Scene* scene) { o.scene_ = scene; }
    /// Moves a root and its descendants to `scene`.
    static void MoveToScene(SceneObject& root, Scene* scene) { root.SetSceneRecursive(scene); }
    /// A new child starts as active in the hierarchy as its parent.
    static void InheritActive(SceneObject& o, bool parentActive) { o.activeInHierarchy_ = parentActive; }
    static void MarkDestroying(SceneObject& o) { o.destroying_ = true; }
    /// Its component list, in order, as the World's teardown empties it.
    static std::vector<Keep<Component>>& Components(SceneObject& o) { return o.components_; }
    /// Every Ref to it reads null from now on.
    static void Release(SceneObject& o) { o.ReleaseHandle(); }
};

/// The hierarchy links, as the World creates and tears down objects.
struct HierarchyAccess {
    /// Makes a new object's transform the last child of `parent`, without re-parenting work.
    static void AttachNew(Transform& child, Transform& parent) {
        child.parent_ = &parent;
        parent.children_.push_back(&child);
    }
    static void Detach(Transform& t) { t.DetachFromParent(); }
    /// Calls `release` on each child in order, then forgets them all in one pass.
    template <class Fn>
    static void ReleaseChildren(Transform& t, Fn release) {
        t.ReleaseChildren(release);
    }
};

}  // namespace Engine
