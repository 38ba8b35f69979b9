#pragma once
/// A scene object: name, tag, layer, active flag, a Transform and an ordered list of components.
/// The World creates and owns scene objects (World::CreateObject); the object owns its components.
/// Hold them elsewhere through Ref<SceneObject> / Ref<T>, never by raw pointer across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Engine {

class Scene;
class World;

class SceneObject : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& GetWorld() const { return world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    /// The scene it belongs to (the World's persistent area for objects kept across scenes).
    Scene* GetScene() const { return scene_; }

    std::string name;
    std::string tag = "Untagged";
    /// 0..31, used by physics masks and cameras.
    int layer = 0;
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs Awake (first time) and OnEnable of its components and of active children;
    /// deactivating runs OnDisable and stops the routines its components own.
    void SetActive(bool active);
    /// Destroy was called; the object goes at the end of the frame.
    bool IsDestroying() const { return destroying_ || !IsAlive(); }

    /// Adds a new component of type T; null (with a warning) on a destroyed object.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "T must derive from Engine::Component");
        if (!CanAddComponent()) return nullptr;
        Keep<T> c = MakeComponent<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        return AttachComponent(std::move(c)) ? raw : nullptr;
    }
    /// Adds an already constructed component (factories, file loading).
    Component* AddComponent(Keep<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children())
            if (T* t = child->GetSceneObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->GetSceneObject().GetComponent<T>()) return c;
        return nullptr;
    }

    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }
    /// A share of a component's memory, for code that must go on using it past its destruction
    /// (an action list's run does). The component still reads as destroyed to every Ref. Null for
    /// a component that is not this object's.
    Keep<Component> KeepAlive(Component* component) const;

    /// "Root/Parent/Name".
    std::string Path() const;
    std::string LogName() const override { return Path(); }
    std::string Name() const override { return name; }

private:
    friend struct ObjectLifecycle;  // internal/Lifecycle.h: what the World's passes drive
    friend class Transform;

    bool CanAddComponent() const;
    bool AttachComponent(Keep<Component> component);
    void RefreshActiveInHierarchy();
    void ActivateComponents();
    void DeactivateComponents();
    void SetSceneRecursive(Scene* scene);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
        for (Transform* child : transform_.Children())
            child->GetSceneObject().CollectInChildren<T>(out, includeInactive);
    }

    World& world_;
    Transform transform_;
    Scene* scene_ = nullptr;
    std::vector<Keep<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

}  // namespace Engine
