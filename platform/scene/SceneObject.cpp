/*
 * Attaches components to a scene object and runs their Awake, OnEnable and OnDisable as its active
 * state changes. Both AddComponent forms end in AttachComponent, which runs the callbacks at once
 * on an active object and otherwise leaves them to ActivateComponents. SetActive and
 * Transform::SetParent go through RefreshActiveInHierarchy, which compares the wanted state with
 * the stored one, runs this object's callbacks, then descends to the children. Callbacks can
 * change the object while it is being walked, so flags are written before a call and checked again
 * after it.
 */
#include "platform/scene/SceneObject.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/world/internal/WorldAccess.h"

namespace Engine {

SceneObject::SceneObject(World& world, std::string name_) : world_(world), transform_(*this) {
    name = std::move(name_);
}

SceneObject::~SceneObject() = default;

bool SceneObject::CanAddComponent() const {
    SL_CHECK_V(!IsDestroying(), false, "AddComponent: cannot add a component to a destroyed object", this);
    return true;
}

Component* SceneObject::AddComponent(Keep<Component> component) {
    SL_CHECK_V(component, nullptr, "AddComponent: no component given", this);
    if (!CanAddComponent()) return nullptr;
    SL_CHECK_V(!component->owner_, nullptr,
               "AddComponent: the component already belongs to " + component->owner_->Path(), this);
    Component* raw = component.get();
    return AttachComponent(std::move(component)) ? raw : nullptr;
}

// Owner and live flags are set before Awake, so the callback already finds its object. On an
// inactive object Awake waits for the first activation.
bool SceneObject::AttachComponent(Keep<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    c->ownerLive_ = activeInHierarchy_ && !destroying_;
    c->RefreshRunnable();
    components_.push_back(std::move(component));
    world_.NoteComponentAdded();
    if (activeInHierarchy_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have disabled or destroyed the component or deactivated the object. If it
        // switched the object off and on again, ActivateComponents has already called OnEnable,
        // and `enabledCalled_` prevents a second call.
        if (c->enabled_ && !c->destroying_ && c->IsAlive() && activeInHierarchy_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
            if (!c->started_) WorldAccess::QueueStart(world_, c);
        }
    }
    return true;
}

Keep<Component> SceneObject::KeepAlive(Component* component) const {
    // The count is in the component: a share is taken without looking through the list.
    if (!component || component->owner_ != this) return nullptr;
    return Keep<Component>(component);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    SL_CHECK(!(IsDestroying() && active), "SetActive: the object is destroyed", this);
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.Parent();
    // Under an inactive parent, SetActive(true) changes `activeSelf_` but this stays false, so no
    // callback runs until the parent's own refresh reaches this child.
    bool should = activeSelf_ && !destroying_ && (!parent || parent->GetSceneObject().ActiveInHierarchy());
    if (should == activeInHierarchy_) {
        // Children may still differ if they were re-parented; nothing to do for a settled subtree.
        return;
    }
    activeInHierarchy_ = should;
    if (should) {
        ActivateComponents();
    } else {
        DeactivateComponents();
    }
    // Callbacks may have re-parented or destroyed children: walk a copy.
    std::vector<Transform*> children = transform_.Children();
    for (Transform* child : children) {
        // A child re-parented meanwhile was already refreshed by its own SetParent.
        if (child->Parent() == &transform_) child->GetSceneObject().RefreshActiveInHierarchy();
    }
}

void SceneObject::ActivateComponents() {
    // Callbacks may add components and so reallocate `components_`, hence the separate list; an
    // added one gets its callbacks from AttachComponent.
    std::vector<Component*> list;
    list.reserve(components_.size());
    for (auto& c : components_) {
        list.push_back(c.get());
        c->ownerLive_ = !destroying_;
        c->RefreshRunnable();
    }
    for (Component* c : list) {
        if (!activeInHierarchy_) return;  // a callback deactivated the object again
        if (!c->IsAlive() || c->destroying_ || c->owner_ != this) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_ && c->IsAlive()) {
            c->enabledCalled_ = true;
            c->OnEnable();
            if (!c->started_) WorldAccess::QueueStart(world_, c);
        }
    }
}

void SceneObject::DeactivateComponents() {
    std::vector<Component*> list;
    list.reserve(components_.size());
    for (auto& c : components_) {
        list.push_back(c.get());
        c->ownerLive_ = false;
        c->RefreshRunnable();
    }
    for (Component* c : list) {
        if (!c->IsAlive() || c->owner_ != this) continue;
        if (c->enabledCalled_) {
            // Cleared before the call, so a nested deactivation cannot run OnDisable twice for one
            // OnEnable.
            c->enabledCalled_ = false;
            c->OnDisable();
        }
        world_.Routines().StopAllOwnedBy(c);
    }
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (Transform* child : transform_.Children()) child->GetSceneObject().SetSceneRecursive(scene);
}

std::string SceneObject::Path() const {
    std::string path = name;
    // Each ancestor is put in front: "Hand", then "Arm/Hand", then "Body/Arm/Hand".
    for (const Transform* t = transform_.Parent(); t; t = t->Parent())
        path = t->GetSceneObject().name + "/" + path;
    return path;
}

}  // namespace Engine
